// Keys per second from sa_GetNextID, taken the way the program takes them: a
// stored-procedure component on a connection of its own per user, the user a
// member of the client role who has logged in (the session's user is that
// role, so the login gate checks it as it checks a person's program). Beside it, the same work on a
// bare sequence: the same kind of session and login, one key per round trip
// and per transaction, a prepared statement, the value read back. Runs
// against a server given by TAVIMOR_BENCH_SERVER (a connection string of a
// role that may create databases and roles) on a copy of the schema database
// TAVIMOR_BENCH_TEMPLATE (default tavimor_template); on a durable server (see
// BenchServer.h) the figures include the commits' disk flushes, as users get
// them. Every run checks its keys: rising on each connection, none handed
// out twice, none skipped.
// Read items_per_second: keys handed out per second by all threads together
// (min, median and max of five repetitions). --smoke runs each benchmark
// once, briefly, on the same set-up (a check that it still works, no figure).

#include "ADODataSet.h"
#include "BenchServer.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

const QString kDatabase = QStringLiteral("tavimor_nextid_bench_%1").arg(QCoreApplication::applicationPid());
const QString kRole = QStringLiteral("tavimor_nextid_bench_%1").arg(QCoreApplication::applicationPid());
const QString kBareSequence = QStringLiteral("BenchBareKey");

QString quoted(const QString &name) { return QString::fromUtf8(QuoteIdent(name)); }

void dropDatabase() {
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(kDatabase)));
  BenchAdmin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quoted(kRole)));
}

// The copy, a user of the program with a server role of the client group,
// and the bare sequence that role may take values of.
void createDatabase() {
  dropDatabase();
  BenchCopyTemplate(kDatabase);
  BenchAdmin(QStringLiteral("CREATE ROLE %1 IN ROLE tavimor_client").arg(quoted(kRole)));
  TADOConnection c;
  c.SetConnectionString(BenchServerFor(kDatabase));
  c.Open();
  c.Execute(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\", \"SecurityLevel\") "
                           "VALUES (900, 'bench', crypt('Bench-pw1', gen_salt('bf', 4)), 1)"));
  c.Execute(QStringLiteral("CREATE SEQUENCE %1 AS bigint; GRANT USAGE ON SEQUENCE %1 TO %2")
                .arg(quoted(kBareSequence), quoted(kRole)));
  // The names of a thread each are no tables: the owner declares them, as
  // a key name must be before a client may take its keys.
  c.Execute(QStringLiteral("SELECT \"sa_NextID_Declare\"('Bench' || n) FROM generate_series(0, 63) n"));
}

// One user's session: the client role, logged in.
struct UserSession {
  TADOConnection conn;
  UserSession() {
    conn.SetConnectionString(BenchServerFor(kDatabase));
    conn.Open();
    conn.Execute(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(quoted(kRole)));
    // From here the session is the client login's in every check the server
    // makes (session_user too), so the login gate runs in full: before the
    // login it refuses a key.
    bool refused = false;
    try {
      conn.Exec(QStringLiteral("SELECT * FROM \"sa_GetNextID\"('Job')"));
    } catch (const EDatabaseError &e) {
      refused = e.SqlState() == QLatin1String("42501");
    }
    BenchExpect(refused, "a key was handed out before the login: the session is not a client's");
    const PgResult login =
        conn.Exec(QStringLiteral("SELECT \"UserID\" FROM \"Security_CheckLogin_ByUserName\"('bench', 'Bench-pw1')"));
    BenchExpect(login.Rows() == 1 && QByteArray(login.Value(0, 0)) == "900", "the benchmark's user could not log in");
  }
};

// The program's way: sa_GetNextID through the key procedure component.
struct ProcedureKeys : UserSession {
  TADOStoredProc proc;
  QString name;
  explicit ProcedureKeys(QString keyName) : name(std::move(keyName)) {
    proc.SetConnection(&conn);
    proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
  }
  qint64 Next() {
    proc.Parameters().ParamByName(u"@IDName").SetValue(name);
    proc.Parameters().ParamByName(u"@IDValue").Unassign();
    proc.ExecProc();
    return proc.Parameters().ParamByName(u"@IDValue").Value().toLongLong();
  }
};

// The floor: nextval of a sequence the session may use.
struct BareKeys : UserSession {
  qint64 Next() {
    const PgResult r = conn.Exec(QStringLiteral("SELECT nextval($1::regclass)"),
                                 {SqlParam::Text(QuoteIdent(kBareSequence))}, true);
    return QByteArray(r.Value(0, 0)).toLongLong();
  }
};

