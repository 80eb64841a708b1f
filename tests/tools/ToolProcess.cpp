/*
 * Runs the built database tool as a separate process and lets tests prepare its input and inspect
 * what it left on the server. A test typically copies the SQL files into an SqlTree, alters some
 * with Write, passes the folder to RunTool and then looks at the exit code, the output and the
 * database. Connections made here go through ServerFor, so they reach the same test server as the
 * tool. The helpers share no state of their own except the counter behind the unique names.
 */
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
  // No time limit of its own: on a busy machine an upgrade, which builds the
  // declared schema afresh, takes minutes; the test's own limit stops a hang.
  if (!process.waitForStarted() || !process.waitForFinished(-1)) {
    // ADD_FAILURE records the failure without leaving the test, so the caller goes on with a
    // default ToolRun, whose exit code -1 matches neither success nor a refusal. Waiting after the
    // kill lets the process end before its QProcess is destroyed.
    ADD_FAILURE() << "tavimor-db did not run: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished();
    return run;
  }
  // A crash is reported as -1, because the exit code means nothing then; a test expecting 1 cannot
  // mistake a crash for a refusal.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QString ServerFor(const QString &database) { return TestServer::ConnectionString(database); }

QString UniqueDatabaseName(const QString &hint) {
  static std::atomic<int> serial{0};
  // The hint "broken" in process 4242 gives "tool_broken_4242_1" on the first call. The process id
  // separates test programs running side by side, the serial the calls within one. Keep hints
  // short: PostgreSQL by default cuts names to 63 bytes, and DatabaseExists compares the whole
  // name.
  return QStringLiteral("tool_%1_%2_%3").arg(hint).arg(QCoreApplication::applicationPid()).arg(++serial);
}

bool DatabaseExists(const QString &name) {
  TADOConnection server;
  // The question is put through the "postgres" database, since connecting to the one asked about
  // would fail if it did not exist.
  server.SetConnectionString(ServerFor(QStringLiteral("postgres")));
  server.Open();
  return server.Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                     {SqlParam::Text(name.toUtf8())})
             .Rows() == 1;
}

// This also runs for names whose database was never made, as when the tool refused to create it.
// Do not copy a DropAtEnd: each copy would drop the database at its own end.
DropAtEnd::~DropAtEnd() { TestServer::DropDatabase(name); }

SqlTree::SqlTree() {
  const QString source = QStringLiteral(TAVIMOR_SOURCE_DIR);
  for (const QString &subsystem : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString sql = source + QLatin1Char('/') + subsystem + QStringLiteral("/sql");
    // Subfolders such as demo and steps are copied too, each file under its path relative to the
    // source, so the tool finds the same layout. A folder without sql adds nothing.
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

// Missing folders are made and an existing file is replaced whole, so a test can add a file or
// override a copied one. The file closes on return, before the tool can read it.
void SqlTree::Write(const QString &relativePath, const QByteArray &text) {
  const QString path = m_dir.filePath(relativePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

// Two databases can be compared by comparing their lists, so the lines carry names and definitions
// rather than object ids, which differ between databases. Column positions are not in them either:
// the same columns in another order give the same list.
QStringList SchemaCatalogue(TADOConnection &db) {
  // Members of extensions (deptype 'e') are left out. A function's NULL rights stand for the
  // built-in defaults, which let PUBLIC execute it, hence acldefault; a table's NULL rights grant
  // nothing to others and rightly yield no line. Functions appear as a hash of their definition,
  // so a difference shows which one changed but not how. pg_get_functiondef raises an error for
  // aggregates, so an aggregate in the public schema outside an extension would stop the whole
  // query.
  const PgResult r = db.Exec(QStringLiteral(
      "WITH rel AS (SELECT c.* FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace "
      "  AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_class'::regclass AND e.objid = c.oid "
      "                  AND e.deptype = 'e')), "
      "fn AS (SELECT p.* FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace "
      "  AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_proc'::regclass AND e.objid = p.oid "
      "                  AND e.deptype = 'e')) "
      "SELECT format('relation %s %s rls=%s/%s', relname, relkind, relrowsecurity, relforcerowsecurity) "
      "FROM rel WHERE relkind IN ('r', 'v', 'c') "
      "UNION ALL SELECT format('column %s.%s %s notnull=%s default=%s identity=%s generated=%s', c.relname, a.attname, "
      "  format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid), a.attidentity, "
      "  a.attgenerated) FROM rel c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "  LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum WHERE c.relkind IN ('r', 'c') "
      "UNION ALL SELECT format('constraint %s.%s %s', c.relname, k.conname, pg_get_constraintdef(k.oid)) "
      "FROM pg_constraint k JOIN rel c ON c.oid = k.conrelid "
      "UNION ALL SELECT format('index %s', pg_get_indexdef(c.oid)) FROM rel c WHERE c.relkind = 'i' "
      "UNION ALL SELECT format('trigger %s', pg_get_triggerdef(t.oid)) FROM pg_trigger t JOIN rel c ON c.oid = t.tgrelid "
      "  JOIN pg_proc f ON f.oid = t.tgfoid WHERE NOT t.tgisinternal "
      "  AND f.pronamespace IN ('public'::regnamespace, 'pg_catalog'::regnamespace) "
      "UNION ALL SELECT format('policy %s.%s %s %s %s using %s check %s', c.relname, p.polname, p.polpermissive, "
      "  p.polcmd, (SELECT array_agg(r::regrole::text ORDER BY 1) FROM unnest(p.polroles) r WHERE r <> 0), "
      "  pg_get_expr(p.polqual, p.polrelid), pg_get_expr(p.polwithcheck, p.polrelid)) "
      "FROM pg_policy p JOIN rel c ON c.oid = p.polrelid "
      "UNION ALL SELECT format('view %s %s', c.relname, pg_get_viewdef(c.oid)) FROM rel c WHERE c.relkind = 'v' "
      "UNION ALL SELECT format('function %s %s', p.oid::regprocedure, md5(pg_get_functiondef(p.oid))) FROM fn p "
      "UNION ALL SELECT format('grant %s %s %s', c.relname, "
      "  CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE x.grantee::regrole::text END, x.privilege_type) "
      "FROM rel c, aclexplode(c.relacl) x WHERE c.relkind IN ('r', 'p', 'v') AND x.grantee <> c.relowner "
      "UNION ALL SELECT format('grant %s.%s %s %s', c.relname, a.attname, "
      "  CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE x.grantee::regrole::text END, x.privilege_type) "
      "FROM rel c JOIN pg_attribute a ON a.attrelid = c.oid, aclexplode(a.attacl) x "
      "WHERE c.relkind IN ('r', 'p', 'v') AND x.grantee <> c.relowner "
      "UNION ALL SELECT format('grant %s %s %s', p.oid::regprocedure, "
      "  CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE x.grantee::regrole::text END, x.privilege_type) "
      "FROM fn p, aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) x WHERE x.grantee <> p.proowner "
      "ORDER BY 1"));
  QStringList lines;
  for (int row = 0; row < r.Rows(); ++row)
    lines << QString::fromUtf8(r.Value(row, 0));
  return lines;
}

