#include "Catalog.h"

#include "Connection.h"
#include "Exceptions.h"

const ProcArg *ProcInfo::FindArg(QStringView argName) const {
  for (const ProcArg &a : args)
    if (QStringView(a.name).compare(argName, Qt::CaseInsensitive) == 0)
      return &a;
  return nullptr;
}

const TableColumn *TableInfo::Find(const QString &column) const {
  for (const TableColumn &c : columns)
    if (c.name == column)
      return &c;
  for (const TableColumn &c : columns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
      return &c;
  return nullptr;
}

QStringList TableInfo::KeyColumns() const {
  QStringList keys;
  for (const TableColumn &c : columns)
    if (c.isKey)
      keys << c.name;
  return keys;
}

std::shared_ptr<const ProcInfo> Catalog::ProcRef(const QString &name) {
  if (auto it = m_procs.constFind(name); it != m_procs.constEnd())
    return *it;
  static const QString sql = QStringLiteral(
      "SELECT p.oid, p.pronargdefaults, p.proretset, p.prorettype, "
      "       coalesce(c.oid, 0) AS rowtable, a.name, a.type, coalesce(a.mode, 'i'), n.nspname "
      "FROM pg_proc p "
      "JOIN pg_type t ON t.oid = p.prorettype "
      "LEFT JOIN pg_class c ON c.oid = t.typrelid AND c.relkind IN ('r', 'p') "
      "LEFT JOIN LATERAL unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), "
      "                         p.proargnames, p.proargmodes::text[]) "
      "          WITH ORDINALITY AS a(type, name, mode, ord) ON true "
      "JOIN pg_namespace n ON n.oid = p.pronamespace "
      "WHERE p.proname = $1 AND p.prokind IN ('f', 'p') "
      "  AND n.nspname = ANY (current_schemas(true)) "
      "ORDER BY array_position(current_schemas(true), n.nspname), p.oid, a.ord");
  const PgResult r = m_connection->Exec(sql, {SqlParam::Text(name.toUtf8())}, true);
  if (r.Rows() == 0)
    throw EDatabaseError(QStringLiteral("Stored procedure \"%1\" does not exist.").arg(name),
                         QStringLiteral("42883"));
  auto info = std::make_shared<ProcInfo>();
  info->name = name;
  info->oid = Oid(QByteArray(r.Value(0, 0)).toUInt());
  const int defaults = QByteArray(r.Value(0, 1)).toInt();
  info->returnsSet = r.Value(0, 2)[0] == 't';
  info->returnType = Oid(QByteArray(r.Value(0, 3)).toUInt());
  info->rowTable = Oid(QByteArray(r.Value(0, 4)).toUInt());
  // The first schema of the search path that has the name wins, as for any
  // call; two functions of that name in one schema are ambiguous.
  const QByteArray schema(r.Value(0, 8));
  for (int row = 0; row < r.Rows(); ++row) {
    if (QByteArray(r.Value(row, 8)) != schema)
      break;
    if (Oid(QByteArray(r.Value(row, 0)).toUInt()) != info->oid)
      throw EDatabaseError(QStringLiteral("Stored procedure \"%1\" is defined more than once.").arg(name),
                           QStringLiteral("42725"));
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
  for (auto it = info->args.rbegin(); it != info->args.rend() && remaining > 0; ++it)
    if (it->IsInput()) {
      it->hasDefault = true;
      --remaining;
    }
  m_procs.insert(name, info);
  return info;
}

const TableInfo *Catalog::BaseTableOfProc(const QString &name) {
  auto it = m_baseTables.constFind(name);
  if (it == m_baseTables.constEnd()) {
    Oid table = Proc(name).rowTable;
    if (!table) {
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

const TableInfo *Catalog::Table(Oid oid) {
  if (auto it = m_tables.constFind(oid); it != m_tables.constEnd())
    return it->get();
  static const QString sql = QStringLiteral(
      "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), c.relname, "
      "       a.attname, a.atttypid, "
      "       coalesce(a.attnum = ANY (i.indkey::int2[]), false), a.attgenerated = '' "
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
  for (int row = 0; row < r.Rows(); ++row)
    info->columns.push_back({QString::fromUtf8(r.Value(row, 2)), Oid(QByteArray(r.Value(row, 3)).toUInt()),
                             r.Value(row, 4)[0] == 't', r.Value(row, 5)[0] == 't'});
  m_tables.insert(oid, info);
  return info.get();
}

const TableInfo *Catalog::TableByName(const QString &name) {
  const PgResult r = m_connection->Exec(QStringLiteral("SELECT coalesce(to_regclass($1)::oid, 0)"),
                                       {SqlParam::Text(QuoteIdent(name))}, true);
  const Oid oid = Oid(QByteArray(r.Value(0, 0)).toUInt());
  return oid ? Table(oid) : nullptr;
}
