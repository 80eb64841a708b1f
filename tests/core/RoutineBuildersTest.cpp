/*
 * Exercises server-side builder functions in PostgreSQL: a test calls a builder with the names of
 * a table and its columns, then calls the function it made or reads that function's entry in the
 * catalog. One connection with an open transaction carries a whole test, so its later statements
 * see the tables and functions made, and the rollback removes them. Column turns a result into one
 * string and SqlState turns a failure into its code, so expectations stay plain text comparisons.
 */
#include "Connection.h"
#include "Exceptions.h"
#include "TestDatabase.h"

#include <QStringList>

// The schema files declare lookups and by-key functions in one line each;
// these tests build such functions over tables of their own inside a
// transaction that is rolled back, so the shard's schema stays as it was.
class RoutineBuildersTest : public DatabaseTest {
protected:
  // The transaction has to begin before the tables are made: PostgreSQL rolls back created tables
  // and functions along with rows, and that is what removes them again.
  void SetUp() override {
    db.SetConnectionString(ConnStr());
    db.Open();
    db.BeginTrans();
    // The rows make order visible. Two shelves share the text Electrical, so a second order column
    // has to settle the tie, and one of them is inactive. Items 10, 12 and 13 of code A stand at
    // positions 3, 1 and 2, so position order differs from key order.
    db.Execute(QStringLiteral(R"SQL(
      CREATE TABLE "Shelf" ("ShelfID" integer PRIMARY KEY, "ShelfDesc" varchar(40), "InActive" boolean);
      INSERT INTO "Shelf" VALUES (1, 'Plumbing', false), (2, 'Electrical', true), (3, 'Carpentry', false),
                                 (4, 'Electrical', false);
      CREATE TABLE "ShelfItem" ("ShelfItemID" integer PRIMARY KEY, "ShelfCode" varchar(10), "Position" integer);
      INSERT INTO "ShelfItem" VALUES (10, 'A', 3), (11, 'B', 1), (12, 'A', 1), (13, 'A', 2);
    )SQL"));
  }
  // Runs after a failed expectation too, so a failing test leaves no tables or functions behind
  // for the next.
  void TearDown() override { db.RollbackTrans(); }

  // The first column of every row, joined with commas.
  QString Column(const QString &sql, const SqlParams &params = {}) {
    const PgResult r = db.Exec(sql, params);
    QStringList values;
    for (int row = 0; row < r.Rows(); ++row)
      values << QString::fromUtf8(r.Value(row, 0));
    // No rows join to an empty string, the same answer as one row holding an empty text.
    return values.join(QLatin1Char(','));
  }

  // After an error PostgreSQL refuses further statements in the transaction until it goes back to
  // a savepoint, so the tests that query after a refusal rely on Exec leaving the transaction
  // usable.
  QString SqlState(const QString &sql) {
    try {
      db.Exec(sql);
    } catch (const EDatabaseError &e) {
      return e.SqlState();
    }
    return QStringLiteral("no error");
  }

  TADOConnection db;
};

TEST_F(RoutineBuildersTest, AListHasEveryRowInItsOrderAndFollowsItsTable) {
  // The function's name is given bare, the table as a quoted identifier and the order columns as
  // an array literal. By text and then key, Carpentry (3) comes first, then Electrical as 2 and 4,
  // then Plumbing (1).
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{ShelfDesc,ShelfID}'))"));
  // Inactive rows too: lookups filter in the client.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfID" FROM "Shelf_All"())")), QStringLiteral("3,2,4,1"));
  // A column added to the table later is in the list without redefining it.
  db.Exec(QStringLiteral(R"(ALTER TABLE "Shelf" ADD COLUMN "Aisle" integer DEFAULT 7)"));
  // The default fills the existing rows too, so whichever row LIMIT 1 takes holds 7.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Aisle" FROM "Shelf_All"() LIMIT 1)")), QStringLiteral("7"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT obj_description('"Shelf_All"()'::regprocedure))")),
            QStringLiteral("Every row of \"Shelf\", inactive ones too, by ShelfDesc, ShelfID."));
}

