#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

constexpr int kConnectMs = 1000;
constexpr int kConnectTries = 3;
constexpr qsizetype kMaxMessageBytes = 1 << 20;

QString osUserName() {
#ifdef Q_OS_UNIX
  if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
#endif
  const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  return user.isEmpty() ? QStringLiteral("user") : user;
}

} // namespace

bool HasUpdatedSwitch(const QStringList &arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &arg = arguments[i];
    if ((arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/'))) &&
        QStringView(arg).mid(1).compare(u"UPDATED", Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

QString TSingleInstance::DefaultName() { return QStringLiteral("Tavimor-") + osUserName(); }

QString TSingleInstance::NameFor(const QString &programFolder) {
  const QString canonical = QDir(programFolder).canonicalPath();
  const QByteArray digest =
      QCryptographicHash::hash((canonical.isEmpty() ? programFolder : canonical).toUtf8(), QCryptographicHash::Sha1);
  return DefaultName() + QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(12));
}

TSingleInstance::TSingleInstance(QString name, QString folder, QObject *parent)
    : QObject(parent), m_name(name.isEmpty() ? DefaultName() : std::move(name)), m_folder(std::move(folder)) {
  // The runtime folder is the user's alone (Qt makes sure of its mode), so
  // no other user can take the name or send us anything.
  if (m_folder.isEmpty())
    m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (m_folder.isEmpty())
    m_folder = QDir::tempPath();
}

TSingleInstance::~TSingleInstance() {
  // The socket goes before the lock: whoever takes the lock next may put its
  // own socket at the same path.
  delete m_server;
  m_server = nullptr;
  if (m_lock)
    m_lock->unlock();
}

QString TSingleInstance::ServerPath() const { return QDir(m_folder).filePath(m_name); }

bool TSingleInstance::Start(const QStringList &arguments) {
  if (tryBecomePrimary() != Claim::Taken)
    return false;
  if (!handOver(arguments))
    qWarning().noquote() << "The running instance did not take the command line at" << ServerPath();
  return true;
}

TSingleInstance::Claim TSingleInstance::tryBecomePrimary() {
  if (!m_lock) {
    m_lock = std::make_unique<QLockFile>(ServerPath() + QStringLiteral(".lock"));
    // Only a dead holder makes a lock stale, however old it is.
    m_lock->setStaleLockTime(0);
  }
  if (!m_lock->tryLock(0)) {
    if (m_lock->error() == QLockFile::LockFailedError)
      return Claim::Taken;
    // A folder we cannot write must not keep the program from starting.
    qWarning().noquote() << "No single-instance lock at" << ServerPath();
    return Claim::Unguarded;
  }
  // A socket left by a crashed instance would refuse the new one.
  QLocalServer::removeServer(ServerPath());
  auto *server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(ServerPath())) {
    qWarning().noquote() << "Cannot listen at" << ServerPath() << ":" << server->errorString();
    delete server;
    return Claim::Primary; // the lock alone still keeps later starts out
  }
  m_server = server;
  connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::acceptConnections);
  return Claim::Primary;
}

bool TSingleInstance::handOver(const QStringList &arguments) {
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << arguments;
  // The running instance may hold the lock a moment before it listens.
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(ServerPath());
    if (!socket.waitForConnected(kConnectMs)) {
      QThread::msleep(50);
      continue;
    }
    socket.write(message);
    const bool sent = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
      socket.waitForDisconnected(kConnectMs);
    return sent;
  }
  return false;
}

void TSingleInstance::acceptConnections() {
  while (QLocalSocket *socket = m_server->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    // One command line per connection; it may arrive in pieces.
    const auto readMessage = [this, socket, buffer] {
      if (socket->bytesAvailable() > 0)
        *buffer += socket->readAll();
      if (buffer->size() > kMaxMessageBytes) {
        buffer->clear();
        socket->abort();
        return;
      }
      QDataStream in(*buffer);
      in.setVersion(QDataStream::Qt_6_0);
      QStringList arguments;
      in >> arguments;
      if (in.status() != QDataStream::Ok)
        return;
      buffer->clear();
      Q_EMIT CommandLineReceived(arguments);
    };
    connect(socket, &QLocalSocket::readyRead, this, [readMessage] { readMessage(); });
    connect(socket, &QLocalSocket::disconnected, this, [socket, readMessage] {
      readMessage();
      socket->deleteLater();
    });
  }
}

bool TSingleInstance::IsPrimary() const { return m_lock && m_lock->isLocked(); }

void TSingleInstance::TakeOverWhenFree(int intervalMs) {
  if (IsPrimary() || m_retry)
    return;
  m_retry = new QTimer(this);
  m_retry->setObjectName(QStringLiteral("TakeOverTimer"));
  m_retry->setInterval(intervalMs);
  connect(m_retry, &QTimer::timeout, this, [this] {
    if (tryBecomePrimary() == Claim::Taken)
      return;
    m_retry->stop();
    m_retry->deleteLater();
    m_retry = nullptr;
  });
  m_retry->start();
}
