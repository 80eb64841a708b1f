/*
 * Runs a temporary database server through the command-line tool and offers connection strings for
 * it. The constructor does all the set-up in a fixed order: create the data folder, write the
 * network settings, start, then set a password through the socket. The first step that fails ends
 * the chain and leaves its reason in Failure, with ok false. Stopping happens in the destructor,
 * before the temporary folder is removed.
 */
#include "PrivateServer.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// False covers a program that did not start, one still running after 120000 ms, a crash and a
// non-zero exit code.
bool run(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

bool runTool(const QStringList &arguments) { return run(QStringLiteral(TAVIMOR_DB_TOOL), arguments); }

bool append(const QString &path, const QString &text) {
  QFile file(path);
  return file.open(QIODevice::Append | QIODevice::Text) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A port of the loopback that nobody listens on now.
int freePort() {
  // Binding with port 0 makes the system choose a free port, which getsockname then reads back.
  // The socket is closed again so that the server can take the port. A result of 0 means that some
  // call failed.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (s >= 0)
    ::close(s);
  return port;
}

} // namespace

PrivateServer::PrivateServer(Network network) {
  // Keeps the first reason. When setPassword has already stored an exception's message, the
  // general text given here does not replace it.
  auto step = [this](bool done, const char *what) {
    if (!done && Failure.isEmpty())
      Failure = QString::fromLatin1(what);
    return done;
  };
  // The order matters: init creates the files that the settings are appended to, the address and
  // port are read when the server starts, and the password needs a running server.
  ok = step(m_folder.isValid(), "no folder") &&
       step(runTool({"local", "init", "--throwaway", m_folder.path()}), "local init failed") &&
       step(network == Network::None || listenOnLoopback(network == Network::Tls), "network set-up failed") &&
       step(Start(), "local start failed") && step(network == Network::None || setPassword(), "no password set");
}

PrivateServer::~PrivateServer() { Stop(); }

bool PrivateServer::Start() { return runTool({"local", "start", m_folder.path()}); }
bool PrivateServer::Stop() { return runTool({"local", "stop", m_folder.path()}); }

QString PrivateServer::ConnStr() const {
  // The socket's name carries the port.
  return QStringLiteral("host=%1 dbname=postgres").arg(m_folder.path()) +
         (m_port ? QStringLiteral(" port=%1").arg(m_port) : QString());
}

QString PrivateServer::NetworkConnStr(const QString &host, const QString &sslMode) const {
  QString text = QStringLiteral("host=%1 port=%2 dbname=postgres password=%3").arg(host).arg(m_port).arg(m_password);
  if (!sslMode.isEmpty())
    text += QStringLiteral(" sslmode=") + sslMode;
  return text;
}

bool PrivateServer::listenOnLoopback(bool tls) {
  m_port = freePort();
  const QString data = m_folder.path() + QStringLiteral("/data");
  // Appended at the end of the file, where a later setting overrides an earlier one of the same
  // name.
  QString settings = QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\n").arg(m_port);
  if (tls) {
    settings += QStringLiteral("ssl = on\n");
    const QString key = data + QStringLiteral("/server.key"), certificate = data + QStringLiteral("/server.crt");
    if (!run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                         "/CN=localhost", "-keyout", key, "-out", certificate}))
      return false;
    // The server reads its key only when nobody else can (and root's server
    // runs as the owner of the data folder).
    const QFileInfo folder(data);
    for (const QString &file : {key, certificate})
      if (::chown(QFile::encodeName(file).constData(), folder.ownerId(), folder.groupId()) != 0)
        return false;
    ::chmod(QFile::encodeName(key).constData(), 0600);
  }
  return append(data + QStringLiteral("/postgresql.conf"), settings) &&
         append(data + QStringLiteral("/pg_hba.conf"), QStringLiteral("host all all 127.0.0.1/32 scram-sha-256\n"));
}

bool PrivateServer::setPassword() {
  m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
  try {
    TADOConnection connection;
    // Goes through the socket because the network entry demands a password, and none is set yet.
    connection.SetConnectionString(ConnStr());
    connection.Open();
    // The statement is built by the server, which quotes name and password.
    const PgResult statement = connection.Exec(
        QStringLiteral("SELECT format('ALTER ROLE %I PASSWORD %L', current_user, $1::text)"),
        {SqlParam::Text(m_password.toUtf8())});
    connection.Execute(QString::fromUtf8(statement.Value(0, 0)));
    return true;
  } catch (const Exception &e) {
    Failure = e.Message();
    return false;
  }
}
