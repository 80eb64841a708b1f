#include "ToolProcess.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <gtest/gtest.h>

ToolRun RunTool(const QStringList &arguments, const QProcessEnvironment &environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TAVIMOR_DB_TOOL), arguments);
  ToolRun run;
  if (!process.waitForStarted() || !process.waitForFinished(120000)) {
    ADD_FAILURE() << "tavimor-db did not run: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QString ServerFor(const QString &database) { return TestServer::ConnectionString(database); }

QString UniqueDatabaseName(const QString &hint) {
  static std::atomic<int> serial{0};
  return QStringLiteral("tool_%1_%2_%3").arg(hint).arg(QCoreApplication::applicationPid()).arg(++serial);
}

bool DatabaseExists(const QString &name) {
  TADOConnection server;
  server.SetConnectionString(ServerFor(QStringLiteral("postgres")));
  server.Open();
  return server.Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                     {SqlParam::Text(name.toUtf8())})
             .Rows() == 1;
}

DropAtEnd::~DropAtEnd() { TestServer::DropDatabase(name); }

SqlTree::SqlTree() {
  const QString source = QStringLiteral(TAVIMOR_SOURCE_DIR);
  for (const QString &subsystem : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString sql = source + QLatin1Char('/') + subsystem + QStringLiteral("/sql");
    QDirIterator files(sql, {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
      Write(QDir(source).relativeFilePath(path), file.readAll());
    }
  }
}

void SqlTree::Write(const QString &relativePath, const QByteArray &text) {
  const QString path = m_dir.filePath(relativePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}
