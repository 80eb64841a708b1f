/*
 * Brings a live PostgreSQL database to the shape of a second one that holds the declared schema,
 * by comparing their catalogs and running statements on the live one. AddAndWiden comes first and
 * adds what is missing; Restrict follows once data steps have moved values and drops what is no
 * longer declared; Finish settles functions, constraints, indexes, triggers, policies and grants.
 * AddAndWiden drops the views and Restrict makes them again, so the first needs the second.
 * Nothing here begins or rolls back a transaction: the caller must have one open, for SET LOCAL
 * and to undo the work after an exception.
 */
#include "SchemaReconcile.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

// The application's relations: the public schema's, not an extension's.
const QString kOwnRelation = QStringLiteral(
    "c.relnamespace = 'public'::regnamespace "
    "AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_class'::regclass "
    "                AND e.objid = c.oid AND e.deptype = 'e')");

// Aggregates are left out, as pg_get_functiondef raises an error for them. The p here, like the c
// in the relation test and the g in the trigger test, is an alias that a query using this text
// must give to the catalog table.
const QString kOwnFunction = QStringLiteral(
    "p.pronamespace = 'public'::regnamespace AND p.prokind IN ('f', 'p') "
    "AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_proc'::regclass "
    "                AND e.objid = p.oid AND e.deptype = 'e')");

// Triggers of the application's own: a trigger that another schema's
// function runs (a test harness's) is not the schema's to keep or drop.
const QString kOwnTrigger = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM pg_proc f WHERE f.oid = g.tgfoid "
    "            AND f.pronamespace NOT IN ('public'::regnamespace, 'pg_catalog'::regnamespace))");

// An access list as sorted "grantee:privilege[*]" items, the owner named
// "owner" (grants made by the owner are the only kind the schema makes).
QString aclItems(const QString &acl, const QString &kind, const QString &owner) {
  // A null access list means the built-in default rights, so acldefault fills it in; otherwise an
  // untouched object and one with its defaults written out would count as different. Grantee 0 is
  // PUBLIC. The owner becomes a fixed word because the two databases may have owners of different
  // names. The kind is the letter acldefault takes: r for a table, f for a function, c for a
  // column.
  return QStringLiteral(
             "(SELECT coalesce(string_agg(CASE WHEN x.grantee = %3 THEN 'owner' WHEN x.grantee = 0 THEN 'PUBLIC' "
             "  ELSE pg_get_userbyid(x.grantee)::text END || ':' || x.privilege_type || "
             "  CASE WHEN x.is_grantable THEN '*' ELSE '' END, ',' ORDER BY 1), '') "
             " FROM (SELECT * FROM aclexplode(coalesce(%1, acldefault('%2', %3)))) x)")
      .arg(acl, kind, owner);
}

// Each branch yields one text of the form "kind name: definition", and Differences later splits it
// at the first colon and space, so that mark must stay. Indexes behind a primary key, unique or
// exclusion constraint are left out, as the constraint's own line stands for them. Functions are
// compared by the md5 of their definition, which keeps the lines short. One call of arg replaces
// the numbered marks in a single pass, so a percent sign in inserted text is not taken for a mark.
QString describeSql() {
  return QStringLiteral(
             "SELECT 'table ' || c.relname || ': ' || c.relkind::text || c.relpersistence::text || ' ' || "
             "  coalesce(array_to_string(c.reloptions, ','), '') || ' rls ' || c.relrowsecurity::text || "
             "  c.relforcerowsecurity::text FROM pg_class c WHERE c.relkind IN ('r', 'p') AND %1 "
             "UNION ALL "
             "SELECT 'column ' || c.relname || '.' || a.attname || ': ' || format_type(a.atttypid, a.atttypmod) || "
             "  CASE WHEN a.attcollation <> t.typcollation THEN ' collate ' || a.attcollation::regcollation::text "
             "  ELSE '' END || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END || "
             "  coalesce(' default ' || pg_get_expr(d.adbin, d.adrelid), '') || "
             "  CASE a.attidentity WHEN '' THEN '' ELSE ' identity ' || a.attidentity::text END || "
             "  CASE a.attgenerated WHEN '' THEN '' ELSE ' generated ' || a.attgenerated::text END "
             "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
             "JOIN pg_type t ON t.oid = a.atttypid "
             "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
             "WHERE c.relkind IN ('r', 'p') AND %1 "
             "UNION ALL "
             "SELECT 'constraint ' || c.relname || '.' || k.conname || ': ' || pg_get_constraintdef(k.oid) || "
             "  CASE WHEN k.condeferrable THEN '' ELSE '' END "
             "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid WHERE k.contype <> 't' AND %1 "
             "UNION ALL "
             "SELECT 'index ' || c.relname || ': ' || pg_get_indexdef(c.oid) FROM pg_class c "
             "WHERE c.relkind = 'i' AND %1 "
             "  AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = c.oid AND k.contype IN ('p', 'u', 'x')) "
             "UNION ALL "
             "SELECT 'trigger ' || c.relname || '.' || g.tgname || ': ' || pg_get_triggerdef(g.oid) "
             "FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid WHERE NOT g.tgisinternal AND %1 AND %5 "
             "UNION ALL "
             "SELECT 'policy ' || c.relname || '.' || p.polname || ': ' || p.polpermissive::text || ' ' || p.polcmd::text || ' ' || "
             "  (SELECT coalesce(string_agg(CASE WHEN r = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(r)::text END, ',' "
             "   ORDER BY 1), '') FROM unnest(p.polroles) r) || ' using ' || "
             "  coalesce(pg_get_expr(p.polqual, p.polrelid), '') || ' check ' || "
             "  coalesce(pg_get_expr(p.polwithcheck, p.polrelid), '') "
             "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid WHERE %1 "
             "UNION ALL "
             "SELECT 'view ' || c.relname || ': ' || coalesce(array_to_string(c.reloptions, ','), '') || ' ' || "
             "  pg_get_viewdef(c.oid) FROM pg_class c WHERE c.relkind = 'v' AND %1 "
             "UNION ALL "
             "SELECT 'type ' || c.relname || ': ' || (SELECT string_agg(a.attname || ' ' || "
             "  format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum) FROM pg_attribute a "
             "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) "
             "FROM pg_class c WHERE c.relkind = 'c' AND %1 "
             "UNION ALL "
             "SELECT 'function ' || p.oid::regprocedure::text || ': ' || md5(pg_get_functiondef(p.oid)) "
             "FROM pg_proc p WHERE %2 "
             "UNION ALL "
             "SELECT 'grant ' || c.relname || ': ' || %3 FROM pg_class c WHERE c.relkind IN ('r', 'p', 'v') AND %1 "
             "UNION ALL "
             "SELECT 'grant ' || c.relname || '.' || a.attname || ': ' || %6 "
             "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
             "WHERE c.relkind IN ('r', 'p', 'v') AND cardinality(a.attacl) > 0 AND %1 "
             "UNION ALL "
             "SELECT 'grant ' || p.oid::regprocedure::text || ': ' || %4 FROM pg_proc p WHERE %2 "
             "UNION ALL "
             "SELECT 'extension ' || x.extname || ': ' FROM pg_extension x WHERE x.extname <> 'plpgsql' "
             "ORDER BY 1")
      .arg(kOwnRelation, kOwnFunction, aclItems(QStringLiteral("c.relacl"), QStringLiteral("r"), QStringLiteral("c.relowner")),
           aclItems(QStringLiteral("p.proacl"), QStringLiteral("f"), QStringLiteral("p.proowner")), kOwnTrigger,
           aclItems(QStringLiteral("a.attacl"), QStringLiteral("c"), QStringLiteral("c.relowner")));
}

