// Start-up time of the program: from launching it with a connection file on
// a local server, as a user who logs in automatically, until its main window
// has first been painted, on a database of 200,000 jobs (BenchJobs.h); the
// task pane's trees are counted after that paint. Run against a server
// given by TAVIMOR_BENCH_SERVER (see BenchServer.h), e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/startup_bench [RUNS]
// The program reports its own share (its CPU time and the time of each
// start-up step) when started with the start-up probe set.

#include "ConnectionString.h"
#include "Connection.h"
#include "Exceptions.h"
#include "Startup.h"
#include "UdlFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "BenchJobs.h"
#include "BenchServer.h"

namespace {

void dropDatabase(const QString &db) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(db))));
}

// The program file and, when built, the idle-monitor library beside it.
bool placeProgram(const QString &folder) {
  const QFileInfo built(QStringLiteral(TAVIMOR_PROGRAM));
  QStringList files{built.fileName()};
  for (const QString &lib : built.dir().entryList({QStringLiteral("*.so")}, QDir::Files))
    files << lib;
  for (const QString &name : files) {
    const QString from = built.dir().filePath(name), to = QDir(folder).filePath(name);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 && !QFile::copy(from, to))
      return false;
  }
  return true;
}

struct Run {
  qint64 launchToWindowMs = -1;
  QHash<QString, qint64> reported; // the program's own figures
};

Run runOnce(const QString &program, const QProcessEnvironment &env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  process.start(program, {});
  Run run;
  QByteArray out;
  while (clock.elapsed() < 60000) {
    if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
      break;
    out += process.readAllStandardOutput();
    const qsizetype at = out.indexOf("startup-probe ");
    if (at >= 0 && out.indexOf('\n', at) > at) {
      run.launchToWindowMs = clock.elapsed();
      const QString line = QString::fromUtf8(out.mid(at, out.indexOf('\n', at) - at));
      static const QRegularExpression pair(QStringLiteral("(\\w+)_ms=(\\d+)"));
      for (auto it = pair.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        run.reported.insert(m.captured(1), m.captured(2).toLongLong());
      }
      break;
    }
  }
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
  if (run.launchToWindowMs < 0)
    std::fprintf(stderr, "The program ended without showing its main window (exit code %d):\n%s\n",
                 process.exitCode(), process.readAllStandardError().constData());
  return run;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  BenchDropSmokeFlag(argc, argv);
  const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : BenchSize(10, 1);
  const int jobCount = BenchSize(200000, 2000);
  const QString db = QStringLiteral("tavimor_startup_bench_%1").arg(QCoreApplication::applicationPid());
  QTemporaryDir programFolder, runtime;

  try {
    PrintBenchServer();
    dropDatabase(db);
    // The database tool makes the benchmark's client login an administrator
    // who logs in automatically (a login whose name is the session user's).
    // The installing organisation's company would take a key the jobs' data
    // holds.
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
    toolEnv.insert(QStringLiteral("TAVIMOR_ADMIN_PASSWORD"), QString());
    tool.setProcessEnvironment(toolEnv);
    tool.start(QStringLiteral(TAVIMOR_DB_TOOL), {QStringLiteral("create"), BenchServerFor(db), QStringLiteral("--admin"),
                                                 BenchClientRole(), QStringLiteral("--no-organisation")});
    if (!tool.waitForFinished(180000) || tool.exitCode() != 0)
      throw Exception(QStringLiteral("the database tool could not create %1:\n%2")
                          .arg(db, QString::fromLocal8Bit(tool.readAll())));
    {
      TADOConnection c;
      c.SetConnectionString(BenchServerFor(db));
      c.Open();
      LoadJobs(c, jobCount);
      const PgResult jobs = c.Exec(QStringLiteral("SELECT count(*) FROM \"Job\""));
      if (QByteArray(jobs.Value(0, 0)) != QByteArray::number(jobCount))
        throw Exception(QStringLiteral("the database holds %1 jobs, not %2").arg(jobs.Value(0, 0)).arg(jobCount));
    }
    if (!placeProgram(programFolder.path()))
      throw Exception(QStringLiteral("cannot place the program in %1").arg(programFolder.path()));
    // The program works as a member of the client group, as users do.
    UdlFile::Write(QDir(programFolder.path()).filePath(QStringLiteral("Tavimor.udl")), BenchClientFor(db));
  } catch (const Exception &e) {
    std::fprintf(stderr, "Set-up failed: %s\n", e.what());
    dropDatabase(db);
    return 1;
  }

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(StartupProbeVariable), QStringLiteral("1"));
  // The person's operating-system name is their server login's, as peer
  // authentication has it: the program logs them in automatically.
  env.insert(QStringLiteral("USER"), BenchClientRole());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const QString program = QDir(programFolder.path()).filePath(QFileInfo(QStringLiteral(TAVIMOR_PROGRAM)).fileName());

  std::printf("%-5s %10s %9s %11s %10s %10s %9s %10s\n", "run", "launch→win", "start→win", "program cpu",
              "setup", "connect", "version", "login");
  std::vector<qint64> wall, own, cpu;
  int failures = 0;
  for (int i = 0; i <= runs; ++i) {
    const Run r = runOnce(program, env);
    if (r.launchToWindowMs < 0) {
      ++failures;
      break;
    }
    const auto f = [&r](const char *k) { return r.reported.value(QLatin1String(k), -1); };
    std::printf("%-5s %10lld %9lld %11lld %10lld %10lld %9lld %10lld\n",
                i == 0 ? "warm" : QByteArray::number(i).constData(), r.launchToWindowMs, f("total"), f("cpu"),
                f("start"), f("connect"), f("version"), f("login"));
    if (i == 0)
      continue; // the first run warms the file cache and the server
    wall.push_back(r.launchToWindowMs);
    own.push_back(f("total"));
    cpu.push_back(f("cpu"));
  }
  dropDatabase(db);
  if (failures) {
    std::fprintf(stderr, "No figures: the program did not reach its main window.\n");
    return 1;
  }
  const auto ms = [](const std::vector<qint64> &v) { return std::vector<double>(v.begin(), v.end()); };
  std::printf("\nover %d runs %*s %8s %8s %8s  target\n", runs, 45, "", "min ms", "median", "max");
  PrintSpread("launch to main window shown", ms(wall), 200);
  PrintSpread("start-up class to main window shown", ms(own));
  PrintSpread("program CPU to main window shown", ms(cpu));
  return 0;
}
