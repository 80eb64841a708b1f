#include "LocalServer.h"

#include "ConnectionString.h"
#include "Console.h"
#include "DatabaseSetup.h"
#include "Exceptions.h"
#include "ServerPrograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSocketName = QStringLiteral("/.s.PGSQL.5432");
constexpr int kMaxSocketPath = 107; // sun_path holds 108 bytes with the final zero

QString readText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QString &text, QIODevice::OpenMode mode) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | mode) || file.write(text.toUtf8()) < 0)
    throw Exception(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

QString lastLines(const QString &text, int count) {
  QStringList lines = text.trimmed().split(QLatin1Char('\n'));
  return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

// The machine's memory in MB.
qint64 machineMemoryMb() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / (1024 * 1024) : 4096;
}

// The machine's pool of huge pages: how many there are and their size in kB
// (0 and 0 where the kernel has none).
struct HugePages {
  qint64 total = 0;
  qint64 sizeKb = 0;
};

HugePages machineHugePages() {
  HugePages pages;
  for (const QString &line : readText(QStringLiteral("/proc/meminfo")).split(QLatin1Char('\n'))) {
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    if (words.size() >= 2 && words[0] == QLatin1String("HugePages_Total:"))
      pages.total = words[1].toLongLong();
    else if (words.size() >= 2 && words[0] == QLatin1String("Hugepagesize:"))
      pages.sizeKb = words[1].toLongLong();
  }
  return pages;
}

} // namespace

LocalServer::Sizing LocalServer::SizeFor(int users, qint64 memoryMb) {
  // A program holds one connection at rest and one more while a window
  // edits, which it keeps for the next edit for half a minute after the
  // Save: people saving every minute or so hold two nearly all the time they
  // work (at 500 users saving every 15 s, up to 975 at once). The agent, the
  // database tool and an administrator's session take the spare ones.
  constexpr int kSpare = 20;
  // What a server process holds of its own once it has run the program's
  // statements (catalogue caches, plans), measured at about 8.7 MB.
  constexpr int kPerConnectionMb = 9;
  Sizing s{};
  s.maxConnections = 2 * users + kSpare;
  // The shared cache: what a user's working set keeps warm (registers,
  // their indexes), up to a quarter of the machine's memory and no more
  // than the server makes good use of.
  s.sharedBuffersMb = int(std::clamp<qint64>(std::min<qint64>(qint64(users) * 4, memoryMb / 4), 128, 8192));
  // The memory one sort or hash may take: a quarter of the machine shared by
  // the statements that run at once (one connection in four at most).
  const qint64 running = std::max(1, s.maxConnections / 4);
  s.workMemMb = int(std::clamp<qint64>(memoryMb / 4 / running, 4, 64));
  s.neededMb = s.sharedBuffersMb + s.maxConnections * kPerConnectionMb + int(running) * s.workMemMb;
  return s;
}

LocalServer::LocalServer(const QString &dir)
    : m_dir(QDir::cleanPath(QDir(dir).absolutePath())), m_data(m_dir + QStringLiteral("/data")),
      m_asServiceUser(::geteuid() == 0) {
  const QByteArray socket = (m_dir + kSocketName).toUtf8();
  if (socket.size() > kMaxSocketPath)
    throw Exception(QStringLiteral("the folder %1 is too deep for the server's socket: %2 would be %3 "
                                   "bytes long and at most %4 are allowed; choose a shorter path")
                        .arg(m_dir, QString::fromUtf8(socket))
                        .arg(socket.size())
                        .arg(kMaxSocketPath));
  // The folder goes into the server's configuration as a quoted list item.
  for (const QChar c : {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char(','), QLatin1Char('\\'),
                        QLatin1Char('\n'), QLatin1Char('\r')})
    if (m_dir.contains(c))
      throw Exception(QStringLiteral("the folder %1 has a character the server's configuration cannot "
                                     "hold (' \" , or \\); choose another").arg(m_dir));
}

QString LocalServer::ConnectionString(const QString &database) const {
  ::ConnectionString cs;
  cs.Set(QStringLiteral("host"), m_dir);
  cs.Set(QStringLiteral("dbname"), database);
  return cs.ToString();
}

