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
  void Init(bool throwaway);
  void Start();
  void Stop();
  // Tells the state; returns 0 running, 3 stopped, 4 not set up (as pg_ctl).
  int Status();

  QString ConnectionString(const QString &database) const;

  // The login with which tests connect to a throwaway server as an ordinary
  // member of the client role (the tests make the role).
  static QString TestClientLogin() { return QStringLiteral("tavimor_tester"); }
  // The same for the tests' server agent, a member of the agent role.
  static QString TestAgentLogin() { return QStringLiteral("tavimor_test_agent"); }
  // The login of the server agent run.sh starts beside a private server.
  static QString LocalAgentLogin() { return QStringLiteral("tavimor_local_agent"); }

  // The server connections init allows: enough for about 220 users of the
  // program at 2.2 connections each.
  static constexpr int MaxConnections = 500;

private:
  bool isSetUp() const;
  bool isRunning();
  // Runs initdb or pg_ctl, as the postgres system user when the tool runs as root.
  ProgramResult runServerTool(const QString &tool, const QStringList &arguments);
  void handFolderToServiceUser();
  void writeConfiguration(bool throwaway);
  QString logTail() const;

  QString m_dir;
  QString m_data;
  bool m_asServiceUser;
};
