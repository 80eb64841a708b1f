// Record-form timings on a table of 1,000,000 rows: a begins-with and a
// contains search into the result grid, opening a form on one record, Edit,
// and Save with change history. Runs against TAVIMOR_BENCH_SERVER on a copy
// of TAVIMOR_BENCH_TEMPLATE (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" QT_QPA_PLATFORM=offscreen build/bin/record_form_bench
// Prints the median and worst of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "TemplateFrmMaintenance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kDatabase = QStringLiteral("tavimor_record_form_bench_%1").arg(QCoreApplication::applicationPid());

const char *const kSchema = R"SQL(
CREATE TABLE "BenchItem" (
  "BenchItemID" integer PRIMARY KEY,
  "Name" varchar(100),
  "Qty" numeric(12,2),
  "InActive" boolean DEFAULT false,
  "RecordLockedBy" varchar(30)
);
INSERT INTO "BenchItem" ("BenchItemID", "Name", "Qty")
SELECT i, 'Item ' || md5(i::text), i % 1000 FROM generate_series(1, 1000000) i;
CREATE INDEX "BenchItem_Name_Prefix" ON "BenchItem" (lower("Name") text_pattern_ops);
CREATE INDEX "BenchItem_Name_Trigram" ON "BenchItem" USING gin ("Name" gin_trgm_ops);
ANALYZE "BenchItem";

CREATE FUNCTION "BenchItem_Details_ByBenchItemID"("BenchItemID" integer)
RETURNS SETOF "BenchItem" LANGUAGE sql STABLE AS $$
  SELECT * FROM "BenchItem" b WHERE b."BenchItemID" = "BenchItem_Details_ByBenchItemID"."BenchItemID"
$$;

CREATE FUNCTION "BenchItem_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" integer, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS TABLE ("BenchItemID" integer, "Name" varchar, "Qty" numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  f record;
BEGIN
  SELECT * INTO f FROM "sa_Search_Filter"('Bench Items', '"BenchItem"'::regclass,
    "Field1", "Field1Condition", "Field1Value1", "Field1Value2",
    "Field2", "Field2Condition", "Field2Value1", "Field2Value2",
    "Field3", "Field3Condition", "Field3Value1", "Field3Value2", "InActive");
  RETURN QUERY EXECUTE format(
    'SELECT t."BenchItemID", t."Name", t."Qty" FROM "BenchItem" t WHERE %s LIMIT %s',
    f."WhereClause", coalesce("sa_Search_MaxResults"()::text, 'ALL'))
    USING f."Args"[1], f."Args"[2], f."Args"[3], f."Args"[4], f."Args"[5], f."Args"[6];
END
$$;

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName") VALUES (900, 'Bench Items', 'BenchItem_Search');
INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
VALUES (900, 900, 'Name', 'Name', 'string', 1);
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName") VALUES (900, 'BenchItem', 'Bench item');
UPDATE "Plendrik" SET "MaxSearchResults" = 1000, "TrackChange" = true, "ConfirmSave" = false;
INSERT INTO "sa_User" ("UserID", "UserName", "Password", "SecurityLevel")
VALUES (900, 'bench', crypt('Bench-pw1', gen_salt('bf', 4)), 1);
)SQL";

class TBenchItemFrm : public TProjectTemplateMaintenanceFrm {
public:
  TBenchItemFrm() {
    FormCaption = QStringLiteral("Bench Items");
    WindowCaption = QStringLiteral("Bench item");
    FormPrimaryField = QStringLiteral("BenchItemID");
    TableName = QStringLiteral("BenchItem");
    CaptionField = QStringLiteral("Name");
    DeclareMainDataSet(QStringLiteral("BenchItem_Details_ByBenchItemID"));
    FormBuilder::TFormFields f(*Fields, this);
    AddDetailsPage(FormBuilder::Form{f.Text(QStringLiteral("Name"), QStringLiteral("Name")),
                                     f.Money(QStringLiteral("Qty"), QStringLiteral("Quantity"))}
                       .Emerge(),
                   QStringLiteral("Details"));
    FormCreate();
  }
};

