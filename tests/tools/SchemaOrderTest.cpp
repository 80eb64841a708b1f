// A file's number is its place in its folder: the tool refuses a folder
// where two files share one, and a database whose table files were made by
// files the schema no longer has (folded or numbered anew) is made again
// rather than upgraded.

#include "ToolProcess.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct SharedNumber {
  const char *name;
  const char *first;  // within the source tree
  const char *second; // the same folder, the same number
  const char *folder;
};

const SharedNumber kSharedNumbers[] = {
    {"TableFiles", "registers/sql/077_first.sql", "registers/sql/077_second.sql", "registers/sql"},
    {"FunctionFiles", "assets/sql/177_first_procs.sql", "assets/sql/177_second_procs.sql", "assets/sql"},
    {"DemoFiles", "workorders/sql/demo/077_first.sql", "workorders/sql/demo/077_second.sql", "workorders/sql/demo"},
};

void PrintTo(const SharedNumber &c, std::ostream *os) { *os << c.name; }

class SharedNumberTest : public ::testing::TestWithParam<SharedNumber> {};

TEST_P(SharedNumberTest, CreateAndUpgradeRefuseAFolderWhereTwoFilesShareANumber) {
  const SharedNumber &c = GetParam();
  SqlTree tree;
  tree.Write(QString::fromUtf8(c.first), "SELECT 1;\n");
  tree.Write(QString::fromUtf8(c.second), "SELECT 2;\n");
  const QString first = QString::fromUtf8(c.first).section('/', -1);
  const QString expected = QStringLiteral("%1: %2 and %3 share the number %4")
                               .arg(QString::fromUtf8(c.folder), first, QString::fromUtf8(c.second).section('/', -1),
                                    first.section('_', 0, 0));

  const QString created = UniqueDatabaseName(QStringLiteral("shared_number"));
  const DropAtEnd dropCreated{created};
  const ToolRun create = RunTool({"create", ServerFor(created), "--sql-dir", tree.Path(), "--demo"});
  EXPECT_EQ(create.exitCode, 1);
  EXPECT_TRUE(create.err.contains(expected)) << create.err.toStdString();
  EXPECT_FALSE(DatabaseExists(created));

  if (QString::fromUtf8(c.folder).endsWith(QLatin1String("/demo")))
    return; // an upgrade reads no demonstration files
  const DropAtEnd upgraded{TestServer::CreateDatabase(QStringLiteral("shared_number"))};
  const ToolRun upgrade = RunTool({"upgrade", ServerFor(upgraded.name), "--sql-dir", tree.Path()});
  EXPECT_EQ(upgrade.exitCode, 1);
  EXPECT_TRUE(upgrade.err.contains(expected)) << upgrade.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tool, SharedNumberTest, ::testing::ValuesIn(kSharedNumbers),
                         [](const auto &info) { return std::string(info.param.name); });

// The one number may stand in several folders: each subsystem starts at 010.
TEST(SharedNumberAcrossFoldersTest, TheSameNumberInTwoSubsystemsIsAllowed) {
  SqlTree tree;
  tree.Write(QStringLiteral("core/sql/077_probe_core.sql"), "CREATE TABLE \"ProbeCore\" (\"A\" integer);\n");
  tree.Write(QStringLiteral("registers/sql/077_probe_registers.sql"),
             "CREATE TABLE \"ProbeRegisters\" (\"A\" integer);\n");
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("number_across"))};
  const ToolRun run = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// A file the database had and the schema no longer has: the tables are
// compared with what the files declare today, so a table file folded into
// another or numbered anew is no obstacle.
struct GoneFile {
  const char *name;
  const char *file;
};

const GoneFile kGoneFiles[] = {
    {"TableFileFolded", "assets/sql/043_wide_job_keys.sql"},
    {"TableFileNumberedAnew", "workorders/sql/050_job_asset_defects.sql"},
};

void PrintTo(const GoneFile &c, std::ostream *os) { *os << c.name; }

class GoneFileTest : public ::testing::TestWithParam<GoneFile> {};

TEST_P(GoneFileTest, UpgradeGoesOnOverFilesTheSchemaNoLongerHas) {
  const GoneFile &c = GetParam();
  const DropAtEnd database{TestServer::CreateDatabase(QStringLiteral("gone_file"))};
  TADOConnection db;
  db.SetConnectionString(ServerFor(database.name));
  db.Open();
  db.Exec(QStringLiteral("INSERT INTO \"sa_SchemaFile\" (\"FileName\", \"Checksum\") VALUES ($1, 'x') "
                         "ON CONFLICT DO NOTHING"),
          {SqlParam::Text(QByteArray(c.file))});
  SqlTree tree;
  tree.Write(QStringLiteral("core/sql/077_after_fold.sql"), "CREATE TABLE \"AfterFold\" (\"A\" integer);\n");

  const ToolRun run = RunTool({"upgrade", ServerFor(database.name), "--sql-dir", tree.Path()});

  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(QByteArray(db.Exec(QStringLiteral("SELECT to_regclass('\"AfterFold\"') IS NOT NULL")).Value(0, 0)), "t");
}

INSTANTIATE_TEST_SUITE_P(Tool, GoneFileTest, ::testing::ValuesIn(kGoneFiles),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
