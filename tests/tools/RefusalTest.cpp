// Every way tavimor-db can be asked the impossible ends in one line on
// standard error that names what was wrong, and a non-zero exit.

#include "ToolProcess.h"

#include "Connection.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the tool once for each row of a table of impossible requests and checks the exit code and
// the single line on standard error. The table is built before the tests start, so each row holds
// a function for its arguments, which the test body calls when the row runs; that lets a row ask
// the test server for what it needs. A separate test at the end checks that refused commands leave
// no folder or database.
struct Refusal {
  const char *name;
  std::function<QStringList()> arguments;
  QString expected; // part of the message
  int exitCode;
};

// Has to stay above kRefusals, whose expected messages are built from it: globals in one source
// file are initialised in the order they are defined. It serves as a missing socket folder, source
// tree and server folder, so nothing may exist at this path.
const QString kNowhere = QStringLiteral("/tmp/tavimor-no-server-here");

// The role the tests connect to the test server as.
QString testServerSuperuser() {
  TADOConnection server;
  server.SetConnectionString(ServerFor(QStringLiteral("postgres")));
  server.Open();
  // fromUtf8 copies the text, which matters because the query result it points into is gone at the
  // end of the statement.
  return QString::fromUtf8(server.Exec(QStringLiteral("SELECT current_user")).Value(0, 0));
}

// The row for a too long socket path uses a folder of 115 characters, already past the 108 bytes
// Linux allows for a socket address before the socket's own name is added. The grant on "postgres"
// names a login that is missing too, so it also fixes the order: the kind of database is reported
// first.
const Refusal kRefusals[] = {
    {"MalformedConnectionString",
     [] { return QStringList{"create", "host=/tmp dbname='unclosed"}; },
     QStringLiteral("Malformed connection string: unterminated quoted string"), 1},
    {"UnreachableServerOnCreate",
     [] { return QStringList{"create", "host=" + kNowhere + " dbname=tavimor"}; },
     QStringLiteral("cannot connect to the server: connection to server on socket \"%1/.s.PGSQL.5432\" failed")
         .arg(kNowhere), 1},
    {"UnreachableServerOnUpgrade",
     [] { return QStringList{"upgrade", "host=" + kNowhere + " dbname=tavimor"}; },
     QStringLiteral("cannot connect to the server"), 1},
    {"DatabaseExists",
     [] { return QStringList{"create", ServerFor(QStringLiteral("tavimor_template"))}; },
     QStringLiteral("database \"tavimor_template\" already exists"), 1},
    {"NoDatabaseNamed",
     [] { return QStringList{"create", ServerFor(QStringLiteral("x")).remove(QStringLiteral("dbname=x"))}; },
     QStringLiteral("the connection string names no database"), 1},
    {"UpgradeOfAnotherKindOfDatabase",
     [] { return QStringList{"upgrade", ServerFor(QStringLiteral("postgres"))}; },
     QStringLiteral("\"postgres\" is not a Tavimor database"), 1},
    {"SqlDirWithoutSchema",
     [] { return QStringList{"create", ServerFor(QStringLiteral("tool_never_made")), "--sql-dir", kNowhere}; },
     QStringLiteral("%1 is not a source tree").arg(kNowhere), 1},
    {"StartWithoutServer",
     [] { return QStringList{"local", "start", kNowhere}; },
     QStringLiteral("no server is set up in %1").arg(kNowhere), 1},
    {"SocketPathTooLong",
     [] { return QStringList{"local", "init", "/tmp/" + QString(110, QLatin1Char('d'))}; },
     QStringLiteral("too deep for the server's socket"), 1},
    {"GrantToAMissingLogin",
     [] { return QStringList{"grant", ServerFor(QStringLiteral("tavimor_template")), "tool_nobody"}; },
     QStringLiteral("there is no server login \"tool_nobody\""), 1},
    {"GrantToASuperuser",
     [] { return QStringList{"grant", ServerFor(QStringLiteral("tavimor_template")), testServerSuperuser()}; },
     QStringLiteral("is a superuser; the program's users log in with ordinary logins"), 1},
    {"GrantOnAnotherKindOfDatabase",
     [] { return QStringList{"grant", ServerFor(QStringLiteral("postgres")), "tool_nobody"}; },
     QStringLiteral("\"postgres\" is not a Tavimor database"), 1},
    {"UnknownCommand", [] { return QStringList{"destroy", "host=/tmp"}; },
     QStringLiteral("unknown command \"destroy\""), 2},
    {"OptionOfAnotherCommand",
     [] { return QStringList{"upgrade", "host=/tmp dbname=x", "--demo"}; },
     QStringLiteral("upgrade does not take --demo"), 2},
};

// GoogleTest finds this by argument type and prints the row's name in place of its raw bytes.
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, SaysWhatWasWrongOnOneLine) {
  const Refusal &refusal = GetParam();
  const ToolRun run = RunTool(refusal.arguments());
  EXPECT_EQ(run.exitCode, refusal.exitCode);
  // An empty standard error also splits into one piece, so silence passes the count and is caught
  // by the prefix check.
  const QStringList lines = run.err.trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QLatin1String("tavimor-db: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(refusal.expected)) << lines[0].toStdString();
  EXPECT_FALSE(run.out.contains(QLatin1String("Created"))) << run.out.toStdString();
}

// The row names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tool, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// The rows above run as Tool/RefusalTest, so a filter of RefusalTest.* picks this test alone.
TEST(RefusalTest, LeavesNothingBehind) {
  // A refused init makes no folder; a refused create makes no database.
  const QString deep = QStringLiteral("/tmp/") + QString(110, QLatin1Char('e'));
  EXPECT_NE(RunTool({"local", "init", deep}).exitCode, 0);
  EXPECT_FALSE(QFileInfo::exists(deep));
  // The server is reachable and only the source folder is wrong, so a tool that made the database
  // before looking for the schema would be caught here.
  EXPECT_NE(RunTool({"create", ServerFor("tool_never_made"), "--sql-dir", kNowhere}).exitCode, 0);
  EXPECT_FALSE(DatabaseExists(QStringLiteral("tool_never_made")));
}

} // namespace
