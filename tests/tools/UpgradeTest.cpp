// upgrade brings the tables to the shape their files declare, keeping
// their rows, and makes the functions again, all in one transaction; what
// would lose data is refused with nothing changed.

#include "ToolProcess.h"

#include "Connection.h"
#include "Exceptions.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Runs the tool's upgrade command on a database made for the test and checks its exit code, the
// text it prints and what SQL then reads back. Files written into a SqlTree and passed as
// --sql-dir declare the shape to reach, and rows in sa_SchemaFile record which files and steps
// count as done. The tests prepare an old or new database first, then run the tool, then read
// results through scalar. Changes of a table's shape are ShapeChange cases, run by one fixture for
// upgrades that succeed and another for refusals.
std::string scalar(TADOConnection &db, const QString &sql) {
  const PgResult r = db.Exec(sql);
  // A count other than one row becomes text such as "<0 rows>" or "<2 rows>", so a missing or
  // doubled row fails the comparison and says so in its message.
  return r.Rows() == 1 ? std::string(r.Value(0, 0)) : QStringLiteral("<%1 rows>").arg(r.Rows()).toStdString();
}

// Two calls with different numbers give files that differ only in the body, so the file counts as
// changed and the value returned tells which version the database holds.
QByteArray answerFunction(int answer) {
  return QByteArray("CREATE OR REPLACE FUNCTION \"UpgradeProbeAnswer\"() RETURNS integer\n"
                    "LANGUAGE sql IMMUTABLE AS $$ SELECT ") +
         QByteArray::number(answer) + " $$;\n";
}

// Two upgrades run over one database, with a row put in by hand between them. The first has to add
// the table with the file's row; the second has to alter the table without running the file's
// INSERT again.
TEST(UpgradeTest, ANewTableComesWithItsRowsAndAChangedFileChangesTheTableNotItsRows) {
  // Locals are destroyed in reverse order, so this one, declared first, goes after the connections
  // below. PostgreSQL refuses a plain DROP DATABASE while sessions are still connected, so keep it
  // above them.
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade"))};
  SqlTree tree;
  tree.Write("core/sql/054_upgrade_probe.sql",
             "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY);\n"
             "INSERT INTO \"UpgradeProbe\" VALUES (1);\n");
  tree.Write("core/sql/154_upgrade_probe_procs.sql", answerFunction(1));

  const ToolRun first = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains("added the table \"UpgradeProbe\" (1 rows)")) << first.out.toStdString();
  EXPECT_TRUE(first.out.contains("applied core/sql/154_upgrade_probe_procs.sql")) << first.out.toStdString();
  EXPECT_FALSE(first.out.contains("applied core/sql/010_users.sql")) << first.out.toStdString();

  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM \"UpgradeProbe\""), "1");
  EXPECT_EQ(scalar(db, "SELECT \"UpgradeProbeAnswer\"()"), "1");
  // The new table is guarded like the others without a word about it: a
  // client that has not logged in sees none of its rows.
  TADOConnection client;
  client.SetConnectionString(TestServer::ClientConnectionString(database.name));
  client.Open();
  // Without the right to SELECT this query would raise an error, so an answer of 0 beside the 1
  // that db reads means the row is hidden, not that the table is closed.
  EXPECT_EQ(scalar(client, "SELECT count(*) FROM \"UpgradeProbe\""), "0");
  EXPECT_EQ(scalar(db, "SELECT has_table_privilege('tavimor_client', '\"UpgradeProbe\"', 'SELECT, INSERT')"), "t");
  db.Execute("INSERT INTO \"UpgradeProbe\" VALUES (7)");

  // The file's rows went in with the table; the table's own rows are the
  // users' from then on. The changed file changes the table.
  tree.Write("core/sql/054_upgrade_probe.sql",
             "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(20) NOT NULL DEFAULT 'none');\n"
             "INSERT INTO \"UpgradeProbe\" VALUES (1), (2);\n");
  tree.Write("core/sql/154_upgrade_probe_procs.sql", answerFunction(2));
  const ToolRun second = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.out.contains("added the column \"UpgradeProbe\".\"Name\" character varying(20)"))
      << second.out.toStdString();
  // The test did not touch 103_system_procs.sql. It is applied in this run all the same, because
  // functions are made again together, not just those of the file that changed.
  EXPECT_TRUE(second.out.contains("applied core/sql/103_system_procs.sql")) << second.out.toStdString();

  // Row 1 came with the first file and row 7 from the user, and both get 'none' from the new
  // column's default. Row 2 appears only in the changed file's INSERT, so "2 none" here would mean
  // the tool had run that INSERT on a table already in use.
  EXPECT_EQ(scalar(db, "SELECT string_agg(\"ID\" || ' ' || \"Name\", ', ' ORDER BY \"ID\") FROM \"UpgradeProbe\""),
            "1 none, 7 none");
  EXPECT_EQ(scalar(db, "SELECT \"UpgradeProbeAnswer\"()"), "2");
  // A file recorded twice would appear twice in the list, so this also checks that the second
  // upgrade renewed the records of the first and added none.
  EXPECT_EQ(scalar(db, "SELECT string_agg(\"FileName\", ',' ORDER BY \"FileName\") FROM \"sa_SchemaFile\" "
                       "WHERE \"FileName\" LIKE '%upgrade_probe%'"),
            "core/sql/054_upgrade_probe.sql,core/sql/154_upgrade_probe_procs.sql");
  EXPECT_EQ(scalar(db, "SELECT \"DatabaseVersion\" FROM \"sa_DatabaseVersionStr\"()"), TAVIMOR_VERSION);
}

