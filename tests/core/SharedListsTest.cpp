// Lookup lists of the program session: read once and shared by every form,
// read again after another session commits a change to their table, and
// when a drop-down that refreshes opens.

#include "MaintenanceFrmFixture.h"

#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "ListCache.h"
#include "LookupComboBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <libpq-fe.h>

using namespace FormBuilder;

namespace {

// The colours' list counts its reads on the server.
const char *const kColours = R"SQL(
CREATE TABLE "WidgetColour" ("ColourID" integer PRIMARY KEY, "ColourName" varchar(30), "InActive" boolean);
CREATE SEQUENCE "WidgetColourReads";
CREATE FUNCTION "WidgetColour_List"()
RETURNS SETOF "WidgetColour" LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM nextval('"WidgetColourReads"');
  RETURN QUERY SELECT * FROM "WidgetColour" c ORDER BY c."ColourID";
END
$$;
SELECT "sa_Watch_List"('"WidgetColour"');
GRANT SELECT, INSERT, UPDATE, DELETE ON "WidgetColour" TO tavimor_client;
GRANT USAGE ON SEQUENCE "WidgetColourReads" TO tavimor_client;
)SQL";

// A small maintenance form with one bound field, a drop-down over WidgetColour_List. Opening it
// needs that list, so the server's sequence shows whether the form ran the function or was given
// rows already held.
class TColouredWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  TColouredWidgetFrm() {
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    // Must come before f.Lookup below, which is handed this pointer. The call has the shape the
    // source scan in the last test looks for, but that scan skips the tests folder, so this list
    // is not counted there.
    ColoursSP = DeclareLookup("ColoursSP", "WidgetColour_List");
    TFormFields f(*Fields, this);
    // The widget stores the chosen ColourID in its CategoryID column, while the drop-down shows
    // ColourName.
    Colour = f.Lookup(QStringLiteral("CategoryID"), QStringLiteral("Colour"), ColoursSP, QStringLiteral("ColourID"),
                      {QStringLiteral("ColourName")}, QStringLiteral("ColourCmb"));
    AddDetailsPage(FormBuilder::Form{Colour}.Emerge(), QStringLiteral("Details"));
    FormCreate();
  }
  TADOStoredProc *ColoursSP = nullptr;
  TBoundField Colour;
};

class SharedListsTest : public MaintenanceFrmTest {
public:
  // Runs once per suite, and ListNotice inherits it, so it runs for that suite too. The CREATE
  // statements have no IF NOT EXISTS: each run needs a database in which these objects are not
  // there yet.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kColours));
  }

protected:
  // Puts the table back to Red and Blue, since tests add and change rows. The count of reads is
  // taken last, as the point from which the test measures.
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    Sql(QStringLiteral("DELETE FROM \"WidgetColour\""));
    Sql(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (1, 'Red', false), (2, 'Blue', false)"));
    reads = ServerReads();
  }
  TColouredWidgetFrm *OpenColoured() { return Keep(new TColouredWidgetFrm); }
  // A sequence never called reports last_value 1 with is_called false, and after its first nextval
  // it reports 1 with is_called true. Without the CASE, no read and one read would both give 1.
  int ServerReads() const {
    return Scalar(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM \"WidgetColourReads\""))
        .toInt();
  }
  // The sequence is not reset between tests, so only the difference means anything: a start of 4
  // and a value of 5 now is one read.
  int ReadsSinceSetUp() const { return ServerReads() - reads; }
  // Goes by row number and never moves the list's cursor, so calling it does not disturb a check
  // of RecNo. An empty list gives an empty result.
  static QStringList Names(TDataSet &list) {
    QStringList names;
    for (int row = 0; row < list.RecordCount(); ++row)
      names << list.ValueAt(row, list.FieldByName(u"ColourName").Index()).toString();
    return names;
  }
  // Found through the main connection, so MainDM must exist before this is called.
  TListCache &Cache() const { return TListCache::Of(*MainDM->ADOConnection); }

  int reads = 0;
};

