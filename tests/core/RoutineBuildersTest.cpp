#include "Connection.h"
#include "Exceptions.h"
#include "TestDatabase.h"

#include <QStringList>

// The schema files declare lookups and by-key functions in one line each;
// these tests build such functions over tables of their own inside a
// transaction that is rolled back, so the shard's schema stays as it was.
class RoutineBuildersTest : public DatabaseTest {
protected:
  void SetUp() override {
    db.SetConnectionString(ConnStr());
    db.Open();
    db.BeginTrans();
    db.Execute(QStringLiteral(R"SQL(
      CREATE TABLE "Shelf" ("ShelfID" integer PRIMARY KEY, "ShelfDesc" varchar(40), "InActive" boolean);
      INSERT INTO "Shelf" VALUES (1, 'Plumbing', false), (2, 'Electrical', true), (3, 'Carpentry', false),
                                 (4, 'Electrical', false);
      CREATE TABLE "ShelfItem" ("ShelfItemID" integer PRIMARY KEY, "ShelfCode" varchar(10), "Position" integer);
      INSERT INTO "ShelfItem" VALUES (10, 'A', 3), (11, 'B', 1), (12, 'A', 1), (13, 'A', 2);
    )SQL"));
  }
  void TearDown() override { db.RollbackTrans(); }

  // The first column of every row, joined with commas.
  QString Column(const QString &sql, const SqlParams &params = {}) {
    const PgResult r = db.Exec(sql, params);
    QStringList values;
    for (int row = 0; row < r.Rows(); ++row)
      values << QString::fromUtf8(r.Value(row, 0));
    return values.join(QLatin1Char(','));
  }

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
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_List"('Shelf_All', '"Shelf"', '{ShelfDesc,ShelfID}'))"));
  // Inactive rows too: lookups filter in the client.
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfID" FROM "Shelf_All"())")), QStringLiteral("3,2,4,1"));
  // A column added to the table later is in the list without redefining it.
  db.Exec(QStringLiteral(R"(ALTER TABLE "Shelf" ADD COLUMN "Aisle" integer DEFAULT 7)"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Aisle" FROM "Shelf_All"() LIMIT 1)")), QStringLiteral("7"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT obj_description('"Shelf_All"()'::regprocedure))")),
            QStringLiteral("Every row of \"Shelf\", inactive ones too, by ShelfDesc, ShelfID."));
}

TEST_F(RoutineBuildersTest, RowsByKeyTakeTheColumnAsANamedParameterOfItsType) {
  db.Exec(QStringLiteral(
      R"(SELECT "sa_Define_RowsByKey"('ShelfItem_List_ByShelfCode', '"ShelfItem"', 'ShelfCode', '{Position}'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfItemID" FROM "ShelfItem_List_ByShelfCode"("ShelfCode" => $1))"),
                   {SqlParam::Text("A")}),
            QStringLiteral("12,13,10"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfItemID" FROM "ShelfItem_List_ByShelfCode"(NULL))")), QString());
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT pg_get_function_arguments('"ShelfItem_List_ByShelfCode"'::regproc))")),
            QStringLiteral("\"ShelfCode\" character varying"));

  // Without an order, by the key: one record's details.
  db.Exec(QStringLiteral(R"(SELECT "sa_Define_RowsByKey"('Shelf_Details_ByShelfID', '"Shelf"', 'ShelfID'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "ShelfDesc" FROM "Shelf_Details_ByShelfID"(3))")),
            QStringLiteral("Carpentry"));
}

TEST_F(RoutineBuildersTest, NamesThatAreNotColumnsFailTheSchemaFile) {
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
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SqlState(QString::fromUtf8(c.sql)), QStringLiteral("42703")) << c.name;
    // Nothing was made by the refused call.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname LIKE 'Shelf\\_%'")),
              QStringLiteral("0"))
        << c.name;
  }
}

// Function and column names are identifiers, whatever characters they hold:
// a name cannot add a statement to the function it makes.
TEST_F(RoutineBuildersTest, OddNamesStayIdentifiers) {
  db.Execute(QStringLiteral(R"SQL(
    CREATE TABLE "Odd""Table" ("Key"")--" integer, "Note" text);
    INSERT INTO "Odd""Table" VALUES (1, 'one'), (2, 'two');
  )SQL"));
  db.Exec(QStringLiteral(
      R"(SELECT "sa_Define_RowsByKey"('Odd"; DROP TABLE "Shelf"; --', '"Odd""Table"', 'Key")--'))"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT "Note" FROM "Odd""; DROP TABLE ""Shelf""; --"(2))")),
            QStringLiteral("two"));
  EXPECT_EQ(Column(QStringLiteral(R"(SELECT count(*) FROM "Shelf")")), QStringLiteral("4"));
}

// A search written by the builder takes the parameters every search
// procedure takes and hands its filters to the form's search definitions.
TEST_F(RoutineBuildersTest, ASearchFiltersByTheFormsDefinitionsInItsOrder) {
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
  EXPECT_EQ(Column(search, {SqlParam::Text("false"), SqlParam::Null(), SqlParam::Null()}), QStringLiteral("3,4,1"));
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