// A new database has the shape a data step leads to: it records the step
// as done, and no upgrade runs it.
TEST(UpgradeTest, ANewDatabaseNeverRunsTheDataStepsThereAre) {
  SqlTree tree;
  // Division by zero raises an error in PostgreSQL, so a step that ran by mistake would make the
  // command fail; the exit codes below are therefore part of the proof.
  tree.Write("core/sql/steps/001_upgrade_probe.sql", "SELECT 1 / 0;\n");
  const QString name = UniqueDatabaseName(QStringLiteral("steps"));
  // Only the name exists at this point. Taking charge of it before the create command means that a
  // failed ASSERT, which returns from the test, still passes through the destructor.
  const DropAtEnd database{name};
  const ToolRun create = RunTool({"create", ServerFor(name), "--no-organisation", "--no-server-jobs", "--sql-dir",
                                  tree.Path()});
  ASSERT_EQ(create.exitCode, 0) << create.err.toStdString();
  const ToolRun upgrade = RunTool({"upgrade", ServerFor(name), "--sql-dir", tree.Path()});
  ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
  EXPECT_FALSE(upgrade.out.contains("ran the data step")) << upgrade.out.toStdString();
  TADOConnection db;
  db.SetConnectionString(ServerFor(name));
  db.Open();
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM \"sa_SchemaFile\" WHERE \"FileName\" = 'core/sql/steps/001_upgrade_probe.sql'"),
            "1");
}

// A table as an earlier release made it, with its rows, and the file that
// declares it now.
struct ShapeChange {
  // Becomes the last part of the test's name, so it must be unique in its suite and made of
  // letters, digits and underscores, which is what GoogleTest accepts.
  const char *name;
  const char *before;   // run on the database first
  const char *declared; // core/sql/054_upgrade_probe.sql; null: no such file
  const char *step;     // core/sql/steps/001_upgrade_probe.sql; null: none
  const char *said;     // what the tool says (out when it upgrades, err when it refuses)
  // When the upgrade succeeds this has to yield the single value t. A refused case may use any
  // query that gives one row, since its text before the run is compared with its text after.
  const char *check;    // true after the upgrade (or, refused, as before it)
};

// GoogleTest prints a failing case through this operator and would otherwise show raw bytes. It
// has to stay in the namespace of ShapeChange to be found by argument-dependent lookup.
std::ostream &operator<<(std::ostream &out, const ShapeChange &change) { return out << change.name; }

// Row 1 fills its columns to the limit: ten characters in varchar(10) and two decimals in
// numeric(10,2). Shortening the text or dropping a decimal therefore changes exactly one value.
// Row 2 is NULL in both columns, so a NOT NULL finds exactly one row lacking a value.
const char *const kProbe = "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                           "\"Amount\" numeric(10,2));\n"
                           "INSERT INTO \"UpgradeProbe\" VALUES (1, 'abcdefghij', 12.34), (2, NULL, NULL);\n";