// The keys every thread of the current run took, checked when it ends.
struct RunKeys {
  std::mutex lock;
  std::vector<std::vector<qint64>> perThread;
  bool sharedName = true;
  // A thread could not take its keys: the run fails, a smoke run too.
  bool failed = false;
} g_run;

void startRun(const benchmark::State &) {
  std::lock_guard guard(g_run.lock);
  g_run.perThread.clear();
}

// A run on one name hands out one unbroken range of new keys; on a name per
// thread, one such range per thread. Each connection's keys rise.
void checkRun(const benchmark::State &) {
  std::lock_guard guard(g_run.lock);
  std::vector<qint64> all;
  for (const std::vector<qint64> &keys : g_run.perThread) {
    BenchExpect(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end(),
                "a connection's keys did not rise");
    if (!g_run.sharedName)
      BenchExpect(keys.empty() || keys.back() - keys.front() + 1 == qint64(keys.size()), "a name's keys skipped values");
    all.insert(all.end(), keys.begin(), keys.end());
  }
  if (!g_run.sharedName)
    return;
  std::sort(all.begin(), all.end());
  BenchExpect(std::adjacent_find(all.begin(), all.end()) == all.end(), "a key was handed out twice");
  BenchExpect(all.empty() || all.back() - all.front() + 1 == qint64(all.size()), "keys were skipped");
}

template <class Source, class... Args>
void takeKeys(benchmark::State &state, bool sharedName, Args &&...args) {
  std::vector<qint64> keys;
  try {
    Source source(std::forward<Args>(args)...);
    keys.reserve(200000);
    for (auto _ : state)
      keys.push_back(source.Next());
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    std::lock_guard guard(g_run.lock);
    g_run.failed = true;
    return;
  }
  state.SetItemsProcessed(state.iterations());
  std::lock_guard guard(g_run.lock);
  g_run.sharedName = sharedName;
  g_run.perThread.push_back(std::move(keys));
}

// Every thread on the same name: the usual case (users adding jobs at the
// same time) and the one where sessions could wait for each other.
void BM_NextID_OneName(benchmark::State &state) { takeKeys<ProcedureKeys>(state, true, QStringLiteral("Job")); }

// The same work on a bare sequence.
void BM_BareSequence(benchmark::State &state) { takeKeys<BareKeys>(state, true); }

// Each thread on a name of its own.
void BM_NextID_NamePerThread(benchmark::State &state) {
  takeKeys<ProcedureKeys>(state, false, QStringLiteral("Bench%1").arg(state.thread_index()));
}

// With --smoke each benchmark runs once and briefly, only to show that the
// set-up, the login and the keys' checks still work; its figures mean
// nothing then.
void registerBenchmarks(bool smoke) {
  const auto timed = [smoke](benchmark::internal::Benchmark *b, std::initializer_list<int> threads) {
    for (int n : threads)
      b->Threads(n);
    b->UseRealTime()->MinTime(smoke ? 0.01 : 1.0)->Setup(startRun)->Teardown(checkRun);
    if (!smoke)
      WithSpread(b);
  };
  timed(benchmark::RegisterBenchmark("BM_NextID_OneName", BM_NextID_OneName), {1, 8});
  timed(benchmark::RegisterBenchmark("BM_BareSequence", BM_BareSequence), {1, 8});
  timed(benchmark::RegisterBenchmark("BM_NextID_NamePerThread", BM_NextID_NamePerThread), {8});
}

// Takes --smoke off the command line before Google Benchmark reads it.
bool takeSmokeFlag(int &argc, char **argv) {
  bool smoke = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else
      argv[kept++] = argv[i];
  argc = kept;
  return smoke;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // The repetitions of both sides take turns, so that a machine whose load
  // changes during the run weighs on both alike (a flag may still say no).
  if (!qEnvironmentVariableIsSet("BENCHMARK_ENABLE_RANDOM_INTERLEAVING"))
    qputenv("BENCHMARK_ENABLE_RANDOM_INTERLEAVING", "true");
  const bool smoke = takeSmokeFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  registerBenchmarks(smoke);
  int result = 0;
  try {
    PrintBenchServer();
    createDatabase();
    benchmark::RunSpecifiedBenchmarks();
    if (g_run.failed)
      result = 1;
  } catch (const std::exception &e) {
    fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  try {
    dropDatabase();
  } catch (const std::exception &e) {
    fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  benchmark::Shutdown();
  return result;
}