bool LocalServer::isSetUp() const { return QFileInfo::exists(m_data + QStringLiteral("/PG_VERSION")); }

ProgramResult LocalServer::runServerTool(const QString &tool, const QStringList &arguments) {
  return RunProgram(ServerProgramsDir(m_data) + QLatin1Char('/') + tool, arguments, m_dir, m_asServiceUser);
}

bool LocalServer::isRunning() {
  return isSetUp() && runServerTool(QStringLiteral("pg_ctl"), {QStringLiteral("status"), QStringLiteral("-D"), m_data})
                              .exitCode == 0;
}

QString LocalServer::logTail() const {
  return lastLines(readText(m_dir + QStringLiteral("/server.log")), 5);
}

void LocalServer::handFolderToServiceUser() {
  const passwd *service = ::getpwnam(ServiceUser().toLocal8Bit().constData());
  if (!service)
    throw Exception(QStringLiteral("PostgreSQL will not run as root and there is no postgres system "
                                   "user to run it: install postgresql-15"));
  if (::chown(QFile::encodeName(m_dir).constData(), service->pw_uid, service->pw_gid) != 0)
    throw Exception(QStringLiteral("cannot hand %1 to the postgres system user").arg(m_dir));
  if (RunProgram(QStringLiteral("test"), {QStringLiteral("-w"), m_dir}, m_dir, true).exitCode != 0)
    throw Exception(QStringLiteral("the postgres system user cannot reach %1: a folder above it is closed "
                                   "to other users; choose a folder such as /tmp/NAME, or open the "
                                   "folders above it (chmod o+x)").arg(m_dir));
}

void LocalServer::writeConfiguration(bool throwaway, const Sizing &sizing) {
  // The one operating-system user comes in as its own login, as the server
  // agent's (which run.sh starts beside the server) and as the ordinary
  // client login of the tests and benchmarks, which then meet the server as
  // a person's login does; a throwaway server also lets it in as the tests'
  // agent login.
  writeText(m_data + QStringLiteral("/pg_hba.conf"),
            QStringLiteral("# Local socket only; the operating system tells who the user is.\n"
                           "local all all peer map=tavimor\n"),
            QIODevice::Truncate);
  QString map = QStringLiteral("tavimor %1 %1\ntavimor %1 %2\ntavimor %1 %3\n")
                    .arg(LoginName(), LocalAgentLogin(), TestClientLogin());
  if (throwaway)
    map += QStringLiteral("tavimor %1 %2\n").arg(LoginName(), TestAgentLogin());
  writeText(m_data + QStringLiteral("/pg_ident.conf"), map, QIODevice::Truncate);
  QString settings = QStringLiteral("\n# tavimor-db: a private server, reached only through the socket "
                                    "in its own folder.\n"
                                    "listen_addresses = ''\n"
                                    "unix_socket_directories = '\"%1\"'\n"
                                    "# Sized by tavimor-db local init --users: one connection per program, "
                                    "one more\n# while a window edits, a shared cache and the memory of a "
                                    "sort.\n"
                                    "max_connections = %2\n"
                                    "shared_buffers = %3MB\n"
                                    "work_mem = %4MB\n")
                         .arg(m_dir)
                         .arg(sizing.maxConnections)
                         .arg(sizing.sharedBuffersMb)
                         .arg(sizing.workMemMb);
  if (throwaway)
    settings += QStringLiteral("# A throwaway server: nothing here needs to survive a crash.\n"
                               "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                               "# Nor is anything replicated or archived: the least write-ahead log, and\n"
                               "# no checkpoints but those the copies of databases make themselves.\n"
                               "wal_level = minimal\nmax_wal_senders = 0\n"
                               "max_wal_size = 4GB\ncheckpoint_timeout = 1h\n"
                               "# Its sessions are short and their statements small: compiling a plan\n"
                               "# to machine code costs a new session more than it ever saves.\n"
                               "jit = off\n");
  writeText(m_data + QStringLiteral("/postgresql.conf"), settings, QIODevice::Append);
}

