#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway server of the database tool in a folder of its own, for tests
// that stop and start a server or reach one over the network. On the
// network it listens on 127.0.0.1 only, with TLS (a self-signed certificate
// made for it) or without, and its superuser signs in with a password made
// up for the run.
class PrivateServer {
public:
  enum class Network { None, Plain, Tls };

  explicit PrivateServer(Network network = Network::None);
  ~PrivateServer();
  PrivateServer(const PrivateServer &) = delete;
  PrivateServer &operator=(const PrivateServer &) = delete;

  bool Start();
  bool Stop();
  // Through the socket in its folder, to the database postgres.
  QString ConnStr() const;
  QString Folder() const { return m_folder.path(); }
  // Over TCP to host (a name or an address of the loopback), with sslmode
  // when it is not empty.
  QString NetworkConnStr(const QString &host, const QString &sslMode) const;
  bool ok = false;
  QString Failure; // the step that failed, when not ok

private:
  bool listenOnLoopback(bool tls);
  bool setPassword();

  QTemporaryDir m_folder;
  int m_port = 0;
  QString m_password;
};
