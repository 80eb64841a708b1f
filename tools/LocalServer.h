#pragma once

#include "ServerPrograms.h"

#include <QString>
#include <QStringList>

// A private PostgreSQL server whose data lives in a folder (DIR/data) and
// which listens only on a Unix socket in that folder. Its superuser role is
// the caller's login name and only peer authentication is allowed, so the
// operating system vouches for the user. PostgreSQL refuses to run as root:
// for root the server runs as the postgres system user instead.
class LocalServer {
public:
  // Throws Exception when the folder cannot hold a socket.
  explicit LocalServer(const QString &dir);

  // A server whose data may be lost in a crash (tests) skips the disk syncs.
  // Its connections and memory are sized for `users` people running the
  // program (see Sizing).
  void Init(bool throwaway, int users = DefaultUsers);
  void Start();
  void Stop();
  // Tells the state; returns 0 running, 3 stopped, 4 not set up (as pg_ctl).
  int Status();

  QString ConnectionString(const QString &database) const;

  // The login with which tests and benchmarks connect to a local server as
  // an ordinary member of the client role (they make the role).
  static QString TestClientLogin() { return QStringLiteral("tavimor_tester"); }
  // The same for the tests' server agent, a member of the agent role.
  static QString TestAgentLogin() { return QStringLiteral("tavimor_test_agent"); }
  // The login of the server agent run.sh starts beside a private server.
  static QString LocalAgentLogin() { return QStringLiteral("tavimor_local_agent"); }

  static constexpr int DefaultUsers = 500;

  // The settings a server for a number of users needs on a machine with
  // `memoryMb` of memory, and the memory they take at full load.
  struct Sizing {
    int maxConnections;
    int sharedBuffersMb;
    int workMemMb;
    int neededMb;
  };
  static Sizing SizeFor(int users, qint64 memoryMb);

  // The file beside the server that names the connection of the server
  // agent run.sh started there: start starts that agent again.
  static QString AgentConnectionFile() { return QStringLiteral("agent.connection"); }

private:
  bool isSetUp() const;
  // The agent of AgentConnectionFile, when one was set up and none runs;
  // it stops with the server.
  void startAgent();
  bool isRunning();
  // Runs initdb, pg_ctl or postgres, as the postgres system user when the tool runs as root.
  ProgramResult runServerTool(const QString &tool, const QStringList &arguments);
  void handFolderToServiceUser();
  void writeConfiguration(bool throwaway, const Sizing &sizing);
  // Says how to give the server huge pages for its shared cache when the
  // machine has too few.
  void adviseHugePages();
  QString logTail() const;

  QString m_dir;
  QString m_data;
  bool m_asServiceUser;
};