void LocalServer::Init(bool throwaway, int users) {
  if (users < 1)
    throw Exception(QStringLiteral("the number of users must be at least 1"));
  if (isSetUp()) {
    Say(QStringLiteral("A server is already set up in %1; nothing to do.").arg(m_dir));
    return;
  }
  if (QFileInfo(m_data).exists() && !QDir(m_data).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    throw Exception(QStringLiteral("%1 exists and is not a PostgreSQL data folder; move it away first").arg(m_data));
  const bool newFolder = !QFileInfo::exists(m_dir);
  if (!QDir().mkpath(m_dir))
    throw Exception(QStringLiteral("cannot create the folder %1").arg(m_dir));
  ::chmod(QFile::encodeName(m_dir).constData(), 0700);
  if (m_asServiceUser) {
    try {
      handFolderToServiceUser();
    } catch (const Exception &) {
      if (newFolder)
        QDir().rmdir(m_dir);
      throw;
    }
  }

  QStringList args{QStringLiteral("-D"), m_data,
                   QStringLiteral("--username=") + LoginName(),
                   QStringLiteral("--auth=peer"),
                   QStringLiteral("--encoding=UTF8"),
                   QStringLiteral("--locale=C.UTF-8"),
                   // Sorts names the way people expect (a, B, c), whatever the machine's locale.
                   QStringLiteral("--locale-provider=icu"),
                   QStringLiteral("--icu-locale=und"),
                   QStringLiteral("--no-instructions")};
  if (throwaway)
    args << QStringLiteral("--no-sync");
  const ProgramResult made = runServerTool(QStringLiteral("initdb"), args);
  if (made.exitCode != 0)
    throw Exception(QStringLiteral("initdb failed in %1:\n%2").arg(m_data, lastLines(made.output, 8)));
  const qint64 memoryMb = machineMemoryMb();
  const Sizing sizing = SizeFor(users, memoryMb);
  writeConfiguration(throwaway, sizing);
  Say(QStringLiteral("Set up a server in %1 (superuser \"%2\"); start it with: tavimor-db local start %1")
          .arg(m_dir, LoginName()));
  Say(QStringLiteral("Sized for %1 users: max_connections = %2, shared_buffers = %3MB, work_mem = %4MB; "
                     "at full load it needs about %5 MB of memory (this machine has %6 MB).")
          .arg(users)
          .arg(sizing.maxConnections)
          .arg(sizing.sharedBuffersMb)
          .arg(sizing.workMemMb)
          .arg(sizing.neededMb)
          .arg(memoryMb));
  if (sizing.neededMb > memoryMb)
    Say(QStringLiteral("Warning: that is more memory than this machine has; give the server a machine with "
                       "more, or put a pooler in session mode in front of a smaller max_connections."));
  if (!throwaway)
    adviseHugePages();
}

void LocalServer::adviseHugePages() {
  // Without huge pages every server process maps the shared cache 4 kB at a
  // time as it reads it: each new connection pays a page fault for every
  // page of the cache it touches, and each keeps page tables of its own for
  // it. With a few hundred users that, not the work, is what fills the
  // server's processors. The kernel's pool is the machine's to set (as
  // root); the server takes it when it is there (huge_pages = try).
  const ProgramResult asked = runServerTool(QStringLiteral("postgres"), {QStringLiteral("-D"), m_data,
                                                                         QStringLiteral("-C"),
                                                                         QStringLiteral("shared_memory_size_in_huge_pages")});
  bool known = false;
  const qint64 needed = asked.output.trimmed().toLongLong(&known);
  const HugePages machine = machineHugePages();
  if (asked.exitCode != 0 || !known || needed <= 0 || machine.total >= needed)
    return;
  Say(QStringLiteral("For many users give the server huge pages: it needs %1 huge pages of %2 kB "
                     "(this machine has %3). As root: sysctl -w vm.nr_hugepages=%1, and vm.nr_hugepages = %1 "
                     "in a file in /etc/sysctl.d/ to keep it, before the server starts.")
          .arg(needed)
          .arg(machine.sizeKb)
          .arg(machine.total));
}

void LocalServer::Start() {
  if (!isSetUp())
    throw Exception(QStringLiteral("no server is set up in %1: run tavimor-db local init %1 first").arg(m_dir));
  if (isRunning()) {
    Say(QStringLiteral("The server in %1 is already running.").arg(m_dir));
  } else {
    const ProgramResult started = runServerTool(
        QStringLiteral("pg_ctl"), {QStringLiteral("start"), QStringLiteral("-D"), m_data, QStringLiteral("-l"),
                                   m_dir + QStringLiteral("/server.log"), QStringLiteral("-w"),
                                   QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-s")});
    if (started.exitCode != 0)
      throw Exception(QStringLiteral("the server in %1 did not start; the end of %1/server.log says:\n%2")
                          .arg(m_dir, logTail()));
    Say(QStringLiteral("The server in %1 is running.").arg(m_dir));
  }
  Say(QStringLiteral("Connection string: ") + ConnectionString(QStringLiteral("tavimor")));
  startAgent();
}

namespace {

// Whether the process a pid file names is a server agent still running: the
// file outlives its agent, and its number may be another program's by now.
bool agentRunsFrom(const QString &pidFile) {
  QFile file(pidFile);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  bool ok = false;
  const qint64 pid = QString::fromLatin1(file.readAll()).trimmed().toLongLong(&ok);
  if (!ok || pid <= 0)
    return false;
  QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
  return command.open(QIODevice::ReadOnly) && command.readAll().contains("tavimor-agent");
}

} // namespace

void LocalServer::startAgent() {
  QFile file(m_dir + QLatin1Char('/') + AgentConnectionFile());
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QString connection = QString::fromUtf8(file.readAll()).trimmed();
  const QString pidFile = m_dir + QStringLiteral("/agent.pid");
  if (connection.isEmpty() || agentRunsFrom(pidFile))
    return;
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tavimor-agent");
  if (!QFileInfo(program).isExecutable()) {
    Say(QStringLiteral("No server agent was started: %1 is missing, so mail and server jobs wait.").arg(program));
    return;
  }
  const QString log = m_dir + QStringLiteral("/agent.log");
  QProcess agent;
  agent.setProgram(program);
  agent.setArguments({QStringLiteral("--stop-with-server"), connection});
  agent.setStandardInputFile(QProcess::nullDevice());
  agent.setStandardOutputFile(log, QIODevice::Append);
  agent.setStandardErrorFile(log, QIODevice::Append);
  qint64 pid = 0;
  if (!agent.startDetached(&pid))
    throw Exception(QStringLiteral("the server agent %1 did not start").arg(program));
  QFile pids(pidFile);
  if (!pids.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("cannot write %1: %2").arg(pidFile, pids.errorString()));
  pids.write(QByteArray::number(pid) + '\n');
  Say(QStringLiteral("Started the server agent (log: %1)").arg(log));
}

void LocalServer::Stop() {
  if (!isRunning()) {
    Say(QStringLiteral("No server is running in %1; nothing to stop.").arg(m_dir));
    return;
  }
  const ProgramResult stopped = runServerTool(QStringLiteral("pg_ctl"),
                                       {QStringLiteral("stop"), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
                                        QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"),
                                        QStringLiteral("60"), QStringLiteral("-s")});
  if (stopped.exitCode != 0)
    throw Exception(QStringLiteral("the server in %1 did not stop: %2").arg(m_dir, stopped.output.simplified()));
  Say(QStringLiteral("Stopped the server in %1.").arg(m_dir));
}

int LocalServer::Status() {
  if (!isSetUp()) {
    Say(QStringLiteral("No server is set up in %1.").arg(m_dir));
    return 4;
  }
  if (!isRunning()) {
    Say(QStringLiteral("The server in %1 is stopped.").arg(m_dir));
    return 3;
  }
  Say(QStringLiteral("The server in %1 is running.").arg(m_dir));
  Say(QStringLiteral("Connection string: ") + ConnectionString(QStringLiteral("tavimor")));
  return 0;
}