TEST_F(RoutineBuildersTest, RowsByKeyTakeTheColumnAsANamedParameterOfItsType) {
  db.Exec(QStringLiteral(
      R"(SELECT "sa_Define_RowsByKey"('ShelfItem_List_ByShelfCode', '"ShelfItem"', 'ShelfCode', '{Position}'))"));
  // Items 10, 12 and 13 have code A; their positions 3, 1 and 2 bring them out as 12, 13, 10.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfItemID" FROM "ShelfItem_List_ByShelfCode"("ShelfCode" => $1))"),
                   {SqlParam::Text("A")}),
            QStringLiteral("12,13,10"));
  // A null key means no rows, not all of them; Column then gives an empty string.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfItemID" FROM "ShelfItem_List_ByShelfCode"(NULL))")), QString());
  // PostgreSQL keeps no length on a function's parameter, so the column's varchar(10) shows as
  // plain character varying.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT pg_get_function_arguments('"ShelfItem_List_ByShelfCode"'::regproc))")),
            QStringLiteral("\"ShelfCode\" character varying"));

  // Without an order, by the key: one record's details.
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_RowsByKey"('Shelf_Details_ByShelfID', '"Shelf"', 'ShelfID'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfDesc" FROM "Shelf_Details_ByShelfID"(3))")),
            QStringLiteral("Carpentry"));
}

// What the builders write keeps a fixed search path: a temporary table of
// the caller's named like the register's table does not stand in for it.
TEST_F(RoutineBuildersTest, ListsAndRowsByKeyReadTheSchemasTableWhateverTheCallersOwn) {
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{ShelfID}'))"));
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_RowsByKey"('Shelf_Details_ByShelfID', '"Shelf"', 'ShelfID'))"));
  // PostgreSQL looks for tables in the temporary schema first unless the path names it; naming
  // pg_temp last is what lets public win.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT p.proname || ' ' || array_to_string(p.proconfig, ';') FROM pg_proc p
                                     WHERE p.proname IN ('Shelf_All', 'Shelf_Details_ByShelfID') ORDER BY 1)")),
            QStringLiteral("Shelf_All search_path=public, pg_temp,Shelf_Details_ByShelfID search_path=public, pg_temp"));
  // LIKE copies the columns but not the rows, and the one row inserted takes key 3, which is
  // Carpentry's. A function that read the temporary table would answer Impostor below.
  db.Execute(QStringLiteral(R"(CREATE TEMPORARY TABLE "Shelf" (LIKE public."Shelf");
                               INSERT INTO pg_temp."Shelf" ("ShelfID", "ShelfDesc") VALUES (3, 'Impostor'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfDesc" FROM "Shelf_Details_ByShelfID"(3))")),
            QStringLiteral("Carpentry"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT count(*) FROM "Shelf_All"() WHERE "ShelfDesc" = 'Impostor')")),
            QStringLiteral("0"));
  db.Execute(QStringLiteral(R"(DROP TABLE pg_temp."Shelf")"));
}

