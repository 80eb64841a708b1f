// Costs of the data-access layer against bare libpq on the same connection.
// Run against a server given by TAVIMOR_BENCH_SERVER (a connection string of
// a role that may create databases; see BenchServer.h), e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/data_access_bench
// Each pair of benchmarks does the same work: both sides call a prepared
// statement, and the bare loop converts every value into the typed form the
// dataset keeps (integers, fixed-point amounts, day and microsecond counts,
// text bytes). Compare their medians; each prints min, median and max.

#include "ADODataSet.h"
#include "Connection.h"
#include "Exceptions.h"
#include "Money.h"

#include <QCoreApplication>
#include "BenchServer.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <malloc.h>

namespace {

// The process id gives runs at the same time a database each; applicationPid() is static, so it
// works here, before main() has made the application.
const QString kDatabase = QStringLiteral("tavimor_bench_%1").arg(QCoreApplication::applicationPid());

// The rows of the table (a smoke run's few).
const int kItems = BenchSize(100000, 1000);

// The data layer's own costs, on a schema of its own: tables outside the
// application's schema are written directly, not through the server's
// writer (whose cost the form benchmarks measure).
const char *const kSchema = R"SQL(
CREATE SCHEMA bench;
SET search_path = bench;
CREATE TABLE "Item" (
  "ItemID" integer PRIMARY KEY, "Code" varchar(20), "Description" varchar(100),
  "Qty" integer, "Cost" numeric(19,4), "Price" numeric(19,4), "Received" date,
  "Logged" timestamp, "Active" boolean, "Notes" text);
INSERT INTO "Item"
SELECT i, 'C' || i, 'Item number ' || i || ' of the bench', i % 97, (i % 1000) * 1.25, (i % 1000) * 1.5,
       date '2020-01-01' + (i % 1500), timestamp '2020-01-01' + i * interval '1 minute', i % 3 <> 0,
       CASE WHEN i % 5 = 0 THEN NULL ELSE 'note ' || i END
FROM generate_series(1, %1) i;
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

// Owns the benchmark database while it lives: the constructor creates and fills it as the owner
// and opens conn as a client, and the destructor drops it. The benchmarks share conn, so what one
// prepares or begins on it must be ended before the next runs.
struct Fixture {
  TsaADOConnection conn;
  Fixture() {
    TADOConnection admin;
    admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
    admin.Open();
    admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
    admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
    {
      TADOConnection owner;
      owner.SetConnectionString(BenchServerFor(kDatabase));
      owner.Open();
      // %1 is the only place marker arg() finds: the modulo signs in the script have a space
      // before their number and must keep it, or arg() would take them for markers.
      owner.Execute(QString::fromUtf8(kSchema).arg(kItems));
      owner.Execute(QStringLiteral("VACUUM ANALYZE \"Item\""));
      // The database's search_path applies only to sessions begun afterwards, so conn has to open
      // after this. The functions need no grant, since PostgreSQL lets everyone execute new ones
      // by default.
      owner.Execute(QStringLiteral("GRANT USAGE ON SCHEMA bench TO %1; "
                                   "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA bench TO %1; "
                                   "GRANT USAGE ON ALL SEQUENCES IN SCHEMA bench TO %1; "
                                   "ALTER DATABASE %2 SET search_path = bench, public")
                        .arg(QString::fromUtf8(QuoteIdent(BenchClientRole())),
                             QString::fromUtf8(QuoteIdent(kDatabase))));
    }
    // A member of the client group, as users work. This schema of the data
    // layer alone has no login to go through.
    conn.SetConnectionString(BenchClientFor(kDatabase));
    conn.Open();
  }
  ~Fixture() {
    // DROP DATABASE without FORCE fails while a session is on the database, so conn closes first.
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
  // A prepared name lasts as long as the connection, and Google Benchmark calls this function more
  // than once; without the DEALLOCATE at the end the name would already be taken.
  PQclear(PQprepare(pg, "bench_price", "SELECT * FROM \"Item_Price\"(\"ItemID\" => $1::integer)", 1, nullptr));
  int id = 1;
  for (auto _ : state) {
    // Keys run 2, 3 and so on up to kItems, then 1: with 100,000 rows, id 1 gives 1 % 100000 + 1 =
    // 2 and id 100000 gives 1. Each key exists, so one row is expected every time.
    const QByteArray key = QByteArray::number(id++ % kItems + 1);
    const char *values[] = {key.constData()};
    PGresult *r = PQexecPrepared(pg, "bench_price", 1, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
      state.SkipWithError(PQresultErrorMessage(r));
    // The function's INOUT parameters are its result columns, in the order declared: column 0 is
    // Price, column 1 Message.
    const auto price = TMoney::FromServerText(PQgetvalue(r, 0, 0), PQgetvalue(r, 0, 0) + PQgetlength(r, 0, 0));
    benchmark::DoNotOptimize(price);
    benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1)));
    PQclear(r);
  }
  PQclear(PQexec(pg, "DEALLOCATE bench_price"));
}
BENCHMARK(BM_ProcCall_BareLibpq)->Unit(benchmark::kMicrosecond)->Apply(WithSpread);

