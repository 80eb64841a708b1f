// The monthly run of sale invoices over 10,000 job charges (half labour,
// half additional costs) of 2,000 jobs of 200 clients, each its own
// customer; a tenth of the charges fall after the month and stay unbilled.
// Each timed run bills the month for every customer and is rolled back, so
// that every run does the same work. Runs as a logged-in member of the
// client group against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goal is under 10 s.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_monthly_run_bench_%1").arg(QCoreApplication::applicationPid());
const int kCharges = BenchSize(10000, 200);
const int kRuns = BenchSize(5, 1);

QString Data() {
  return QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
UPDATE "Plendrik" SET "InvoiceNumberPrefix" = 'INV', "InvoiceNumberLength" = 6;
INSERT INTO "Company" ("CompanyID", "CompanyName") SELECT 90000 + c, 'Bench Client ' || c FROM generate_series(1, 200) c;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant")
SELECT 90000 + c, 90000 + c, 'Bench Client ' || c FROM generate_series(1, 200) c;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID")
SELECT 900000 + j, 1, 'Bench', 90001 + j % 200 FROM generate_series(1, 2000) j;
INSERT INTO "JobLabour" ("JobID", "LabourDate", "LabourHours", "ChargeExTax", "ChargeTax", "ChargeIncTax")
SELECT 900001 + n % 2000, CASE WHEN n % 10 = 0 THEN '2024-04-03' ELSE '2024-03-01'::date + n % 28 END, 1,
       100, 10, 110
FROM generate_series(1, %1) n;
INSERT INTO "JobAdditionalCost" ("JobID", "CostDate", "Qty", "NetCharge", "ChargeGST", "ChargeTotal")
SELECT 900001 + n % 2000, CASE WHEN n % 10 = 0 THEN '2024-04-03' ELSE '2024-03-01'::date + n % 28 END, 1,
       50, 5, 55
FROM generate_series(1, %1) n;
ANALYZE;
)SQL")
      .arg(kCharges / 2);
}

void Measure(TADOConnection &setup, TBenchSession &session) {
  TADOConnection &client = *session.dm.ADOConnection;
  const QString run = QStringLiteral("SELECT \"SaleInvoice_CreateMonthlyItems_ByYearMonth\"('2024-03-31', NULL, NULL)");
  const qint64 due = kCharges - kCharges / 10;
  std::vector<double> runs;
  for (int n = 0; n < kRuns; ++n) {
    client.BeginTrans();
    runs.push_back(BenchTimed([&] { client.Exec(run); }));
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\" "
                                                   "WHERE \"SaleInvoiceID\" IS NOT NULL")) == due,
                "every charge due by the month's end is billed");
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"SaleInvoice\"")) ==
                    BenchNumber(client, QStringLiteral("SELECT count(DISTINCT \"CompanyTenantID\") FROM "
                                                       "\"SaleInvoiceItem\"")),
                "one invoice for each customer billed");
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT sum(\"TotalIncGST\")::bigint FROM \"SaleInvoice\"")) ==
                    due / 2 * 165,
                "the invoices' totals are their charges'");
    // Again: nothing more.
    client.Exec(run);
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\"")) == due,
                "a second run bills nothing");
    client.RollbackTrans();
  }
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\"")) == 0,
              "each run rolled back");
  std::printf("%-58s %8s %8s %8s\n", "monthly run", "min ms", "median", "max");
  PrintSpread(BenchSmoke() ? "the month of 200 job charges billed" : "the month of 10,000 job charges billed", runs,
              10000);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = Data().toUtf8();
  return RunBench("monthly_run_bench", kDatabase, "filling 10,000 job charges", data.constData(), Measure);
}
