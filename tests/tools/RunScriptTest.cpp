// The run script's server agent: a pid file left by an agent that has ended
// is passed over without a word, and the agent it starts is not a child of
// the program the script becomes, which never reaps it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct ScriptRun {
  QString out, err;
  int exitCode = -1;
};

// Runs start_agent of the scripts' common part with the programs of build.
ScriptRun startAgent(const QString &build, const QString &pg) {
  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TAVIMOR_BUILD_DIR"), build);
  shell.setProcessEnvironment(environment);
  // The shell stands for the program run.sh becomes: it says which agent
  // process is its child while it still runs.
  shell.start(QStringLiteral("bash"),
              {QStringLiteral("-c"),
               QStringLiteral("set -euo pipefail; source \"$1/tools/common.sh\"; start_agent \"$2\" host=nowhere; "
                              "agent=$(cat \"$2/agent.pid\"); "
                              "if [ \"$(awk '/^PPid:/ { print $2 }' \"/proc/$agent/status\")\" = $$ ]; then echo child; fi"),
               QStringLiteral("bash"), QStringLiteral(TAVIMOR_SOURCE_DIR), pg});
  EXPECT_TRUE(shell.waitForFinished(20000));
  return {QString::fromUtf8(shell.readAllStandardOutput()), QString::fromUtf8(shell.readAllStandardError()),
          shell.exitCode()};
}

qint64 pidIn(const QString &file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

TEST(RunScriptTest, AStalePidFileIsPassedOverQuietlyAndTheAgentIsNobodysChild) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString build = folder.filePath(QStringLiteral("build"));
  const QString pg = folder.filePath(QStringLiteral("pg"));
  ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/bin")) && QDir().mkpath(pg));
  // An agent that waits to be stopped.
  QFile agent(build + QStringLiteral("/bin/tavimor-agent"));
  ASSERT_TRUE(agent.open(QIODevice::WriteOnly));
  agent.write("#!/bin/bash\ntrap 'exit 0' TERM\nwhile :; do sleep 0.2; done\n");
  agent.close();
  agent.setPermissions(agent.permissions() | QFileDevice::ExeOwner);
  // The pid file of an agent that has ended.
  QProcess ended;
  ended.start(QStringLiteral("true"));
  ASSERT_TRUE(ended.waitForFinished());
  QFile stale(pg + QStringLiteral("/agent.pid"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(QByteArray::number(ended.processId() ? ended.processId() : 999999) + '\n');
  stale.close();

  const ScriptRun first = startAgent(build, pg);
  const qint64 started = pidIn(pg + QStringLiteral("/agent.pid"));
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.err, QString());
  EXPECT_TRUE(first.out.startsWith(QStringLiteral("Started the server agent"))) << first.out.toStdString();
  EXPECT_FALSE(first.out.contains(QStringLiteral("child"))) << "the program would never reap it";
  ASSERT_GT(started, 0);

  // The agent running: none is started beside it.
  const ScriptRun second = startAgent(build, pg);
  EXPECT_EQ(second.err, QString());
  EXPECT_FALSE(second.out.contains(QStringLiteral("Started"))) << second.out.toStdString();
  EXPECT_EQ(pidIn(pg + QStringLiteral("/agent.pid")), started);
  ::kill(pid_t(started), SIGTERM);
}

} // namespace