// Each derived fixture has its own TEST_P and its own table of cases, so a case meets only the
// checks for its outcome. The refusal test takes just GetParam() from here and does the steps of
// upgrade() itself, because it has to record the database between running `before` and running the
// tool.
class UpgradeShapeTest : public ::testing::TestWithParam<ShapeChange> {
protected:
  // Runs the upgrade of a database holding `before` to a tree declaring
  // `declared`, and the step.
  ToolRun upgrade(TADOConnection &db, const QString &name) {
    const ShapeChange &change = GetParam();
    db.Execute(QString::fromUtf8(change.before));
    SqlTree tree;
    if (change.declared)
      tree.Write("core/sql/054_upgrade_probe.sql", change.declared);
    if (change.step)
      tree.Write("core/sql/steps/001_upgrade_probe.sql", change.step);
    return RunTool({"upgrade", ServerFor(name), "--sql-dir", tree.Path()});
  }
};

class UpgradeKeepsDataTest : public UpgradeShapeTest {};

// The exit code is asserted first, since `check` may name a column that exists only after the
// change, such as "Title". The tool works over its own connection, so the check sees only what it
// committed.
TEST_P(UpgradeKeepsDataTest, ChangesTheTableAndKeepsItsValues) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_shape"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  const ToolRun run = upgrade(db, database.name);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QString::fromUtf8(GetParam().said))) << run.out.toStdString();
  EXPECT_EQ(scalar(db, GetParam().check), "t");
}

// A step runs after new columns are added and before old ones are dropped, and two cases depend on
// it. "Code" is NOT NULL without a default, so it can be required only once the step has filled in
// P1 and P2. "Title" is copied from "Name" while both exist; the step also clears "Name", since a
// column still holding values would not be dropped. The key case holds 2147483647, the largest
// integer, and both sides of its foreign key have to become bigint with the rows still joined.
INSTANTIATE_TEST_SUITE_P(
    Changes, UpgradeKeepsDataTest,
    ::testing::Values(
        ShapeChange{"WidensAText", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(50), "
                    "\"Amount\" numeric(10,2));\n",
                    nullptr, "changed \"UpgradeProbe\".\"Name\" from character varying(10) to character varying(50)",
                    "SELECT \"Name\" = 'abcdefghij' AND pg_typeof(\"Name\")::text = 'character varying' "
                    "FROM \"UpgradeProbe\" WHERE \"ID\" = 1"},
        ShapeChange{"WidensMoney", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(19,4));\n",
                    nullptr, "changed \"UpgradeProbe\".\"Amount\" from numeric(10,2) to numeric(19,4)",
                    "SELECT \"Amount\"::text = '12.3400' FROM \"UpgradeProbe\" WHERE \"ID\" = 1"},
        ShapeChange{"WidensAColumnAndKeepsItsDefault",
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Qty\" numeric(18,0) NOT NULL DEFAULT 1);\n"
                    "INSERT INTO \"UpgradeProbe\" VALUES (1, 3);\n",
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Qty\" numeric(22,4) NOT NULL DEFAULT 1);\n",
                    nullptr, "changed \"UpgradeProbe\".\"Qty\" from numeric(18,0) to numeric(22,4)",
                    "SELECT \"Qty\" = 3 AND (SELECT pg_get_expr(d.adbin, d.adrelid) = '1' FROM pg_attrdef d "
                    "JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum "
                    "WHERE d.adrelid = '\"UpgradeProbe\"'::regclass AND a.attname = 'Qty') "
                    "FROM \"UpgradeProbe\" WHERE \"ID\" = 1"},
        ShapeChange{"WidensAKeyThatAnotherTableUses",
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2));\n"
                    "CREATE TABLE \"UpgradeProbeLine\" (\"ID\" integer REFERENCES \"UpgradeProbe\");\n"
                    "INSERT INTO \"UpgradeProbe\" VALUES (2147483647, 'top', 1);\n"
                    "INSERT INTO \"UpgradeProbeLine\" VALUES (2147483647);\n",
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" bigint PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2));\n"
                    "CREATE TABLE \"UpgradeProbeLine\" (\"ID\" bigint REFERENCES \"UpgradeProbe\");\n",
                    nullptr, "changed \"UpgradeProbeLine\".\"ID\" from integer to bigint",
                    "SELECT count(*) = 1 FROM \"UpgradeProbe\" p JOIN \"UpgradeProbeLine\" l USING (\"ID\") "
                    "WHERE pg_typeof(p.\"ID\") = 'bigint'::regtype"},
        ShapeChange{"AddsARequiredColumnWithItsDefault", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2), \"Active\" boolean NOT NULL DEFAULT true);\n",
                    nullptr, "added the column \"UpgradeProbe\".\"Active\" boolean",
                    "SELECT bool_and(\"Active\") AND count(*) = 2 FROM \"UpgradeProbe\""},
        ShapeChange{"AddsARequiredColumnThatAStepFills", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2), \"Code\" varchar(10) NOT NULL);\n",
                    "UPDATE \"UpgradeProbe\" SET \"Code\" = 'P' || \"ID\";\n",
                    "ran the data step core/sql/steps/001_upgrade_probe.sql",
                    "SELECT string_agg(\"Code\", ',' ORDER BY \"ID\") = 'P1,P2' AND bool_and(a.attnotnull) "
                    "FROM \"UpgradeProbe\", pg_attribute a WHERE a.attrelid = '\"UpgradeProbe\"'::regclass "
                    "AND a.attname = 'Code'"},
        ShapeChange{"RenamesAColumnThroughAStep", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Title\" varchar(10), "
                    "\"Amount\" numeric(10,2));\n",
                    "UPDATE \"UpgradeProbe\" SET \"Title\" = \"Name\", \"Name\" = NULL;\n",
                    "dropped the empty column \"UpgradeProbe\".\"Name\", no longer declared",
                    "SELECT \"Title\" = 'abcdefghij' FROM \"UpgradeProbe\" WHERE \"ID\" = 1"},
        ShapeChange{"AddsAnIndexAndACheckTheRowsKeep", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY CHECK (\"ID\" > 0), "
                    "\"Name\" varchar(10), \"Amount\" numeric(10,2));\n"
                    "CREATE INDEX \"UpgradeProbe_Name\" ON \"UpgradeProbe\" (\"Name\");\n",
                    nullptr, "made the index \"UpgradeProbe_Name\"",
                    "SELECT EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = '\"UpgradeProbe\"'::regclass "
                    "AND conname = 'UpgradeProbe_ID_check') AND to_regclass('\"UpgradeProbe_Name\"') IS NOT NULL"},
        ShapeChange{"DropsAnEmptyColumn",
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2), \"Old\" integer);\n"
                    "INSERT INTO \"UpgradeProbe\" VALUES (1, 'abcdefghij', 12.34, NULL);\n",
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2));\n",
                    nullptr, "dropped the empty column \"UpgradeProbe\".\"Old\"",
                    "SELECT \"Name\" = 'abcdefghij' AND \"Amount\" = 12.34 FROM \"UpgradeProbe\""}),
    [](const ::testing::TestParamInfo<ShapeChange> &info) { return std::string(info.param.name); });

