// Costs of the data-access layer against bare libpq on the same connection.
// Run against a server given by TAVIMOR_BENCH_SERVER (a connection string of
// a role that may create databases), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/data_access_bench
// Each pair of benchmarks reports the same work; compare their times.

#include "ADODataSet.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include "BenchServer.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <malloc.h>

namespace {

const QString kDatabase = QStringLiteral("tavimor_bench_%1").arg(QCoreApplication::applicationPid());

const char *const kSchema = R"SQL(
CREATE TABLE "Item" (
  "ItemID" integer PRIMARY KEY, "Code" varchar(20), "Description" varchar(100),
  "Qty" integer, "Cost" numeric(19,4), "Price" numeric(19,4), "Received" date,
  "Logged" timestamp, "Active" boolean, "Notes" text);
INSERT INTO "Item"
SELECT i, 'C' || i, 'Item number ' || i || ' of the bench', i % 97, (i % 1000) * 1.25, (i % 1000) * 1.5,
       date '2020-01-01' + (i % 1500), timestamp '2020-01-01' + i * interval '1 minute', i % 3 <> 0,
       CASE WHEN i % 5 = 0 THEN NULL ELSE 'note ' || i END
FROM generate_series(1, 100000) i;
CREATE FUNCTION "Item_Details_ByItemID"("ItemID" integer) RETURNS SETOF "Item"
LANGUAGE sql STABLE AS $$ SELECT * FROM "Item" t WHERE t."ItemID" = "Item_Details_ByItemID"."ItemID" $$;
CREATE FUNCTION "Item_List"() RETURNS SETOF "Item"
LANGUAGE sql STABLE AS $$ SELECT * FROM "Item" ORDER BY "ItemID" $$;
CREATE FUNCTION "Item_Price"("ItemID" integer, "Price" INOUT numeric(19,4) DEFAULT NULL,
                             "Message" INOUT varchar(200) DEFAULT NULL)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT t."Price" INTO "Item_Price"."Price" FROM "Item" t WHERE t."ItemID" = "Item_Price"."ItemID";
  "Message" := 'ok';
END $$;
)SQL";

struct Fixture {
  TsaADOConnection conn;
  Fixture() {
    TADOConnection admin;
    admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
    admin.Open();
    admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
    admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
    conn.SetConnectionString(BenchServerFor(kDatabase));
    conn.Open();
    conn.Execute(QString::fromUtf8(kSchema));
    conn.Execute(QStringLiteral("VACUUM ANALYZE \"Item\""));
  }
  ~Fixture() {
    conn.Close();
    TADOConnection admin;
    admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
    admin.Open();
    admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  }
};

Fixture *fixture = nullptr;

// --- one-row procedure call -------------------------------------------------

