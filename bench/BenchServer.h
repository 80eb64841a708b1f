#pragma once

// Ends a benchmark's filling: statistics for the application's tables only.
// A database-wide ANALYZE would also take the server's shared catalogues,
// on which the other benchmarks running on the server would then wait.
#define TAVIMOR_BENCH_ANALYZE_TABLES                                                                     \
  "DO $$ DECLARE t regclass; BEGIN\n"                                                                  \
  "  FOR t IN SELECT c.oid FROM pg_class c\n"                                                          \
  "           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') LOOP\n"        \
  "    EXECUTE format('ANALYZE %s', t);\n"                                                             \
  "  END LOOP;\n"                                                                                      \
  "END $$;\n"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TADOConnection;

namespace benchmark::internal {
class Benchmark;
}

// The server a benchmark runs against: TAVIMOR_BENCH_SERVER, a connection
// string (without dbname) of a role that may create databases. Ends the
// program with a hint when it is not set. Figures are meant for a durable
// server like the one users get, e.g.
//   build/bin/tavimor-db local init /tmp/tavimor-bench && build/bin/tavimor-db local start /tmp/tavimor-bench
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/next_id_bench
QString BenchServer();
// That server's connection string for one database.
QString BenchServerFor(const QString &database);
// The server login benchmarks work as: a member of the client group, as a
// person's login is, so that row security, the login checks, the rights'
// triggers and the planner meet them as they meet users. Made on first use.
// The database tool's local server lets its operating-system user in under
// this name; another server names its own client login in
// TAVIMOR_BENCH_CLIENT_LOGIN (a member of tavimor_client it lets in).
QString BenchClientRole();
// A connection string for one database whose sessions log in as
// BenchClientRole() itself (the session user), for the program's own
// connections too.
QString BenchClientFor(const QString &database);
// Whether the benchmark runs with --smoke: once, on tiny data, only to show
// in a few seconds that its set-up and steps still work (CI runs every
// benchmark so). Its figures then mean nothing.
bool BenchSmoke();
// The full size, or the smoke run's.
template <typename T> T BenchSize(T full, T smoke) { return BenchSmoke() ? smoke : full; }
// Takes --smoke off a command line that another parser reads next.
void BenchDropSmokeFlag(int &argc, char **argv);
// The same for Google Benchmark's command line, to which a smoke run adds
// the shortest measuring time, so that each benchmark runs about once.
void BenchGoogleArguments(int &argc, char **&argv);
// Adds the benchmark's user to a database: UserID 900, "bench", password
// "Bench-pw1", of the administrators' level.
void BenchAddUser(TADOConnection &owner);
// Logs a connection in as the benchmark's user; stops the benchmark when it
// cannot.
void BenchLogIn(TADOConnection &c);
// The schema database benchmarks copy: TAVIMOR_BENCH_TEMPLATE, default
// tavimor_template; made by the database tool on first use when the server
// has none yet.
QString BenchTemplate();
// An open connection of a connection string (BenchServerFor(),
// BenchClientFor()).
std::unique_ptr<TADOConnection> BenchOpen(const QString &connectionString);
// Runs a statement on the server's "postgres" database.
void BenchAdmin(const QString &sql);
// A fresh database of that name, copied from BenchTemplate().
void BenchCopyTemplate(const QString &database);
// Stops a benchmark (throws) when what it is about to time is not what it
// claims to time: wrong row counts, a refused step.
void BenchExpect(bool holds, const char *what);
// The milliseconds work takes.
double BenchTimed(const std::function<void()> &work);
// Prints how durable the server is (fsync, synchronous_commit), so that
// every figure says what it was measured on; warns on a throwaway server.
void PrintBenchServer();

// Lowest, middle and highest of a set of timings.
struct TSpread {
  double min = 0, median = 0, max = 0;
};
TSpread SpreadOf(std::vector<double> values);
// One line: what, min/median/max in ms over the runs, and the target when
// there is one (target <= 0: none), judged by the median.
void PrintSpread(const char *what, const std::vector<double> &ms, double targetMs = 0);
// Google Benchmark: repeats a benchmark five times and reports min, median
// and max of the repetitions (use with Apply).
void WithSpread(benchmark::internal::Benchmark *b);
