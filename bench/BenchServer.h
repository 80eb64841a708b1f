#pragma once

#include <QString>
#include <functional>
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
// The server role benchmarks work as: a member of the client group, as a
// person's login is, so that row security, the rights' triggers and the
// planner meet them as they meet users. Made on first use.
QString BenchClientRole();
// A connection string for one database whose sessions work as
// BenchClientRole() (the server's role running the benchmark switches to it
// as each connection opens), for the program's own connections too.
QString BenchClientFor(const QString &database);
// Adds the benchmark's user to a database: UserID 900, "bench", password
// "Bench-pw1", of the administrators' level.
void BenchAddUser(TADOConnection &owner);
// Logs a connection in as the benchmark's user; stops the benchmark when it
// cannot.
void BenchLogIn(TADOConnection &c);
// The schema database benchmarks copy: TAVIMOR_BENCH_TEMPLATE, default
// tavimor_template.
QString BenchTemplate();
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
