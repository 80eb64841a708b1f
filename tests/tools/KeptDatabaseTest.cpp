// upgrade brings a database of an earlier release, kept as its own tool made
// it (tests/tools/dumps), to the shape of a database made today, keeping
// every row; a second upgrade and one of today's database change nothing.

#include "ToolProcess.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString keptText(const PgResult &r, int row, int column) { return QString::fromUtf8(r.Value(row, column)); }

std::unique_ptr<TADOConnection> ownerOf(const QString &database) {
  auto db = std::make_unique<TADOConnection>();
  db->SetConnectionString(ServerFor(database));
  db->Open();
  return db;
}

// A check constraint as the server prints it once it has read its own
// print: a dump prints a list of values in another form than the server
// printed it first, and both read back alike.
QString reprinted(TADOConnection &scratch, const QString &table, QString definition) {
  scratch.BeginTrans();
  scratch.Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT kept_reprint %2 NOT VALID")
                      .arg(QString::fromUtf8(QuoteIdent(table)), definition.remove(QStringLiteral(" NOT VALID"))));
  const QString printed = keptText(scratch.Exec(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint "
                                                               "WHERE conname = 'kept_reprint'")),
                                   0, 0);
  scratch.RollbackTrans();
  return printed;
}

// What one catalogue has and the other lacks, check constraints compared as
// the server reads them.
QStringList differences(const QStringList &upgraded, const QStringList &fresh, TADOConnection &scratch) {
  const QSet<QString> a(upgraded.cbegin(), upgraded.cend());
  const QSet<QString> b(fresh.cbegin(), fresh.cend());
  QMap<QString, QString> onlyUpgraded;
  QStringList out;
  for (const QString &line : upgraded)
    if (!b.contains(line))
      onlyUpgraded.insert(line.section(QLatin1Char(' '), 0, 1), line);
  for (const QString &line : fresh) {
    if (a.contains(line))
      continue;
    const QString key = line.section(QLatin1Char(' '), 0, 1);
    const auto other = onlyUpgraded.constFind(key);
    if (key.startsWith(QLatin1String("constraint ")) && other != onlyUpgraded.constEnd() &&
        line.section(QLatin1Char(' '), 2).startsWith(QLatin1String("CHECK"))) {
      const QString table = key.section(QLatin1Char(' '), 1).section(QLatin1Char('.'), 0, 0);
      if (reprinted(scratch, table, line.section(QLatin1Char(' '), 2)) ==
          reprinted(scratch, table, other->section(QLatin1Char(' '), 2))) {
        onlyUpgraded.remove(key);
        continue;
      }
    }
    out << QStringLiteral("only fresh: ") + line;
  }
  for (const QString &line : onlyUpgraded)
    out << QStringLiteral("only upgraded: ") + line;
  return out;
}

// Each table's rows as sorted texts, the columns the kept database had in
// the types the upgraded one gives them.
QMap<QString, QStringList> rowsOf(TADOConnection &db, const QMap<QString, QStringList> &columnTypes) {
  QMap<QString, QStringList> out;
  for (auto it = columnTypes.constBegin(); it != columnTypes.constEnd(); ++it) {
    QStringList values;
    for (const QString &column : it.value())
      values << column;
    const PgResult r = db.Exec(QStringLiteral("SELECT ROW(%1)::text AS x FROM %2 t ORDER BY 1")
                                   .arg(values.join(QStringLiteral(", ")), QString::fromUtf8(QuoteIdent(it.key()))));
    QStringList rows;
    for (int row = 0; row < r.Rows(); ++row)
      rows << keptText(r, row, 0);
    out.insert(it.key(), rows);
  }
  return out;
}

