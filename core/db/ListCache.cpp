#include "ListCache.h"

#include "Connection.h"

#include <QSocketNotifier>

namespace {

// The tables each procedure reads: its body, and the bodies of the
// functions it calls (a few levels down), name them quoted.
const char *const kTablesOfProcedures = R"SQL(
WITH RECURSIVE src(root, body, depth) AS (
  SELECT p.proname::text, p.prosrc, 0
  FROM pg_catalog.pg_proc p
  WHERE p.pronamespace = 'public'::regnamespace AND p.proname = ANY($1::text[])
  UNION
  SELECT s.root, p.prosrc, s.depth + 1
  FROM src s
  JOIN pg_catalog.pg_proc p
    ON p.pronamespace = 'public'::regnamespace AND strpos(s.body, '"' || p.proname || '"(') > 0
  WHERE s.depth < 3)
SELECT DISTINCT s.root, c.relname::text
FROM src s
JOIN pg_catalog.pg_class c
  ON c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
 AND strpos(s.body, '"' || c.relname || '"') > 0
)SQL";

QByteArray arrayLiteral(const QStringList &names) {
  QByteArray text = "{";
  for (const QString &name : names) {
    if (text.size() > 1)
      text += ',';
    QByteArray quoted = name.toUtf8();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    text += '"' + quoted + '"';
  }
  return text + '}';
}

} // namespace

TListCache::TListCache(TADOConnection &connection) : QObject(&connection), m_connection(connection) {
  setObjectName(QStringLiteral("ListCache"));
}

TListCache &TListCache::Of(TADOConnection &given) {
  // A connection reading through another's session shares that session's
  // lists, and only that one listens on its socket.
  TADOConnection &connection = given.Carrier();
  auto *cache = connection.findChild<TListCache *>(QStringLiteral("ListCache"), Qt::FindDirectChildrenOnly);
  if (!cache)
    cache = new TListCache(connection);
  cache->follow();
  return *cache;
}

void TListCache::follow() {
  PGconn *conn = m_connection.Handle();
  const int backend = conn ? PQbackendPID(conn) : 0;
  if (conn == m_session && backend == m_backend)
    return;
  m_backend = backend;
  delete m_notifier;
  m_notifier = nullptr;
  m_rows.clear();
  m_tables.clear();
  m_session = conn;
  if (!conn || PQstatus(conn) != CONNECTION_OK)
    return;
  // LISTEN inside a transaction would end with it: only an idle session
  // listens; one in a transaction tries again on its next use.
  if (m_connection.InTransaction()) {
    m_session = nullptr;
    return;
  }
  m_connection.Exec(QStringLiteral("LISTEN %1").arg(QLatin1String(Channel)));
  m_notifier = new QSocketNotifier(qintptr(PQsocket(conn)), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] {
    if (m_connection.Handle() == m_session)
      TakeNotifications();
  });
}

std::shared_ptr<const PgResult> TListCache::Rows(const QString &key, const QString &procedure,
                                                 const std::function<PgResult()> &read, bool reread) {
  follow();
  TakeNotifications();
  if (!reread)
    if (const auto found = m_rows.constFind(key); found != m_rows.cend())
      return found->rows;
  auto rows = std::make_shared<const PgResult>(read());
  ++m_reads;
  // A list read inside a transaction may show rows that are rolled back:
  // it is not kept for others.
  if (!m_connection.InTransaction() && rows->Status() == PGRES_TUPLES_OK)
    m_rows.insert(key, {rows, procedure});
  return rows;
}

void TListCache::Forget(const QString &key) { m_rows.remove(key); }

void TListCache::ForgetAll() { m_rows.clear(); }

void TListCache::TakeNotifications() {
  PGconn *conn = m_connection.Handle();
  if (!conn || conn != m_session || PQstatus(conn) != CONNECTION_OK)
    return;
  // Reads without waiting; a session in the middle of a statement has
  // nothing new to give here.
  if (PQisBusy(conn))
    return;
  PQconsumeInput(conn);
  QSet<QString> tables;
  while (PGnotify *note = PQnotifies(conn)) {
    if (qstrcmp(note->relname, Channel) == 0)
      tables.insert(QString::fromUtf8(note->extra));
    PQfreemem(note);
  }
  for (const QString &table : tables)
    forgetTable(table);
}

void TListCache::forgetTable(const QString &table) {
  try {
    learnTables();
  } catch (const std::exception &) {
    // Without the catalogue every list may read the table.
    m_rows.clear();
    Q_EMIT tableChanged(table);
    return;
  }
  for (auto it = m_rows.begin(); it != m_rows.end();)
    if (m_tables.value(it->procedure).contains(table))
      it = m_rows.erase(it);
    else
      ++it;
  Q_EMIT tableChanged(table);
}

void TListCache::learnTables() {
  QStringList unknown;
  for (const Entry &entry : std::as_const(m_rows))
    if (!m_tables.contains(entry.procedure) && !unknown.contains(entry.procedure))
      unknown << entry.procedure;
  if (unknown.isEmpty())
    return;
  const PgResult r = m_connection.Exec(QString::fromUtf8(kTablesOfProcedures),
                                       {SqlParam::Text(arrayLiteral(unknown))}, true);
  for (const QString &procedure : unknown)
    m_tables[procedure];
  for (int row = 0; row < r.Rows(); ++row)
    m_tables[QString::fromUtf8(r.Value(row, 0))].insert(QString::fromUtf8(r.Value(row, 1)));
}