TEST_F(RoutineBuildersTest, NamesThatAreNotColumnsFailTheSchemaFile) {
  // Less obvious refusals stand beside the plain misspellings: an empty order list, a name that
  // differs only in case, and ctid, which a query could read but which is a system column. One
  // valid name beside an unknown one does not save the call.
  const struct {
    const char *name;
    const char *sql;
  } cases[] = {
      {"unknown order column", R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{ShelfName}'))"},
      {"one of two unknown", R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{ShelfDesc,Nope}'))"},
      {"no order at all", R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{}'))"},
      {"names are exact", R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{shelfdesc}'))"},
      {"unknown key", R"(SELECT "sa_Define_RowsByKey"('Shelf_ByCode', '"Shelf"', 'ShelfCode'))"},
      {"system column as key", R"(SELECT "sa_Define_RowsByKey"('Shelf_ByCtid', '"Shelf"', 'ctid'))"},
      {"unknown value", R"(SELECT "sa_Define_ValueByKey"('Shelf_Name', '"Shelf"', 'ShelfID', 'ShelfName', '', ''))"},
      {"unknown value key", R"(SELECT "sa_Define_ValueByKey"('Shelf_Desc', '"Shelf"', 'ID', 'ShelfDesc', '', ''))"},
      {"counted rows without the status",
       R"(SELECT "sa_Define_StatusCounts"('Shelf_ByItem', '"ShelfItem"', 'ShelfCode', 'ShelfCode', '"Shelf"', 'N',
                                          ''))"},
      {"unknown link", R"(SELECT "sa_Define_StatusPage"('Shelf_Page', '"ShelfItem"', 'ShelfItemID', 'ShelfCode',
                                                        'ShelfCode', 'Position', 'ShelfID', '"Shelf"', 'ShelfID',
                                                        'ShelfDesc', 'Shelf', ''))"},
      {"unknown listed column", R"(SELECT "sa_Define_AdminList"('Shelf_Admin', '"Shelf"', '{ShelfID,Nope}'))"},
      {"unknown renamed column", R"(SELECT "sa_Define_AdminList"('Shelf_Admin', '"Shelf"', '{Name=Nope}'))"},
      {"unknown admin list key", R"(SELECT "sa_Define_AdminList"('Shelf_Admin', '"Shelf"', NULL, 'ShelfCode'))"},
      {"unknown descending order",
       R"(SELECT "sa_Define_AdminList"('Shelf_Admin', '"Shelf"', NULL, NULL, '{Nope DESC}'))"},
  };
  // The cases share one transaction, so a function left by one call would also show in the later
  // counts. The backslash in the LIKE pattern makes the underscore literal; bare, it would match
  // any character.
  for (const auto &c : cases) {
    // 42703 is PostgreSQL's code for an undefined column; the builders give it for the empty order
    // list too.
    EXPECT_EQ(SqlState(QString::fromUtf8(c.sql)), QStringLiteral("42703")) << c.name;
    // Nothing was made by the refused call.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname LIKE 'Shelf\\_%'")),
              QStringLiteral("0"))
        << c.name;
  }
}

// An administrators' list starts with the administrator gate, runs as the
// owner with a fixed search path, and lists what its declaration names:
// columns under their own names or others, rows of one key, in an order
// that may descend.
TEST_F(RoutineBuildersTest, AnAdministratorsListIsGatedAndListsWhatItDeclares) {
  // Name=ShelfDesc puts the new name before the equals sign and the table's column after it. The
  // null in the fourth place means no key, so the function takes no parameters and lists all rows.
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_AdminList"('Shelf_Admin', '"Shelf"', '{ShelfID,Name=ShelfDesc}',
                                                         NULL, '{ShelfDesc DESC,ShelfID}', 'Shelves.'))"));
  // A null column list asks for whole rows: the function then returns the table's own row type, as
  // its signature shows below.
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_AdminList"('ShelfItem_Admin_ByShelfCode', '"ShelfItem"', NULL,
                                                         'ShelfCode', '{Position}'))"));
  // This session has not logged in as an administrator.
  EXPECT_EQ(SqlState(QStringLiteral(R"(SELECT * FROM "Shelf_Admin"())")), QStringLiteral("42501"));
  EXPECT_EQ(SqlState(QStringLiteral(R"(SELECT * FROM "ShelfItem_Admin_ByShelfCode"('A'))")), QStringLiteral("42501"));
  // prosecdef is the catalog's flag for a function that runs with its owner's rights.
  EXPECT_EQ(Column(QStringLiteral("SELECT pg_get_function_result(p.oid) || ' / ' || p.prosecdef::text || ' / ' || "
                                  "array_to_string(p.proconfig, ',') || ' / ' || obj_description(p.oid, 'pg_proc') "
                                  "FROM pg_proc p WHERE p.proname = 'Shelf_Admin'")),
            QStringLiteral("TABLE(\"ShelfID\" integer, \"Name\" character varying) / true / "
                           "search_path=public, pg_temp / Shelves."));
  EXPECT_EQ(Column(QStringLiteral("SELECT pg_get_function_arguments('\"ShelfItem_Admin_ByShelfCode\"'::regproc) || "
                                  "' / ' || pg_get_function_result('\"ShelfItem_Admin_ByShelfCode\"'::regproc)")),
            QStringLiteral("\"ShelfCode\" character varying / SETOF \"ShelfItem\""));

  // As an administrator (the gate let through for this transaction only).
  db.Execute(QStringLiteral(R"(CREATE OR REPLACE FUNCTION "SysAdmin_RequireAdministrator"() RETURNS void
                               LANGUAGE plpgsql AS $$ BEGIN END $$)"));
  // Replacing a function keeps its identity, so the lists already made call the new, empty gate.
  // Descending text gives Plumbing, Electrical, Carpentry, and the ascending key puts 2 before 4.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfID" || ':' || "Name" FROM "Shelf_Admin"())")),
            QStringLiteral("1:Plumbing,2:Electrical,4:Electrical,3:Carpentry"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfItemID" FROM "ShelfItem_Admin_ByShelfCode"('A'))")),
            QStringLiteral("12,13,10"));
}

