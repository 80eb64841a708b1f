/*
 * Reads function and table descriptions from PostgreSQL's system catalogue and keeps what it
 * finds. A procedure that is not cached starts one statement for its own name and the registered
 * names not yet asked for; the sorted rows are cut into one group per name and turned into cached
 * entries. Tables are kept by oid, and a procedure's base table is kept as an oid that leads to
 * them. Only the set of registered names is shared by the whole process, under a mutex; the caches
 * belong to one Catalog and have no lock.
 */
#include "Catalog.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QMutex>

// The first match wins and null means no such argument. The pointer leads into args, so it lasts
// no longer than this ProcInfo.
const ProcArg *ProcInfo::FindArg(QStringView argName) const {
  for (const ProcArg &a : args)
    if (QStringView(a.name).compare(argName, Qt::CaseInsensitive) == 0)
      return &a;
  return nullptr;
}

// Three sources in order: the columns of the returned row type, else the output arguments, else
// the plain return type. A function with arguments "in int4, out text, out int4" and no row type
// gives text, int4; one without outputs gives its single return type.
std::vector<Oid> ProcInfo::ResultTypes() const {
  if (!rowTypes.empty())
    return rowTypes;
  std::vector<Oid> types;
  for (const ProcArg &a : args)
    if (a.IsOutput())
      types.push_back(a.type);
  if (types.empty())
    types.push_back(returnType);
  return types;
}

