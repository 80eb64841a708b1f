// The checked calls against a private server that is restarted and stopped.

#include "ADODataSet.h"
#include "Connection.h"
#include "Exceptions.h"
#include "PrivateServer.h"
#include "ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerRestartTest, TheCheckedCallsReconnectAfterARestartAndReportAServerThatIsGone) {
  PrivateServer server;
  ASSERT_TRUE(server.ok);
  ScriptedMessages messages;
  TsaADOConnection conn;
  conn.SetConnectionString(server.ConnStr());
  ASSERT_TRUE(conn.EnsureConnected()); // opens it
  // The backend process ID identifies the server session, so a different one after the restart
  // proves that a new session was opened.
  const int firstBackend = PQbackendPID(conn.Handle());

  // Nothing tells the connection object about the restart. It still holds the ended session when
  // OpenChecked meets it below, so the reconnect has to happen inside that call.
  ASSERT_TRUE(server.Stop());
  ASSERT_TRUE(server.Start());
  TsaBetterADODataSet ds;
  ds.SetConnection(&conn);
  ds.SetCommandText(QStringLiteral("SELECT 1 AS \"One\""), TCommandType::cmdText);
  ds.OpenChecked();
  EXPECT_EQ(ds.FieldByName(u"One").AsInteger(), 1);
  EXPECT_NE(PQbackendPID(conn.Handle()), firstBackend);
  EXPECT_TRUE(messages.Shown().isEmpty());
  ds.Close();

  ASSERT_TRUE(server.Stop());
  EXPECT_THROW(ds.OpenChecked(), EAbort);
  EXPECT_FALSE(ds.Active());
  // The one message of the whole test so far: the reconnect after the restart was silent, and the
  // server that is gone is reported once, not once per attempt.
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Last(), QStringLiteral("The connection to the server ") + server.Folder() +
                                 QStringLiteral(" has been lost and could not be re-established.\r\n\r\n"
                                                "Please check your connection."));
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);
  EXPECT_FALSE(conn.Connected());

  // Closed now: the next check is a first connection that fails.
  TsaADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("pg_backend_pid"));
  EXPECT_FALSE(sp.ExecProcChecked());
  EXPECT_TRUE(messages.Last().endsWith(QStringLiteral(" could not be established.\r\n\r\nPlease check your connection.")));

  // Back again: the same connection object works once more.
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(sp.ExecProcChecked());
  // The function's result comes back as @RETURN_VALUE; a process ID above zero shows that the call
  // really ran on the server started again.
  EXPECT_GT(sp.Parameters().ParamByName(u"@RETURN_VALUE").Value().toInt(), 0);
}

} // namespace