class UpgradeRefusalTest : public UpgradeShapeTest {};

// Refused: the tool names the values in the way and changes nothing, the
// table's shape and rows included.
TEST_P(UpgradeRefusalTest, NamesWhatWouldBeLostAndChangesNothing) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_refused"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  db.Execute(QString::fromUtf8(GetParam().before));
  // Taken after `before` and ahead of the tool, so the snapshot holds the old probe table and a
  // later difference can only come from the tool.
  const QStringList catalogueBefore = SchemaCatalogue(db);
  const std::string rowsBefore = scalar(db, GetParam().check);
  SqlTree tree;
  if (GetParam().declared)
    tree.Write("core/sql/054_upgrade_probe.sql", GetParam().declared);
  if (GetParam().step)
    tree.Write("core/sql/steps/001_upgrade_probe.sql", GetParam().step);
  const ToolRun run = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().said))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("nothing was changed")) << run.err.toStdString();
  TADOConnection after;
  after.SetConnectionString(ServerFor(database.name));
  after.Open();
  EXPECT_EQ(SchemaCatalogue(after), catalogueBefore);
  EXPECT_EQ(scalar(after, GetParam().check), rowsBefore);
  // A refused file or step must leave no record either. If it did, a later upgrade would take it
  // as done and pass over it.
  EXPECT_EQ(scalar(after, "SELECT count(*) FROM \"sa_SchemaFile\" WHERE \"FileName\" LIKE '%upgrade_probe%'"), "0");
}

// format('%s', t) writes a whole row as text without naming a column, so the query fits any shape
// and a column added or lost shows too. For kProbe it gives (1,abcdefghij,12.34);(2,,). The ORDER
// BY makes the text independent of the order in which rows are stored, and the aggregate yields
// one row even for an empty table.
const char *const kProbeRows =
    "SELECT string_agg(format('%s', t), ';' ORDER BY t::text) FROM \"UpgradeProbe\" t";

