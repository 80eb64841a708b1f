// The plan of a building permit's safety measure: a permit of 100 measures
// whose first holds 1,000 assets, each on a schedule with a monthly
// inspection and a yearly service and a job in each of the first six months
// of the year. Times the plan of the first measure over its report year's
// 12 months as the permit form shows it (the server's rows read and laid
// out in the grid). Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/permit_plan_bench
// The goal is under 200 ms (median).

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmBuildingPermit.h"
#include "PeriodGrid.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_permit_plan_bench_%1").arg(QCoreApplication::applicationPid());

const int kAssets = BenchSize(1000, 20);
const int kSystems = BenchSize(100, 2);

const char *const kData = R"SQL(
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES (1, 'Monthly', 30), (2, 'Yearly', 365);
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc") VALUES (1, 'Fire');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc", "ESM") VALUES (1, 1, 'Extinguisher', true);
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "Description") VALUES
  (1, 1, 1, 'Inspection'), (2, 1, 2, 'Service');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (1, 'Bench Site');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID", "SiteID")
SELECT a, 'E' || a, 'Extinguisher ' || a, 1, 1 FROM generate_series(1, %1) a;
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ScheduleStartDate") VALUES (1, 'Fire checks', date '2024-01-01');
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex", "YearlyScheduleDay",
                             "YearlyScheduleMonth")
SELECT a, 1, a, a, 1, 1 + a % 12 FROM generate_series(1, %1) a;
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID")
VALUES (1, 1, 1, 1), (2, 1, 2, 2);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor")
VALUES (1, 1, 'Issued', 13434828) ON CONFLICT ("JobStatusID") DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "ScheduleID", "ScheduleYear", "ScheduleMonth")
SELECT m, 1, 1, 2025, m FROM generate_series(1, 12) m;
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
SELECT row_number() OVER (), m, a FROM generate_series(1, %1) a, generate_series(1, 6) m;
INSERT INTO "BuildingPermit" ("BuildingPermitID", "PermitNo", "SiteID", "AESMRDueDate")
VALUES (1, 'BP-1', 1, date '2020-01-01');
INSERT INTO "BuildingPermitSystem" ("BuildingPermitSystemID", "BuildingPermitID", "AssetSystemID", "AssetTypeID")
SELECT s, 1, 1, 1 FROM generate_series(1, %2) s;
INSERT INTO "BuildingPermitSystemAsset" ("BuildingPermitSystemAssetID", "BuildingPermitSystemID", "AssetID")
SELECT a, 1, a FROM generate_series(1, %1) a;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  RegisterBuildingPermitForm();
  TBuildingPermitFrm form;
  form.resize(1350, 750);
  form.SetPrimaryID(1);
  BenchExpect(form.BuildingPermitSystemSP->RecordCount() == kSystems, "The permit has not its measures.");
  form.BuildingPermitSystemSP->First();

  const TPeriodGrid &grid = *form.PlanGrid;
  const int last = kAssets - 1;
  std::vector<double> plan;
  for (int run = 0; run < BenchSize(15, 1); ++run) {
    plan.push_back(BenchTimed([&] {
      form.PlanStartDate = QDate(2025, 1, 1);
      form.OpenPlan();
    }));
    // Every asset, due each month, with its job in the first six.
    BenchExpect(grid.RowCount() == kAssets && grid.ColCount() == 3 + 12, "The plan is not every asset by 12 months.");
    BenchExpect(!grid.Cell(last, grid.PeriodColumn(11)).isEmpty() &&
                    !grid.CellData(last, grid.PeriodColumn(5)).isNull() &&
                    grid.CellData(last, grid.PeriodColumn(6)).isNull(),
                "The last asset is not due every month with jobs in the first six.");
  }

  std::printf("%-58s %8s %8s %8s\n", "permit plan", "min ms", "median", "max");
  PrintSpread("plan of 12 months for a measure of 1,000 assets", plan, 200);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kAssets).arg(kSystems).toUtf8();
  return RunBench("permit_plan_bench", kDatabase, "Filling a permit of 100 measures and 1,000 assets with a year of jobs...",
                  data.constData(), Measure);
}
