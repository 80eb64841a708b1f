// tavimor-db local: a private server in a folder, reached by its socket only.

#include "ToolProcess.h"

#include "Connection.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Stops the server however the test ends, so no server outlives its folder.
struct StopAtEnd {
  QString dir;
  ~StopAtEnd() { RunTool({"local", "stop", dir}); }
};

TEST(LocalServerTest, InitStartStopAreRepeatableAndTheServerIsPrivate) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString dir = folder.path();
  const StopAtEnd stop{dir};

  struct Step {
    QStringList arguments;
    int exitCode;
    const char *says;
  } const steps[] = {
      {{"local", "status", dir}, 4, "No server is set up"},
      {{"local", "init", "--throwaway", "--users", "0", dir}, 2, ""},
      {{"local", "init", "--throwaway", "--users", "40", dir}, 0, "Sized for 40 users: max_connections = 100"},
      {{"local", "init", dir}, 0, "is already set up in"},
      {{"local", "status", dir}, 3, "is stopped"},
      {{"local", "start", dir}, 0, "is running"},
      {{"local", "start", dir}, 0, "is already running"},
      {{"local", "status", dir}, 0, "is running"},
  };
  for (const Step &step : steps) {
    const ToolRun run = RunTool(step.arguments);
    EXPECT_EQ(run.exitCode, step.exitCode) << step.arguments.join(' ').toStdString() << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(step.says)) << step.arguments.join(' ').toStdString() << "\n" << run.out.toStdString();
  }
  const ToolRun status = RunTool({"local", "status", dir});
  EXPECT_TRUE(status.out.contains("Connection string: host=" + dir + " dbname=tavimor")) << status.out.toStdString();

  // The caller is the superuser, vouched for by the operating system; the
  // server listens on no network address and allows nothing but peer.
  TADOConnection db;
  db.SetConnectionString("host=" + dir + " dbname=postgres");
  db.Open();
  const PgResult r = db.Exec("SELECT current_user, (SELECT rolsuper FROM pg_roles WHERE rolname = current_user), "
                             "current_setting('listen_addresses'), "
                             "(SELECT count(*) FROM pg_hba_file_rules WHERE type <> 'local' OR auth_method <> 'peer'), "
                             "current_setting('max_connections'), current_setting('shared_buffers'), "
                             "current_setting('work_mem')");
  ASSERT_EQ(r.Rows(), 1);
  EXPECT_STREQ(r.Value(0, 0), ::getpwuid(::geteuid())->pw_name);
  EXPECT_STREQ(r.Value(0, 1), "t");
  EXPECT_STREQ(r.Value(0, 2), "");
  EXPECT_STREQ(r.Value(0, 3), "0");
  // Sized for 40 users: two connections each (the program's own and an
  // edit's, kept for the next edit), 20 spare; a shared cache of 4 MB a
  // user.
  EXPECT_STREQ(r.Value(0, 4), "100");
  EXPECT_STREQ(r.Value(0, 5), "160MB");
  EXPECT_NE(QByteArray(r.Value(0, 6)), QByteArray("4MB")) << "work_mem left at the server's default";
  db.Close();

  const ToolRun stopped = RunTool({"local", "stop", dir});
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
  EXPECT_TRUE(stopped.out.contains("Stopped the server")) << stopped.out.toStdString();
  EXPECT_TRUE(RunTool({"local", "stop", dir}).out.contains("nothing to stop"));
  EXPECT_EQ(RunTool({"local", "status", dir}).exitCode, 3);
  EXPECT_FALSE(QFileInfo::exists(dir + "/.s.PGSQL.5432"));
}

// The agent run.sh set up beside the server starts again with it, so that
// mail and server jobs do not stop for good with a stop and start; a server
// without one starts none.
TEST(LocalServerTest, StartStartsTheServerAgentSetUpBesideIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString dir = folder.path();
  const StopAtEnd stop{dir};
  ASSERT_EQ(RunTool({"local", "init", "--throwaway", "--users", "10", dir}).exitCode, 0);
  const ToolRun plain = RunTool({"local", "start", dir});
  ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  EXPECT_FALSE(plain.out.contains("server agent")) << plain.out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir + "/agent.pid"));
  ASSERT_EQ(RunTool({"local", "stop", dir}).exitCode, 0);

  QFile connection(dir + "/agent.connection");
  ASSERT_TRUE(connection.open(QIODevice::WriteOnly));
  connection.write("host=" + dir.toUtf8() + " dbname=tavimor user=tavimor_local_agent\n");
  connection.close();
  const ToolRun again = RunTool({"local", "start", dir});
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_TRUE(again.out.contains("Started the server agent (log: " + dir + "/agent.log)")) << again.out.toStdString();
  QFile pid(dir + "/agent.pid");
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  EXPECT_GT(pid.readAll().trimmed().toLongLong(), 0);
  EXPECT_TRUE(QFileInfo::exists(dir + "/agent.log"));
}

TEST(LocalServerTest, RootRefusesAFolderThePostgresUserCannotReach) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root hands the server to the postgres system user";
  QTemporaryDir closed; // mode 0700, owned by root
  ASSERT_TRUE(closed.isValid());
  const ToolRun run = RunTool({"local", "init", closed.filePath("pg")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("the postgres system user cannot reach " + closed.filePath("pg"))) << run.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(closed.filePath("pg")));
}

} // namespace