QString cellText(const PgResult &r, int row, int column) { return QString::fromUtf8(r.Value(row, column)); }

QString quotedName(const QString &name) { return QString::fromUtf8(QuoteIdent(name)); }

SqlParam textParam(const QString &value) { return SqlParam::Text(value.toUtf8()); }

// Rows of a query as lists of texts (a null reads as an empty text).
QList<QStringList> resultRows(TADOConnection &db, const QString &sql, const SqlParams &params = {}) {
  // Values come in PostgreSQL's text form, so a boolean column reads as t or f; tableColumns and
  // reconcileRowSecurity compare with those letters.
  const PgResult r = db.Exec(sql, params);
  QList<QStringList> out;
  out.reserve(r.Rows());
  for (int row = 0; row < r.Rows(); ++row) {
    QStringList values;
    for (int column = 0; column < r.Columns(); ++column)
      values << cellText(r, row, column);
    out << values;
  }
  return out;
}

// The first column keyed by itself, the rest as the value.
QMap<QString, QStringList> keyed(const QList<QStringList> &list) {
  // The map sorts by key, so loops over it run in the same order each time. Of two rows with one
  // key the later would win, so a query must make its first column unique. Constraint, trigger and
  // policy names are unique only within a table and therefore get the table's name in front.
  QMap<QString, QStringList> map;
  for (const QStringList &row : list)
    map.insert(row.first(), row.mid(1));
  return map;
}

// A table's columns as the declared schema makes them.
struct TableColumn {
  QString table, name, type, collation, defaultExpr, identity, generated;
  bool notNull = false;

  // The definition for CREATE TABLE or ADD COLUMN; NOT NULL only when asked.
  QString Definition(bool withNotNull) const {
    // Identity, generated and default exclude one another in PostgreSQL, hence the single chain.
    // The catalog keeps a generated column's expression where defaults are kept, so defaultExpr
    // holds it, and the test for generated must come before the one for a default, or the column
    // would turn into a plain one. With type bigint, identity a and notNull set, Definition(true)
    // gives the name followed by bigint GENERATED ALWAYS AS IDENTITY NOT NULL.
    QString d = quotedName(name) + QLatin1Char(' ') + type;
    if (!collation.isEmpty())
      d += QStringLiteral(" COLLATE ") + collation;
    if (identity == QLatin1String("a"))
      d += QStringLiteral(" GENERATED ALWAYS AS IDENTITY");
    else if (identity == QLatin1String("d"))
      d += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    else if (generated == QLatin1String("s"))
      d += QStringLiteral(" GENERATED ALWAYS AS (%1) STORED").arg(defaultExpr);
    else if (!defaultExpr.isEmpty())
      d += QStringLiteral(" DEFAULT ") + defaultExpr;
    if (withNotNull && notNull)
      d += QStringLiteral(" NOT NULL");
    return d;
  }
};

// The eight columns of this query stand in the order of TableColumn's fields, which tableColumns
// fills by position, so a change to one needs the same change in the other. A collation is
// reported only when it differs from the type's own, which keeps COLLATE out of ordinary columns.
// The order by attnum lets a new table get its columns in the declared order.
QString columnsSql() {
  return QStringLiteral(
             "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
             "  CASE WHEN a.attcollation <> t.typcollation THEN a.attcollation::regcollation::text ELSE '' END, "
             "  coalesce(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity, a.attgenerated, a.attnotnull "
             "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
             "JOIN pg_type t ON t.oid = a.atttypid "
             "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
             "WHERE c.relkind IN ('r', 'p') AND %1 ORDER BY c.relname, a.attnum")
      .arg(kOwnRelation);
}

QList<TableColumn> tableColumns(TADOConnection &db) {
  QList<TableColumn> list;
  for (const QStringList &r : resultRows(db, columnsSql()))
    list.append({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7] == QLatin1String("t")});
  return list;
}

QString columnKey(const TableColumn &c) { return c.table + QLatin1Char('.') + c.name; }

QMap<QString, TableColumn> columnsByKey(TADOConnection &db) {
  QMap<QString, TableColumn> map;
  for (const TableColumn &c : tableColumns(db))
    map.insert(columnKey(c), c);
  return map;
}

QStringList tableNames(TADOConnection &db) {
  QStringList names;
  for (const QStringList &r : resultRows(db, QStringLiteral("SELECT c.relname FROM pg_class c "
                                                      "WHERE c.relkind IN ('r', 'p') AND %1 ORDER BY 1")
                                           .arg(kOwnRelation)))
    names << r.first();
  return names;
}

// EXISTS stops at the first matching row, so a large table need not be counted. The condition is
// pasted in as SQL, so a name in it must already be quoted; an empty condition asks whether the
// table has a row at all.
bool holdsRows(TADOConnection &db, const QString &table, const QString &condition = QString()) {
  return QByteArray(db.Exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1%2)")
                                .arg(quotedName(table), condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition))
                        .Value(0, 0)) == "t";
}

} // namespace

QStringList DescribeSchema(TADOConnection &db) {
  QStringList lines;
  for (const QStringList &r : resultRows(db, describeSql()))
    lines << r.first();
  return lines;
}

// An item that changed has a line on each side and gives two results. A column that is text in the
// database and integer in the declared schema gives "database has column t.c: text" and "declared
// has column t.c: integer". An item found on one side gives one line, and equal schemas give an
// empty list.
QStringList SchemaDifferences(const QStringList &database, const QStringList &declared) {
  const QSet<QString> a(database.cbegin(), database.cend());
  const QSet<QString> b(declared.cbegin(), declared.cend());
  QStringList out;
  for (const QString &line : database)
    if (!b.contains(line))
      out << QStringLiteral("database has %1").arg(line);
  for (const QString &line : declared)
    if (!a.contains(line))
      out << QStringLiteral("declared has %1").arg(line);
  return out;
}

// The first database is the one that gets changed. The second is the pattern, which is read but
// for the trial constraint canonicalCheck adds there and drops again, so swapping the two would
// rebuild the pattern instead.
SchemaReconciler::SchemaReconciler(TADOConnection &database, TADOConnection &declared)
    : m_db(database), m_declared(declared) {}

