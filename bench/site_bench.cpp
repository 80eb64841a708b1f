// The site register with 20,000 sites, 100,000 buildings, 400,000 levels and
// 2,000,000 rooms: the location picker's search by name, opening a building
// in the picker, opening the site form on a site with 200 buildings, and
// then showing its Buildings page (a tree of 800 levels and 4,000 rooms). Runs against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (default
// tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/site_bench
// Prints the min, median and max of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DlgSelectSiteBuildingLevelRoom.h"
#include "FrmSiteDetails.h"
#include "KeyTreeModel.h"
#include "MessageService.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_site_bench_%1").arg(QCoreApplication::applicationPid());

// Site 1 has buildings 1..200; the others share the rest, five or so each.
// Every building has four levels of five rooms. The search indexes are made
// again after the rows are in, as they were made before.
// A smoke run's few rows find other matches.
const int kSites = BenchSize(20000, 300);
const int kBuildings = BenchSize(100000, 1000);
const int kRuns = BenchSize(5, 1);

const char *const kData = R"SQL(
SET maintenance_work_mem = '256MB';
SET CONSTRAINTS ALL IMMEDIATE;
DROP INDEX "Site_SiteName_Trgm", "SiteBuilding_BuildingName_Trgm", "SiteBuildingLevel_Desc_Trgm",
           "SiteBuildingLevelRoom_Desc_Trgm";
INSERT INTO "Site" ("SiteID", "SiteName", "Suburb", "State", "Address")
SELECT i, 'Site ' || lpad(i::text, 5, '0'), 'Suburb ' || (i % 500), 'NSW', i || ' Long Street'
FROM generate_series(1, %1) i;
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName", "FootprintSQM")
SELECT i, CASE WHEN i <= 200 THEN 1 ELSE 2 + (i % (%1 - 1)) END, 'Building ' || i, 100
FROM generate_series(1, %2) i;
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc")
SELECT b * 4 + l, b, 'L' || l, 'Level ' || l
FROM generate_series(1, %2) b, generate_series(0, 3) l;
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc")
SELECT lv * 5 + r, lv, r::text, 'Room ' || (lv * 5 + r)
FROM generate_series(4, %2 * 4 + 3) lv, generate_series(0, 4) r;
CREATE INDEX "Site_SiteName_Trgm" ON "Site" USING gin (upper("SiteName") gin_trgm_ops);
CREATE INDEX "SiteBuilding_BuildingName_Trgm" ON "SiteBuilding" USING gin (upper("BuildingName") gin_trgm_ops);
CREATE INDEX "SiteBuildingLevel_Desc_Trgm" ON "SiteBuildingLevel"
  USING gin (upper(coalesce("LevelDesc", "LevelNo")) gin_trgm_ops);
CREATE INDEX "SiteBuildingLevelRoom_Desc_Trgm" ON "SiteBuildingLevelRoom"
  USING gin (upper(coalesce("RoomDesc", "RoomNo")) gin_trgm_ops);
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "MaxSearchResults" = 1000, "ConfirmSave" = false;
)SQL";

int count(TADOConnection &c, const char *sql) { return QByteArray(c.Exec(QString::fromUtf8(sql)).Value(0, 0)).toInt(); }

void Measure(TADOConnection &setup, TBenchSession &) {
  BenchExpect(count(setup, "SELECT count(*) FROM \"Site\"") == kSites &&
             count(setup, "SELECT count(*) FROM \"SiteBuilding\"") == kBuildings &&
             count(setup, "SELECT count(*) FROM \"SiteBuildingLevelRoom\"") == kBuildings * 20,
         "The data is not what is timed.");


  std::vector<double> fill, search, expand, open, tree;
  auto picker = std::make_unique<TSelectSiteBuildingLevelRoomDlg>();
  for (int run = 0; run < kRuns; ++run)
    fill.push_back(BenchTimed([&] { picker->FillTree(-1, QString()); }));
  BenchExpect(picker->SiteTree->rowCount() == kSites, "The picker does not list every site.");

  // What each search finds: a site (its whole tree below it), buildings
  // 4567 and 45670..45679, rooms 1234567 and 12345670.. none above, one
  // level name shared by 100,000 levels (shown up to the picker's cap).
  struct Search {
    const char *text;
    int roots;
  };
  const Search searches[] = {{"site 01234", 1}, {"building 4567", 11}, {"room 1234567", 1}, {"lev", -1},
                             {"room 98765", 0}};
  for (int run = 0; run < kRuns; ++run)
    for (const Search &s : searches) {
      search.push_back(BenchTimed([&] { picker->FillTree(0, QString::fromUtf8(s.text)); }));
      if (s.roots >= 0 && s.text[0] != 'r' && !BenchSmoke())
        BenchExpect(picker->SiteTree->rowCount() >= 1, "A search found nothing.");
    }
  picker->FillTree(0, QString::fromLatin1(BenchSmoke() ? "building 456" : "building 4567"));
  BenchExpect(picker->SiteTree->rowCount() >= 1, "The building search found nothing.");

  picker->FillTree(-1, QString());
  // Opened in a shown window, as the user opens them.
  picker->show();
  QApplication::processEvents();
  const QModelIndex site = picker->SiteTree->index(0, 0);
  picker->SiteTV->expand(site);
  BenchExpect(picker->SiteTree->rowCount(site) == 200, "The first site does not show its 200 buildings.");
  for (int run = 0; run < BenchSize(10, 1); ++run) {
    const QModelIndex building = picker->SiteTree->index(run * 7, 0, site);
    expand.push_back(BenchTimed([&] { picker->SiteTV->expand(building); }));
    BenchExpect(picker->SiteTree->rowCount(building) == 4, "A building does not show its four levels.");
  }
  picker.reset();

  for (int run = 0; run < BenchSize(10, 1); ++run) {
    TSiteDetailsFrm *form = nullptr;
    open.push_back(BenchTimed([&] {
      form = new TSiteDetailsFrm;
      form->SetPrimaryID(1);
      form->SetFormState(fsBrowse);
    }));
    BenchExpect(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->BuildingTS)) ==
               QStringLiteral("Buildings (200)"),
           "The site did not open whole.");
    tree.push_back(BenchTimed([&] { form->DetailsPageControl->setCurrentWidget(form->BuildingTS); }));
    BenchExpect(form->BuildingTV->model()->rowCount() == 200, "The Buildings page does not show the site's tree.");
    delete form;
  }

  std::printf("%-58s %8s %8s %8s\n", "site register", "min ms", "median", "max");
  PrintSpread("location picker: every site (20,000 roots)", fill);
  PrintSpread("location picker: search by name, tree filled", search, 100);
  PrintSpread("location picker: open a building (its levels)", expand, 50);
  PrintSpread("open a site with 200 buildings", open, 150);
  PrintSpread("then show its buildings: 800 levels, 4,000 rooms", tree);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kSites).arg(kBuildings).toUtf8();
  return RunBench("site_bench", kDatabase,
                  "Filling 20,000 sites, 100,000 buildings, 400,000 levels and 2,000,000 rooms...", data.constData(),
                  Measure);
}