void BM_ProcCall_BareLibpq(benchmark::State &state) {
  PGconn *pg = fixture->conn.Handle();
  const char *sql = "SELECT * FROM \"Item_Price\"(\"ItemID\" => $1)";
  int id = 1;
  for (auto _ : state) {
    const QByteArray key = QByteArray::number(id++ % 100000 + 1);
    const char *values[] = {key.constData()};
    PGresult *r = PQexecParams(pg, sql, 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
      state.SkipWithError(PQresultErrorMessage(r));
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
}
BENCHMARK(BM_ProcCall_BareLibpq)->Unit(benchmark::kMicrosecond);

void BM_ProcCall_StoredProc(benchmark::State &state) {
  TADOStoredProc sp;
  sp.SetConnection(&fixture->conn);
  sp.SetProcedureName(QStringLiteral("Item_Price"));
  int id = 1;
  for (auto _ : state) {
    sp.Parameters().ParamByName(u"@ItemID").SetValue(id++ % 100000 + 1);
    sp.ExecProc();
    benchmark::DoNotOptimize(sp.Parameters().ParamByName(u"@Price").Value());
  }
}
BENCHMARK(BM_ProcCall_StoredProc)->Unit(benchmark::kMicrosecond);

// --- opening 100,000 rows of 10 columns -------------------------------------

size_t heapInUse() { return mallinfo2().uordblks; }

// What a hand-written loop does: fetch, then convert every value it needs.
void BM_Open100k_BareLibpq(benchmark::State &state) {
  PGconn *pg = fixture->conn.Handle();
  size_t resultBytes = 0;
  for (auto _ : state) {
    const size_t before = heapInUse();
    PGresult *r = PQexec(pg, "SELECT * FROM \"Item_List\"()");
    resultBytes = heapInUse() - before;
    const int rows = PQntuples(r), cols = PQnfields(r);
    int64_t sum = 0;
    for (int row = 0; row < rows; ++row)
      for (int c = 0; c < cols; ++c) {
        if (PQgetisnull(r, row, c))
          continue;
        const char *v = PQgetvalue(r, row, c);
        const int len = PQgetlength(r, row, c);
        const Oid type = PQftype(r, c);
        if (type == 23) {
          int n = 0;
          std::from_chars(v, v + len, n);
          sum += n;
        } else if (type == 1700) {
          double d = 0;
          std::from_chars(v, v + len, d);
          sum += int64_t(d);
        } else {
          sum += len; // text, dates and flags: as their text
        }
      }
    benchmark::DoNotOptimize(sum);
    PQclear(r);
  }
  state.counters["result_MB"] = double(resultBytes) / 1e6;
}
BENCHMARK(BM_Open100k_BareLibpq)->Unit(benchmark::kMillisecond);

void BM_Open100k_DataSet(benchmark::State &state) {
  size_t datasetBytes = 0;
  for (auto _ : state) {
    TADOStoredProc sp;
    sp.SetConnection(&fixture->conn);
    sp.SetProcedureName(QStringLiteral("Item_List"));
    const size_t before = heapInUse();
    sp.Open();
    datasetBytes = heapInUse() - before;
    benchmark::DoNotOptimize(sp.RecordCount());
  }
  state.counters["dataset_MB"] = double(datasetBytes) / 1e6;
}
BENCHMARK(BM_Open100k_DataSet)->Unit(benchmark::kMillisecond);

// --- posting 1,000 edited rows in one transaction ----------------------------

void BM_Post1000_BareUpdates(benchmark::State &state) {
  PGconn *pg = fixture->conn.Handle();
  const char *sql = "UPDATE \"Item\" SET \"Description\" = $1 WHERE \"ItemID\" = $2";
  int round = 0;
  for (auto _ : state) {
    PQclear(PQexec(pg, "BEGIN"));
    for (int id = 1; id <= 1000; ++id) {
      const QByteArray text = "bare " + QByteArray::number(round) + ' ' + QByteArray::number(id);
      const QByteArray key = QByteArray::number(id);
      const char *values[] = {text.constData(), key.constData()};
      PGresult *r = PQexecParams(pg, sql, 2, nullptr, values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK)
        state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
    }
    PQclear(PQexec(pg, "COMMIT"));
    ++round;
  }
}
BENCHMARK(BM_Post1000_BareUpdates)->Unit(benchmark::kMillisecond);

void BM_Post1000_DataSet(benchmark::State &state) {
  TADOQuery q;
  q.SetConnection(&fixture->conn);
  q.SetSQL(QStringLiteral("SELECT * FROM \"Item\" WHERE \"ItemID\" <= 1000 ORDER BY \"ItemID\""));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    q.Close();
    q.Open();
    state.ResumeTiming();
    fixture->conn.BeginTrans();
    q.First();
    while (!q.Eof()) {
      q.Edit();
      q.FieldByName(u"Description").SetValue(QStringLiteral("set %1 %2").arg(round).arg(q.RecNo()));
      q.Post();
      q.Next();
    }
    fixture->conn.CommitTrans();
    ++round;
  }
}
BENCHMARK(BM_Post1000_DataSet)->Unit(benchmark::kMillisecond);

// --- a fresh database from a template ----------------------------------------

void BM_DatabaseFromTemplate(benchmark::State &state) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  const QString source = templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("tavimor_bench_copy_%1").arg(n++);
    admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                      .arg(QString::fromUtf8(QuoteIdent(name)), QString::fromUtf8(QuoteIdent(source))));
    state.PauseTiming();
    admin.Execute(QStringLiteral("DROP DATABASE %1").arg(QString::fromUtf8(QuoteIdent(name))));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DatabaseFromTemplate)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    Fixture f;
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();
    fixture = nullptr;
  } catch (const Exception &e) {
    fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