// PostgreSQL may word a check differently once its own printed text has been parsed again, so two
// checks can differ in wording alone. Sending both texts through the same server once more gives
// them one wording to compare. Answers are kept by table and definition, because Differences and
// reconcileConstraints both ask, the latter in two passes.
QString SchemaReconciler::canonicalCheck(const QString &table, const QString &definition) {
  const QString key = table + QLatin1Char('\n') + definition;
  const auto known = m_canonical.constFind(key);
  if (known != m_canonical.constEnd())
    return *known;
  static const QString notValid = QStringLiteral(" NOT VALID");
  QString body = definition;
  // The statement below adds NOT VALID itself, which spares a check of the rows, so one already in
  // the definition is cut off first or it would stand there twice.
  if (body.endsWith(notValid))
    body.chop(notValid.size());
  QString canonical = definition;
  // Printed by the declared database's server from the text given back:
  // the declared database is scratch, so a constraint may come and go.
  try {
    m_declared.Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT tavimor_canonical %2 NOT VALID")
                           .arg(quotedName(table), body));
    canonical = cellText(m_declared.Exec(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint "
                                                        "WHERE conrelid = $1::regclass AND conname = 'tavimor_canonical'"),
                                         {textParam(quotedName(table))}),
                         0, 0);
    m_declared.Execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT tavimor_canonical").arg(quotedName(table)));
    // The server prints the trial constraint with NOT VALID at its end. That is cut off and put
    // back only for a definition that came with it, so a validated check and an unvalidated one
    // still differ even when their conditions agree.
    canonical.chop(notValid.size());
    if (definition.endsWith(notValid))
      canonical += notValid;
  } catch (const EDatabaseError &) {
    // Not a constraint the declared table takes: it differs.
  }
  // A definition the trial refused is stored as it was given, so the same text is not tried a
  // second time.
  m_canonical.insert(key, canonical);
  return canonical;
}

// Equal texts settle the matter without a trial on the server. Two checks go on to canonicalCheck;
// for keys and foreign keys another text means another constraint.
bool SchemaReconciler::sameConstraint(const QString &table, const QString &have, const QString &want) {
  if (have == want)
    return true;
  if (!have.startsWith(QLatin1String("CHECK ")) || !want.startsWith(QLatin1String("CHECK ")))
    return false;
  return canonicalCheck(table, have) == canonicalCheck(table, want);
}

// Starts from the plain comparison of lines and takes out the constraint pairs that sameConstraint
// finds equal. Both lines of such a pair must go, or the half left over would show as a
// difference. An empty result means the two schemas agree in what describeSql looks at.
QStringList SchemaReconciler::Differences() {
  const QStringList all = SchemaDifferences(DescribeSchema(m_db), DescribeSchema(m_declared));
  // "database has constraint T.N: DEF" against "declared has constraint T.N: DEF".
  static const QString database = QStringLiteral("database has constraint ");
  static const QString declared = QStringLiteral("declared has constraint ");
  // The database's differing constraints, keyed by table and name. The line "database has
  // constraint orders.qty_ok: CHECK ((qty > 0))" gives the key orders.qty_ok and the value CHECK
  // ((qty > 0)). The value runs from the first separator to the end, so a colon and space inside a
  // definition do no harm.
  QHash<QString, QString> ours;
  for (const QString &line : all)
    if (line.startsWith(database))
      ours.insert(line.mid(database.size()).section(QStringLiteral(": "), 0, 0),
                  line.mid(database.size()).section(QStringLiteral(": "), 1));
  QSet<QString> same;
  for (const QString &line : all) {
    if (!line.startsWith(declared))
      continue;
    const QString key = line.mid(declared.size()).section(QStringLiteral(": "), 0, 0);
    const QString want = line.mid(declared.size()).section(QStringLiteral(": "), 1);
    const auto have = ours.constFind(key);
    if (have != ours.constEnd() && sameConstraint(key.section(QLatin1Char('.'), 0, 0), *have, want))
      same.insert(key);
  }
  QStringList out;
  for (const QString &line : all) {
    // Both prefixes are 24 characters long, so the length of one serves to cut either. If their
    // wording changes, the lengths must stay equal or each needs a cut of its own.
    const QString rest = line.mid(database.size());
    if ((line.startsWith(database) || line.startsWith(declared)) &&
        same.contains(rest.section(QStringLiteral(": "), 0, 0)))
      continue;
    out << line;
  }
  return out;
}

// Does nothing for an empty list; otherwise one exception names all the refusals together.
// Statements have already run by then, so the words about nothing being changed hold once the
// caller has rolled back.
void SchemaReconciler::refuseIfAny(const QStringList &refusals, const QString &what) {
  if (refusals.isEmpty())
    return;
  throw Exception(QStringLiteral("cannot upgrade without losing data, so nothing was changed: %1. %2")
                      .arg(refusals.join(QStringLiteral("; ")), what));
}

// PostgreSQL refuses to change the type of a column that a trigger's definition or a policy names,
// so these go beforehand. They are not made again here: Finish finds them missing and creates the
// declared ones. Internal triggers, which enforce foreign keys, are left alone.
void SchemaReconciler::dropTriggersAndPolicies(const QString &table) {
  for (const QStringList &r : resultRows(m_db, QStringLiteral("SELECT g.tgname FROM pg_trigger g "
                                                        "WHERE g.tgrelid = $1::regclass AND NOT g.tgisinternal AND %1")
                                             .arg(kOwnTrigger),
                                   {textParam(quotedName(table))}))
    m_db.Execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(quotedName(r.first()), quotedName(table)));
  for (const QStringList &r : resultRows(m_db, QStringLiteral("SELECT p.polname FROM pg_policy p WHERE p.polrelid = $1::regclass"),
                                   {textParam(quotedName(table))}))
    m_db.Execute(QStringLiteral("DROP POLICY %1 ON %2").arg(quotedName(r.first()), quotedName(table)));
}