// Per table of the kept database: its columns, cast to the type each has
// after the upgrade.
QMap<QString, QStringList> keptColumns(TADOConnection &kept, TADOConnection &upgraded, bool cast) {
  QMap<QString, QString> newTypes;
  const PgResult types = upgraded.Exec(QStringLiteral(
      "SELECT c.relname || '.' || a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_class c "
      "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'"));
  for (int row = 0; row < types.Rows(); ++row)
    newTypes.insert(keptText(types, row, 0), keptText(types, row, 1));
  const PgResult r = kept.Exec(QStringLiteral(
      "SELECT c.relname, a.attname FROM pg_class c "
      "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' "
      "  AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_class'::regclass AND e.objid = c.oid "
      "                  AND e.deptype = 'e') ORDER BY c.relname, a.attnum"));
  QMap<QString, QStringList> out;
  for (int row = 0; row < r.Rows(); ++row) {
    const QString table = keptText(r, row, 0);
    const QString column = keptText(r, row, 1);
    const QString quoted = QStringLiteral("t.") + QString::fromUtf8(QuoteIdent(column));
    out[table] << (cast ? QStringLiteral("%1::%2").arg(quoted, newTypes.value(table + QLatin1Char('.') + column,
                                                                               QStringLiteral("text")))
                        : quoted);
  }
  return out;
}

// Tables whose rows an upgrade rewrites on purpose: which files went in
// when, the routines the function files made, the version, and the private
// columns and table guards the function files declare afresh (the guards
// are compared with a new database's below).
const QSet<QString> kRewritten = {QStringLiteral("sa_SchemaFile"), QStringLiteral("sa_SchemaFunction"),
                                  QStringLiteral("Tavimor"), QStringLiteral("sa_PrivateColumn"),
                                  QStringLiteral("sa_TableGuard"), QStringLiteral("sa_TableGuardRight"),
                                  QStringLiteral("sa_TableGuardRoute")};

// Declarations that grow with a release's new forms and tables: which
// tables are guarded and by whom, the base tables of edited lists, the
// tables validated, the forms' commands and searches. An upgrade keeps
// every row of them and may add more.
const QSet<QString> kDeclarations = {QStringLiteral("sa_TableGuard"), QStringLiteral("sa_TableGuardRight"),
                                     QStringLiteral("sa_DataSetBaseTable"), QStringLiteral("sa_DataTable"),
                                     QStringLiteral("sa_SecurityAction"), QStringLiteral("sa_SearchForm"),
                                     QStringLiteral("sa_SearchField")};

// Who may change each table, with the rows a form's rights alone reach (a
// comment's form by its caption: form numbers differ between databases).
QStringList guardsOf(TADOConnection &db) {
  const PgResult r = db.Exec(QStringLiteral(
      "SELECT format('%s %s', \"TableName\", \"Guard\") FROM \"sa_TableGuard\" UNION ALL "
      "SELECT format('%s %s.%s', \"TableName\", \"FormName\", \"ActionName\") FROM \"sa_TableGuardRight\" UNION ALL "
      "SELECT format('%s %s rows %s=%s, %s empty', o.\"TableName\", o.\"FormName\", o.\"ColumnName\", "
      "              coalesce(f.\"FormCaption\", o.\"Value\"::text, 'any'), o.\"EmptyColumnName\") "
      "FROM \"sa_TableGuardRoute\" o LEFT JOIN \"sa_SearchForm\" f ON o.\"TableName\" = 'Comment' "
      "AND f.\"FormID\" = o.\"Value\" ORDER BY 1"));
  QStringList guards;
  for (int row = 0; row < r.Rows(); ++row)
    guards << keptText(r, row, 0);
  return guards;
}

