// What the rights cost a search: the company and site registers' begins-with
// and contains searches, narrow and broad, on 1,000,000 companies and
// 1,000,000 sites, run
// the same way by the owner (whom row security does not touch) and by a
// logged-in member of the client group, call for call, side by side. Each
// search is the register's own procedure with the same arguments on both
// connections; both must return the same rows, as many as the owner counts
// directly. Prints min/median/max of each and the client's median over the
// owner's (target 1.2 at most for begins-with, 1.5 for contains). Runs against TAVIMOR_BENCH_SERVER on a copy
// of TAVIMOR_BENCH_TEMPLATE (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/rights_bench

#include "BenchServer.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_rights_bench_%1").arg(QCoreApplication::applicationPid());
const int kRows = BenchSize(1000000, 2000);
const int kRuns = BenchSize(15, 1);
constexpr int kMaxRecords = 1000;

// Names beginning with hex digits of a hash: a prefix of one more digit
// narrows the matches sixteenfold.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName")
SELECT i, 'Company ' || md5(i::text) FROM generate_series(1, %1) i;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID")
SELECT i, 'Site ' || md5((i * 7)::text), 1 + i % %1 FROM generate_series(1, %1) i;
UPDATE "Plendrik" SET "MaxSearchResults" = %2;
)SQL";

struct Search {
  const char *what;
  const char *procedure;
  const char *field;
  const char *table;
  // 0 begins with, 2 contains.
  int condition;
  const char *text;
};

const Search kSearches[] = {
    {"company, narrow prefix 'company 1f2'", "Company_Search", "CompanyName", "Company", 0, "company 1f2"},
    {"company, broad prefix 'company a'", "Company_Search", "CompanyName", "Company", 0, "company a"},
    {"site, narrow prefix 'site 0c4'", "Site_Search", "SiteName", "Site", 0, "site 0c4"},
    {"site, broad prefix 'site e'", "Site_Search", "SiteName", "Site", 0, "site e"},
    // Contains: a few rows, a tenth of them, every row.
    {"company, contains '1f2a'", "Company_Search", "CompanyName", "Company", 2, "1f2a"},
    {"company, contains 'e7'", "Company_Search", "CompanyName", "Company", 2, "e7"},
    {"company, contains 'ompan'", "Company_Search", "CompanyName", "Company", 2, "ompan"},
    {"site, contains '0c4b'", "Site_Search", "SiteName", "Site", 2, "0c4b"},
    {"site, contains '9d'", "Site_Search", "SiteName", "Site", 2, "9d"},
    {"site, contains 'ite'", "Site_Search", "SiteName", "Site", 2, "ite"},
};

QString callOf(const Search &s) {
  return QStringLiteral("SELECT * FROM \"%1\"(1, 1, 0, %2, 900, false, '%3', $1, NULL, '%4', "
                        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")
      .arg(QLatin1String(s.procedure))
      .arg(kMaxRecords)
      .arg(QLatin1String(s.field))
      .arg(s.condition);
}

QByteArray patternOf(const Search &s) {
  return (s.condition == 2 ? QByteArray("%") : QByteArray()) + QByteArray(s.text) + '%';
}

// The rows a search must return: its matches, up to the limit.
int expectedRows(TADOConnection &owner, const Search &s) {
  const PgResult r = owner.Exec(
      QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"%1\" WHERE lower(\"%2\") LIKE $1 AND NOT \"InActive\" "
                     "LIMIT %3) m")
          .arg(QLatin1String(s.table), QLatin1String(s.field))
          .arg(kMaxRecords),
      {SqlParam::Text(patternOf(s))});
  return QByteArray(r.Value(0, 0)).toInt();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  PrintBenchServer();
  BenchCopyTemplate(kDatabase);
  int status = 0;
  try {
    TADOConnection owner;
    owner.SetConnectionString(BenchServerFor(kDatabase));
    owner.Open();
    BenchAddUser(owner);
    std::fprintf(stderr, "Filling %d companies and %d sites...\n", kRows, kRows);
    owner.Execute(QString::fromUtf8(kData).arg(kRows).arg(kMaxRecords));
    owner.Execute(QStringLiteral("VACUUM ANALYZE \"Company\""));
    owner.Execute(QStringLiteral("VACUUM ANALYZE \"Site\""));

    TADOConnection client;
    client.SetConnectionString(BenchClientFor(kDatabase));
    client.Open();
    BenchLogIn(client);

    std::printf("%-40s %-7s %8s %8s %8s %7s %6s\n", "search, 1,000,000 rows", "as", "min ms", "median",
                "max", "rows", "ratio");
    for (const Search &s : kSearches) {
      const int expected = expectedRows(owner, s);
      BenchExpect(expected > 0 || BenchSmoke(), "a search that finds rows");
      const QString call = callOf(s);
      const SqlParams args{SqlParam::Text(QByteArray(s.text))};
      std::vector<double> asOwner, asClient;
      // One untimed call each first, so both meet the same warm cache.
      for (int run = -1; run < kRuns; ++run) {
        for (TADOConnection *c : {&owner, &client}) {
          int rows = 0;
          const double ms = BenchTimed([&] { rows = c->Exec(call, args).Rows(); });
          BenchExpect(rows == expected, "the search's rows, the same for owner and client");
          if (run >= 0)
            (c == &owner ? asOwner : asClient).push_back(ms);
        }
      }
      const TSpread o = SpreadOf(asOwner), k = SpreadOf(asClient);
      std::printf("%-40s %-7s %8.2f %8.2f %8.2f %7d\n", s.what, "owner", o.min, o.median, o.max, expected);
      const double target = s.condition == 2 ? 1.5 : 1.2;
      std::printf("%-40s %-7s %8.2f %8.2f %8.2f %7d %6.2f%s\n", "", "client", k.min, k.median, k.max, expected,
                  k.median / o.median, k.median / o.median <= target ? "" : (s.condition == 2 ? "  (target 1.5)"
                                                                                              : "  (target 1.2)"));
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "rights_bench: %s\n", e.what());
    status = 1;
  }
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