// The order matters. Views go first because they hold on to columns, then come extensions and row
// types that tables may need, then whole new tables, and last the columns of tables already there.
// Type changes that would alter a stored value are gathered and refused at the end. Checks,
// foreign keys and NOT NULL on rows without a value wait for Finish and Restrict, since old rows
// may not meet them before the data steps have run.
void SchemaReconciler::AddAndWiden() {
  // Bodies may name what only the function files make again.
  m_db.Execute(QStringLiteral("SET LOCAL check_function_bodies = off"));

  // Views hold no data: they are made again from the declared ones once the
  // tables have their shape, which a view on a changed column would stop.
  const QList<QStringList> views = resultRows(m_db, QStringLiteral("SELECT string_agg(c.oid::regclass::text, ', ') "
                                                             "FROM pg_class c WHERE c.relkind = 'v' AND %1")
                                                  .arg(kOwnRelation));
  // With no views string_agg still returns one row, holding a null that reads as an empty text, so
  // there is a first row to take. One DROP VIEW that names all of them lets views that use one
  // another go together without CASCADE. The names come from regclass, already quoted where they
  // need it.
  if (!views.first().first().isEmpty())
    m_db.Execute(QStringLiteral("DROP VIEW %1").arg(views.first().first()));

  // Extensions the schema uses.
  for (const QStringList &r : resultRows(m_declared, QStringLiteral("SELECT extname FROM pg_extension "
                                                              "WHERE extname <> 'plpgsql' ORDER BY 1")))
    if (m_db.Exec(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = $1"), {textParam(r.first())}).Rows() == 0) {
      m_db.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS %1").arg(quotedName(r.first())));
      m_done << QStringLiteral("added the extension %1").arg(r.first());
    }

  createTypes();

  // Tables the database lacks, whole, with the rows their files declare.
  const QStringList have = tableNames(m_db);
  // Taken before any table is created. The column loop further down skips tables outside this set,
  // so a table made whole here is not gone over again.
  const QSet<QString> existing(have.cbegin(), have.cend());
  const QList<TableColumn> declared = tableColumns(m_declared);
  // Column definitions gathered by table, in the declared order. NOT NULL can be asked for at
  // once, because a table just created has no rows that could break it.
  QMap<QString, QStringList> newTables;
  for (const TableColumn &c : declared)
    if (!existing.contains(c.table))
      newTables[c.table] << c.Definition(true);
  for (const QStringList &r : resultRows(m_declared, QStringLiteral("SELECT c.relname, c.relpersistence, "
                                                              "coalesce(array_to_string(c.reloptions, ', '), '') "
                                                              "FROM pg_class c WHERE c.relkind IN ('r', 'p') AND %1")
                                                   .arg(kOwnRelation))) {
    if (existing.contains(r[0]))
      continue;
    // A declared table with persistence u and the option fillfactor=70 becomes CREATE UNLOGGED
    // TABLE, the name, its columns and WITH (fillfactor=70). The four values go in by one call of
    // arg, so a percent mark inside a column's default stays as it is.
    m_db.Execute(QStringLiteral("CREATE %1TABLE %2 (%3)%4")
                     .arg(r[1] == QLatin1String("u") ? QStringLiteral("UNLOGGED ") : QString(), quotedName(r[0]),
                          newTables.value(r[0]).join(QStringLiteral(", ")),
                          r[2].isEmpty() ? QString() : QStringLiteral(" WITH (%1)").arg(r[2])));
    // The rows the table's file declares (lookups, settings).
    const QStringList insertable = [&] {
      // Generated columns are left out, as PostgreSQL takes no values for them and computes them
      // on insert. Identity columns stay in, so that rows keep the numbers they were declared
      // with.
      QStringList names;
      for (const TableColumn &c : declared)
        if (c.table == r[0] && c.generated.isEmpty())
          names << quotedName(c.name);
      return names;
    }();
    // The rows travel between the two connections as one JSON text, with their count beside it.
    // For an empty table json_agg gives null, which coalesce turns into an empty array; the count
    // of 0 then skips the insert.
    const PgResult data =
        m_declared.Exec(QStringLiteral("SELECT count(*), coalesce(json_agg(t), '[]') FROM %1 t").arg(quotedName(r[0])));
    if (QByteArray(data.Value(0, 0)) != "0") {
      // The row type of the new table tells json_populate_recordset how to read each field.
      // OVERRIDING SYSTEM VALUE is needed because a GENERATED ALWAYS identity column otherwise
      // refuses given numbers. Such an insert does not move the column's sequence, so setval
      // follows: if the declared sequence last gave 12, the next number here is 13. A sequence
      // never used has no last value and is left at its start.
      m_db.Exec(QStringLiteral("INSERT INTO %1 (%2) OVERRIDING SYSTEM VALUE SELECT %2 "
                               "FROM json_populate_recordset(NULL::%1, $1::json)")
                    .arg(quotedName(r[0]), insertable.join(QStringLiteral(", "))),
                {SqlParam::Text(QByteArray(data.Value(0, 1)))});
    }
    // Identity columns go on from where the declared ones are.
    for (const QStringList &q : resultRows(m_declared,
                                     QStringLiteral("SELECT a.attname, coalesce(pg_sequence_last_value("
                                                    "pg_get_serial_sequence($1, a.attname)::regclass)::text, '') "
                                                    "FROM pg_attribute a WHERE a.attrelid = $1::regclass "
                                                    "AND a.attidentity <> ''"),
                                     {textParam(quotedName(r[0]))}))
      if (!q[1].isEmpty())
        m_db.Exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), $3::bigint)"),
                  {textParam(quotedName(r[0])), textParam(q[0]), textParam(q[1])});
    // Its keys at once: the function files may name them (ON CONFLICT).
    for (const QStringList &k : resultRows(m_declared,
                                     QStringLiteral("SELECT k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                                    "WHERE k.conrelid = $1::regclass AND k.contype IN ('p', 'u') "
                                                    "ORDER BY k.contype, k.conname"),
                                     {textParam(quotedName(r[0]))}))
      m_db.Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(quotedName(r[0]), quotedName(k[0]), k[1]));
    // The table still lacks its checks, foreign keys and plain indexes. Finish adds them, when the
    // tables a foreign key may point to are there as well.
    m_done << QStringLiteral("added the table \"%1\" (%2 rows)").arg(r[0], QString::fromUtf8(data.Value(0, 0)));
  }

  // Columns of tables the database has.
  const QMap<QString, TableColumn> live = columnsByKey(m_db);
  // Refusals are collected rather than thrown one by one, so a single run tells which values need
  // a data step.
  QStringList refusals;
  QSet<QString> triggersDropped;
  for (const TableColumn &want : declared) {
    if (!existing.contains(want.table))
      continue;
    const QString table = quotedName(want.table);
    const auto found = live.constFind(columnKey(want));
    if (found == live.constEnd()) {
      // NOT NULL at once only where a default fills the rows there are;
      // otherwise after the data steps.
      const bool notNullNow = want.notNull && (!want.defaultExpr.isEmpty() || !want.identity.isEmpty() ||
                                               !holdsRows(m_db, want.table));
      // A column declared NOT NULL without a default, joining a table that has five rows, is added
      // without NOT NULL, since the statement would fail on those rows. A data step can then fill
      // it, and Restrict sets NOT NULL once no row lacks a value.
      m_db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, want.Definition(notNullNow)));
      m_done << QStringLiteral("added the column \"%1\".\"%2\" %3").arg(want.table, want.name, want.type);
      continue;
    }
    // This describes the column as it was before the loop began, since the map was read once.
    // Later tests on the old type, default and identity therefore still see the old state after a
    // statement has changed the column.
    const TableColumn &have = *found;
    const QString column = quotedName(want.name);
    // For a generated column defaultExpr is the generating expression, so a change of formula
    // counts here too. Other changes of default are dealt with at the end of the loop.
    if (have.generated != want.generated || (want.generated == QLatin1String("s") && have.defaultExpr != want.defaultExpr)) {
      // A generated column holds nothing of its own: made again.
      if (!have.generated.isEmpty() || !holdsRows(m_db, want.table, column + QStringLiteral(" IS NOT NULL"))) {
        // CASCADE also takes indexes and constraints that use the column; Finish sees that they
        // are gone and makes the declared ones again. A plain column gets here only when it holds
        // nothing but nulls.
        m_db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2 CASCADE").arg(table, column));
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, want.Definition(true)));
        m_done << QStringLiteral("made the column \"%1\".\"%2\" again").arg(want.table, want.name);
      } else {
        // A plain column's values were stored by someone and could not be brought back from an
        // expression, so the column is left as it is and the upgrade refused.
        refusals << QStringLiteral("\"%1\".\"%2\" holds values and is declared generated").arg(want.table, want.name);
      }
      continue;
    }
    bool defaultDropped = false;
    if (have.type != want.type || have.collation != want.collation) {
      // Changed only where every value reads back the same in the new type.
      const QString cast = QStringLiteral("%1::%2%3")
                               .arg(column, want.type,
                                    want.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + want.collation);
      // The number of values that would not survive, as text. "0" lets the change go on; a number
      // or an error message ends in a refusal.
      QString changed;
      try {
        // Casts each value to the new type and back, and counts those that come out different.
        // From numeric to integer, 4 returns as 4 and passes, while 2.5 becomes 3 and is counted.
        // Nulls are skipped, as they stay null in any type.
        changed = cellText(m_db.Exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL "
                                                "AND (%3)::%4 IS DISTINCT FROM %2")
                                     .arg(table, column, cast, have.type)),
                       0, 0);
      } catch (const EDatabaseError &e) {
        // A value that cannot be cast at all, such as abc to integer, makes the query fail. There
        // is no count then, so the server's message takes its place in the refusal.
        changed = QStringLiteral("some (%1)").arg(e.Message().simplified());
      }
      if (changed != QLatin1String("0")) {
        refusals << QStringLiteral("\"%1\".\"%2\" is declared %3 but %4 of its %5 values would change")
                        .arg(want.table, want.name, want.type, changed, have.type);
        continue;
      }
      if (!triggersDropped.contains(want.table)) {
        // Made again from the declared ones at the end.
        dropTriggersAndPolicies(want.table);
        // A second changed column of the same table finds the name here and does not look for
        // triggers and policies again.
        triggersDropped.insert(want.table);
      }
      // PostgreSQL has to convert the default along with the column and refuses when it knows no
      // automatic cast for it. The default is therefore taken off first. The flag makes sure it is
      // set again below even when the old and new expressions read the same.
      if (!have.defaultExpr.isEmpty() && have.generated.isEmpty() && have.identity.isEmpty()) {
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table, column));
        defaultDropped = true;
      }
      // Uses the very cast that the count above tested. With another expression here the count
      // would no longer prove that the values stay the same.
      m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3%4 USING %5")
                       .arg(table, column, want.type,
                            want.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + want.collation, cast));
      m_done << QStringLiteral("changed \"%1\".\"%2\" from %3 to %4").arg(want.table, want.name, have.type, want.type);
    }
    // Identity is empty for none, a for ALWAYS and d for BY DEFAULT. A change from a to d also
    // goes through dropping and adding, with the numbering set anew.
    if (have.identity != want.identity) {
      if (!have.identity.isEmpty())
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP IDENTITY").arg(table, column));
      if (!want.identity.isEmpty()) {
        // PostgreSQL adds an identity only to a column that has no default and is NOT NULL, so
        // both are arranged first. A row with a null here makes the second statement fail and ends
        // the upgrade.
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table, column));
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL").arg(table, column));
        // The new sequence would start at 1 and clash with old rows, so setval follows. With 41 as
        // the largest value it is set to 42, and the false means 42 itself is the next number
        // given. An empty table gives 0 + 1, so numbering starts at 1.
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 ADD GENERATED %3 AS IDENTITY")
                         .arg(table, column, want.identity == QLatin1String("a") ? QStringLiteral("ALWAYS")
                                                                                : QStringLiteral("BY DEFAULT")));
        // Numbering goes on after the rows there are.
        m_db.Exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), "
                                 "coalesce((SELECT max(%1) FROM %2), 0) + 1, false)")
                      .arg(column, table),
                  {textParam(table), textParam(want.name)});
      }
      m_done << QStringLiteral("changed the numbering of \"%1\".\"%2\"").arg(want.table, want.name);
    } else if (want.identity.isEmpty() && want.generated.isEmpty() &&
               (have.defaultExpr != want.defaultExpr || (defaultDropped && !want.defaultExpr.isEmpty()))) {
      // A default dropped for a change of type is set again in the new type.
      if (want.defaultExpr.isEmpty())
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table, column));
      else
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(table, column, want.defaultExpr));
      m_done << QStringLiteral("changed the default of \"%1\".\"%2\"").arg(want.table, want.name);
    }
  }
  // Comes after the loop so that the message covers every table. The exception also keeps the data
  // steps and Restrict from starting on a database that was refused.
  refuseIfAny(refusals, QStringLiteral("A data step must change those values first."));
}

