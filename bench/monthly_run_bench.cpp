// The monthly run of sale invoices for 10,000 customers: 100,000 job
// charges (two fifths labour, two fifths additional costs, a fifth stock
// lines) of 20,000 jobs of 10,000 clients, each its own customer, and the
// months of 1,000 sales contracts' schedules; the last tenth of the charges
// fall after the month and stay unbilled. Each timed run bills the month for
// every customer and is rolled back, so that every run does the same work.
// Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goal is under 10 s.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

// The process id keeps the databases of two benches running at once apart. applicationPid is
// static, so it can be called here before main has made the application.
const QString kDatabase = QStringLiteral("tavimor_monthly_run_bench_%1").arg(QCoreApplication::applicationPid());
// The checks in Measure rest on how these sizes relate: each customer needs a due charge, or there
// would be fewer invoices than customers. 90,000 due charges over 20,000 jobs reach both jobs of
// each customer, as do 450 over 100 jobs. kContracts must not exceed kCustomers, since contract k
// belongs to client 90000 + k.
const int kCustomers = BenchSize(10000, 50);
const int kCharges = BenchSize(100000, 500);
const int kContracts = BenchSize(1000, 5);
const int kRuns = BenchSize(5, 1);

// Rows are spread by modulo, so that their counts can be worked out. Charge n goes to job 900001 +
// n % (2 * customers), and n % 5 picks its table: n = 30 is labour, dated 3 March (30 % 28 = 2
// days after the 1st). Of 100,000 charges, those above 90,000 are dated 3 April instead.
QString Data() {
  // Each arg call replaces every occurrence of the lowest-numbered marker left, so the calls must
  // stay in the order customers, charges, contracts. A modulo sign followed by a space is not a
  // marker.
  return QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
UPDATE "Plendrik" SET "InvoiceNumberPrefix" = 'INV', "InvoiceNumberLength" = 6;
INSERT INTO "Company" ("CompanyID", "CompanyName") SELECT 90000 + c, 'Bench Client ' || c FROM generate_series(1, %1) c;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant")
SELECT 90000 + c, 90000 + c, 'Bench Client ' || c FROM generate_series(1, %1) c;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID")
SELECT 900000 + j, 1, 'Bench', 90001 + j % %1 FROM generate_series(1, 2 * %1) j;
INSERT INTO "JobLabour" ("JobID", "LabourDate", "LabourHours", "ChargeExTax", "ChargeTax", "ChargeIncTax")
SELECT 900001 + n % (2 * %1), CASE WHEN n > %2 * 9 / 10 THEN '2024-04-03' ELSE '2024-03-01'::date + n % 28 END, 1,
       100, 10, 110
FROM generate_series(1, %2) n WHERE n % 5 IN (0, 1);
INSERT INTO "JobAdditionalCost" ("JobID", "CostDate", "Qty", "NetCharge", "ChargeGST", "ChargeTotal")
SELECT 900001 + n % (2 * %1), CASE WHEN n > %2 * 9 / 10 THEN '2024-04-03' ELSE '2024-03-01'::date + n % 28 END, 1,
       50, 5, 55
FROM generate_series(1, %2) n WHERE n % 5 IN (2, 3);
INSERT INTO "Inventory" ("InventoryID", "InventoryDesc") VALUES (1, 'Filter');
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "JobID", "DateCreated",
                                      "ChargeExTax", "ChargeTax", "ChargeIncTax")
SELECT n, 1, 900001 + n % (2 * %1), CASE WHEN n > %2 * 9 / 10 THEN '2024-04-03' ELSE '2024-03-01'::date + n % 28 END,
       20, 2, 22
FROM generate_series(1, %2) n WHERE n % 5 = 4;
-- Sales contracts of the first customers, one schedule each, 100.00 a month
-- from July 2023.
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (24, 'FY 2024', '2023-07-01', '2024-06-30');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (1, 'Bench Site');
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID") SELECT k, 'Schedule ' || k, 1
FROM generate_series(1, %3) k;
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID")
SELECT k, 'Contract ' || k, true, '2023-07-01', '2026-06-30', 90000 + k FROM generate_series(1, %3) k;
INSERT INTO "ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID", "M1", "M2", "M3", "M4", "M5", "M6",
                                "M7", "M8", "M9", "M10", "M11", "M12")
