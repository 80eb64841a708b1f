// Record-form timings on a table of 1,000,000 rows (or TAVIMOR_BENCH_ROWS):
// a begins-with and a contains search until the first MaxSearchResults rows
// are painted in the result grid (each begins-with search once more, its
// rows then in the server's cache), opening a form on one record, Edit, and
// Save with change history. The table is filled, indexed and vacuumed as a
// server in use keeps it (autovacuum renews the visibility map, which lets
// a search read an index alone); the index pages a search reads first are
// then in the operating system's cache at best, not in the server's.
// Every timed step is checked: the number of rows a search lists against a
// count made beforehand, the record a form shows.
// Runs against TAVIMOR_BENCH_SERVER (see BenchServer.h) on a copy of
// TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/record_form_bench
// Prints min, median and max of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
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
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kDatabase = QStringLiteral("tavimor_record_form_bench_%1").arg(QCoreApplication::applicationPid());

const char *const kTable = R"SQL(
CREATE TABLE "BenchItem" (
  "BenchItemID" integer PRIMARY KEY,
  "Name" varchar(100),
  "Qty" numeric(12,2),
  "InActive" boolean DEFAULT false,
  "RecordLockedBy" varchar(30)
)
)SQL";

// One row in fifty inactive.
const char *const kFill = R"SQL(
INSERT INTO "BenchItem" ("BenchItemID", "Name", "Qty", "InActive")
SELECT i, 'Item ' || md5(i::text), i % 1000, i % 50 = 0 FROM generate_series(1, $1::integer) i
)SQL";

const char *const kSchema = R"SQL(
-- The indexes a register's name has: the searched expression for
-- begins-with and for contains, nothing more.
CREATE INDEX "BenchItem_Name_Prefix" ON "BenchItem" (lower("Name") text_pattern_ops);
CREATE INDEX "BenchItem_Name_Trigram" ON "BenchItem" USING gin (lower("Name") gin_trgm_ops);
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
BEGIN
  -- As the program's search procedures do.
  RETURN QUERY
  SELECT b."BenchItemID", b."Name", b."Qty"
  FROM "sa_Search_Rows"(NULL::"BenchItem", 'Bench Items', ARRAY['Name', 'BenchItemID'],
    "Field1", "Field1Value1", "Field1Value2", "Field1Condition",
    "Field2", "Field2Value1", "Field2Value2", "Field2Condition",
    "Field3", "Field3Value1", "Field3Value2", "Field3Condition", "InActive",
    ARRAY['BenchItemID', 'Name', 'Qty']) WITH ORDINALITY b
  ORDER BY b.ordinality;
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

double timed(const std::function<void()> &work) {
  QElapsedTimer t;
  t.start();
  work();
  return double(t.nsecsElapsed()) / 1e6;
}

