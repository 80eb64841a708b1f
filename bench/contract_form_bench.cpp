// The contract form on a contract of 200 schedules over 5 financial years,
// with its rate periods, work types, rates and markup tiers, among jobs
// holding 1,000,000 labour and 1,000,000 additional-cost lines (--lines N
// for N of each) on 100,000 purchase invoices: opened (from the key set to
// the contract, its lists, rates and counts read) and saved after a change
// of its description (Save pressed to the contract read again in browse).
// Twenty of the jobs are the contract's, their lines on ten invoices. A
// sales contract is opened too, among as many sale invoices as purchase
// invoices, ten of which bill its schedules.
// Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goals are under 150 ms to open and to save, the same
// at any number of lines.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "contracts/side/ContractPurchaseInvoicesPage.h"
#include "contracts/side/ContractSalesInvoicesPage.h"
#include "ContractRatesPage.h"
#include "FrmContractDetail.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The process number in the name keeps two runs at the same time from sharing a database.
// applicationPid is static, so it can be called here, before main has built the application.
const QString kDatabase = QStringLiteral("tavimor_contract_form_bench_%1").arg(QCoreApplication::applicationPid());
// Neither size may go below ten: the rows of sales contract 4 name schedules 1 to 10, which come
// from the same series of schedules.
const int kSchedules = BenchSize(200, 10);
// Must stay below ten: a contract schedule's key is schedule * 10 + year, so schedule 3 in year 5
// is 35, and a tenth year would give schedule 3 the key 40, next to the 41 of schedule 4 in year
// 1.
constexpr int kYears = 5;
// Labour lines, and as many additional-cost lines, of all jobs.
int gLines = BenchSize(1000000, 400);

const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'City Council'), (8, 'Coolair');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 1), (2, 8, 2);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 7);
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") SELECT w, 'Work ' || w FROM generate_series(1, 10) w;
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") SELECT r, 'Rate ' || r FROM generate_series(1, 4) r;
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") SELECT c, 'Cost ' || c FROM generate_series(1, 3) c;
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT 900 + y, 'FY ' || y, make_date(2020 + y, 7, 1), make_date(2021 + y, 6, 30) FROM generate_series(1, %2) y;
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ClientID")
SELECT s, 'Schedule ' || s, 41, 8, 7 FROM generate_series(1, %1) s;
-- A second, empty contract, opened before each timed open.
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID", "UseScheduleCosts") VALUES
  (1, 'Civic plant', false, '2021-07-01', '2099-06-30', 8, true),
  (2, 'Empty', false, '2021-07-01', '2099-06-30', 8, true);
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID", "M1", "M2",
                                "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12")
SELECT s * 10 + y, 1, s, 900 + y, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100
FROM generate_series(1, %1) s, generate_series(1, %2) y;
INSERT INTO "ContractDate" ("ContractDateID", "ContractID", "StartDate", "FinishDate")
SELECT y, 1, make_date(2020 + y, 7, 1), make_date(2021 + y, 6, 30) FROM generate_series(1, %2) y;
INSERT INTO "ContractDateWorkType" ("ContractWorkTypeID", "ContractDateID", "WorkTypeID", "NormalHourCallout")
SELECT d * 100 + w, d, w, 120 FROM generate_series(1, %2) d, generate_series(1, 10) w;
INSERT INTO "ContractWorkTypeRate" ("ContractWorkTypeRateID", "ContractWorkTypeID", "RateTypeID", "ChargeRate")
SELECT (d * 100 + w) * 10 + r, d * 100 + w, r, 90 + r FROM generate_series(1, %2) d, generate_series(1, 10) w,
       generate_series(1, 4) r;
INSERT INTO "ContractMarkupCostType" ("ContractMarkupCostTypeID", "ContractID", "CostTypeID")
SELECT c, 1, c FROM generate_series(1, 3) c;
INSERT INTO "ContractMarkupCostTypeRate" ("ContractMarkupCostTypeRateID", "ContractMarkupCostTypeID", "StartAmount",
                                          "MarkupPercent")