void SchemaReconciler::createTypes() {
  const QString sql = QStringLiteral("SELECT c.relname, (SELECT string_agg(quote_ident(a.attname) || ' ' || "
                                     "  format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum) "
                                     "  FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 "
                                     "  AND NOT a.attisdropped) FROM pg_class c WHERE c.relkind = 'c' AND %1")
                          .arg(kOwnRelation);
  // Each row type maps to its column list as one text, so another order, name or type of a column
  // makes it count as changed. A type missing on one side reads as an empty list, which differs
  // from any real entry.
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  const QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  // Row types are what functions return; the function files made theirs
  // and are made again, so a changed one is simply made anew.
  for (auto it = have.constBegin(); it != have.constEnd(); ++it)
    if (want.value(it.key()) != it.value()) {
      m_db.Execute(QStringLiteral("DROP TYPE %1").arg(quotedName(it.key())));
      if (!want.contains(it.key()))
        m_done << QStringLiteral("dropped the row type \"%1\"").arg(it.key());
    }
  // The map of what the database had was read before the drops above. A changed type therefore
  // still differs here and is made again in the same pass as those that are new.
  for (auto it = want.constBegin(); it != want.constEnd(); ++it)
    if (have.value(it.key()) != it.value()) {
      m_db.Execute(QStringLiteral("CREATE TYPE %1 AS (%2)").arg(quotedName(it.key()), it.value().first()));
      m_done << QStringLiteral("made the row type \"%1\"").arg(it.key());
    }
}

