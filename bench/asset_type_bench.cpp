// The asset policy form and the asset pick list on 1,000,000 assets, one
// asset type used by 100,000 of them: Save of that type with a new
// attribute (every asset of the type gets its attribute row, in the save's
// transaction), from the click to the form back in browse; and the asset
// pick list filtered by a typed text, from the call to its rows read. Runs
// as a logged-in member of the client group against TAVIMOR_BENCH_SERVER on
// a copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goals are under
// 2 s for the save and under 100 ms per filter.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FrmAssetTypeDetails.h"
#include "MessageService.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_asset_type_bench_%1").arg(QCoreApplication::applicationPid());

const int kAssets = BenchSize(1000000, 2000);

const char *const kData = R"SQL(
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc", "GroupDesc") VALUES (1, 'Fire Detection', 'Fire');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES (1, 'Yearly', 365);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc")
SELECT t, 1, 'Policy ' || t FROM generate_series(1, 10) t;
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID") VALUES (1, 1, 1);
INSERT INTO "AssetTypeFrequencyCheck" ("AssetTypeFrequencyCheckID", "AssetTypeFrequencyID", "Item") VALUES (1, 1, 'Test');
INSERT INTO "LU_AssetTypeField" ("AssetTypeFieldID", "AssetTypeID", "FieldName", "FieldTypeID", "OrderNo")
VALUES (1, 1, 'Zone', 0, 1);
-- Type 1 has every tenth asset: 100,000 of the 1,000,000.
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "Barcode", "AssetTypeID", "AssetSystemID", "InstallationDate")
SELECT i, 'A' || lpad(i::text, 7, '0'), 'Asset ' || md5(i::text), lpad((i::bigint * 7919 % 1000003)::text, 8, '0'),
       1 + i % 10, 1, date '2000-01-01' + i % 9000
FROM generate_series(1, %1) i;
INSERT INTO "AssetFieldDetail" ("AssetID", "AssetTypeFieldID")
SELECT a."AssetID", 1 FROM "Asset" a WHERE a."AssetTypeID" = 1;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "ConfirmSave" = false;
)SQL";

void Measure(TADOConnection &setup, TBenchSession &session) {
  TMainDM &dm = session.dm;

  // Save with a new attribute: the type's 100,000 assets each get a row.
  std::vector<double> save;
  for (int run = 0; run < BenchSize(5, 1); ++run) {
    auto *form = new TAssetTypeDetailsFrm;
    form->SetPrimaryID(1);
    form->SetFormState(fsBrowse);
    form->DetailsPageControl->setCurrentWidget(form->AttributesTS);
    form->TemplateEditBtn->click();
    BenchExpect(form->FormState == fsEdit, "the type in edit");
    form->NewAssetTypeFieldAction->trigger();
    form->AssetTypeFieldSP->FieldByName(u"FieldName").SetValue(QStringLiteral("Attribute %1").arg(run));
    form->AssetTypeFieldSP->Post();
    const int field = form->AssetTypeFieldSP->FieldByName(u"AssetTypeFieldID").AsInteger();
    save.push_back(BenchTimed([&] { form->TemplateSaveBtn->click(); }));
    BenchExpect(form->FormState == fsBrowse, "the save done");
    BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"AssetFieldDetail\" WHERE \"AssetTypeFieldID\" = $1"),
                       {SqlParam::Text(QByteArray::number(field))}) == kAssets / 10,
                "every asset of the type given the new attribute");
    delete form;
  }

  // The pick list as the user types: a number, a name's text, a barcode.
  struct Filter {
    const char *text;
    int expected;
  };
  const Filter filters[] = {{"A00012", -1}, {"a0012", -1}, {"4d3f", -1}, {"0099", 500}, {"A0123456", 1}};
  TADOStoredProc pick;
  pick.SetConnection(dm.ADOConnection);
  pick.SetProcedureName(QStringLiteral("Asset_PickList"));
  std::vector<double> filter;
  for (int round = 0; round < BenchSize(4, 1); ++round)
    for (const Filter &f : filters) {
      pick.Close();
      pick.Parameters().ParamByName(u"@Filter").SetValue(QString::fromLatin1(f.text));
      pick.Parameters().ParamByName(u"@MaxRows").SetValue(500);
      filter.push_back(BenchTimed([&] { pick.Open(); }));
      const int matching = BenchNumber(
          setup,
          QStringLiteral("SELECT least(count(*), 500) FROM \"Asset\" a WHERE (coalesce(a.\"AssetNo\", '') || ' ' || "
                         "coalesce(a.\"AssetName\", '') || ' ' || coalesce(a.\"Barcode\", '')) ILIKE '%' || $1 || '%'"),
          {SqlParam::Text(QByteArray(f.text))});
      // A smoke run's few assets hold other matches.
      const int expected = BenchSmoke() ? -1 : f.expected;
      if (pick.RecordCount() != matching || (expected >= 0 && matching != expected))
        std::fprintf(stderr, "asset_type_bench: \"%s\" listed %d, %d match, %d expected\n", f.text,
                     pick.RecordCount(), matching, f.expected);
      BenchExpect(pick.RecordCount() == matching && (expected < 0 || matching == expected),
                  "the pick list holds the matching assets");
    }

  std::printf("%-58s %8s %8s %8s\n", "asset types", "min ms", "median", "max");
  PrintSpread("save a type of 100,000 assets with a new attribute", save, 2000);
  PrintSpread("asset pick list over 1,000,000 assets, one filter", filter, 100);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kAssets).toUtf8();
  return RunBench("asset_type_bench", kDatabase, "Filling 1,000,000 assets...", data.constData(), Measure);
}
