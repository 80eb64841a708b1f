// upgrade applies a new schema file once and function files every time,
// renewing the functions they make, all in one transaction.

#include "ToolProcess.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

std::string scalar(TADOConnection &db, const QString &sql) {
  const PgResult r = db.Exec(sql);
  return r.Rows() == 1 ? std::string(r.Value(0, 0)) : QStringLiteral("<%1 rows>").arg(r.Rows()).toStdString();
}

QByteArray answerFunction(int answer) {
  return QByteArray("CREATE OR REPLACE FUNCTION \"UpgradeProbeAnswer\"() RETURNS integer\n"
                    "LANGUAGE sql IMMUTABLE AS $$ SELECT ") +
         QByteArray::number(answer) + " $$;\n";
}

TEST(UpgradeTest, AppliesNewSchemaFilesOnceAndFunctionFilesEveryTime) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade"))};
  SqlTree tree;
  tree.Write("core/sql/054_upgrade_probe.sql",
             "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY);\n"
             "INSERT INTO \"UpgradeProbe\" VALUES (1);\n");
  tree.Write("core/sql/154_upgrade_probe_procs.sql", answerFunction(1));

  const ToolRun first = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains("applied core/sql/054_upgrade_probe.sql")) << first.out.toStdString();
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
  EXPECT_EQ(scalar(client, "SELECT count(*) FROM \"UpgradeProbe\""), "0");
  EXPECT_EQ(scalar(db, "SELECT has_table_privilege('tavimor_client', '\"UpgradeProbe\"', 'SELECT, INSERT, UPDATE, DELETE')"),
            "t");

  // A changed schema file is not run again (it would insert a second row);
  // a changed function file is.
  tree.Write("core/sql/054_upgrade_probe.sql",
             "CREATE TABLE \"UpgradeProbe\" (\"ID\" integer PRIMARY KEY);\n"
             "INSERT INTO \"UpgradeProbe\" VALUES (1), (2);\n");
  tree.Write("core/sql/154_upgrade_probe_procs.sql", answerFunction(2));
  const ToolRun second = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.err.contains("core/sql/054_upgrade_probe.sql has changed since it was applied"))
      << second.err.toStdString();
  EXPECT_TRUE(second.out.contains("applied core/sql/103_system_procs.sql")) << second.out.toStdString();

  EXPECT_EQ(scalar(db, "SELECT count(*) FROM \"UpgradeProbe\""), "1");
  EXPECT_EQ(scalar(db, "SELECT \"UpgradeProbeAnswer\"()"), "2");
  EXPECT_EQ(scalar(db, "SELECT string_agg(\"FileName\", ',' ORDER BY \"FileName\") FROM \"sa_SchemaFile\" "
                       "WHERE \"FileName\" LIKE '%upgrade_probe%'"),
            "core/sql/054_upgrade_probe.sql,core/sql/154_upgrade_probe_procs.sql");
  EXPECT_EQ(scalar(db, "SELECT \"DatabaseVersion\" FROM \"sa_DatabaseVersionStr\"()"), TAVIMOR_VERSION);
}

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
  db.Execute("CREATE TABLE \"UpgradeProbeDefault\" (\"Answer\" integer DEFAULT \"UpgradeProbeAnswer\"())");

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
// "WorkScope" was made before the tables were created whole: the upgrade
// refuses it and every text stays where it was, for the database to be made
// again.
TEST(UpgradeTest, AJobsWorkScopeFromBeforeTheFoldIsRefusedWithItsTextKept) {
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("upgrade_specification"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  db.Execute(QStringLiteral(
      "ALTER TABLE \"Job\" RENAME COLUMN \"Specification\" TO \"WorkScope\";"
      "INSERT INTO \"sa_SchemaFile\" (\"FileName\", \"Checksum\") VALUES ('workorders/sql/057_job_specification.sql', 'x');"
      "INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;"
      "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\") "
      "VALUES (1, 1, 'New', 1) ON CONFLICT DO NOTHING;"
      "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"WorkScope\") VALUES (1, 1, 'Replace the washer.');"));
  SqlTree tree;
  const ToolRun run = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("workorders/sql/057_job_specification.sql") &&
              run.err.contains("create the database again"))
      << run.err.toStdString();
  EXPECT_EQ(scalar(db, "SELECT \"WorkScope\" FROM \"Job\" WHERE \"JobID\" = 1"), "Replace the washer.");
}

} // namespace
