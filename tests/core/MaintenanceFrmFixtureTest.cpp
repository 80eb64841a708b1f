/*
 * Sets up a small table with its functions and search definition in the test database, and opens a
 * record form over it for tests to drive. The schema runs once per suite, while the search
 * definition and the login are done before each test. Rows are added and read back with plain SQL
 * that bypasses the form, so a test can compare what the form shows with what is stored. The
 * caption, table and function names in the SQL must match the strings that the form's constructor
 * declares.
 */
#include "MaintenanceFrmFixture.h"

#include "FieldBindings.h"
#include "FormBuilder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

using namespace FormBuilder;

namespace {

// The Code constraint is deferred, so a duplicate is reported at commit, not at the insert. In the
// details function the parameter is qualified with the function's name, because a bare WidgetID
// would mean the column and match every row. The search function empties its log first, so the log
// holds the last call only, and it is VOLATILE because it writes. Sorting by the ordinality number
// keeps the row order of sa_Search_Rows.
const char *const kFixtureSchema = R"SQL(
CREATE TABLE "Widget" (
  "WidgetID" bigint PRIMARY KEY,
  "Name" varchar(100),
  "Code" varchar(20) UNIQUE DEFERRABLE INITIALLY DEFERRED,
  "Qty" numeric(12,2),
  "Delivered" date,
  "Seen" timestamp,
  "Active" boolean,
  "CategoryID" integer,
  "InActive" boolean DEFAULT false,
  "FontColor" integer,
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "Widget_Name_Prefix" ON "Widget" (lower("Name") text_pattern_ops);
CREATE INDEX "Widget_Name_Trigram" ON "Widget" USING gin ("Name" gin_trgm_ops);

CREATE FUNCTION "Widget_Details_ByWidgetID"("WidgetID" bigint)
RETURNS SETOF "Widget" LANGUAGE sql STABLE AS $$
  SELECT * FROM "Widget" w WHERE w."WidgetID" = "Widget_Details_ByWidgetID"."WidgetID"
$$;

CREATE FUNCTION "Widget_Category_List"()
RETURNS TABLE ("CategoryID" integer, "CategoryName" varchar) LANGUAGE sql IMMUTABLE AS $$
  VALUES (1, 'Red'::varchar), (2, 'Blue'::varchar)
$$;

-- What the last search was given, to check the panel's parameter values.
CREATE TABLE "WidgetSearchLog" ("Param" text PRIMARY KEY, "Value" text);

CREATE FUNCTION "Widget_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" integer, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS TABLE ("WidgetID" bigint, "Name" varchar, "Code" varchar, "Qty" numeric, "FontColor" integer)
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  DELETE FROM "WidgetSearchLog";
  INSERT INTO "WidgetSearchLog" VALUES
    ('Field1', "Field1"), ('Field1Value1', "Field1Value1"), ('Field1Value2', "Field1Value2"),
    ('Field1Condition', "Field1Condition"), ('Field2', "Field2"), ('Field2Value1', "Field2Value1"),
    ('Field2Value2', "Field2Value2"), ('Field2Condition', "Field2Condition"), ('InActive', "InActive"::text);
  RETURN QUERY
  SELECT w."WidgetID", w."Name", w."Code", w."Qty"::numeric, w."FontColor"
  FROM "sa_Search_Rows"(NULL::"Widget", 'Widget Details', ARRAY['WidgetID'],
    "Field1", "Field1Value1", "Field1Value2", "Field1Condition",
    "Field2", "Field2Value1", "Field2Value2", "Field2Condition",
    "Field3", "Field3Value1", "Field3Value2", "Field3Condition", "InActive",
    ARRAY['WidgetID', 'Name', 'Code', 'Qty', 'FontColor']) WITH ORDINALITY w
  ORDER BY w.ordinality;
END
$$;
)SQL";

// The raw literal leaves \t as two characters, which PostgreSQL's E'' string turns into a tab, so
// LookupSelected holds four parts: CategoryName, 100, Category and F.
const char *const kDefinitions = R"SQL(
INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName") VALUES (1, 'Widget Details', 'Widget_Search');
INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType",
                              "LookupProcName", "LookupField", "LookupSelected", "SortOrder") VALUES
  (1, 1, 'Name', 'Name', 'string', NULL, NULL, NULL, 1),
  (2, 1, 'Code', 'Code', 'String', NULL, NULL, NULL, 2),
  (3, 1, 'Quantity', 'Qty', 'number', NULL, NULL, NULL, 3),
  (4, 1, 'Delivered', 'Delivered', 'date', NULL, NULL, NULL, 4),
  (5, 1, 'Seen', 'Seen', 'datetime', NULL, NULL, NULL, 5),
  (6, 1, 'Active', 'Active', 'bit', NULL, NULL, NULL, 6),
  (7, 1, 'Category', 'CategoryID', 'lookup', 'Widget_Category_List', 'CategoryID',
   E'CategoryName\t100\tCategory\tF', 7);
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName") VALUES (1, 'Widget', 'Widget');
)SQL";

} // namespace