// Function and column names are identifiers, whatever characters they hold:
// a name cannot add a statement to the function it makes.
TEST_F(RoutineBuildersTest, OddNamesStayIdentifiers) {
  // Inside a quoted identifier a doubled quote stands for one, so the table's name holds a single
  // quote mark, and so does its key column's.
  db.Execute(QStringLiteral(R"SQL(
    CREATE TABLE "Odd""Table" ("Key"")--" integer, "Note" text);
    INSERT INTO "Odd""Table" VALUES (1, 'one'), (2, 'two');
  )SQL"));
  // The function and column names go in raw, while the table is passed already quoted. The builder
  // has to double the quotes in the raw names itself, or the text after the first quote would be
  // read as SQL.
  db.Exec(QStringLiteral(
      R"(SELECT "sa_Define_RowsByKey"('Odd"; DROP TABLE "Shelf"; --', '"Odd""Table"', 'Key")--'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Note" FROM "Odd""; DROP TABLE ""Shelf""; --"(2))")),
            QStringLiteral("two"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT count(*) FROM "Shelf")")), QStringLiteral("4"));
}

// A search written by the builder takes the parameters every search
// procedure takes and hands its filters to the form's search definitions.
TEST_F(RoutineBuildersTest, ASearchFiltersByTheFormsDefinitionsInItsOrder) {
  // The field's ProcName, ShelfDesc, is the text the searches below pass to choose their filter.
  // The form carries the same caption and function name that the builder is given.
  db.Execute(QStringLiteral(R"SQL(
    INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName") VALUES (990001, 'Shelf Details', 'Shelf_Search');
    INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
    VALUES (990001, 990001, 'Description', 'ShelfDesc', 'string', 1);
  )SQL"));
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_Search"('Shelf_Search', '"Shelf"', 'Shelf Details',
                                                      '{ShelfDesc,ShelfID}', 'The shelves found.'))"));
  const QString search = QStringLiteral(
      R"(SELECT "ShelfID" FROM "Shelf_Search"(1, 1, 0, 100, 1, $1, $2, $3, NULL, '0', NULL, NULL, NULL, NULL,
                                               NULL, NULL, NULL, NULL))");
  // The first parameter says whether inactive shelves are included, the other two name a field and
  // the text to find; nulls mean no filter. Shelf 2 is inactive and drops out, which leaves
  // Carpentry (3), Electrical (4) and Plumbing (1).
  EXPECT_EQ(Column(search, {SqlParam::Text("false"), SqlParam::Null(), SqlParam::Null()}), QStringLiteral("3,4,1"));
  // The text elec finds Electrical, so the filter ignores case and accepts a part of the value;
  // with inactive shelves let in, both 2 and 4 match.
  EXPECT_EQ(Column(search, {SqlParam::Text("true"), SqlParam::Text("ShelfDesc"), SqlParam::Text("elec")}),
            QStringLiteral("2,4"));
  EXPECT_EQ(Column(search, {SqlParam::Text("false"), SqlParam::Text("ShelfDesc"), SqlParam::Text("elec")}),
            QStringLiteral("4"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT obj_description('"Shelf_Search"'::regproc))")),
            QStringLiteral("The shelves found."));
  // An order column the relation lacks fails the schema file.
  EXPECT_EQ(SqlState(QStringLiteral(R"(SELECT "sa_Define_Search"('Shelf_Lost', '"Shelf"', 'Shelf Details',
                                                                 '{ShelfName}', 'None.'))")),
            QStringLiteral("42703"));
}

