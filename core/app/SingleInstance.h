#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;
class QTimer;

// One running program per operating-system user and program folder (each
// folder has its own connection file, so its own database). The first instance holds a
// lock file and listens on a local socket, both in the user's private runtime
// folder; a later one hands its command line over that socket. A lock left by
// a crashed instance is stale and taken over.
class TSingleInstance : public QObject {
  Q_OBJECT
public:
  // The name is "Tavimor-<user>" unless given; the folder defaults to the
  // user's runtime folder.
  explicit TSingleInstance(QString name = {}, QString folder = {}, QObject *parent = nullptr);
  ~TSingleInstance() override;

  // Becomes the running instance, or hands the arguments to the one that
  // runs. True when another instance was running.
  bool Start(const QStringList &arguments);
  // Keeps trying to become the running instance once the other one ends
  // (a process that was allowed to run beside it).
  void TakeOverWhenFree(int intervalMs = 250);
  // Holds the lock: later starts are turned away.
  bool IsPrimary() const;

  QString ServerPath() const;
  static QString DefaultName();
  // The name of the instance of a program folder: the default name and a
  // short digest of the folder's path.
  static QString NameFor(const QString &programFolder);

Q_SIGNALS:
  // Another start's command line arrived (the running instance ignores it
  // beyond coming to the front).
  void CommandLineReceived(const QStringList &arguments);

private:
  enum class Claim { Primary, Taken, Unguarded };
  Claim tryBecomePrimary();
  bool handOver(const QStringList &arguments);
  void acceptConnections();

  QString m_name;
  QString m_folder;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer *m_server = nullptr;
  QTimer *m_retry = nullptr;
};

// The switch a restarted program carries: "-UPDATED" or "/UPDATED" in any
// case, among the arguments after the program path.
bool HasUpdatedSwitch(const QStringList &arguments);