SELECT k, k, 24, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 FROM generate_series(1, %3) k;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(kCustomers)
      .arg(kCharges)
      .arg(kContracts);
}

// Reads what is due over setup before the first run, then bills, checks and rolls back over the
// session's own connection.
void Measure(TADOConnection &setup, TBenchSession &session) {
  TADOConnection &client = *session.dm.ADOConnection;
  const QString run = QStringLiteral("SELECT \"SaleInvoice_CreateMonthlyItems_ByYearMonth\"('2024-03-31', NULL, NULL)");
  // What is due by the end of March: the charges dated in it, and nine
  // months (July to March) of every contract.
  const qint64 dueCharges = BenchNumber(
      setup, QStringLiteral("SELECT (SELECT count(*) FROM \"JobLabour\" WHERE \"LabourDate\" < '2024-04-01') + "
                            "(SELECT count(*) FROM \"JobAdditionalCost\" WHERE \"CostDate\" < '2024-04-01') + "
                            "(SELECT count(*) FROM \"StorePositionInventory\" WHERE \"DateCreated\" < '2024-04-01')"));
  // An empty table's sum is null and would make the whole addition null, hence the coalesce. At
  // full size: 36,000 * 110 + 36,000 * 55 + 18,000 * 22 for the charges and 900 * 1,000 for the
  // contracts, 7,236,000 in all.
  const qint64 dueTotal = BenchNumber(
      setup,
      QStringLiteral("SELECT ((SELECT coalesce(sum(\"ChargeIncTax\"), 0) FROM \"JobLabour\" WHERE \"LabourDate\" < '2024-04-01') + "
                     "(SELECT coalesce(sum(\"ChargeTotal\"), 0) FROM \"JobAdditionalCost\" WHERE \"CostDate\" < '2024-04-01') + "
                     "(SELECT coalesce(sum(\"ChargeIncTax\"), 0) FROM \"StorePositionInventory\" "
                     "WHERE \"DateCreated\" < '2024-04-01') + 900 * %1)::bigint")
          .arg(kContracts));
  // Each contract month counts as an item of its own: 90,000 + 9 * 1,000 = 99,000 at full size.
  const qint64 due = dueCharges + 9 * kContracts;
  std::vector<double> runs;
  for (int n = 0; n < kRuns; ++n) {
    client.BeginTrans();
    // Only the billing call is timed; opening the transaction, the checks and the rollback stay
    // out of the figure.
    runs.push_back(BenchTimed([&] { client.Exec(run); }));
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\" "
                                                   "WHERE \"SaleInvoiceID\" IS NOT NULL")) == due,
                "every charge and contract month due by the month's end is billed");
    // The contracts' clients have job charges too, so their contract months must share the invoice
    // of those charges; separate ones would give 11,000 at full size.
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"SaleInvoice\"")) == kCustomers,
                "one invoice for each customer");
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT sum(\"TotalIncGST\")::bigint FROM \"SaleInvoice\"")) ==
                    dueTotal,
                "the invoices' totals are their charges'");
    // Again: nothing more.
    client.Exec(run);
    // Counts items without an invoice as well, unlike the first check, so an item left off an
    // invoice would show here.
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\"")) == due,
                "a second run bills nothing");
    // Were the items kept, later runs would find nothing to bill and look fast, while the checks
    // above, which compare totals, would still hold.
    client.RollbackTrans();
  }
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\"")) == 0,
              "each run rolled back");
  std::printf("%-58s %8s %8s %8s\n", "monthly run", "min ms", "median", "max");
  const QByteArray what = QStringLiteral("the month of %1 customers, %2 charges billed").arg(kCustomers).arg(kCharges).toUtf8();
  PrintSpread(what.constData(), runs, 10000);
}

} // namespace

// The platform must be set before QApplication is constructed, which is when Qt loads its platform
// plugin; offscreen needs no display.
int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Held in a variable because constData points into it and must stay valid while RunBench runs.
  const QByteArray data = Data().toUtf8();
  return RunBench("monthly_run_bench", kDatabase, "filling 10,000 customers and 100,000 job charges", data.constData(), Measure);
}
