// Keys per second from sa_GetNextID, taken the way the program takes them
// (a stored-procedure component on its own connection per user), by one and
// by eight connections at once. Runs against a server given by
// TAVIMOR_BENCH_SERVER (a connection string of a role that may create
// databases) on a copy of the schema database TAVIMOR_BENCH_TEMPLATE
// (default tavimor_template); on a durable server (see BenchServer.h) the
// figure includes the commits' disk flushes, as users get it.
// Read items_per_second: keys handed out per second by all threads together
// (min, median and max of five repetitions).

#include "ADODataSet.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include "BenchServer.h"

#include <benchmark/benchmark.h>

namespace {

const QString kDatabase = QStringLiteral("tavimor_nextid_bench_%1").arg(QCoreApplication::applicationPid());

void dropDatabase() {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
}

void createDatabase() {
  const QString source = BenchTemplate();
  dropDatabase();
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                    .arg(QString::fromUtf8(QuoteIdent(kDatabase)), QString::fromUtf8(QuoteIdent(source))));
}

// One user's connection and key procedure.
struct KeySource {
  TADOConnection conn;
  TADOStoredProc proc;
  KeySource() {
    conn.SetConnectionString(BenchServerFor(kDatabase));
    conn.Open();
    proc.SetConnection(&conn);
    proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
  }
  int Next(const QString &name) {
    proc.Parameters().ParamByName(u"@IDName").SetValue(name);
    proc.Parameters().ParamByName(u"@IDValue").Unassign();
    proc.ExecProc();
    return proc.Parameters().ParamByName(u"@IDValue").Value().toInt();
  }
};

// Every thread on the same name: all of them queue on one row, the hardest
// case and the usual one (users adding jobs at the same time).
void BM_NextID_OneName(benchmark::State &state) {
  KeySource source;
  const QString name = QStringLiteral("Job");
  for (auto _ : state)
    benchmark::DoNotOptimize(source.Next(name));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextID_OneName)->Threads(1)->Threads(8)->UseRealTime()->MinTime(1.0)->Apply(WithSpread);

// Each thread on a name of its own.
void BM_NextID_NamePerThread(benchmark::State &state) {
  KeySource source;
  const QString name = QStringLiteral("Bench%1").arg(state.thread_index());
  for (auto _ : state)
    benchmark::DoNotOptimize(source.Next(name));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextID_NamePerThread)->Threads(8)->UseRealTime()->MinTime(1.0)->Apply(WithSpread);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    PrintBenchServer();
    createDatabase();
    benchmark::RunSpecifiedBenchmarks();
    dropDatabase();
  } catch (const Exception &e) {
    fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
