// The schedule's plan: a schedule of 1,000 assets, each with a monthly
// inspection and a yearly service, and a job for each of the first six
// months of the year holding every asset, among 50 such schedules. Times
// the Plan tab's "Go" over the year's 12 months: the server's rows read and
// laid out in the grid. Runs as a logged-in member of the client group
// against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/schedule_plan_bench
// The goal is under 200 ms (median).

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "PeriodGrid.h"
#include "SchedulePlanPage.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_schedule_plan_bench_%1").arg(QCoreApplication::applicationPid());

const int kAssets = BenchSize(1000, 20);
const int kSchedules = BenchSize(50, 2);

const char *const kData = R"SQL(
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES (1, 'Monthly', 30), (2, 'Yearly', 365);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (1, 'Pump');
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "Description") VALUES
  (1, 1, 1, 'Inspection'), (2, 1, 2, 'Service');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID")
SELECT a, 'P' || a, 'Pump ' || a, 1 FROM generate_series(1, %1 * %2) a;
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ScheduleStartDate")
SELECT s, 'Schedule ' || s, date '2024-01-01' FROM generate_series(1, %2) s;
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex", "YearlyScheduleDay",
                             "YearlyScheduleMonth")
SELECT a, 1 + (a - 1) / %1, a, a, 1, 1 + a % 12 FROM generate_series(1, %1 * %2) a;
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID")
SELECT (s - 1) * 2 + f, s, f, f FROM generate_series(1, %2) s, generate_series(1, 2) f;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor")
VALUES (1, 1, 'Issued', 13434828) ON CONFLICT ("JobStatusID") DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "ScheduleID", "ScheduleYear", "ScheduleMonth")
SELECT (s - 1) * 12 + m, 1, s, 2025, m FROM generate_series(1, %2) s, generate_series(1, 12) m;
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
SELECT row_number() OVER (), (sa."ScheduleID" - 1) * 12 + m, sa."AssetID"
FROM "ScheduleAsset" sa, generate_series(1, 6) m;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &session) {
  TSchedulePlanPage page;
  page.resize(1280, 700);
  page.SetConnection(session.dm.ADOConnection);
  page.SetScheduleID(1);
  page.PlanStartMonthCmb->setCurrentIndex(0);
  page.PlanStartYearSE->setValue(2025);
  page.PlanEndMonthCmb->setCurrentIndex(11);
  page.PlanEndYearSE->setValue(2025);
  page.show();

  const TPeriodGrid &grid = *page.PlanGrid;
  const int last = kAssets - 1;
  std::vector<double> plan;
  for (int run = 0; run < BenchSize(15, 1); ++run) {
    plan.push_back(BenchTimed([&] { page.Rebuild(); }));
    // Every asset, each month due, the first six with their job; the
    // summaries count 2,000 checks in January (the year's services start
    // with the assets whose month is January) and every month's jobs.
    BenchExpect(grid.RowCount() == kAssets + 3 && grid.ColCount() == 2 + 12 + 3,
                "The plan is not every asset by 12 months.");
    BenchExpect(!grid.Cell(last, grid.PeriodColumn(11)).isEmpty() &&
                    !grid.CellData(last, grid.PeriodColumn(5)).isNull() &&
                    grid.CellData(last, grid.PeriodColumn(6)).isNull(),
                "The last asset is not due every month with jobs in the first six.");
    BenchExpect(grid.Cell(kAssets + 1, grid.PeriodColumn(5)) == QString::number(kAssets) &&
                    grid.Cell(kAssets + 1, grid.PeriodColumn(6)) == QStringLiteral("0"),
                "The jobs made are not counted per month.");
  }

  std::printf("%-58s %8s %8s %8s\n", "schedule plan", "min ms", "median", "max");
  PrintSpread("plan of 12 months for a schedule of 1,000 assets", plan, 200);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kAssets).arg(kSchedules).toUtf8();
  return RunBench("schedule_plan_bench", kDatabase, "Filling 50 schedules of 1,000 assets with a year of jobs...",
                  data.constData(), Measure);
}