// An exact match is looked for over all columns before case is ignored, so a table with both "Id"
// and "ID" still yields the one that was named.
const TableColumn *TableInfo::Find(const QString &column) const {
  for (const TableColumn &c : columns)
    if (c.name == column)
      return &c;
  for (const TableColumn &c : columns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
      return &c;
  return nullptr;
}

// The order is that of the table's columns, not of the primary key index. The list is empty for a
// table without a primary key.
QStringList TableInfo::KeyColumns() const {
  QStringList keys;
  for (const TableColumn &c : columns)
    if (c.isKey)
      keys << c.name;
  return keys;
}

namespace {

// The procedures the components of this program name; a look-up reads all
// of them that the catalogue does not know yet in the same statement.
// Components are made on worker threads too.
QSet<QString> &namedProcedures() {
  // A function-local static is built on first use, so a name can be registered even while other
  // static objects are still being constructed.
  static QSet<QString> names;
  return names;
}
QMutex &namedProceduresMutex() {
  static QMutex mutex;
  return mutex;
}

// A text[] literal of names: each quoted, its quotes and backslashes escaped.
QByteArray arrayLiteral(const QStringList &names) {
  QByteArrayList items;
  for (const QString &name : names) {
    QByteArray item = name.toUtf8();
    // Backslashes go first: done second, this would double the ones just added before quotes. The
    // name a"b becomes a\"b here and "a\"b" with its quotes.
    item.replace('\\', "\\\\");
    item.replace('"', "\\\"");
    items << '"' + item + '"';
  }
  return '{' + items.join(',') + '}';
}

} // namespace

// Nothing is read from the server here and a repeated name is dropped by the set. A name that
// comes after a batch was read joins the next look-up that misses the cache.
void Catalog::NameProcedure(const QString &name) {
  const QMutexLocker lock(&namedProceduresMutex());
  namedProcedures().insert(name);
}

// The rows [first, end) of one name, in the order of the search path.
std::shared_ptr<ProcInfo> Catalog::procFromRows(const PgResult &r, int first, int end, QString &error) {
  // Values are taken by column number, so this must change together with the SELECT list in
  // ProcRef. Facts about the function repeat on each of its rows and are read from the first;
  // columns 5 to 7 describe one argument per row.
  auto info = std::make_shared<ProcInfo>();
  info->name = QString::fromUtf8(r.Value(first, 9));
  info->oid = Oid(QByteArray(r.Value(first, 0)).toUInt());
  const int defaults = QByteArray(r.Value(first, 1)).toInt();
  info->returnsSet = r.Value(first, 2)[0] == 't';
  info->returnType = Oid(QByteArray(r.Value(first, 3)).toUInt());
  info->rowTable = Oid(QByteArray(r.Value(first, 4)).toUInt());
  // Splitting an empty text still gives one empty item, which is skipped, so a function without a
  // row type leaves rowTypes empty.
  for (const QByteArray &type : QByteArray(r.Value(first, 10)).split(','))
    if (!type.isEmpty())
      info->rowTypes.push_back(Oid(type.toUInt()));
  // The first schema of the search path that has the name wins, as for any
  // call; two functions of that name in one schema are ambiguous.
  const QByteArray schema(r.Value(first, 8));
  // Rows are sorted by schema position, then oid, then argument. A change of schema therefore ends
  // the winner's rows, while a change of oid within the schema means a second function.
  for (int row = first; row < end; ++row) {
    if (QByteArray(r.Value(row, 8)) != schema)
      break;
    if (Oid(QByteArray(r.Value(row, 0)).toUInt()) != info->oid) {
      error = QStringLiteral("Stored procedure \"%1\" is defined more than once.").arg(info->name);
      return nullptr;
    }
    if (r.IsNull(row, 6))
      continue; // no arguments
    ProcArg arg;
    arg.name = QString::fromUtf8(r.Value(row, 5));
    arg.type = Oid(QByteArray(r.Value(row, 6)).toUInt());
    arg.mode = r.Value(row, 7)[0];
    info->args.push_back(arg);
  }
  // The last inputs carry the defaults.
  int remaining = defaults;
  // Walks backwards and counts inputs only. With arguments a in, b in, c out, d in and two
  // defaults, d and b are marked.
  for (auto it = info->args.rbegin(); it != info->args.rend() && remaining > 0; ++it)
    if (it->IsInput()) {
      it->hasDefault = true;
      --remaining;
    }
  return info;
}

std::shared_ptr<const ProcInfo> Catalog::ProcRef(const QString &name) {
  if (auto it = m_procs.constFind(name); it != m_procs.constEnd())
    return *it;
  // The names are joined as a set rather than compared as a list, and the
  // row type's columns read once per function rather than once per
  // argument: planning a list of hundreds of names costs a new session more
  // than reading them.
  static const QString sql = QStringLiteral(
      "SELECT p.oid, p.pronargdefaults, p.proretset, p.prorettype, "
      "       coalesce(c.oid, 0) AS rowtable, a.name, a.type, coalesce(a.mode, 'i'), n.nspname, p.proname, "
      "       coalesce(r.types, '') "
      "FROM pg_proc p "
      "JOIN pg_namespace n ON n.oid = p.pronamespace "
      "JOIN pg_type t ON t.oid = p.prorettype "
      "LEFT JOIN pg_class c ON c.oid = t.typrelid AND c.relkind IN ('r', 'p') "
      "LEFT JOIN LATERAL (SELECT string_agg(ra.atttypid::text, ',' ORDER BY ra.attnum) FROM pg_attribute ra "
      "                   WHERE ra.attrelid = t.typrelid AND ra.attnum > 0 AND NOT ra.attisdropped) "
      "          AS r(types) ON true "
      "LEFT JOIN LATERAL unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), "
      "                         p.proargnames, p.proargmodes::text[]) "
      "          WITH ORDINALITY AS a(type, name, mode, ord) ON true "
      "WHERE p.proname IN (SELECT unnest($1::text[])) AND p.prokind IN ('f', 'p') "
      "  AND n.nspname = ANY (current_schemas(true)) "
      "ORDER BY p.proname, array_position(current_schemas(true), n.nspname), p.oid, a.ord");
  // The others named so far come along, each looked up once this way.
  QStringList names{name};
  {
    // The lock covers only the copying of names; the statement runs after it is released, so other
    // threads do not wait for the server.
    const QMutexLocker lock(&namedProceduresMutex());
    // Names already cached or sent along once are left out. The requested name skips this test, so
    // a procedure that did not exist at an earlier look-up is asked for again.
    for (const QString &other : std::as_const(namedProcedures()))
      if (other != name && !m_procs.contains(other) && !m_batched.contains(other))
        names << other;
  }
  for (const QString &each : std::as_const(names))
    m_batched.insert(each);
  // The names travel as one array parameter, so the same prepared statement serves lists of any
  // length.
  const PgResult r = m_connection->Exec(sql, {SqlParam::Text(arrayLiteral(names))}, true);
  QString error;
  // Each pass takes the rows of one name: three rows for A and one for B give the ranges [0, 3)
  // and [3, 4).
  for (int first = 0; first < r.Rows();) {
    int end = first + 1;
    while (end < r.Rows() && qstrcmp(r.Value(end, 9), r.Value(first, 9)) == 0)
      ++end;
    QString failure;
    std::shared_ptr<ProcInfo> info = procFromRows(r, first, end, failure);
    // An ambiguous name that only came along is left uncached and raises its error when it is
    // itself asked for.
    if (info)
      m_procs.insert(info->name, info);
    else if (QString::fromUtf8(r.Value(first, 9)) == name)
      error = failure;
    first = end;
  }
  if (!error.isEmpty())
    throw EDatabaseError(error, QStringLiteral("42725"));
  const auto it = m_procs.constFind(name);
  // No rows came back for the name. The failure is not remembered, so the next call asks the
  // server again.
  if (it == m_procs.constEnd())
    throw EDatabaseError(QStringLiteral("Stored procedure \"%1\" does not exist.").arg(name),
                         QStringLiteral("42883"));
  return *it;
}

// The declared row type goes before the registered table. A result of 0 is stored too, so a
// procedure without a base table costs the query only once; an unknown procedure throws from Proc.
const TableInfo *Catalog::BaseTableOfProc(const QString &name) {
  auto it = m_baseTables.constFind(name);
  if (it == m_baseTables.constEnd()) {
    Oid table = Proc(name).rowTable;
    if (!table) {
      // to_regclass reads its text as SQL and would fold an unquoted name to lower case;
      // quote_ident keeps mixed case.
      const PgResult r = m_connection->Exec(
          QStringLiteral("SELECT coalesce(to_regclass(quote_ident(b.\"BaseTable\"))::oid, 0) "
                         "FROM \"sa_DataSetBaseTable\" b WHERE b.\"ProcedureName\" = $1"),
          {SqlParam::Text(name.toUtf8())}, true);
      if (r.Rows() == 1)
        table = Oid(QByteArray(r.Value(0, 0)).toUInt());
    }
    it = m_baseTables.insert(name, table);
  }
  return *it ? Table(*it) : nullptr;
}

// The result is owned by m_tables and lives as long as this catalogue. An unknown oid gives null
// and is not cached.
const TableInfo *Catalog::Table(Oid oid) {
  if (auto it = m_tables.constFind(oid); it != m_tables.constEnd())
    return it->get();
  static const QString sql = QStringLiteral(
      "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), c.relname, "
      "       a.attname, a.atttypid, "
      "       coalesce(a.attnum = ANY (i.indkey::int2[]), false), a.attgenerated = '', "
      "       has_column_privilege(c.oid, a.attnum, 'SELECT') "
      "FROM pg_class c "
      "JOIN pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
      "WHERE c.oid = $1 ORDER BY a.attnum");
  const PgResult r = m_connection->Exec(sql, {SqlParam::Text(QByteArray::number(oid))}, true);
  if (r.Rows() == 0)
    return nullptr;
  auto info = std::make_shared<TableInfo>();
  info->oid = oid;
  info->sqlName = QByteArray(r.Value(0, 0));
  info->name = QString::fromUtf8(r.Value(0, 1));
  // One row per column, filled by position: name, type, isKey, writable, readable. The order of
  // the fields in TableColumn must match.
  for (int row = 0; row < r.Rows(); ++row)
    info->columns.push_back({QString::fromUtf8(r.Value(row, 2)), Oid(QByteArray(r.Value(row, 3)).toUInt()),
                             r.Value(row, 4)[0] == 't', r.Value(row, 5)[0] == 't', r.Value(row, 6)[0] == 't'});
  m_tables.insert(oid, info);
  return info.get();
}

// The name is quoted to keep its case and resolved through the search path on the server at each
// call; only the table behind the oid is cached.
const TableInfo *Catalog::TableByName(const QString &name) {
  const PgResult r = m_connection->Exec(QStringLiteral("SELECT coalesce(to_regclass($1)::oid, 0)"),
                                       {SqlParam::Text(QuoteIdent(name))}, true);
  const Oid oid = Oid(QByteArray(r.Value(0, 0)).toUInt());
  return oid ? Table(oid) : nullptr;
}