// Must run after the data steps, which get their chance to move values out of old tables and
// columns and to fill new ones. Things no longer declared are dropped only when they hold nothing;
// the rest are refused together. Views come last, once the columns they read have their final
// shape.
void SchemaReconciler::Restrict() {
  const QMap<QString, TableColumn> want = columnsByKey(m_declared);
  const QStringList declaredTables = tableNames(m_declared);
  const QSet<QString> declaredSet(declaredTables.cbegin(), declaredTables.cend());
  QStringList refusals;

  for (const QString &table : tableNames(m_db)) {
    if (declaredSet.contains(table))
      continue;
    if (holdsRows(m_db, table)) {
      refusals << QStringLiteral("the table \"%1\" holds rows and is no longer declared").arg(table);
    } else {
      // CASCADE takes along the foreign keys by which other tables point to this one. An empty
      // table can have no rows referring to it, so no link between rows is lost.
      m_db.Execute(QStringLiteral("DROP TABLE %1 CASCADE").arg(quotedName(table)));
      m_done << QStringLiteral("dropped the empty table \"%1\", no longer declared").arg(table);
    }
  }
  // Read afresh after the table drops, so columns that AddAndWiden and the data steps changed
  // appear as they are now. Tables refused above are passed over, as their columns need no message
  // of their own.
  for (const TableColumn &have : tableColumns(m_db)) {
    if (!declaredSet.contains(have.table))
      continue;
    const QString table = quotedName(have.table);
    const QString column = quotedName(have.name);
    const auto found = want.constFind(columnKey(have));
    if (found == want.constEnd()) {
      // A generated column may go even when it shows values, as they are computed from other
      // columns. For a plain one a single value that is not null is enough to refuse.
      if (have.generated.isEmpty() && holdsRows(m_db, have.table, column + QStringLiteral(" IS NOT NULL"))) {
        refusals << QStringLiteral("the column \"%1\".\"%2\" holds values and is no longer declared")
                        .arg(have.table, have.name);
      } else {
        // CASCADE removes the indexes and constraints built on the column too. Those still
        // declared in another form are added by Finish.
        m_db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2 CASCADE").arg(table, column));
        m_done << QStringLiteral("dropped the empty column \"%1\".\"%2\", no longer declared").arg(have.table, have.name);
      }
      continue;
    }
    // Counting the nulls first lets the refusal say how many rows are concerned and lets the loop
    // go on to other columns, where SET NOT NULL would stop at the first failure.
    if (found->notNull && !have.notNull) {
      const QString missing = cellText(m_db.Exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NULL").arg(table, column)), 0, 0);
      if (missing != QLatin1String("0")) {
        refusals << QStringLiteral("\"%1\".\"%2\" is declared NOT NULL but %3 rows have no value")
                        .arg(have.table, have.name, missing);
      } else {
        m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL").arg(table, column));
        m_done << QStringLiteral("made \"%1\".\"%2\" NOT NULL").arg(have.table, have.name);
      }
    } else if (!found->notNull && have.notNull) {
      m_db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL").arg(table, column));
      m_done << QStringLiteral("let \"%1\".\"%2\" be empty").arg(have.table, have.name);
    }
  }
  // Throws before the views are made, since a refused upgrade is to be rolled back in any case.
  refuseIfAny(refusals, QStringLiteral("A data step must move or fill those values first."));
  createViews();
}

// Needs the views to be gone, as AddAndWiden leaves them, because a plain CREATE VIEW fails on a
// name already taken.
void SchemaReconciler::createViews() {
  // In the order the declared database made them, which is an order each
  // view's own views come first in; one whose turn came too early is tried
  // again after the rest.
  QList<QStringList> pending = resultRows(m_declared, QStringLiteral("SELECT c.relname, pg_get_viewdef(c.oid), "
                                                               "coalesce(array_to_string(c.reloptions, ', '), '') "
                                                               "FROM pg_class c WHERE c.relkind = 'v' AND %1 ORDER BY c.oid")
                                                    .arg(kOwnRelation));
  // CREATE OR REPLACE VIEW keeps a view's place in the oid order, so a view may use one made after
  // it. If a uses b and comes first, the first pass fails on a and makes b, and the second pass
  // makes a.
  while (!pending.isEmpty()) {
    QList<QStringList> later;
    QString lastError;
    for (const QStringList &v : pending) {
      try {
        m_db.Execute(QStringLiteral("CREATE VIEW %1%2 AS %3")
                         .arg(quotedName(v[0]), v[2].isEmpty() ? QString() : QStringLiteral(" WITH (%1)").arg(v[2]), v[1]));
      } catch (const EDatabaseError &e) {
        // Going on after a failed statement relies on the connection undoing that statement alone,
        // for instance with a savepoint, because PostgreSQL refuses further work in a transaction
        // after an error.
        later << v;
        lastError = QStringLiteral("view \"%1\": %2").arg(v[0], e.Message().simplified());
      }
    }
    // A pass that made no view would fail the same way again, so the loop stops here with the last
    // error. Any other pass shortens the list, which is why the loop must end.
    if (later.size() == pending.size())
      throw Exception(QStringLiteral("cannot make the declared views again: %1").arg(lastError));
    pending = later;
  }
}

// Functions come first because checks, indexes, triggers and policies may call them. Grants come
// last, as a function or view made again starts with default rights and needs the declared ones
// put back. Views must exist by now, since their grants are compared too.
void SchemaReconciler::Finish() {
  m_db.Execute(QStringLiteral("SET LOCAL check_function_bodies = off"));
  reconcileFunctions();
  reconcileConstraints();
  reconcileIndexes();
  reconcileTriggers();
  reconcilePolicies();
  reconcileRowSecurity();
  reconcileGrants();
}

// The key is the function's signature, so a function whose parameter types changed counts as two:
// the old one is dropped and the new one made. The values are the full definition and its md5, and
// the md5 decides whether the two sides agree.
void SchemaReconciler::reconcileFunctions() {
  const QString sql = QStringLiteral("SELECT p.oid::regprocedure::text, pg_get_functiondef(p.oid), "
                                     "md5(pg_get_functiondef(p.oid)) FROM pg_proc p WHERE %1")
                          .arg(kOwnFunction);
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  const QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  for (auto it = have.constBegin(); it != have.constEnd(); ++it)
    if (!want.contains(it.key())) {
      try {
        // DROP ROUTINE serves functions and procedures alike. Without CASCADE, something that
        // still uses the function stops the upgrade instead of vanishing with it, and the message
        // names the function.
        m_db.Execute(QStringLiteral("DROP ROUTINE %1").arg(it.key()));
      } catch (const EDatabaseError &e) {
        throw Exception(QStringLiteral("cannot drop the function %1, which the schema no longer declares: %2")
                            .arg(it.key(), e.Message().simplified()));
      }
      m_done << QStringLiteral("dropped the function %1").arg(it.key());
    }
  for (auto it = want.constBegin(); it != want.constEnd(); ++it) {
    const auto found = have.constFind(it.key());
    if (found != have.constEnd() && found->value(1) == it->value(1))
      continue;
    if (found != have.constEnd()) {
      // A result of another type needs the function dropped first.
      try {
        // The definition is a CREATE OR REPLACE statement, so where it succeeds the function keeps
        // its grants and whatever depends on it.
        m_db.Execute(it->value(0));
      } catch (const EDatabaseError &) {
        // Gets here when the replacement was refused, as for a changed result type. The new
        // function loses its old grants, which reconcileGrants puts right afterwards.
        m_db.Execute(QStringLiteral("DROP ROUTINE %1").arg(it.key()));
        m_db.Execute(it->value(0));
      }
    } else {
      m_db.Execute(it->value(0));
    }
    m_done << QStringLiteral("made the function %1").arg(it.key());
  }
}

// Drops what differs, reads the database again and then adds what is missing. After the key, a row
// holds the table, the name, the kind letter and the definition, at places 0 to 3.
void SchemaReconciler::reconcileConstraints() {
  const QString sql = QStringLiteral("SELECT c.relname || '.' || k.conname, c.relname, k.conname, k.contype, "
                                     "pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                     "JOIN pg_class c ON c.oid = k.conrelid WHERE k.contype <> 't' AND %1")
                          .arg(kOwnRelation);
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  // Foreign keys first: a key they use may go.
  auto same = [&](const QStringList &a, const QStringList &b) {
    // An empty list stands for a constraint the other side lacks, so it never counts as the same.
    // Table, name and kind must match exactly; the definition may differ in wording when both are
    // checks.
    return !a.isEmpty() && !b.isEmpty() && a.mid(0, 3) == b.mid(0, 3) && sameConstraint(a[0], a[3], b[3]);
  };
  QList<QStringList> drops;
  for (auto it = have.constBegin(); it != have.constEnd(); ++it)
    if (!same(it.value(), want.value(it.key())))
      drops << it.value();
  // Foreign keys compare as true and move to the front. The stable sort leaves the order by table
  // and name as it was within each group.
  std::stable_sort(drops.begin(), drops.end(), [](const QStringList &a, const QStringList &b) {
    return (a[2] == QLatin1String("f")) > (b[2] == QLatin1String("f"));
  });
  for (const QStringList &k : drops) {
    // An earlier CASCADE may have removed a constraint still on the list, and dropping it again
    // would be an error.
    if (m_db.Exec(QStringLiteral("SELECT 1 FROM pg_constraint WHERE conrelid = $1::regclass AND conname = $2"),
                  {textParam(quotedName(k[0])), textParam(k[1])})
            .Rows() == 0)
      continue; // went with a key it used
    m_db.Execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2 CASCADE").arg(quotedName(k[0]), quotedName(k[1])));
  }
  // Read again because CASCADE may have taken more than the list held. If a primary key changed
  // but a foreign key pointing to it did not, that foreign key went along unlisted; here it is
  // found missing and is added back with the others.
  have = keyed(resultRows(m_db, sql));
  // Keys before the foreign keys that use them.
  static const QString order = QStringLiteral("puxcf");
  QList<QStringList> adds;
  for (auto it = want.constBegin(); it != want.constEnd(); ++it)
    if (!same(have.value(it.key()), it.value()))
      adds << it.value();
  // The place in the string gives p 0, u 1, x 2, c 3 and f 4. A foreign key needs the primary or
  // unique key it points to, which may belong to a table later in the alphabet, so sorting by kind
  // across all tables is what makes it work.
  std::stable_sort(adds.begin(), adds.end(),
                   [](const QStringList &a, const QStringList &b) { return order.indexOf(a[2]) < order.indexOf(b[2]); });
  for (const QStringList &k : adds) {
    try {
      // Adding the constraint checks the rows already there, unless its definition ends with NOT
      // VALID. A row that breaks it raises the error reported below.
      m_db.Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(quotedName(k[0]), quotedName(k[1]), k[3]));
    } catch (const EDatabaseError &e) {
      throw Exception(QStringLiteral("cannot add the constraint \"%1\" of \"%2\" (%3): %4; a data step must "
                                     "change the rows first, so nothing was changed")
                          .arg(k[1], k[0], k[3], e.Message().simplified()));
    }
    m_done << QStringLiteral("added the constraint \"%1\" of \"%2\"").arg(k[1], k[0]);
  }
}

// Indexes that belong to a primary key, unique or exclusion constraint are left to
// reconcileConstraints, which has to run earlier; DROP INDEX would be refused for them. Index
// names are unique within a schema, so the name alone can be the key.
void SchemaReconciler::reconcileIndexes() {
  const QString sql = QStringLiteral("SELECT c.relname, pg_get_indexdef(c.oid) FROM pg_class c "
                                     "WHERE c.relkind = 'i' AND %1 AND NOT EXISTS (SELECT 1 FROM pg_constraint k "
                                     "  WHERE k.conindid = c.oid AND k.contype IN ('p', 'u', 'x'))")
                          .arg(kOwnRelation);
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  const QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  // A changed index is dropped here and made again by the next loop. Both loops use the maps read
  // at the start, so it still counts as different there.
  for (auto it = have.constBegin(); it != have.constEnd(); ++it)
    if (want.value(it.key()) != it.value())
      m_db.Execute(QStringLiteral("DROP INDEX %1").arg(quotedName(it.key())));
  for (auto it = want.constBegin(); it != want.constEnd(); ++it)
    if (have.value(it.key()) != it.value()) {
      // The value is the whole CREATE INDEX statement as the declared database prints it. A unique
      // index fails here when rows hold duplicates, and the error goes on to the caller.
      m_db.Execute(it->value(0));
      m_done << QStringLiteral("made the index \"%1\"").arg(it.key());
    }
}

// Also puts back the triggers AddAndWiden dropped for a change of type, as they are simply missing
// by now. After the key, a row holds the table, the trigger's name and its CREATE TRIGGER
// statement. The functions must be in place first, because a trigger cannot be made without the
// one it runs.
void SchemaReconciler::reconcileTriggers() {
  const QString sql = QStringLiteral("SELECT c.relname || '.' || g.tgname, c.relname, g.tgname, "
                                     "pg_get_triggerdef(g.oid) FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid "
                                     "WHERE NOT g.tgisinternal AND %1 AND %2")
                          .arg(kOwnRelation, kOwnTrigger);
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  const QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  for (auto it = have.constBegin(); it != have.constEnd(); ++it)
    if (want.value(it.key()) != it.value())
      m_db.Execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(quotedName(it->value(1)), quotedName(it->value(0))));
  for (auto it = want.constBegin(); it != want.constEnd(); ++it)
    if (have.value(it.key()) != it.value()) {
      m_db.Execute(it->value(2));
      m_done << QStringLiteral("made the trigger \"%1\" on \"%2\"").arg(it->value(1), it->value(0));
    }
}