INSTANTIATE_TEST_SUITE_P(
    Refusals, UpgradeRefusalTest,
    ::testing::Values(
        ShapeChange{"NarrowsAText", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(5), "
                    "\"Amount\" numeric(10,2));\n",
                    nullptr,
                    "\"UpgradeProbe\".\"Name\" is declared character varying(5) but 1 of its character varying(10) "
                    "values would change",
                    kProbeRows},
        ShapeChange{"RoundsMoney", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,1));\n",
                    nullptr, "\"UpgradeProbe\".\"Amount\" is declared numeric(10,1) but 1 of its", kProbeRows},
        ShapeChange{"TurnsTextIntoNumbers", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" integer, "
                    "\"Amount\" numeric(10,2));\n",
                    nullptr, "\"UpgradeProbe\".\"Name\" is declared integer", kProbeRows},
        ShapeChange{"DropsAColumnHoldingValues", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Amount\" numeric(10,2));\n",
                    nullptr, "the column \"UpgradeProbe\".\"Name\" holds values and is no longer declared",
                    kProbeRows},
        ShapeChange{"DropsATableHoldingRows", kProbe, nullptr, nullptr,
                    "the table \"UpgradeProbe\" holds rows and is no longer declared", kProbeRows},
        ShapeChange{"RequiresAValueRowsLack", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10) NOT NULL, "
                    "\"Amount\" numeric(10,2));\n",
                    nullptr, "\"UpgradeProbe\".\"Name\" is declared NOT NULL but 1 rows have no value", kProbeRows},
        ShapeChange{"ChecksWhatTheRowsBreak", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY CHECK (\"ID\" > 1), "
                    "\"Name\" varchar(10), \"Amount\" numeric(10,2));\n",
                    nullptr, "cannot add the constraint \"UpgradeProbe_ID_check\" of \"UpgradeProbe\"", kProbeRows},
        ShapeChange{"AStepThatFails", kProbe,
                    "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY, \"Name\" varchar(10), "
                    "\"Amount\" numeric(10,2), \"Code\" varchar(10));\n",
                    "UPDATE \"UpgradeProbe\" SET \"Code\" = 'P' || \"ID\";\nUPDATE \"UpgradeProbe\" SET \"ID\" = 1;\n",
                    "core/sql/steps/001_upgrade_probe.sql, line 2", kProbeRows}),
    [](const ::testing::TestParamInfo<ShapeChange> &info) { return std::string(info.param.name); });

// One file is valid and the other breaks on its second line, where it adds "ID" to a table that
// already has it. Neither table may remain, not even the valid file's, so both files have to share
// one transaction.
TEST(UpgradeTest, AFailingFileChangesNothingAndNamesTheLine) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_fail"))};
  SqlTree tree;
  tree.Write("core/sql/054_good.sql", "CREATE TABLE \"UpgradeGood\" (\"ID\" integer);\n");
  tree.Write("core/sql/055_bad.sql", "CREATE TABLE \"UpgradeBad\" (\"ID\" integer);\n"
                                     "ALTER TABLE \"UpgradeBad\" ADD COLUMN \"ID\" integer;\n");

  const ToolRun run = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.startsWith("tavimor-db: core/sql/055_bad.sql, line 2: ")) << run.err.toStdString();
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  EXPECT_EQ(scalar(db, "SELECT to_regclass('\"UpgradeGood\"') IS NOT NULL"), "f");
  EXPECT_EQ(scalar(db, "SELECT to_regclass('\"UpgradeBad\"') IS NOT NULL"), "f");
}

