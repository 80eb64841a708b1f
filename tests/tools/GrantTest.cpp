// grant makes a server login a member of the client role, and nothing more.

#include "ToolProcess.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Creates a login of its own, runs the tool on it and reads its memberships back from the server's
// catalogue.
TEST(GrantTest, MakesTheLoginAnOrdinaryMemberOfTheClientRole) {
  TADOConnection server;
  server.SetConnectionString(ServerFor(QStringLiteral("postgres")));
  server.Open();
  const QString login = UniqueDatabaseName(QStringLiteral("grant_login"));
  server.Execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login));
  // Declared after the connection and so destroyed before it: the role is dropped while the
  // connection is still open, also when an ASSERT leaves the test early.
  struct DropRole {
    TADOConnection &server;
    QString login;
    ~DropRole() { server.Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login)); }
  } dropRole{server, login};

  const ToolRun run = RunTool({"grant", ServerFor(TestServer::TemplateName()), login});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(login)) << run.out.toStdString();
  // The second column counts memberships of whatever role, so "t" together with "1" shows that the
  // client role is the single one granted.
  const PgResult r = server.Exec(
      QStringLiteral("SELECT pg_has_role($1, 'tavimor_client', 'MEMBER'), "
                     "(SELECT count(*) FROM pg_auth_members WHERE member = $1::regrole)"),
      {SqlParam::Text(login.toUtf8())});
  EXPECT_STREQ(r.Value(0, 0), "t");
  EXPECT_STREQ(r.Value(0, 1), "1") << "member of the client role only";

  // Again: nothing changes, nothing fails.
  EXPECT_EQ(RunTool({"grant", ServerFor(TestServer::TemplateName()), login}).exitCode, 0);
}

} // namespace