TEST_F(SharedListsTest, TwoFormsReadTheListOnce) {
  TColouredWidgetFrm *first = OpenColoured();
  TColouredWidgetFrm *second = OpenColoured();
  ASSERT_TRUE(first->ColoursSP->Active());
  ASSERT_TRUE(second->ColoursSP->Active());
  // Both lists are active, yet the function ran once: the second form was served from the rows the
  // first one read.
  EXPECT_EQ(ReadsSinceSetUp(), 1);
  EXPECT_EQ(Names(*first->ColoursSP), (QStringList{"Red", "Blue"}));
  EXPECT_EQ(Names(*second->ColoursSP), (QStringList{"Red", "Blue"}));
  // Each form keeps its own cursor and filter over the shared rows.
  first->ColoursSP->Last();
  EXPECT_EQ(second->ColoursSP->RecNo(), 1);
}

TEST_F(SharedListsTest, AnotherSessionsCommittedChangeIsReadByTheNextForm) {
  TColouredWidgetFrm *first = OpenColoured();
  // The spy records only signals emitted after it is made, so it has to be in place before the
  // insert.
  QSignalSpy changed(&Cache(), &TListCache::tableChanged);
  Sql(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (3, 'Green', false)"));
  // Runs the event loop until the signal comes, which may be at once; the 60 seconds are only an
  // upper limit.
  ASSERT_TRUE(changed.wait(60000)) << "no notification of the change";
  EXPECT_EQ(changed.takeFirst().at(0).toString(), QStringLiteral("WidgetColour"));
  TColouredWidgetFrm *second = OpenColoured();
  // One read for the first form and one for the second, because the change made the held rows out
  // of date.
  EXPECT_EQ(ReadsSinceSetUp(), 2);
  EXPECT_EQ(Names(*second->ColoursSP), (QStringList{"Red", "Blue", "Green"}));
  // A form already open keeps what it shows until it reads again.
  EXPECT_EQ(Names(*first->ColoursSP), (QStringList{"Red", "Blue"}));
  first->RefreshLookups();
  EXPECT_EQ(Names(*first->ColoursSP), (QStringList{"Red", "Blue", "Green"}));
}

// PostgreSQL delivers notifications only when the transaction commits, so a rollback sends none.
// The second form is then served from the held rows and the count stays at 1.
TEST_F(SharedListsTest, AChangeRolledBackLeavesTheListHeld) {
  OpenColoured();
  TADOConnection other;
  other.SetConnectionString(ConnStr());
  other.Open();
  other.BeginTrans();
  other.Exec(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (4, 'Grey', false)"));
  other.RollbackTrans();
  OpenColoured();
  EXPECT_EQ(ReadsSinceSetUp(), 1);
}

TEST_F(SharedListsTest, ADropDownThatRefreshesReadsForEveryone) {
  TColouredWidgetFrm *first = OpenColoured();
  auto *combo = first->Colour.As<TLookupComboBox>();
  ASSERT_NE(combo, nullptr);
  combo->SetRefreshMode(TLookupComboBox::rmOnDropDown);
  // A change the notification has not brought yet (the table of another
  // program without the trigger): the drop-down reads it all the same.
  Sql(QStringLiteral("ALTER TABLE \"WidgetColour\" DISABLE TRIGGER \"sa_ListTable_Changed\""));
  Sql(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (5, 'Pink', false)"));
  // The table is shared by the whole suite, so the trigger is switched on again for the tests that
  // rely on notifications.
  Sql(QStringLiteral("ALTER TABLE \"WidgetColour\" ENABLE TRIGGER \"sa_ListTable_Changed\""));
  first->show();
  combo->SetReadOnly(false); // as in an edit
  combo->showPopup();
  combo->hidePopup();
  // The first read was the form's opening, the second the drop-down's.
  EXPECT_EQ(ReadsSinceSetUp(), 2);
  TColouredWidgetFrm *second = OpenColoured();
  // Still 2: the drop-down's fresh rows went into the shared list, so the new form shows Pink
  // without a read of its own.
  EXPECT_EQ(ReadsSinceSetUp(), 2);
  EXPECT_EQ(Names(*second->ColoursSP), (QStringList{"Red", "Blue", "Pink"}));
}

// What tells the clients: another session's committed statement, and
// whether a notification for the table reached a session listening.
struct NoticeCase {
  const char *what;
  const char *sql;
  const char *table;
  // False also covers statements that succeed but change nothing a list shows.
  bool notified;
};

// The expectations rest on the rows set up before each case: company 9001 named Listed, user 9001,
// and colour 1 with InActive false. So setting colour 1 to true is a change, and setting it to
// false is not.
const NoticeCase kNoticeCases[] = {
    {"a company renamed", "UPDATE \"Company\" SET \"CompanyName\" = 'Renamed' WHERE \"CompanyID\" = 9001",
     "Company", true},
    {"a company made inactive", "UPDATE \"Company\" SET \"InActive\" = true WHERE \"CompanyID\" = 9001",
     "Company", true},
    {"a company's web address", "UPDATE \"Company\" SET \"WebAddress\" = 'www.x.example' WHERE \"CompanyID\" = 9001",
     "Company", false},
    {"a company's name set to itself",
     "UPDATE \"Company\" SET \"CompanyName\" = \"CompanyName\" WHERE \"CompanyID\" = 9001", "Company", false},
    {"an update of no row", "UPDATE \"Company\" SET \"CompanyName\" = 'None' WHERE false", "Company", false},
    {"a company added", "INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (9002, 'Added')", "Company",
     true},
    {"a company deleted", "DELETE FROM \"Company\" WHERE \"CompanyID\" = 9001", "Company", true},
    {"a user's failed logins reset", "UPDATE \"sa_User\" SET \"FailedLoginCount\" = 0 WHERE \"UserID\" = 9001",
     "sa_User", false},
    {"a user renamed", "UPDATE \"sa_User\" SET \"UserName\" = 'renamed9001' WHERE \"UserID\" = 9001", "sa_User",
     true},
    {"a colour of a list of every column", "UPDATE \"WidgetColour\" SET \"InActive\" = true WHERE \"ColourID\" = 1",
     "WidgetColour", true},
    {"a colour set to what it was", "UPDATE \"WidgetColour\" SET \"InActive\" = false WHERE \"ColourID\" = 1",
     "WidgetColour", false},
};

// Deriving from SharedListsTest gives each case the colour table with fresh rows; the parameter
// comes through WithParamInterface because the fixture is already a test class.
class ListNotice : public SharedListsTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(ListNotice, ComesOnlyWhenWhatListsShowChanged) {
  const NoticeCase &c = GetParam();
  // Clears what an earlier case may have left, as the inserts below use fixed keys.
  Sql(QStringLiteral("DELETE FROM \"Company\" WHERE \"CompanyID\" IN (9001, 9002)"));
  Sql(QStringLiteral("DELETE FROM \"sa_User\" WHERE \"UserID\" = 9001"));
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (9001, 'Listed')"));
  Sql(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"SecurityLevel\", \"FailedLoginCount\") "
                     "VALUES (9001, 'listed9001', 1, 0)"));
  TADOConnection listener;
  listener.SetConnectionString(ConnStr());
  listener.Open();
  // Listening starts only after the rows are in place, so the notifications of the set-up itself
  // are not collected.
  listener.Exec(QStringLiteral("LISTEN tavimor_lists"));
  Sql(QString::fromUtf8(c.sql));
  // A listening session gets what was committed before its next statement
  // ends.
  listener.Exec(QStringLiteral("SELECT 1"));
  // PQnotifies does not read from the socket itself; this call takes in what has arrived so that
  // the loop below can find it.
  PQconsumeInput(listener.Handle());
  QStringList tables;
  // Returns null once no notification is left. Each one belongs to the caller, so its text is
  // copied before PQfreemem releases it.
  while (PGnotify *n = PQnotifies(listener.Handle())) {
    tables << QString::fromUtf8(n->extra);
    PQfreemem(n);
  }
  // Looks only for the case's own table, so notifications for other tables do not matter.
  EXPECT_EQ(tables.contains(QString::fromUtf8(c.table)), c.notified) << c.what << ": " << tables.join(u',').toStdString();
  Sql(QStringLiteral("DELETE FROM \"Company\" WHERE \"CompanyID\" IN (9001, 9002)"));
  Sql(QStringLiteral("DELETE FROM \"sa_User\" WHERE \"UserID\" = 9001"));
}

INSTANTIATE_TEST_SUITE_P(Changes, ListNotice, ::testing::ValuesIn(kNoticeCases));

// A table whose updates notify only for some columns must name every column
// a lookup list of the program reads of it (found as the cache finds the
// tables of a list: the names in its body and in the bodies it calls), or
// clients would keep a list that no longer says what the table does.
TEST_F(SharedListsTest, TablesWatchedByColumnNameEveryColumnTheirListsRead) {
  QStringList lookups;
  // Captures the second string of the call, the function's name: DeclareLookup("ColoursSP",
  // "WidgetColour_List") would give WidgetColour_List. The \s* also matches line breaks, so a call
  // split after a comma is found.
  const QRegularExpression declared(QStringLiteral(R"re(DeclareLookup(?:IfInstalled)?\(\s*"[^"]+",\s*"([A-Za-z_0-9]+)")re"));
  const QString root = QStringLiteral(TAVIMOR_SOURCE_DIR);
  QDirIterator files(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.startsWith(root + QStringLiteral("/tests/")) || path.startsWith(root + QStringLiteral("/bench/")) ||
        path.contains(QStringLiteral("/build")))
      continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto m = declared.globalMatch(text); m.hasNext();)
      lookups << m.next().captured(1);
  }
  lookups.removeDuplicates();
  // With no names collected the query below would find nothing missing and the test would pass
  // without checking anything.
  ASSERT_GT(lookups.size(), 50) << "the program's lookups were not found under " << root.toStdString();

  // Follows calls up to three levels below each declared list; the depth limit also ends functions
  // that call each other. Columns compared one by one are taken from old."Name" in the trigger's
  // definition. Matching is by quoted name in the body's text: if a list mentions "Company" and
  // "WebAddress" but the trigger does not name WebAddress, the result says the list reads
  // Company.WebAddress.
  const QString missing = Scalar(QStringLiteral(R"SQL(
WITH RECURSIVE src(root, body, depth) AS (
  SELECT p.proname::text, p.prosrc, 0 FROM pg_catalog.pg_proc p
  WHERE p.pronamespace = 'public'::regnamespace AND p.proname = ANY(string_to_array($1, ','))
  UNION
  SELECT s.root, p.prosrc, s.depth + 1 FROM src s
  JOIN pg_catalog.pg_proc p ON p.pronamespace = 'public'::regnamespace AND strpos(s.body, '"' || p.proname || '"(') > 0
  WHERE s.depth < 3),
watched AS (
  SELECT t.tgrelid AS rel, array_agg(m[1]) AS columns
  FROM pg_catalog.pg_trigger t,
       regexp_matches(pg_catalog.pg_get_triggerdef(t.oid), 'old\.("(?:[^"]|"")+"|[a-z_0-9]+)', 'g') m0,
       LATERAL (SELECT ARRAY[trim(both '"' from replace(m0[1], '""', '"'))]) x(m)
  WHERE t.tgname = 'sa_ListTable_RowChanged'
  GROUP BY t.tgrelid)
SELECT coalesce(string_agg(DISTINCT s.root || ' reads ' || c.relname || '.' || a.attname, '; '), '')
FROM watched w
JOIN pg_catalog.pg_class c ON c.oid = w.rel
JOIN src s ON strpos(s.body, '"' || c.relname || '"') > 0
JOIN pg_catalog.pg_attribute a ON a.attrelid = w.rel AND a.attnum > 0 AND NOT a.attisdropped
 AND strpos(s.body, '"' || a.attname || '"') > 0
WHERE NOT a.attname = ANY(w.columns)
)SQL"),
                                 {SqlParam::Text(lookups.join(u',').toUtf8())});
  EXPECT_EQ(missing, QString()) << "columns lists read but whose changes tell no client";
  // The tables named by column are there to be checked.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_trigger t WHERE t.tgname = 'sa_ListTable_RowChanged' "
                                  "AND pg_catalog.pg_get_triggerdef(t.oid) NOT LIKE '%old.*%'"))
                .toInt(),
            7);
}

} // namespace