// Functions are dropped and made again, so a function file can change a
// result's columns and leave a function out.
TEST(UpgradeTest, RenewsChangedFunctionsAndDropsRemovedOnes) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_renew"))};
  SqlTree tree;
  tree.Write("core/sql/154_upgrade_probe_procs.sql",
             "CREATE OR REPLACE FUNCTION \"UpgradeProbe_List\"() RETURNS TABLE (\"ID\" integer)\n"
             "LANGUAGE sql AS $$ SELECT 1 $$;\n"
             "CREATE OR REPLACE FUNCTION \"UpgradeProbe_Old\"() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;\n");
  const ToolRun first = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

  // CREATE OR REPLACE cannot change the columns a function returns; PostgreSQL raises an error.
  // This file can therefore succeed only if the old "UpgradeProbe_List" was dropped beforehand.
  // "UpgradeProbe_Old" is missing from it and has to go.
  tree.Write("core/sql/154_upgrade_probe_procs.sql",
             "CREATE OR REPLACE FUNCTION \"UpgradeProbe_List\"() RETURNS TABLE (\"ID\" integer, \"Name\" text)\n"
             "LANGUAGE sql AS $$ SELECT 1, 'one' $$;\n");
  const ToolRun second = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();

  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  EXPECT_EQ(scalar(db, "SELECT \"Name\" FROM \"UpgradeProbe_List\"()"), "one");
  EXPECT_EQ(scalar(db, "SELECT to_regproc('\"UpgradeProbe_Old\"') IS NULL"), "t");
  // A trigger goes with its function and its function file makes it again.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM pg_trigger WHERE tgrelid = '\"sa_User\"'::regclass "
                       "AND tgname = 'sa_User_UserName_Required'"),
            "1");
  // Of the two functions recorded by the first run only "UpgradeProbe_List" may still be listed,
  // and once, although it was made twice.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM \"sa_SchemaFunction\" WHERE \"Function\" LIKE '%UpgradeProbe%'"), "1");
}

// Dropping a function that a column default uses would drop the default
// too: the upgrade says so and changes nothing.
TEST(UpgradeTest, RefusesToDropAFunctionAColumnDefaultUses) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_default"))};
  SqlTree tree;
  tree.Write("core/sql/154_upgrade_probe_procs.sql", answerFunction(1));
  const ToolRun first = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  // Made directly on the connection, after the first upgrade, so the default refers to the
  // function that upgrade created. PostgreSQL records this dependency and refuses to drop the
  // function unless CASCADE is given, which would take the default with it.
  db.Execute("CREATE TABLE \"UpgradeProbeDefault\" (\"Answer\" integer DEFAULT \"UpgradeProbeAnswer\"())");

  // A valid new table goes along with the changed function. It would be added if the tool kept the
  // part that succeeded, so its absence below shows that the whole run was undone.
  tree.Write("core/sql/054_upgrade_new.sql", "CREATE TABLE \"UpgradeNew\" (\"ID\" integer);\n");
  tree.Write("core/sql/154_upgrade_probe_procs.sql", answerFunction(2));
  const ToolRun second = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});

  EXPECT_EQ(second.exitCode, 1);
  EXPECT_TRUE(second.err.contains("default value for column Answer of table \"UpgradeProbeDefault\" "
                                  "depends on function \"UpgradeProbeAnswer\"()"))
      << second.err.toStdString();
  EXPECT_EQ(scalar(db, "SELECT \"UpgradeProbeAnswer\"()"), "1");
  EXPECT_EQ(scalar(db, "SELECT to_regclass('\"UpgradeNew\"') IS NOT NULL"), "f");
  db.Execute("INSERT INTO \"UpgradeProbeDefault\" DEFAULT VALUES");
  EXPECT_EQ(scalar(db, "SELECT \"Answer\" FROM \"UpgradeProbeDefault\""), "1");
}

// A database whose jobs kept their work specification under the name
// "WorkScope" was made before the column had its name: the upgrade refuses
// to drop a column that holds text, and every text stays where it was.
TEST(UpgradeTest, AJobsWorkScopeUnderAnOldNameIsRefusedWithItsTextKept) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_specification"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  // Renaming the column turns a current table into the old shape without a copy of the old
  // declaration. The lookup rows come before the job that refers to them, and ON CONFLICT DO
  // NOTHING lets them be there already.
  db.Execute(QStringLiteral(
      "ALTER TABLE \"Job\" RENAME COLUMN \"Specification\" TO \"WorkScope\";"
      "INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;"
      "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\") "
      "VALUES (1, 1, 'New', 1) ON CONFLICT DO NOTHING;"
      "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"WorkScope\") VALUES (1, 1, 'Replace the washer.');"));
  SqlTree tree;
  const ToolRun run = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("the column \"Job\".\"WorkScope\" holds values and is no longer declared"))
      << run.err.toStdString();
  EXPECT_EQ(scalar(db, "SELECT \"WorkScope\" FROM \"Job\" WHERE \"JobID\" = 1"), "Replace the washer.");
  EXPECT_EQ(scalar(db, "SELECT to_regclass('\"Job\"') IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pg_attribute "
                       "WHERE attrelid = '\"Job\"'::regclass AND attname = 'Specification')"),
            "t");
}

