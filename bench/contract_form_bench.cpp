// The contract form on a contract of 200 schedules over 5 financial years,
// with its rate periods, work types, rates and markup tiers: opened (from
// the key set to the contract, its lists, rates and counts read). Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goal is under
// 150 ms to open.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "ContractRatesPage.h"
#include "FrmContractDetail.h"

#include <QApplication>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_contract_form_bench_%1").arg(QCoreApplication::applicationPid());
const int kSchedules = BenchSize(200, 10);
constexpr int kYears = 5;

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
  (1, 'Civic plant', false, '2021-07-01', '2026-06-30', 8, true),
  (2, 'Empty', false, '2021-07-01', '2026-06-30', 8, true);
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
ANALYZE;
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  std::vector<double> open;
  auto *form = new TContractDetailFrm;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    form->SetPrimaryID(2);
    open.push_back(BenchTimed([&] { form->SetPrimaryID(1); }));
    BenchExpect(form->ContractDetailSP->FieldByName(u"ContractDescription").AsString() == QLatin1String("Civic plant"),
                "the contract read");
    BenchExpect(form->RatesPage->ContractDateSP->RecordCount() == kYears, "the rate periods read");
    BenchExpect(form->RatesPage->ContractDateWorkTypeSP->RecordCount() == 10, "the first period's work types read");
    BenchExpect(form->RatesPage->ContractWorkTypeRateSP->RecordCount() == 4, "the first work type's rates read");
    BenchExpect(form->RatesPage->MarkupCostTypeSP->RecordCount() == 3, "the markup cost types read");
  }
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "contracts", "min ms", "median", "max");
  PrintSpread("contract of 200 schedules over 5 years opened", open, 150);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kSchedules).arg(kYears).toUtf8();
  return RunBench("contract_form_bench", kDatabase, "Filling a contract of 200 schedules over 5 years...",
                  data.constData(), Measure);
}