// A value by key in its two forms: one key, and many keys in one statement,
// both of the column's type; a key without a row gives nothing.
TEST_F(RoutineBuildersTest, AValueByKeyReadsOneRowOrManyInTheColumnsType) {
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_ValueByKey"('Shelf_Desc', '"Shelf"', 'ShelfID', 'ShelfDesc',
                                                          'The shelf''s text.', 'Texts of many shelves'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Shelf_Desc"(3))")), QStringLiteral("Carpentry"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Shelf_Desc"(99) IS NULL)")), QStringLiteral("t"));
  // The cast picks the array form of the two functions that share this name. Key 99 has no row in
  // the answer, and the sort spares the test from depending on the function's own order.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfID" || '=' || "Value" FROM "Shelf_Desc"('{4,99,1}'::integer[])
                                     ORDER BY 1)")),
            QStringLiteral("1=Plumbing,4=Electrical"));
  // Two functions share the name, so regprocedure needs the parameter type to pick one. The array
  // form has no settings, and a null proconfig would make the whole concatenation null; coalesce
  // makes it empty, hence the two spaces in the expected text.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT pg_get_function_arguments(p) || ' -> ' || pg_get_function_result(p)
                                     || ' ' || coalesce(array_to_string(proconfig, ';'), '') || ' '
                                     || obj_description(p, 'pg_proc')
                                     FROM (VALUES (1, '"Shelf_Desc"(integer)'::regprocedure),
                                                  (2, '"Shelf_Desc"(integer[])'::regprocedure)) v(n, p)
                                     JOIN pg_proc ON oid = p ORDER BY n)")),
            QStringLiteral("\"ShelfID\" integer -> character varying search_path=public, pg_temp The shelf's text.,"
                           "\"ShelfIDs\" integer[] -> TABLE(\"ShelfID\" integer, \"Value\" character varying)  "
                           "Texts of many shelves: see \"Shelf_Desc\"(integer)."));
}

// A task-pane tree over shelf statuses: the statuses shown in their order
// with their crates counted, and the crates of one status a page at a time
// with the shelf each is on.
TEST_F(RoutineBuildersTest, StatusCountsAndPagesListWhatATaskPaneTreeShows) {
  // Hidden is not visible in the tree and Retired is inactive; both have order number 0, so they
  // would come first if let through. The crates of status 1 are inserted as 7, 3, 5 to show that
  // pages go by key.
  db.Execute(QStringLiteral(R"SQL(
    CREATE TABLE "CrateStatus" ("CrateStatusID" integer PRIMARY KEY, "CrateStatusDesc" varchar(30),
                                "OrderNo" integer, "VisibleTree" boolean, "InActive" boolean);
    INSERT INTO "CrateStatus" VALUES (1, 'Packed', 2, true, false), (2, 'Sent', 1, true, false),
                                     (3, 'Hidden', 0, false, false), (4, 'Retired', 0, true, true),
                                     (5, 'Empty', NULL, true, false);
    CREATE TABLE "Crate" ("CrateID" bigint PRIMARY KEY, "CrateStatusID" integer, "CrateNo" varchar(12),
                          "Packed" date, "ShelfID" integer);
    INSERT INTO "Crate" VALUES (7, 1, 'C7', '2026-01-07', 1), (3, 1, 'C3', '2026-01-03', NULL),
                               (5, 1, 'C5', '2026-01-05', 3), (9, 2, 'C9', '2026-01-09', 2),
                               (4, 3, 'C4', '2026-01-04', 1);
  )SQL"));
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_StatusCounts"('Crate_ByStatus', '"CrateStatus"', 'CrateStatusID',
                                                            'CrateStatusDesc', '"Crate"', 'CrateCount', 'Roots.'))"));
  // Crate 9 counts for Sent and crates 3, 5 and 7 for Packed. Empty stays in the list with 0, and
  // its null order number puts it last.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "CrateStatusDesc" || ':' || "CrateCount" FROM "Crate_ByStatus"(900))")),
            QStringLiteral("Sent:1,Packed:3,Empty:0"));
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_StatusPage"('Crate_Page', '"Crate"', 'CrateID', 'CrateStatusID',
                                                          'CrateNo', 'Packed', 'ShelfID', '"Shelf"', 'ShelfID',
                                                          'ShelfDesc', 'Shelf', 'A page.'))"));
  // Crate 3 is on no shelf, so its shelf name is null; without coalesce that null would swallow
  // the whole line.
  const QString page = QStringLiteral(
      R"(SELECT "CrateNo" || '/' || coalesce("Shelf", '-') || '/' || "Packed" FROM "Crate_Page"(900, 1, $1, $2))");
  // A null key starts at the first crate and a null size sets no limit. A page starts beyond the
  // given key: after 5 only 7 remains, though two were allowed, and after 7 nothing does.
  const struct {
    const char *name;
    SqlParam after, most;
    const char *rows;
  } cases[] = {
      {"every crate of the status by key", SqlParam::Null(), SqlParam::Null(),
       "C3/-/2026-01-03,C5/Carpentry/2026-01-05,C7/Plumbing/2026-01-07"},
      {"the first page", SqlParam::Null(), SqlParam::Text("2"), "C3/-/2026-01-03,C5/Carpentry/2026-01-05"},
      {"the page after a key", SqlParam::Text("5"), SqlParam::Text("2"), "C7/Plumbing/2026-01-07"},
      {"after the last", SqlParam::Text("7"), SqlParam::Null(), ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Column(page, {c.after, c.most}), QString::fromLatin1(c.rows)) << c.name;
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT pg_get_function_result(p) || ' ' || obj_description(p, 'pg_proc')
                                     FROM (VALUES (1, '"Crate_ByStatus"'::regproc),
                                                  (2, '"Crate_Page"'::regproc)) v(n, p)
                                     ORDER BY n)")),
            QStringLiteral("TABLE(\"CrateStatusID\" integer, \"CrateStatusDesc\" character varying, \"CrateCount\" "
                           "integer) Roots.,TABLE(\"CrateID\" bigint, \"CrateNo\" character varying, \"Shelf\" "
                           "character varying, \"Packed\" date) A page."));
}