void admin(const QString &sql) {
  TADOConnection c;
  c.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  c.Open();
  c.Execute(sql);
}

struct Figure {
  const char *what;
  double targetMs;
  std::vector<double> runs;
};

double timed(const std::function<void()> &work) {
  QElapsedTimer t;
  t.start();
  work();
  return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  const QString source = templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));
  int status = 0;
  try {
    {
      TADOConnection setup;
      setup.SetConnectionString(BenchServerFor(kDatabase));
      setup.Open();
      std::fprintf(stderr, "Filling 1,000,000 rows...\n");
      setup.Execute(QString::fromUtf8(kSchema));
    }
    MessageService::SetPresenter([](const TMessageRequest &) { return int(mrOk); });
    TMainDM dm;
    MainDM = &dm;
    dm.ADOConnection->SetConnectionString(BenchServerFor(kDatabase));
    dm.ADOConnection->Open();
    dm.ADOConnection->Exec(QStringLiteral("SELECT * FROM \"Security_CheckLogin_ByUserName\"('bench', 'Bench-pw1')"));
    dm.SetUserID(900);
    dm.UserName = QStringLiteral("bench");
    TSettingDM settings;
    SettingDM = &settings;

    Figure beginsWith{"begins-with search, first MaxSearchResults rows in the grid", 100, {}};
    Figure contains{"contains search, first MaxSearchResults rows in the grid", 300, {}};
    Figure open{"open a record form on one record", 150, {}};
    Figure edit{"Edit", 20, {}};
    Figure save{"Save with history", 50, {}};

    auto *searchForm = new TBenchItemFrm;
    const char *prefixes[] = {"item a", "item 1f", "item c3", "item 0", "item e7b"};
    const char *fragments[] = {"abc", "9f0", "d1e2", "77a", "beef"};
    for (int run = 0; run < 5; ++run) {
      searchForm->ChooseSearchField(1, QStringLiteral("Name"));
      searchForm->SetSearchCondition(1, 0);
      searchForm->Clauses[0].StringSearch->setText(QString::fromUtf8(prefixes[run]));
      beginsWith.runs.push_back(timed([&] { searchForm->GoBtn->click(); }));
      searchForm->SetSearchCondition(1, 2);
      searchForm->Clauses[0].StringSearch->setText(QString::fromUtf8(fragments[run]));
      contains.runs.push_back(timed([&] { searchForm->GoBtn->click(); }));
    }
    delete searchForm;

    for (int run = 0; run < 10; ++run) {
      const int key = 1000 + run * 7919;
      TBenchItemFrm *form = nullptr;
      open.runs.push_back(timed([&] {
        form = new TBenchItemFrm;
        form->SetPrimaryID(key);
        form->SetFormState(fsBrowse);
      }));
      edit.runs.push_back(timed([&] { form->TemplateEditBtn->click(); }));
      if (form->FormState != fsEdit)
        throw Exception(QStringLiteral("Edit did not start."));
      auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("Renamed %1").arg(run));
      save.runs.push_back(timed([&] { form->TemplateSaveBtn->click(); }));
      if (form->FormState != fsBrowse)
        throw Exception(QStringLiteral("Save did not finish."));
      delete form;
    }

    std::printf("%-62s %9s %9s %9s\n", "record form, 1,000,000 rows", "median ms", "worst ms", "target");
    for (Figure *f : {&beginsWith, &contains, &open, &edit, &save}) {
      std::sort(f->runs.begin(), f->runs.end());
      const double median = f->runs[f->runs.size() / 2], worst = f->runs.back();
      std::printf("%-62s %9.1f %9.1f %7.0f %s\n", f->what, median, worst, f->targetMs,
                  median <= f->targetMs ? "ok" : "OVER");
    }
    MainDM = nullptr;
    SettingDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "record_form_bench: %s\n", e.what());
    status = 1;
  }
  admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return status;
}