void BM_ProcCall_StoredProc(benchmark::State &state) {
  TADOStoredProc sp;
  sp.SetConnection(&fixture->conn);
  sp.SetProcedureName(QStringLiteral("Item_Price"));
  int id = 1;
  for (auto _ : state) {
    sp.Parameters().ParamByName(u"@ItemID").SetValue(id++ % kItems + 1);
    sp.ExecProc();
    benchmark::DoNotOptimize(sp.Parameters().ParamByName(u"@Price").Value());
    benchmark::DoNotOptimize(sp.Parameters().ParamByName(u"@Message").Value());
  }
}
BENCHMARK(BM_ProcCall_StoredProc)->Unit(benchmark::kMicrosecond)->Apply(WithSpread);

// --- opening 100,000 rows of 10 columns -------------------------------------

size_t heapInUse() { return mallinfo2().uordblks; }

// Days since 2000-01-01 of an ISO date (the proleptic Gregorian calendar).
int64_t dayOf(const char *p) {
  int y = 0, m = 0, d = 0;
  std::from_chars(p, p + 4, y);
  std::from_chars(p + 5, p + 7, m);
  std::from_chars(p + 8, p + 10, d);
  // January and February count as months 10 and 11 of the year before, so that a leap day comes
  // last and shifts no other month's start.
  y -= m <= 2;
  const int era = y / 400, yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // For 2020-01-01, y is 2019, era 5, yoe 19 and doy 306: 730485 + 6935 + 4 - 0 + 306 - 730425 =
  // 7305, which is 20 years of 365 days and 5 leap days. 146097 is the number of days in 400
  // years.
  return int64_t(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 730425;
}

// What a hand-written loop does: fetch, then keep every value in its typed
// form, column by column, as the dataset does.
void BM_Open100k_BareLibpq(benchmark::State &state) {
  PGconn *pg = fixture->conn.Handle();
  PQclear(PQprepare(pg, "bench_list", "SELECT * FROM \"Item_List\"()", 0, nullptr));
  size_t resultBytes = 0;
  for (auto _ : state) {
    // The previous round's result is cleared by now, so the difference is what this one adds to
    // the heap; the counter reports the last round's.
    const size_t before = heapInUse();
    PGresult *r = PQexecPrepared(pg, "bench_list", 0, nullptr, nullptr, nullptr, 0);
    resultBytes = heapInUse() - before;
    const int rows = PQntuples(r), cols = PQnfields(r);
    if (rows != kItems)
      state.SkipWithError("Item_List did not return 100,000 rows");
    const auto columns = static_cast<size_t>(cols), count = static_cast<size_t>(rows);
    std::vector<std::vector<int64_t>> values(columns, std::vector<int64_t>(count));
    std::vector<std::vector<char>> nulls(columns, std::vector<char>(count));
    std::vector<std::string> texts(columns);
    for (int row = 0; row < rows; ++row)
      for (int c = 0; c < cols; ++c) {
        if ((nulls[size_t(c)][size_t(row)] = char(PQgetisnull(r, row, c))))
          continue;
        const char *v = PQgetvalue(r, row, c);
        const int len = PQgetlength(r, row, c);
        int64_t &out = values[size_t(c)][size_t(row)];
        // The cases are type OIDs, which are fixed for PostgreSQL's built-in types; the varchar
        // and text columns reach the default.
        switch (PQftype(r, c)) {
        case 23: std::from_chars(v, v + len, out); break;
        case 1700: out = TMoney::FromServerText(v, v + len)->Units(); break;
        case 1082: out = dayOf(v); break;
        case 1114: {
          int h = 0, mi = 0, sec = 0;
          std::from_chars(v + 11, v + 13, h);
          std::from_chars(v + 14, v + 16, mi);
          std::from_chars(v + 17, v + 19, sec);
          // Row 1, logged at 2020-01-01 00:01:00, gives 7305 * 86400000000 + 60 * 1000000. The
          // table holds whole minutes, so no fraction of a second is read.
          out = dayOf(v) * 86400000000LL + ((h * 60 + mi) * 60 + sec) * 1000000LL;
          break;
        }
        case 16: out = v[0] == 't'; break;
        default:
          // A text is kept as its start in one string per column: codes C1 to C9 take 18 bytes, so
          // C10 starts at 18. It ends where the column's next text that is not null starts.
          out = int64_t(texts[size_t(c)].size());
          texts[size_t(c)].append(v, size_t(len));
        }
      }
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(texts.data());
    PQclear(r);
  }
  PQclear(PQexec(pg, "DEALLOCATE bench_list"));
  state.counters["result_MB"] = double(resultBytes) / 1e6;
}
BENCHMARK(BM_Open100k_BareLibpq)->Unit(benchmark::kMillisecond)->Apply(WithSpread);

void BM_Open100k_DataSet(benchmark::State &state) {
  size_t datasetBytes = 0;
  for (auto _ : state) {
    // Made and destroyed within the timed loop, so letting go of the rows counts, as PQclear does
    // in the bare loop.
    TADOStoredProc sp;
    sp.SetConnection(&fixture->conn);
    sp.SetProcedureName(QStringLiteral("Item_List"));
    const size_t before = heapInUse();
    sp.Open();
    datasetBytes = heapInUse() - before;
    if (sp.RecordCount() != kItems)
      state.SkipWithError("Item_List did not open 100,000 rows");
  }
  state.counters["dataset_MB"] = double(datasetBytes) / 1e6;
}
BENCHMARK(BM_Open100k_DataSet)->Unit(benchmark::kMillisecond)->Apply(WithSpread);

// --- posting 1,000 edited rows in one transaction ----------------------------

void BM_Post1000_BareUpdates(benchmark::State &state) {
  PGconn *pg = fixture->conn.Handle();
  const char *sql = "UPDATE \"Item\" SET \"Description\" = $1 WHERE \"ItemID\" = $2";
  int round = 0;
  for (auto _ : state) {
    PQclear(PQexec(pg, "BEGIN"));
    // These ids need kItems to be at least 1000, which is the smoke run's size: an UPDATE that
    // matches no row still reports PGRES_COMMAND_OK.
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
BENCHMARK(BM_Post1000_BareUpdates)->Unit(benchmark::kMillisecond)->Apply(WithSpread);

void BM_Post1000_DataSet(benchmark::State &state) {
  TADOQuery q;
  q.SetConnection(&fixture->conn);
  q.SetSQL(QStringLiteral("SELECT * FROM \"Item\" WHERE \"ItemID\" <= 1000 ORDER BY \"ItemID\""));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Reopened outside the timing, so that each round starts from the rows as the last one left
    // them and only the editing and posting is measured.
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
BENCHMARK(BM_Post1000_DataSet)->Unit(benchmark::kMillisecond)->Apply(WithSpread);

// --- a fresh database from a template ----------------------------------------

void BM_DatabaseFromTemplate(benchmark::State &state) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  // Asked for before the loop, since the first call may have to make the template, and that must
  // not be timed.
  const QString source = BenchTemplate();
  int n = 0;
  for (auto _ : state) {
    // n starts at 0 in each repetition; the names can come back because each copy is dropped in
    // the round that made it.
    const QString name = QStringLiteral("tavimor_bench_copy_%1").arg(n++);
    // A file copy starts with a checkpoint: without one here, the figure
    // would mostly be the writing of pages earlier benchmarks dirtied.
    state.PauseTiming();
    admin.Execute(QStringLiteral("CHECKPOINT"));
    state.ResumeTiming();
    // FILE_COPY copies the template's files instead of logging each page. PostgreSQL refuses to
    // copy a database that other sessions are connected to, so nothing may hold the template open
    // here.
    admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                      .arg(QString::fromUtf8(QuoteIdent(name)), QString::fromUtf8(QuoteIdent(source))));
    state.PauseTiming();
    admin.Execute(QStringLiteral("DROP DATABASE %1").arg(QString::fromUtf8(QuoteIdent(name))));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DatabaseFromTemplate)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(WithSpread);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // Takes --smoke off before Initialize() reads the command line. The benchmarks are registered by
  // now, with repetitions that BenchSmoke() settled for itself.
  BenchGoogleArguments(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    PrintBenchServer();
    // Inside the try block, so that the database is dropped at its end, also when an exception is
    // caught below.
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