// A transmission runs as the owner, takes its record's key (and the status
// when asked) and answers through "Result" and "Message": a record that is
// not there, and a register that is not there, are refusals in words.
TEST_F(RoutineBuildersTest, ATransmissionTakesItsRecordsKeyAndAnswersInWords) {
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_Transmission"('Shelf_Send', 'SendShelf', 'Shelf', 'ShelfID',
                                                            'integer', 'Sends a shelf.'))"));
  // The final true adds the Status parameter. There is no Bin table, yet the builder accepts the
  // call: the register is looked for when the function runs, not when it is made.
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_Transmission"('Bin_Send', 'SendBin', 'Bin', 'BinID', 'bigint',
                                                            'Sends a bin.', true))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Result" || ' ' || "Message" FROM "Shelf_Send"(99))")),
            QStringLiteral("1 Shelf 99 does not exist."));
  // The cast is needed because PostgreSQL does not turn an integer literal into smallint when it
  // looks for a matching function.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Result" || ' ' || "Message" FROM "Bin_Send"(5, 3::smallint))")),
            QStringLiteral("2 There is no Bin register to send from."));
  // Result and Message are INOUT with null defaults, so a caller passes the other arguments alone
  // and still gets both back.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT pg_get_function_arguments(p) || ' ' || prosecdef || ' '
                                     || array_to_string(proconfig, ';') || ' ' || obj_description(p, 'pg_proc')
                                     FROM (VALUES (1, '"Shelf_Send"'::regproc), (2, '"Bin_Send"'::regproc)) v(n, p)
                                     JOIN pg_proc ON oid = p ORDER BY n)")),
            QStringLiteral("\"ShelfID\" integer, INOUT \"Result\" integer DEFAULT NULL::integer, INOUT \"Message\" "
                           "character varying DEFAULT NULL::character varying true search_path=public, pg_temp "
                           "Sends a shelf.,"
                           "\"BinID\" bigint, \"Status\" smallint, INOUT \"Result\" integer DEFAULT NULL::integer, "
                           "INOUT \"Message\" character varying DEFAULT NULL::character varying true "
                           "search_path=public, pg_temp Sends a bin."));
}
