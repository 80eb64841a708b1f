// The schedule form on a schedule of 1,000 assets and their checks: opened
// (from the key set to its assets, checks, certificates and history read).
// Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goal is under 150 ms to open.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "FrmScheduleDetails.h"
#include "ScheduleAssetsPage.h"
#include "ScheduleChecksPage.h"

#include <QApplication>
#include <cstdio>

namespace {

// The process ID in the name keeps two runs at the same time from sharing a database;
// applicationPid() is static, so it works here before main() has made the QApplication.
const QString kDatabase = QStringLiteral("tavimor_schedule_form_bench_%1").arg(QCoreApplication::applicationPid());
// Fills %1 in kData and is also the row count Measure expects, so the data and the check change
// together.
const int kAssets = BenchSize(1000, 50);
constexpr int kTypes = 20;

// Filled by QString::arg in main: %1 is the assets, %2 the types. Keep the space in "a % 12",
// since "%12" would be read as a placeholder. Check IDs are 9000 + t * 2 + f, so type 1 gets 9003
// and 9004, type 2 gets 9005 and 9006, and none collide. Asset 19 gets type 920 and asset 20 wraps
// to 901.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'City Council'), (8, 'Coolair');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 1), (2, 8, 2);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 7);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (51, 41, 'Town Hall');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (901, 'Monthly check', 30), (902, 'Yearly check', 365);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") SELECT 900 + t, 'Type ' || t FROM generate_series(1, %2) t;
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "Description")
SELECT 9000 + t * 2 + f, 900 + t, 900 + f, 'Type ' || t || ' check ' || f
FROM generate_series(1, %2) t, generate_series(1, 2) f;
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "SiteBuildingID", "AssetTypeID")
SELECT 100000 + a, 'A-' || a, 'Asset ' || a, 41, 51, 901 + a % %2 FROM generate_series(1, %1) a;
-- A second schedule, opened before each timed open.
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "SiteBuildingID", "ServiceProviderCompanyID",
                        "ClientID", "ScheduleStartDate") VALUES
  (1, 'Civic plant', 41, 51, 8, 7, '2025-01-01'), (2, 'Empty', 41, NULL, 8, 7, '2025-01-01');
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex", "YearlyScheduleDay",
                             "YearlyScheduleMonth")
SELECT a, 1, 100000 + a, a, 1, 1 + a % 12 FROM generate_series(1, %1) a;
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "ServiceProviderCompanyID")
SELECT f."AssetTypeFrequencyID", 1, f."AssetTypeFrequencyID", f."FrequencyID", 8 FROM "AssetTypeFrequency" f
WHERE f."AssetTypeFrequencyID" > 9000;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  std::vector<double> open;
  // Built once and outside the timing, so the figures leave out the cost of constructing the form.
  auto *form = new TScheduleDetailsFrm;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    // Moves the form off schedule 1 untimed; otherwise each run after the first would set the key
    // it already holds.
    form->SetPrimaryID(2);
    open.push_back(BenchTimed([&] { form->SetPrimaryID(1); }));
    // Checked after the clock stops, so that a quick but incomplete read can't pass as a good
    // time.
    BenchExpect(form->AssetsPage->ScheduleAssetSP->RecordCount() == kAssets, "the schedule's assets read");
    // Two frequencies for each type: 2 * 20 = 40 checks, whatever the number of assets.
    BenchExpect(form->ChecksPage->ScheduleFrequencySP->RecordCount() == 2 * kTypes, "the schedule's checks read");
    BenchExpect(form->ScheduleDetailsSP->FieldByName(u"ScheduleDesc").AsString() == QLatin1String("Civic plant"),
                "the schedule read");
  }
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "schedules", "min ms", "median", "max");
  PrintSpread("schedule of 1,000 assets opened", open, 150);
}

} // namespace

int main(int argc, char **argv) {
  // Has to come before the QApplication, which picks its platform plugin as it is constructed;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Held in a local because constData() points into its buffer, which must last until RunBench
  // returns.
  const QByteArray data = QString::fromUtf8(kData).arg(kAssets).arg(kTypes).toUtf8();
  return RunBench("schedule_form_bench", kDatabase, "Filling a schedule of 1,000 assets...", data.constData(),
                  Measure);
}