// The declarations of forms and tables by what names them, not by their
// numbers (which differ between databases).
QStringList declarationKeysOf(TADOConnection &db) {
  const PgResult r = db.Exec(QStringLiteral(
      "SELECT 'search form ' || \"FormCaption\" FROM \"sa_SearchForm\" UNION ALL "
      "SELECT 'search field ' || f.\"FormCaption\" || '.' || s.\"ProcName\" "
      "FROM \"sa_SearchField\" s JOIN \"sa_SearchForm\" f ON f.\"FormID\" = s.\"FormID\" UNION ALL "
      "SELECT 'command ' || \"FormName\" || '.' || \"ActionName\" FROM \"sa_SecurityAction\" UNION ALL "
      "SELECT 'validated table ' || \"TableName\" FROM \"sa_DataTable\" UNION ALL "
      "SELECT 'mandatory field ' || t.\"TableName\" || '.' || m.\"FieldName\" "
      "FROM \"sa_DataTable_MandatoryField\" m JOIN \"sa_DataTable\" t ON t.\"DataTableID\" = m.\"DataTableID\" "
      "UNION ALL SELECT 'edited list ' || \"ProcedureName\" FROM \"sa_DataSetBaseTable\" ORDER BY 1"));
  QStringList keys;
  for (int row = 0; row < r.Rows(); ++row)
    keys << keptText(r, row, 0);
  return keys;
}

class KeptDatabaseTest : public ::testing::Test {
protected:
  // The kept database of every release, restored once for the suite.
  static void SetUpTestSuite() {
    const QDir dumps(QStringLiteral(TAVIMOR_SOURCE_DIR "/tests/tools/dumps"));
    for (const QString &file : dumps.entryList({QStringLiteral("*.sql.gz")}, QDir::Files, QDir::Name)) {
      const QString name = UniqueDatabaseName(QStringLiteral("kept"));
      auto server = ownerOf(QStringLiteral("postgres"));
      server->Execute(QStringLiteral("CREATE DATABASE %1").arg(name));
      QProcess unzip;
      QProcess psql;
      unzip.setStandardOutputProcess(&psql);
      unzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), dumps.filePath(file)});
      psql.start(QStringLiteral(TAVIMOR_PSQL),
                 {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), ServerFor(name)});
      const bool done = unzip.waitForFinished(-1) && psql.waitForFinished(-1);
      if (!done || unzip.exitCode() != 0 || psql.exitCode() != 0)
        throw std::runtime_error("cannot restore " + file.toStdString() + ": " +
                                 psql.readAllStandardError().toStdString());
      s_kept.insert(file.chopped(int(qstrlen(".sql.gz"))), name);
    }
  }
  static void TearDownTestSuite() {
    for (const QString &name : s_kept)
      TestServer::DropDatabase(name);
  }

  // A copy of a kept database, dropped at the end of the test.
  static QString copyOf(const QString &kept, const QString &hint) {
    const QString name = UniqueDatabaseName(hint);
    ownerOf(QStringLiteral("postgres"))
        ->Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, QString::fromUtf8(QuoteIdent(kept))));
    return name;
  }

  static QMap<QString, QString> s_kept; // version -> database
};

QMap<QString, QString> KeptDatabaseTest::s_kept;

