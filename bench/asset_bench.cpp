// The asset register on 1,000,000 assets: the search by asset number and by
// name beginning with a typed text, from Search to the result rows in the
// grid; opening an asset with 20 years of depreciation and 50 components,
// from setting the key to its depreciation and components pages read; and
// generating 30 years of depreciation on the server. Runs as a logged-in
// member of the client group against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goals are under 100 ms,
// 150 ms and 50 ms.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FrmAssetDetails.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_asset_bench_%1").arg(QCoreApplication::applicationPid());

const int kAssets = BenchSize(1000000, 2000);

const char *const kData = R"SQL(
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc", "GroupDesc") VALUES (1, 'Fire Detection', 'Fire');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc")
SELECT t, 1, 'Policy ' || t FROM generate_series(1, 10) t;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Owner');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") SELECT s, 'Site ' || s, 1 FROM generate_series(1, 1000) s;
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") SELECT s, s, 'Building ' || s
FROM generate_series(1, 1000) s;
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "Barcode", "AssetTypeID", "AssetSystemID", "SiteID",
                     "SiteBuildingID", "InstallationDate", "AssetStatusID", "AssetConditionID")
SELECT i, 'A' || lpad(i::text, 7, '0'), 'Asset ' || md5(i::text), lpad((i::bigint * 7919 % 1000003)::text, 8, '0'),
       1 + i % 10, 1, 1 + i % 1000, 1 + i % 1000, date '2000-01-01' + i % 9000, 1, 2
FROM generate_series(1, %1) i;
DELETE FROM "LU_FinancialYear";
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT y, y::text, make_date(y, 1, 1), make_date(y, 12, 31) FROM generate_series(1990, 2049) y;
-- Asset 1: 50 components and 20 years of depreciation.
INSERT INTO "AssetComponent" ("AssetComponentID", "AssetID", "AssetComponentDesc", "SerialNumber")
SELECT c, 1, 'Component ' || c, 'S' || c FROM generate_series(1, 50) c;
UPDATE "Asset" SET "PurchasePrice" = 100000, "DeprPercent" = 5, "DeprStartDate" = '2006-01-01' WHERE "AssetID" = 1;
-- Asset 2: 30 years of diminishing value from 2020.
UPDATE "Asset" SET "PurchasePrice" = 50000, "DeprPercent" = 20, "DeprDV" = true, "DeprStartDate" = '2020-01-01'
WHERE "AssetID" = 2;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "ConfirmSave" = false;
)SQL";

void Measure(TADOConnection &setup, TBenchSession &session) {
  TMainDM &dm = session.dm;
  // The 20 years of asset 1, written as the form's Generate writes them.
  Call(*dm.ADOConnection, QStringLiteral("Asset_GenerateDepr_ByAssetID"), {{QStringLiteral("AssetID"), 1}});
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"AssetDepr\" WHERE \"AssetID\" = 1")) == 20,
              "asset 1 with 20 years of depreciation");

  auto *form = new TAssetDetailsFrm;
  form->SetFormState(fsBrowse);

  // Search: begins-with on the number and on the name.
  struct Search {
    const char *field;
    const char *text;
    int expected;
  };
  const Search searches[] = {{"AssetNo", "A00123", 100}, {"AssetNo", "A0999", 1000},
                             {"AssetName", "Asset 4d3f", -1}, {"AssetName", "Asset ffff", -1}};
  std::vector<double> search;
  for (int round = 0; round < BenchSize(5, 1); ++round)
    for (const Search &s : searches) {
      form->ChooseSearchField(1, QString::fromLatin1(s.field));
      form->SetSearchCondition(1, 0);
      form->Clauses[0].StringSearch->setText(QString::fromLatin1(s.text));
      search.push_back(BenchTimed([&] { form->GoBtnClick(); }));
      const int matching =
          BenchNumber(setup,
                 QStringLiteral("SELECT count(*) FROM \"Asset\" WHERE lower(\"%1\") LIKE lower($1) || '%'")
                     .arg(QLatin1String(s.field)),
                 {SqlParam::Text(QByteArray(s.text))});
      const int limit = dm.GetProgramSetting(QStringLiteral("MaxSearchResults")).toInt();
      const int expected = limit > 0 ? std::min(matching, limit) : matching;
      // A smoke run's few assets hold other matches.
      const int exact = BenchSmoke() ? -1 : s.expected;
      if (form->sa_SearchResults_DS->RecordCount() != expected || (exact >= 0 && matching != exact))
        std::fprintf(stderr, "asset_bench: \"%s\" listed %d, %d match, %d expected\n", s.text,
                     form->sa_SearchResults_DS->RecordCount(), matching, s.expected);
      BenchExpect(form->sa_SearchResults_DS->RecordCount() == expected && (exact < 0 || matching == exact),
                  "the search lists the assets beginning with the text");
    }

  // Open asset 1 with its depreciation and components pages.
  std::vector<double> open;
  for (int run = 0; run < BenchSize(10, 1); ++run) {
    form->SetPrimaryID(-1);
    form->DetailsPageControl->setCurrentWidget(form->AssetTS);
    open.push_back(BenchTimed([&] {
      form->SetPrimaryID(1);
      form->SetFormState(fsBrowse);
      form->DetailsPageControl->setCurrentWidget(form->TabSheet1);
      form->DetailsPageControl->setCurrentWidget(form->ComponentTS);
    }));
    BenchExpect(form->DeprSP->RecordCount() == 20 && form->AssetComponentSP->RecordCount() == 50,
                "the asset's 20 years and 50 components read");
  }
  delete form;

  // 30 years generated, as Generate Schedule runs it: inside the asset's
  // edit, whose Save commits it later.
  std::vector<double> generate;
  for (int run = 0; run < BenchSize(10, 1); ++run) {
    dm.ADOConnection->BeginTrans();
    generate.push_back(BenchTimed([&] {
      Call(*dm.ADOConnection, QStringLiteral("Asset_GenerateDepr_ByAssetID"), {{QStringLiteral("AssetID"), 2}});
    }));
    BenchExpect(BenchNumber(*dm.ADOConnection,
                       QStringLiteral("SELECT count(*) FROM \"AssetDepr\" WHERE \"AssetID\" = 2")) == 30,
                "30 years written");
    dm.ADOConnection->RollbackTrans();
  }

  std::printf("%-58s %8s %8s %8s\n", "asset register", "min ms", "median", "max");
  PrintSpread("search 1,000,000 assets, begins-with, to the rows", search, 100);
  PrintSpread("open an asset: 20 years of depreciation, 50 components", open, 150);
  PrintSpread("generate 30 years of depreciation", generate, 50);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kAssets).toUtf8();
  return RunBench("asset_bench", kDatabase, "Filling 1,000,000 assets...", data.constData(), Measure);
}
