#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// What one run of the built tavimor-db did.
struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ToolRun RunTool(const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The test server's connection string for a database.
QString ServerFor(const QString &database);
// A database name no other test uses.
QString UniqueDatabaseName(const QString &hint);
bool DatabaseExists(const QString &name);
// Drops the database when the test is over, however it ended.
struct DropAtEnd {
  QString name;
  ~DropAtEnd();
};

class TADOConnection;

// The catalogue as the tests read it, one line an object, owners left out
// (a restored database belongs to whoever restored it): tables, columns,
// types, constraints, indexes, triggers (but a test harness's), policies,
// views, row types, functions and grants of the public schema.
QStringList SchemaCatalogue(TADOConnection &db);

// A copy of the source tree's SQL files in a temporary folder, for --sql-dir;
// tests add or change files in it.
class SqlTree {
public:
  SqlTree();
  QString Path() const { return m_dir.path(); }
  void Write(const QString &relativePath, const QByteArray &text);

private:
  QTemporaryDir m_dir;
};
