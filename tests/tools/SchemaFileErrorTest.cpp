// A SQL file the server refuses stops `create`: the tool names the file, the
// line and the server's words, and drops the database it made.

#include "ToolProcess.h"

#include <gtest/gtest.h>

namespace {

struct BrokenFile {
  const char *name;
  const char *path; // within the source tree
  const char *text;
  int line;
  const char *serverText;
  bool demo;
};

const BrokenFile kBrokenFiles[] = {
    {"SyntaxErrorAfterMultibyteText", "core/sql/054_broken.sql",
     // The server counts characters, not bytes: the euro signs make the two
     // differ by more than a line's length.
     "-- €€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€\n"
     "CREATE TABLE \"BrokenA\" (\"A\" integer);\n"
     "\n"
     "INSERT INTO \"BrokenA\" VALUES (1);\n"
     "SELEC 1;\n",
     5, "syntax error at or near \"SELEC\"", false},
    {"UnknownTableInALaterSubsystem", "assets/sql/011_broken.sql",
     "CREATE TABLE \"BrokenB\" (\"B\" integer);\n"
     "\n"
     "SELECT * FROM \"NoSuchTable\";\n",
     3, "relation \"NoSuchTable\" does not exist", false},
    {"ErrorInAFunctionBody", "core/sql/154_broken_procs.sql",
     "-- A function whose body does not compile.\n"
     "CREATE OR REPLACE FUNCTION \"BrokenFn\"() RETURNS integer\n"
     "LANGUAGE plpgsql AS $$\n"
     "BEGIN\n"
     "  RETURN 1 +;\n"
     "END\n"
     "$$;\n",
     5, "syntax error", false},
    {"ConstraintBrokenWithoutPosition", "core/sql/054_broken.sql",
     // Semicolons inside comments, strings, names and bodies end nothing.
     "CREATE TABLE \"Broken;C\" (\"ID\" integer PRIMARY KEY, \"Note\" text);\n"
     "/* a block comment; /* nested; */ still comment; */\n"
     "INSERT INTO \"Broken;C\" VALUES (1, 'one; two'), (2, E'it\\'s; fine');\n"
     "CREATE FUNCTION \"BrokenD\"() RETURNS integer LANGUAGE sql AS $body$ SELECT 1; $body$;\n"
     ";\n"
     "-- the next statement repeats key 1; it fails\n"
     "INSERT INTO \"Broken;C\" VALUES (3, 'three'),\n"
     "  (1, 'again');\n",
     7, "duplicate key value violates unique constraint", false},
    {"DemoFile", "core/sql/demo/005_broken_demo.sql",
     "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\") VALUES (2, 'planner');\n"
     "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\") VALUES (3, 'planner');\n",
     2, "duplicate key value violates unique constraint", true},
};

void PrintTo(const BrokenFile &c, std::ostream *os) { *os << c.name; }

class SchemaFileErrorTest : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(SchemaFileErrorTest, ReportsFileLineAndServerTextAndDropsTheDatabase) {
  const BrokenFile &broken = GetParam();
  SqlTree tree;
  tree.Write(QString::fromUtf8(broken.path), QByteArray(broken.text));
  const QString database = UniqueDatabaseName(QStringLiteral("broken"));
  QStringList arguments{"create", ServerFor(database), "--sql-dir", tree.Path()};
  if (broken.demo)
    arguments << "--demo";

  const ToolRun run = RunTool(arguments);

  EXPECT_EQ(run.exitCode, 1);
  const QString where = QStringLiteral("tavimor-db: %1, line %2: ").arg(QString::fromUtf8(broken.path)).arg(broken.line);
  EXPECT_TRUE(run.err.startsWith(where)) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(broken.serverText))) << run.err.toStdString();
  EXPECT_FALSE(DatabaseExists(database));
}

INSTANTIATE_TEST_SUITE_P(Tool, SchemaFileErrorTest, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto &info) { return std::string(info.param.name); });

// A step the server ends to break a deadlock (with its own autovacuum,
// say) is run again: a file deadlocked once goes through on its second
// try, one deadlocked every time stops the tool after the third.
TEST(SchemaFileDeadlockTest, AStepEndedByADeadlockIsTriedAgainUpToThreeTimes) {
  struct {
    const char *label;
    int deadlocks; // tries that deadlock before one goes through
    bool made;
  } const cases[] = {{"once", 1, true}, {"twice", 2, true}, {"always", 3, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    SqlTree tree;
    // The sequence counts the tries: its numbers survive a rollback.
    tree.Write(QStringLiteral("core/sql/054_tries.sql"), "CREATE SEQUENCE \"DeadlockTries\";\n");
    tree.Write(QStringLiteral("core/sql/055_deadlocked.sql"),
               QStringLiteral("CREATE TABLE \"AfterDeadlock\" (\"A\" integer);\n"
                              "DO $$ BEGIN\n"
                              "  IF nextval('\"DeadlockTries\"') <= %1 THEN\n"
                              "    RAISE EXCEPTION 'deadlock detected' USING ERRCODE = '40P01';\n"
                              "  END IF;\n"
                              "END $$;\n")
                   .arg(c.deadlocks)
                   .toUtf8());
    const DropAtEnd database{UniqueDatabaseName(QStringLiteral("deadlock"))};
    const ToolRun run = RunTool({"create", ServerFor(database.name), "--sql-dir", tree.Path(), "--no-organisation"});
    EXPECT_EQ(run.exitCode, c.made ? 0 : 1) << run.err.toStdString();
    EXPECT_EQ(DatabaseExists(database.name), c.made);
    if (!c.made)
      EXPECT_TRUE(run.err.contains(QStringLiteral("055_deadlocked.sql")) &&
                  run.err.contains(QStringLiteral("deadlock detected")))
          << run.err.toStdString();
  }
}

} // namespace