// MainDM must already be set, since its connection is read here.
TWidgetDetailsFrm::TWidgetDetailsFrm(const QString &formCaption,
                                     const std::function<void(TWidgetDetailsFrm &)> &declare) {
  FormCaption = formCaption;
  WindowCaption = QStringLiteral("Widget");
  FormPrimaryField = QStringLiteral("WidgetID");
  TableName = QStringLiteral("Widget");
  CaptionField = QStringLiteral("Name");
  ConnectionName = QStringLiteral("Widget");
  DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
  CategoriesSP = new TADOStoredProc(this);
  CategoriesSP->SetConnection(MainDM->ADOConnection);
  CategoriesSP->SetProcedureName(QStringLiteral("Widget_Category_List"));
  // Opened before the lookup field below is given this dataset as its source of choices.
  CategoriesSP->Open();
  TFormFields f(*Fields, this);
  AddDetailsPage(FormBuilder::Form{f.Text(QStringLiteral("Name"), QStringLiteral("Name")),
                      f.Text(QStringLiteral("Code"), QStringLiteral("Code")), br,
                      f.Money(QStringLiteral("Qty"), QStringLiteral("Quantity")),
                      f.Date(QStringLiteral("Delivered"), QStringLiteral("Delivered")), br,
                      f.Check(QStringLiteral("Active"), QStringLiteral("Active")),
                      f.Lookup(QStringLiteral("CategoryID"), QStringLiteral("Category"), CategoriesSP,
                               QStringLiteral("CategoryID"), {QStringLiteral("CategoryName")})}
                     .Emerge(),
                 QStringLiteral("Details"));
  // Runs after the defaults above, so a test can replace them, and before FormCreate works with
  // them. An empty function tests false and is skipped.
  if (declare)
    declare(*this);
  FormCreate();
}

// Static, so it has no fixture members to use and opens a connection of its own. The plain CREATE
// statements would fail if run twice on one database.
void MaintenanceFrmTest::SetUpTestSuite() {
  DatabaseTest::SetUpTestSuite();
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  c.Execute(QString::fromUtf8(kFixtureSchema));
}

void MaintenanceFrmTest::SetUp() {
  RecordFormTest::SetUp();
  Sql(QString::fromUtf8(kDefinitions));
  aliceID = LogIn(QStringLiteral("alice"));
}

qint64 MaintenanceFrmTest::AddWidget(const QString &name, const QString &code, const QString &qty) {
  // A null QString becomes SQL NULL, so several widgets without a code can coexist under the
  // unique constraint. Leave qty out rather than passing an empty string, which PostgreSQL cannot
  // cast to numeric. The column keeps two decimals: 2.345 is stored as 2.35.
  return Scalar(QStringLiteral("INSERT INTO \"Widget\" (\"WidgetID\", \"Name\", \"Code\", \"Qty\") "
                               "VALUES (\"sa_GetNextID\"('Widget'), $1, $2, $3::numeric) RETURNING \"WidgetID\""),
                {Text(name), code.isNull() ? SqlParam::Null() : Text(code), qty.isNull() ? SqlParam::Null() : Text(qty)})
      .toLongLong();
}

TWidgetDetailsFrm *MaintenanceFrmTest::OpenForm(TMainDM *dataModule,
                                                const std::function<void(TWidgetDetailsFrm &)> &declare) {
  TWidgetDetailsFrm *form = nullptr;
  // The form is built inside the callback because its constructor reads MainDM; a null dataModule
  // falls back to the fixture's dm.
  As(dataModule ? dataModule : dm.get(),
     [&] { form = new TWidgetDetailsFrm(QStringLiteral("Widget Details"), declare); });
  return Keep(form);
}

void MaintenanceFrmTest::WaitForScroll(TWidgetDetailsFrm &form) {
  // What is queued first (it may start the timer); then until the timer has
  // run (the cap only keeps a timer that never ends from holding the test).
  QApplication::processEvents();
  // Each pass handles events for at most about 20 ms before the timer is checked again. After 60
  // seconds the loop just ends without failing, so the test's own checks must notice a record that
  // did not load.
  for (QDeadlineTimer cap(60000); form.ScrollTimer->isActive() && !cap.hasExpired();)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString MaintenanceFrmTest::WidgetField(qint64 id, const QString &column) const {
  // A column name cannot be a bound parameter, so it is quoted into the text, while the key is
  // bound. The cast gives PostgreSQL's own text form: a Qty of 2.5 reads as 2.50 and a boolean as
  // true or false.
  return Scalar(QStringLiteral("SELECT %1::text FROM \"Widget\" WHERE \"WidgetID\" = $1")
                    .arg(QString::fromUtf8(QuoteIdent(column))),
                {SqlParam::Text(QByteArray::number(id))});
}

#include "moc_MaintenanceFrmFixture.cpp"