SELECT c * 10 + t, c, t * 1000, 20 - t FROM generate_series(1, 3) c, generate_series(0, 3) t;
-- Jobs of ten lines of each kind; the first twenty are the contract's (ten
-- as its sales contract, ten as its purchase contract), the rest another's.
UPDATE "Plendrik" SET "ConfirmSave" = false, "ConfirmCancel" = false;
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid')
  ON CONFLICT DO NOTHING;
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID") VALUES (3, 'Other', false, '2021-07-01', '2026-06-30', 8);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ContractID", "PurchaseContractID")
SELECT j, 1, 'Bench', CASE WHEN j <= 10 THEN 1 ELSE 3 END, CASE WHEN j BETWEEN 11 AND 20 THEN 1 END
FROM generate_series(1, %3 / 10) j;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate", "Amount")
SELECT i, 'PI' || lpad(i::text, 7, '0'), 1, 8, DATE '2022-01-01' + i % 1000, 100
FROM generate_series(1, %3 / 10) i;
INSERT INTO "JobLabour" ("JobID", "LabourDate", "LabourHours", "CostExTax", "PurchaseInvoiceID")
SELECT 1 + n / 10, DATE '2022-01-01' + n % 1000, 1, 50, 1 + (n / 10) / 2 FROM generate_series(0, %3 - 1) n;
INSERT INTO "JobAdditionalCost" ("JobID", "CostDate", "Qty", "NetCost", "PurchaseInvoiceID")
SELECT 1 + n / 10, DATE '2022-01-01' + n % 1000, 1, 20, 1 + (n / 10) / 2 FROM generate_series(0, %3 - 1) n;
-- As many sale invoices as purchase invoices, a line each: the first ten
-- bill the ten schedule rows of sales contract 4, the rest the other
-- contract's jobs.
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New')
  ON CONFLICT DO NOTHING;
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID") VALUES (4, 'Civic cleaning', true, '2021-07-01', '2026-06-30', 7);
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID", "M7")
SELECT 900000 + s, 4, s, 901, 100 FROM generate_series(1, 10) s;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "InvoiceDate")
SELECT i, 'SI' || lpad(i::text, 8, '0'), 1, DATE '2022-01-01' + i % 1000 FROM generate_series(1, %3 / 10) i;
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "ContractScheduleID", "ContractMonth", "JobID", "StartDate",
                               "TotalExcGST", "TotalIncGST")
SELECT i, CASE WHEN i <= 10 THEN 900000 + i END, CASE WHEN i <= 10 THEN 7 END,
       CASE WHEN i > 10 THEN 21 + i % (%3 / 10 - 20) END, DATE '2022-01-01' + i % 1000, 100, 110
FROM generate_series(1, %3 / 10) i;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