TEST_F(KeptDatabaseTest, EveryKeptReleaseUpgradesToTodaysShapeWithEveryRowKept) {
  ASSERT_FALSE(s_kept.isEmpty()) << "no kept database in tests/tools/dumps";
  const DropAtEnd fresh{TestServer::CreateDatabase(QStringLiteral("kept_fresh"))};
  auto freshDb = ownerOf(fresh.name);
  const QStringList today = SchemaCatalogue(*freshDb);
  const QStringList todayGuards = guardsOf(*freshDb);

  for (auto kept = s_kept.constBegin(); kept != s_kept.constEnd(); ++kept) {
    SCOPED_TRACE("kept release " + kept.key().toStdString());
    const DropAtEnd upgraded{copyOf(kept.value(), QStringLiteral("kept_up"))};
    const ToolRun first = RunTool({"upgrade", ServerFor(upgraded.name)});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("is at version " TAVIMOR_VERSION))) << first.out.toStdString();

    auto keptDb = ownerOf(kept.value());
    auto upDb = ownerOf(upgraded.name);
    EXPECT_EQ(differences(SchemaCatalogue(*upDb), today, *freshDb), QStringList());

    // Every row as it was, in the columns the kept database had.
    const QMap<QString, QStringList> before = rowsOf(*keptDb, keptColumns(*keptDb, *upDb, true));
    const QMap<QString, QStringList> after = rowsOf(*upDb, keptColumns(*keptDb, *upDb, false));
    ASSERT_EQ(before.keys(), after.keys());
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
      if (kRewritten.contains(it.key()))
        continue;
      if (it.key() == QLatin1String("sa_NextID")) {
        // A release's new records take keys: a counter only moves on.
        const auto counters = [](TADOConnection &db) {
          QMap<QString, qint64> values;
          const PgResult r = db.Exec(QStringLiteral("SELECT \"IDName\", \"IDValue\" FROM \"sa_NextID\""));
          for (int row = 0; row < r.Rows(); ++row)
            values.insert(keptText(r, row, 0), keptText(r, row, 1).toLongLong());
          return values;
        };
        const QMap<QString, qint64> keptCounters = counters(*keptDb), upCounters = counters(*upDb);
        for (auto counter = keptCounters.constBegin(); counter != keptCounters.constEnd(); ++counter)
          EXPECT_GE(upCounters.value(counter.key(), -1), counter.value()) << "the counter " << counter.key().toStdString();
        continue;
      }
      if (kDeclarations.contains(it.key())) {
        for (const QString &row : it.value())
          EXPECT_TRUE(after.value(it.key()).contains(row)) << "a row of " << it.key().toStdString() << " kept";
        continue;
      }
      EXPECT_EQ(it.value(), after.value(it.key())) << "rows of " << it.key().toStdString();
    }

    // Every form, command, validated table and edited list a new database
    // declares is there too: without them a form added since that release
    // could not be searched, granted or saved.
    const QStringList upDeclared = declarationKeysOf(*upDb);
    for (const QString &key : declarationKeysOf(*freshDb))
      EXPECT_TRUE(upDeclared.contains(key)) << "the upgrade brought " << key.toStdString();

    // Again: nothing to change, every row the same, the rights as a new
    // database's.
    const ToolRun second = RunTool({"upgrade", ServerFor(upgraded.name)});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QStringLiteral("the tables had the declared shape already")))
        << second.out.toStdString();
    auto againDb = ownerOf(upgraded.name);
    EXPECT_EQ(differences(SchemaCatalogue(*againDb), today, *freshDb), QStringList());
    const QMap<QString, QStringList> again = rowsOf(*againDb, keptColumns(*keptDb, *againDb, false));
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
      if (!kRewritten.contains(it.key()))
        EXPECT_EQ(it.value(), again.value(it.key())) << "rows of " << it.key().toStdString();
    EXPECT_EQ(guardsOf(*againDb), todayGuards);
  }
}

// A database of today's version: the upgrade finds nothing to change in
// its tables, its catalogue stays as it was and so do its rows.
TEST_F(KeptDatabaseTest, TodaysDatabaseIsLeftAsItWas) {
  const DropAtEnd today{TestServer::CreateDatabase(QStringLiteral("kept_today"))};
  auto db = ownerOf(today.name);
  db->Execute(QStringLiteral("INSERT INTO \"PublicHoliday\" (\"PublicHolidayID\", \"PublicHolidayDesc\", \"Day\", "
                             "\"Month\") VALUES (1, 'New Year''s Day', 1, 1)"));
  const QStringList before = SchemaCatalogue(*db);
  const QMap<QString, QStringList> columns = keptColumns(*db, *db, false);
  const QMap<QString, QStringList> rowsBefore = rowsOf(*db, columns);

  const ToolRun run = RunTool({"upgrade", ServerFor(today.name)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("the tables had the declared shape already"))) << run.out.toStdString();

  auto after = ownerOf(today.name);
  EXPECT_EQ(SchemaCatalogue(*after), before);
  const QMap<QString, QStringList> rowsAfter = rowsOf(*after, columns);
  for (auto it = rowsBefore.constBegin(); it != rowsBefore.constEnd(); ++it)
    if (!kRewritten.contains(it.key()))
      EXPECT_EQ(it.value(), rowsAfter.value(it.key())) << "rows of " << it.key().toStdString();
}

} // namespace
