/*
 * Finds the folder of the installed PostgreSQL server programs and runs a program to its end, as
 * the service user when asked. Failing to start or to finish in time throws, while a program that
 * ran and failed is reported through its exit code, so callers must check the result.
 */
#include "ServerPrograms.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>
#include <algorithm>

QString ServiceUser() { return QStringLiteral("postgres"); }

QString ServerProgramsDir(const QString &dataDir) {
  const QString root = QStringLiteral("/usr/lib/postgresql/");
  auto hasPrograms = [&](const QString &version) {
    return !version.isEmpty() && QFileInfo::exists(root + version + QStringLiteral("/bin/pg_ctl"));
  };
  // The data folder's own version first: another version cannot read it.
  QFile made(dataDir + QStringLiteral("/PG_VERSION"));
  const QString madeBy = made.open(QIODevice::ReadOnly) ? QString::fromUtf8(made.readAll()).trimmed() : QString();
  QStringList versions = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Compared as numbers, newest first: as text, 9.6 would come before 15.
  std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
    return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
  });
  // Prepended last, madeBy is tried first, then 15, then the rest. It is empty when PG_VERSION
  // cannot be read, and hasPrograms passes over it. A version listed twice does no harm.
  versions.prepend(QStringLiteral("15"));
  versions.prepend(madeBy);
  for (const QString &version : versions)
    if (hasPrograms(version))
      return root + version + QStringLiteral("/bin");
  throw Exception(QStringLiteral("no PostgreSQL server programs in %1*/bin: install postgresql-15").arg(root));
}

ProgramResult RunProgram(const QString &program, const QStringList &arguments, const QString &workDir,
                         bool asServiceUser, int timeoutMs) {
  QString executable = program;
  QStringList args = arguments;
  if (asServiceUser) {
    executable = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (executable.isEmpty())
      throw Exception(QStringLiteral("runuser (util-linux) is missing: it runs the server as the %1 "
                                     "system user").arg(ServiceUser()));
    // The "--" ends runuser's own options, so those in arguments reach the program.
    args = QStringList{QStringLiteral("-u"), ServiceUser(), QStringLiteral("--"), program} + arguments;
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // A working folder the service user may enter, whoever called the tool.
  process.setWorkingDirectory(QFileInfo(workDir).isDir() ? workDir : QStringLiteral("/"));
  process.start(executable, args);
  if (!process.waitForStarted())
    throw Exception(QStringLiteral("cannot run %1: %2").arg(executable, process.errorString()));
  // After the kill it waits again, so that process is not destroyed while its child still runs.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    throw Exception(QStringLiteral("%1 did not finish within %2 seconds").arg(program).arg(timeoutMs / 1000));
  }
  // A program ended by a signal has no meaningful exit code, so -1 stands for it.
  const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return {code, QString::fromLocal8Bit(process.readAll())};
}
