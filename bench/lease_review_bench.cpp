// Lease reviews: 10,000 leases of five yearly reviews each, their rent
// reviewed by the CPI, and one lease of 20 reviews of 10 charges. Times the
// recalculation of every lease's review charges after a CPI change (inside
// a transaction, rolled back after each run) and the review summary of the
// large lease (the rows read and their columns laid out). Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/lease_review_bench
// The goals are under 10 s for the recalculation and under 150 ms for the
// summary (medians).

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DataSet.h"
#include "LeaseReviewPage.h"
#include "ProcCall.h"

#include <QApplication>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_lease_review_bench_%1").arg(QCoreApplication::applicationPid());

const int kLeases = BenchSize(10000, 20);

// CPI type 5 was 100 in 2020 and rises 10 a year; lease l (1..%1) reviews
// its rent yearly from July 2020, the first at 1000 a year. Lease 0 has 20
// reviews of 10 charge types.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Tenant');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (1, 1, 'Debtor');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (1, 'Site');
INSERT INTO "LU_ChargeType" ("ChargeTypeID", "ChargeTypeDesc")
SELECT t, 'Charge ' || t FROM generate_series(1, 10) t ON CONFLICT DO NOTHING;
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI", "ConversionFactor")
VALUES (1, 'Fixed', false, NULL), (5, 'CPI', true, 1) ON CONFLICT DO NOTHING;
INSERT INTO "sa_CPISetting" ("CPISettingID", "ChangeDate") SELECT y, make_date(2019 + y, 1, 1) FROM generate_series(1, 25) y;
INSERT INTO "sa_CPISettingIndex" ("CPISettingID", "ReviewTypeID", "CPIIndex", "CPIDisplay")
SELECT y, 5, 90 + 10 * y, 90 + 10 * y FROM generate_series(1, 25) y;
INSERT INTO "Lease" ("LeaseID", "SiteID", "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate")
SELECT l, 1, 1, 1, date '2020-07-01', date '2040-06-30' FROM generate_series(0, %1) l;
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate")
SELECT l * 5 + y + 100, l, make_date(2020 + y, 7, 1) FROM generate_series(1, %1) l, generate_series(0, 4) y;
INSERT INTO "LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID", "ReviewValue")
SELECT r."LeaseReviewID", r."LeaseReviewID", 1, CASE WHEN r."ReviewDate" = '2020-07-01' THEN 1 ELSE 5 END, 1000
FROM "LeaseReview" r;
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate")
SELECT y + 1, 0, make_date(2020 + y, 7, 1) FROM generate_series(0, 19) y;
INSERT INTO "LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID", "ReviewValue")
SELECT -(r * 100 + t), r, t, CASE WHEN r = 1 THEN 1 ELSE 5 END, 1000 FROM generate_series(1, 20) r, generate_series(1, 10) t;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &session) {
  TADOConnection &c = *session.dm.ADOConnection;
  // The fifth review (2024) has risen with the index from the first's 1000
  // at 100 to 140.
  const QString risen = QStringLiteral(
      "SELECT count(*) FROM \"LeaseReviewCharge\" c JOIN \"LeaseReview\" r USING (\"LeaseReviewID\") "
      "WHERE r.\"LeaseID\" > 0 AND r.\"ReviewDate\" = '2024-07-01' AND c.\"ReviewValue\" = 1400");
  std::vector<double> recalculate;
  for (int run = 0; run < BenchSize(5, 1); ++run) {
    c.BeginTrans();
    recalculate.push_back(BenchTimed([&] { Call(c, QStringLiteral("sa_CPISetting_CalculateReviewCharge")); }));
    BenchExpect(BenchNumber(c, risen) == kLeases, "The leases' fifth reviews did not rise by the index.");
    c.RollbackTrans();
  }

  std::vector<double> summary;
  for (int run = 0; run < BenchSize(30, 1); ++run) {
    TADOStoredProc rows;
    rows.SetConnection(&c);
    rows.SetProcedureName(QStringLiteral("Lease_ReviewSummary_ByLeaseID"));
    QStringList fields;
    summary.push_back(BenchTimed([&] {
      OpenWith(rows, {{QStringLiteral("LeaseID"), 0}});
      for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString field = rows.FieldByName(u"FieldName").AsString();
        if (!fields.contains(field))
          fields << field;
      }
      BuildReviewSummaryColumns(fields);
    }));
    BenchExpect(rows.RecordCount() == 20 * 10 * 3, "The summary is not three fields a charge of every review.");
    BenchExpect(ReviewSummaryColumns(fields).size() == 2 + 30, "The summary does not lay out three columns a charge.");
  }

  std::printf("%-58s %8s %8s %8s\n", "lease reviews", "min ms", "median", "max");
  PrintSpread("recalculate review charges, 10,000 leases", recalculate, 10000);
  PrintSpread("review summary, 20 reviews x 10 charges", summary, 150);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kLeases).toUtf8();
  return RunBench("lease_review_bench", kDatabase, "Filling 10,000 leases of five reviews...", data.constData(),
                  Measure);
}