// A database whose jobs were inserted past the job counter (the
// demonstration's planned-maintenance jobs carry numbers of their own) is
// brought past them: its next job is not given a number already taken.
TEST(UpgradeTest, TheJobCounterIsMovedPastJobsInsertedBeyondIt) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_job_counter"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  // Drawing a number through sa_GetNextID first gives 'Job' a counter in use; the two jobs are
  // then inserted without asking it. Removing the step's record makes the upgrade treat the step
  // as still to run.
  db.Execute(QStringLiteral(
      "INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;"
      "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\") "
      "VALUES (1, 1, 'New', 1) ON CONFLICT DO NOTHING;"
      "SELECT * FROM \"sa_GetNextID\"('Job');"
      "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\") VALUES (1901, 1), (1906, 1);"
      // As a database made before the step knew nothing of it.
      "DELETE FROM \"sa_SchemaFile\" WHERE \"FileName\" = 'maintenance/sql/steps/001_job_counter_past_jobs.sql';"));
  const ToolRun run = RunTool({"upgrade", ServerFor(database.name)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("ran the data step maintenance/sql/steps/001_job_counter_past_jobs.sql"))
      << run.out.toStdString();
  // The highest job is 1906, so the next number is 1907. A counter moved only past 1901 would give
  // 1902 and reach the taken 1906 four draws later.
  EXPECT_EQ(scalar(db, "SELECT \"IDValue\" FROM \"sa_GetNextID\"('Job')"), "1907");
}

// A database whose options named a booking job type, priority, calendar
// theme or view that its lists no longer hold gets the options' keys to
// those lists: the names of missing rows are cleared first, the others kept.
TEST(UpgradeTest, TheCalendarOptionsBecomeKeysAndLoseOnlyWhatNamesNoRow) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_calendar_keys"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  // The keys have to be dropped first, or the UPDATE would be refused. Of the four options only 71
  // names a row, the job type inserted here. The other three would stop the upgrade from adding
  // the keys if no step cleared them, since PostgreSQL checks existing rows when a foreign key is
  // added.
  db.Execute(QStringLiteral(
      // As a database made before the keys and the step.
      "ALTER TABLE \"Plendrik\" DROP CONSTRAINT \"Plendrik_BookingJobTypeID_fkey\", "
      "  DROP CONSTRAINT \"Plendrik_BookingJobPriorityID_fkey\", DROP CONSTRAINT \"Plendrik_CalendarThemeID_fkey\", "
      "  DROP CONSTRAINT \"Plendrik_CalendarDefaultView_fkey\";"
      "DELETE FROM \"sa_SchemaFile\" WHERE \"FileName\" = 'administration/sql/steps/024_calendar_settings_keys.sql';"
      "INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\") VALUES (71, 'Room set-up');"
      "UPDATE \"Plendrik\" SET \"BookingJobTypeID\" = 71, \"BookingJobPriorityID\" = 999, \"CalendarThemeID\" = 99, "
      "  \"CalendarDefaultView\" = 'Fortnight';"));
  const ToolRun run = RunTool({"upgrade", ServerFor(database.name)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("ran the data step administration/sql/steps/024_calendar_settings_keys.sql"))
      << run.out.toStdString();
  // concat_ws leaves out NULLs together with their separators, so a bare 71 means the job type was
  // kept and the other three were cleared. A value left in place would show as 71|999 or the like.
  EXPECT_EQ(scalar(db, "SELECT concat_ws('|', \"BookingJobTypeID\", \"BookingJobPriorityID\", \"CalendarThemeID\", "
                       "\"CalendarDefaultView\") FROM \"Plendrik\""),
            "71");
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM pg_constraint WHERE conrelid = '\"Plendrik\"'::regclass AND contype = 'f' "
                       "AND conname IN ('Plendrik_BookingJobTypeID_fkey', 'Plendrik_BookingJobPriorityID_fkey', "
                       "'Plendrik_CalendarThemeID_fkey', 'Plendrik_CalendarDefaultView_fkey')"),
            "4");
  // A name of no row is refused from now on.
  EXPECT_THROW(db.Execute(QStringLiteral("UPDATE \"Plendrik\" SET \"CalendarThemeID\" = 99")), EDatabaseError);
}

} // namespace
