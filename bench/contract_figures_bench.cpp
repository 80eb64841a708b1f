// A contract's figures: a purchase contract of 200 schedules over five
// financial years, each schedule with two assets checked monthly. Times the
// Financial tab's matrix of a year (the year's status, the one-off
// allocation and the matrix read and laid out in its bands) and Apply
// Figures (every schedule's budget spread again over the 60 months, inside
// the contract's edit, rolled back after each run). Runs as a logged-in
// member of the client group against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/contract_figures_bench
// The goals are under 200 ms for the matrix and under 1 s for Apply Figures
// (medians).

#include "BandedGrid.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "ColumnTotals.h"
#include "Connection.h"
#include "DataSet.h"
#include "Money.h"
#include "ProcCall.h"
#include "contracts/figures/ContractFinancialPage.h"

#include <QApplication>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_contract_figures_bench_%1").arg(QCoreApplication::applicationPid());

const int kSchedules = BenchSize(200, 3);
constexpr int kYears = 5;

// Years from 1 July 2024; schedule s holds assets 2s - 1 and 2s, each
// checked monthly at 50 an item; contract 1 runs through the five years,
// edited by the benchmark's user.
const char *const kData = R"SQL(
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT y, 'FY ' || (2023 + y), make_date(2023 + y, 7, 1), make_date(2024 + y, 6, 30) FROM generate_series(1, 5) y;
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc")
SELECT t, 'Service ' || t FROM generate_series(1, 4) t;
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES (1, 'Monthly', 30);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (1, 'Pump');
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID") VALUES (1, 1, 1);
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID")
SELECT a, 'P' || a, 'Pump ' || a, 1 FROM generate_series(1, 2 * %1) a;
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ServiceTypeID", "ScheduleStartDate")
SELECT s, 'Schedule ' || s, 1 + s % 4, date '2024-07-01' FROM generate_series(1, %1) s;
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex")
SELECT a, (a + 1) / 2, a, a FROM generate_series(1, 2 * %1) a;
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "BudgetCostPerItem")
SELECT s, s, 1, 1, 50 FROM generate_series(1, %1) s;
INSERT INTO "Contract" ("ContractID", "ContractDescription", "StartDate", "FinishDate", "IncAmount", "RecordLockedBy")
VALUES (1, 'Pumps', '2024-07-01', '2029-06-30', 3, 'bench');
INSERT INTO "ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID")
SELECT 1, s, y FROM generate_series(1, %1) s, generate_series(1, 5) y;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &session) {
  TADOConnection &c = *session.dm.ADOConnection;
  const QString yearTotal = QStringLiteral(
      "SELECT sum(\"M1\" + \"M2\" + \"M3\" + \"M4\" + \"M5\" + \"M6\" + \"M7\" + \"M8\" + \"M9\" + \"M10\" + \"M11\" "
      "+ \"M12\")::bigint FROM \"ContractSchedule\" WHERE \"ContractID\" = 1 AND \"FinancialYearID\" = 2");

  std::vector<double> apply;
  for (int run = 0; run < BenchSize(10, 1); ++run) {
    c.BeginTrans();
    BenchExpect(Call(c, QStringLiteral("sa_RecordLock_Acquire"), {{QStringLiteral("TableName"), QStringLiteral("Contract")},
                                                                 {QStringLiteral("RecordID"), 1}})
                    .Out<bool>(QStringLiteral("Acquired")),
                "The contract's edit lock was not taken.");
    apply.push_back(BenchTimed([&] {
      Call(c, QStringLiteral("Contract_Schedule_ApplyFigures"), {{QStringLiteral("ContractID"), 1}, {QStringLiteral("ScheduleID"), QVariant()}});
    }));
    // Two assets at 50 a month, risen 3 % in the second year: 1,236 a
    // schedule.
    BenchExpect(BenchNumber(c, yearTotal) == 1236LL * kSchedules, "The second year's figures are not spread.");
    BenchExpect(BenchNumber(c, QStringLiteral("SELECT count(*) FROM \"ContractSchedule\" WHERE \"ContractID\" = 1")) ==
                    qint64(kSchedules) * kYears,
                "The contract does not hold every schedule in every year.");
    // The matrix is read on the figures spread.
    if (run == 0)
      c.CommitTrans();
    else
      c.RollbackTrans();
  }

  TContractFinancialPage page;
  page.resize(1280, 700);
  page.SetConnection(&c);
  page.SetContract(1, false);
  page.SetFinancialYear(2);
  page.show();
  std::vector<double> matrix;
  for (int run = 0; run < BenchSize(15, 1); ++run) {
    matrix.push_back(BenchTimed([&] { page.Rebuild(); }));
    BenchExpect(page.FinancialMatrix->RecordCount() == 12, "The matrix is not a row per month.");
    BenchExpect(page.FinancialGrid->Totals()->Total(QStringLiteral("Var|Routine")).value<TMoney>() ==
                    TMoney::FromInt(1236LL * kSchedules),
                "The matrix does not sum the year's budget.");
  }

  std::printf("%-58s %8s %8s %8s\n", "contract figures", "min ms", "median", "max");
  PrintSpread("financial matrix of a year, 200 schedules", matrix, 200);
  PrintSpread("apply figures, 200 schedules over 5 years", apply, 1000);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kSchedules).toUtf8();
  return RunBench("contract_figures_bench", kDatabase, "Filling a contract of 200 schedules over five years...",
                  data.constData(), Measure);
}