// A changed policy is dropped and made again, because ALTER POLICY cannot change its command or
// turn a permissive one into a restrictive one. Policies dropped for a change of type come back
// here as well. PUBLIC stays unquoted in the role list, since in quotes it would mean a role of
// that name.
void SchemaReconciler::reconcilePolicies() {
  const QString sql =
      QStringLiteral("SELECT c.relname || '.' || p.polname, c.relname, p.polname, "
                     "  CASE WHEN p.polpermissive THEN 'PERMISSIVE' ELSE 'RESTRICTIVE' END, "
                     "  CASE p.polcmd WHEN 'r' THEN 'SELECT' WHEN 'a' THEN 'INSERT' WHEN 'w' THEN 'UPDATE' "
                     "    WHEN 'd' THEN 'DELETE' ELSE 'ALL' END, "
                     "  (SELECT string_agg(CASE WHEN r = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(r)) END, "
                     "   ', ' ORDER BY 1) FROM unnest(p.polroles) r), "
                     "  coalesce(pg_get_expr(p.polqual, p.polrelid), ''), "
                     "  coalesce(pg_get_expr(p.polwithcheck, p.polrelid), '') "
                     "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid WHERE %1")
          .arg(kOwnRelation);
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  const QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  for (auto it = have.constBegin(); it != have.constEnd(); ++it)
    if (want.value(it.key()) != it.value())
      m_db.Execute(QStringLiteral("DROP POLICY %1 ON %2").arg(quotedName(it->value(1)), quotedName(it->value(0))));
  for (auto it = want.constBegin(); it != want.constEnd(); ++it)
    if (have.value(it.key()) != it.value()) {
      const QStringList &p = it.value();
      // A policy for SELECT with a condition and no check text becomes CREATE POLICY, its name and
      // table, AS PERMISSIVE FOR SELECT TO PUBLIC USING and the condition. An empty part must be
      // left out altogether, as PostgreSQL accepts no USING for INSERT and no WITH CHECK for
      // SELECT.
      m_db.Execute(QStringLiteral("CREATE POLICY %1 ON %2 AS %3 FOR %4 TO %5%6%7")
                       .arg(quotedName(p[1]), quotedName(p[0]), p[2], p[3], p[4],
                            p[5].isEmpty() ? QString() : QStringLiteral(" USING (%1)").arg(p[5]),
                            p[6].isEmpty() ? QString() : QStringLiteral(" WITH CHECK (%1)").arg(p[6])));
      m_done << QStringLiteral("made the row policy \"%1\" on \"%2\"").arg(p[1], p[0]);
    }
}