// Each run adds one figure to each list: an open, a sales open and a save. The checks stand
// between the timed calls, outside the timings, and each run has to leave contract 1 in browse
// under its first name for the next.
void Measure(TADOConnection &, TBenchSession &) {
  std::vector<double> open, openSales, save;
  // Built once, outside the timings, so an opening here is the reading of a contract into a form
  // that already exists, without the cost of making its widgets.
  auto *form = new TContractDetailFrm;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    form->SetPrimaryID(2);
    // Only the change of key is timed. No page is brought to the front and no events are processed
    // before the checks below, so they look at what this one call has read.
    open.push_back(BenchTimed([&] { form->SetPrimaryID(1); }));
    // The name seeded for contract 1, without the run's number that the save further down adds.
    BenchExpect(form->ContractDetailSP->FieldByName(u"ContractDescription").AsString() == QLatin1String("Civic plant"),
                "the contract read");
    BenchExpect(form->RatesPage->ContractDateSP->RecordCount() == kYears, "the rate periods read");
    // Ten is one period's share of the 50 work types seeded over five years, so this also shows
    // the list narrowed to a single period.
    BenchExpect(form->RatesPage->ContractDateWorkTypeSP->RecordCount() == 10, "the first period's work types read");
    // Four of the 200 rates seeded in all: 5 periods by 10 work types by 4 rate types.
    BenchExpect(form->RatesPage->ContractWorkTypeRateSP->RecordCount() == 4, "the first work type's rates read");
    BenchExpect(form->RatesPage->MarkupCostTypeSP->RecordCount() == 3, "the markup cost types read");
    // Jobs 1 to 10 name the contract as their ContractID and sit on invoices 1 to 5; jobs 11 to 20
    // name it as their PurchaseContractID and sit on invoices 6 to 10. Reading through one of the
    // two columns alone would find five.
    BenchExpect(form->PurchaseInvoicesPage->PurchaseInvoiceSP->RecordCount() == 10,
                "the ten purchase invoices of the contract's jobs read");

    // The sales contract reads its sale invoices instead.
    form->SetPrimaryID(2);
    openSales.push_back(BenchTimed([&] { form->SetPrimaryID(4); }));
    BenchExpect(form->ContractDetailSP->FieldByName(u"ContractDescription").AsString() ==
                    QLatin1String("Civic cleaning"),
                "the sales contract read");
    // Invoices 1 to 10 bill the schedule rows 900001 to 900010 of contract 4. The others bill jobs
    // from 21 up, which belong to contract 3.
    BenchExpect(form->SalesInvoicesPage->SalesInvoiceSP->RecordCount() == 10,
                "the ten sale invoices of the sales contract's schedules read");
    // Back to the purchase contract, untimed, as the edit and save below are meant for contract 1.
    form->SetPrimaryID(1);

    form->EditActionExecute();
    // Checked before the timing, since a save from any other state would not measure the saving of
    // a change.
    BenchExpect(form->FormState == fsEdit, "the contract in edit");
    // The run's number makes the text differ from the stored name in every run, the first included
    // ("Civic plant 0"), so each save has a change to write.
    const QString description = QStringLiteral("Civic plant %1").arg(run);
    form->ContractDetailSP->Edit();
    form->ContractDetailSP->FieldByName(u"ContractDescription").SetValue(description);
    save.push_back(BenchTimed([&] { form->SaveActionExecute(); }));
    BenchExpect(form->FormState == fsBrowse, "the contract saved");
    BenchExpect(form->ContractDetailSP->FieldByName(u"ContractDescription").AsString() == description,
                "the description kept");
    BenchExpect(form->PurchaseInvoicesPage->PurchaseInvoiceSP->RecordCount() == 10,
                "the purchase invoices read again");
    // Back to the name the next open checks.
    form->EditActionExecute();
    form->ContractDetailSP->Edit();
    form->ContractDetailSP->FieldByName(u"ContractDescription").SetValue(QStringLiteral("Civic plant"));
    // Not timed, so the save list keeps one figure a run. Without this second save, run 1 would
    // open the contract as "Civic plant 0" and fail the check of its name.
    form->SaveActionExecute();
    BenchExpect(form->FormState == fsBrowse, "the contract saved back");
  }
  // The form has no parent to delete it, and it goes while the caller's session still exists.
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "contracts", "min ms", "median", "max");
  // One arg call fills both %1 markers, so the two counts always print the same number.
  const QByteArray among = QStringLiteral("among %1 labour and %1 cost lines").arg(gLines).toUtf8();
  std::printf("%s\n", among.constData());
  PrintSpread("contract of 200 schedules over 5 years opened", open, 150);
  PrintSpread("that contract saved", save, 150);
  PrintSpread("a sales contract opened among as many sale invoices", openSales, 150);
}

} // namespace

int main(int argc, char **argv) {
  // Set before the application is built, because Qt picks its platform plugin then. With offscreen
  // the form needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Takes Qt's own options out of argc and argv, so the loop below sees the remaining ones.
  QApplication app(argc, argv);
  // --lines N: N labour and N cost lines among the jobs.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--lines") == 0)
      gLines = std::atoi(argv[i + 1]);
  // atoi gives 0 for text that is not a number, so such a value ends here too. The check comes
  // before RunBench, so a refused count fills no database.
  if (gLines < 200 || gLines > 50000000) {
    std::fprintf(stderr, "contract_form_bench: --lines takes 200 to 50,000,000 lines\n");
    return 2;
  }
  // Each arg fills the lowest marker left, so the order must stay schedules, years, lines. The
  // text is built after the options are read because gLines sizes the data.
  const QByteArray data = QString::fromUtf8(kData).arg(kSchedules).arg(kYears).arg(gLines).toUtf8();
  // RunBench gets a bare pointer into data, which therefore has to stay alive until the call
  // returns.
  return RunBench("contract_form_bench", kDatabase, "Filling a contract of 200 schedules over 5 years among job lines...",
                  data.constData(), Measure);
}