// The rows a search lists: all active matches, at most the limit. Counted
// by reading the whole table, which the server does through a small ring of
// buffers, so that counting leaves in its cache none of the index pages the
// timed search is to read.
int expectedRows(TADOConnection &c, const QString &condition, const QString &pattern) {
  const PgResult r = c.Exec(QStringLiteral("SELECT least(count(*), 1000) FROM \"BenchItem\" t "
                                           "WHERE NOT t.\"InActive\" AND %1")
                                .arg(condition),
                            {SqlParam::Text(pattern.toUtf8())});
  return QByteArray(r.Value(0, 0)).toInt();
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = qEnvironmentVariableIsSet("TAVIMOR_BENCH_ROWS") ? qEnvironmentVariableIntValue("TAVIMOR_BENCH_ROWS")
                                                                   : BenchSize(1000000, 2000);
  const int searchRuns = BenchSize(5, 1), formRuns = BenchSize(10, 1);
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  PrintBenchServer();
  admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(BenchTemplate()))));
  int status = 0;
  try {
    // Broad prefixes, each matching a sixteenth of the rows.
    const char *prefixes[] = {"item a", "item 1", "item c", "item 0", "item e"};
    const char *fragments[] = {"abc", "9f0", "d1e2", "77a", "beef"};
    std::vector<int> prefixRows, fragmentRows;
    {
      TADOConnection setup;
      setup.SetConnectionString(BenchServerFor(kDatabase));
      setup.Open();
      std::fprintf(stderr, "Filling %d rows...\n", rows);
      setup.Execute(QString::fromUtf8(kTable));
      setup.Exec(QString::fromUtf8(kFill), {SqlParam::Text(QByteArray::number(rows))});
      setup.Execute(QString::fromUtf8(kSchema));
      setup.Execute(QStringLiteral("VACUUM ANALYZE \"BenchItem\""));
      // The client group meets the bench's table as it meets the program's.
      setup.Execute(QStringLiteral("SELECT \"sa_Declare_TableForLoggedIn\"('BenchItem'); "
                                   "SELECT \"sa_ClientAccess_Apply\"()"));
      setup.Execute(QStringLiteral("SET enable_indexscan = off; SET enable_indexonlyscan = off; "
                                   "SET enable_bitmapscan = off"));
      for (const char *p : prefixes)
        prefixRows.push_back(expectedRows(setup, QStringLiteral("lower(t.\"Name\") LIKE $1"),
                                          QString::fromUtf8(p) + QLatin1Char('%')));
      for (const char *f : fragments)
        fragmentRows.push_back(expectedRows(setup, QStringLiteral("lower(t.\"Name\") LIKE $1"),
                                            QLatin1Char('%') + QString::fromUtf8(f) + QLatin1Char('%')));
    }
    MessageService::SetPresenter([](const TMessageRequest &) { return int(mrOk); });
    const TBenchSession session(kDatabase);

    std::vector<double> beginsWith, beginsWithAgain, contains, open, edit, save;
    const auto check = [](bool ok, const QString &what) {
      if (!ok)
        throw Exception(what);
    };

    auto *searchForm = new TBenchItemFrm;
    searchForm->resize(1000, 700);
    searchForm->show();
    QApplication::processEvents();
    // Until the first rows are painted in the grid.
    const auto search = [&](int condition, const char *text, int expected) {
      searchForm->ChooseSearchField(1, QStringLiteral("Name"));
      searchForm->SetSearchCondition(1, condition);
      searchForm->Clauses[0].StringSearch->setText(QString::fromUtf8(text));
      const double ms = timed([&] {
        searchForm->GoBtn->click();
        searchForm->SearchResultsDBGrid->viewport()->repaint();
      });
      check(searchForm->sa_SearchResults_DS->RecordCount() == expected,
            QStringLiteral("The search for \"%1\" listed %2 rows, not %3.")
                .arg(QString::fromUtf8(text))
                .arg(searchForm->sa_SearchResults_DS->RecordCount())
                .arg(expected));
      return ms;
    };
    for (int run = 0; run < searchRuns; ++run) {
      beginsWith.push_back(search(0, prefixes[run], prefixRows[size_t(run)]));
      // The same search again: its rows are in the server's cache now, which
      // tells reading them apart from the rest of the search's time.
      beginsWithAgain.push_back(search(0, prefixes[run], prefixRows[size_t(run)]));
      contains.push_back(search(2, fragments[run], fragmentRows[size_t(run)]));
    }
    delete searchForm;

    for (int run = 0; run < formRuns; ++run) {
      const int key = 1001 + run * 7919;
      TBenchItemFrm *form = nullptr;
      open.push_back(timed([&] {
        form = new TBenchItemFrm;
        form->SetPrimaryID(key);
        form->SetFormState(fsBrowse);
        form->show();
        form->repaint();
      }));
      auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
      check(name && name->text().startsWith(QStringLiteral("Item ")) && form->PrimaryID == key,
            QStringLiteral("The form did not show record %1.").arg(key));
      edit.push_back(timed([&] { form->TemplateEditBtn->click(); }));
      check(form->FormState == fsEdit, QStringLiteral("Edit did not start."));
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("Renamed %1").arg(run));
      save.push_back(timed([&] { form->TemplateSaveBtn->click(); }));
      check(form->FormState == fsBrowse, QStringLiteral("Save did not finish."));
      delete form;
    }

    std::printf("record form, %d rows %*s %8s %8s %8s  target\n", rows, 35, "", "min ms", "median", "max");
    PrintSpread("begins-with search, first 1,000 rows painted", beginsWith, 30);
    PrintSpread("the same search again, its rows cached", beginsWithAgain);
    PrintSpread("contains search, first 1,000 rows painted", contains, 300);
    PrintSpread("open a record form on one record, painted", open, 40);
    PrintSpread("Edit", edit, 20);
    PrintSpread("Save with history", save, 50);
    MainDM = nullptr;
    SettingDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "record_form_bench: %s\n", e.what());
    status = 1;
  }
  admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return status;
}