// The two flags are separate in PostgreSQL: the first turns the policies on, the second applies
// them to the table's owner too. Both are set whenever either differs, which does no harm to the
// one that was right.
void SchemaReconciler::reconcileRowSecurity() {
  const QString sql = QStringLiteral("SELECT c.relname, c.relrowsecurity, c.relforcerowsecurity FROM pg_class c "
                                     "WHERE c.relkind IN ('r', 'p') AND %1")
                          .arg(kOwnRelation);
  const QMap<QString, QStringList> want = keyed(resultRows(m_declared, sql));
  const QMap<QString, QStringList> have = keyed(resultRows(m_db, sql));
  for (auto it = want.constBegin(); it != want.constEnd(); ++it) {
    const QStringList now = have.value(it.key());
    // An empty list means the database has no such table, so there is nothing to alter.
    if (now == it.value() || now.isEmpty())
      continue;
    const QString table = quotedName(it.key());
    m_db.Execute(QStringLiteral("ALTER TABLE %1 %2 ROW LEVEL SECURITY")
                     .arg(table, it->value(0) == QLatin1String("t") ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
    m_db.Execute(QStringLiteral("ALTER TABLE %1 %2 ROW LEVEL SECURITY")
                     .arg(table, it->value(1) == QLatin1String("t") ? QStringLiteral("FORCE") : QStringLiteral("NO FORCE")));
    m_done << QStringLiteral("set the row security of \"%1\"").arg(it.key());
  }
}

void SchemaReconciler::reconcileGrants() {
  // Per object: what is granted to whom other than its owner, by whom
  // does not matter (the owner grants all the schema grants).
  const QString items = QStringLiteral(
      "SELECT %1, x.grantee, x.privilege_type, x.is_grantable FROM %2, "
      "LATERAL aclexplode(coalesce(%3, acldefault('%4', %5))) x WHERE %6 AND x.grantee <> %5");
  // Each query gives an object key, the grantee, the privilege and whether it may be passed on. A
  // null list on tables and functions is read as the defaults, so a new function shows EXECUTE for
  // PUBLIC and loses it when the declared one does not grant it. Columns have no default rights,
  // so a null list there means no grants. The second text of a pair marks the kind whose keys need
  // splitting.
  const QList<QPair<QString, QString>> kinds = {
      {items.arg(QStringLiteral("'TABLE ' || c.oid::regclass::text"), QStringLiteral("pg_class c"),
                 QStringLiteral("c.relacl"), QStringLiteral("r"), QStringLiteral("c.relowner"),
                 QStringLiteral("c.relkind IN ('r', 'p', 'v') AND ") + kOwnRelation),
       QString()},
      {items.arg(QStringLiteral("'FUNCTION ' || p.oid::regprocedure::text"), QStringLiteral("pg_proc p"),
                 QStringLiteral("p.proacl"), QStringLiteral("f"), QStringLiteral("p.proowner"), kOwnFunction),
       QString()},
      {QStringLiteral("SELECT c.oid::regclass::text || '|' || quote_ident(a.attname), x.grantee, x.privilege_type, "
                      "x.is_grantable FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                      "AND NOT a.attisdropped, LATERAL aclexplode(a.attacl) x "
                      "WHERE a.attacl IS NOT NULL AND c.relkind IN ('r', 'p', 'v') AND %1")
           .arg(kOwnRelation),
       QStringLiteral("column")},
  };
  auto load = [](TADOConnection &db, const QString &sql) {
    // Maps an object to its set of grants, each one text with the grantee, the privilege and the
    // flag joined by bars. Sets make the comparison free of order, and subtracting one from the
    // other gives what to revoke and what to grant.
    QMap<QString, QSet<QString>> acl;
    for (const QStringList &r :
         resultRows(db, QStringLiteral("SELECT q.key, CASE WHEN q.grantee = 0 THEN 'PUBLIC' "
                                 "ELSE quote_ident(pg_get_userbyid(q.grantee)) END || '|' || q.privilege_type || '|' || "
                                 "q.is_grantable FROM (%1) q(key, grantee, privilege_type, is_grantable)")
                      .arg(sql)))
      acl[r[0]].insert(r[1]);
    return acl;
  };
  // The kinds go in this order because revoking a privilege on a table also revokes it on the
  // table's columns. The column grants are read inside the loop, after the table's statements have
  // run, so any lost that way are found missing and granted again.
  for (const auto &kind : kinds) {
    const QMap<QString, QSet<QString>> want = load(m_declared, kind.first);
    const QMap<QString, QSet<QString>> have = load(m_db, kind.first);
    // Takes the objects of both sides, so one whose grants should all go is visited as well as one
    // that has none yet. The side without an entry gives an empty set.
    QSet<QString> objects;
    for (auto it = want.constBegin(); it != want.constEnd(); ++it)
      objects.insert(it.key());
    for (auto it = have.constBegin(); it != have.constEnd(); ++it)
      objects.insert(it.key());
    for (const QString &object : objects) {
      const QSet<QString> wanted = want.value(object);
      const QSet<QString> had = have.value(object);
      if (wanted == had)
        continue;
      QString target = object;
      QString columnList;
      if (!kind.second.isEmpty()) {
        // The key orders|note becomes the target TABLE orders and the column list (note). With the
        // privilege in front, this makes GRANT SELECT (note) ON TABLE orders.
        target = QStringLiteral("TABLE ") + object.section(QLatin1Char('|'), 0, 0);
        columnList = QStringLiteral(" (%1)").arg(object.section(QLatin1Char('|'), 1));
      }
      // Revoking must come before granting. If a role could pass SELECT on and is now to have it
      // plainly, the two texts differ in the flag alone: REVOKE takes the privilege away whole and
      // GRANT gives the plain one back. The other way round the role would end with nothing.
      // CASCADE also removes what the role had granted to others.
      for (const QString &item : had - wanted) {
        const QStringList p = item.split(QLatin1Char('|'));
        m_db.Execute(QStringLiteral("REVOKE %1%2 ON %3 FROM %4 CASCADE").arg(p[1], columnList, target, p[0]));
      }
      for (const QString &item : wanted - had) {
        const QStringList p = item.split(QLatin1Char('|'));
        m_db.Execute(QStringLiteral("GRANT %1%2 ON %3 TO %4%5")
                         .arg(p[1], columnList, target, p[0],
                              p[2] == QLatin1String("t") ? QStringLiteral(" WITH GRANT OPTION") : QString()));
      }
      m_done << QStringLiteral("set the grants on %1%2").arg(target, columnList);
    }
  }
}
