/*
 * Builds the savepoint statements and sends them straight through libpq. Each function here has
 * quotedName check and quote the name, then hands the finished text to run, which needs an open
 * transaction and turns a server refusal into an EDatabaseError carrying the message, the SQLSTATE
 * and the statement.
 */
#include "Savepoint.h"

#include "Connection.h"
#include "Exceptions.h"

#include <algorithm>

namespace {

// An identifier cannot be sent as a bound parameter, so the name becomes part of the SQL and is
// restricted first: page_2 comes back in double quotes, while 2page, an empty name or one with a
// space throws.
QByteArray quotedName(const QByteArray &name) {
  const bool plain = !name.isEmpty() && !(name[0] >= '0' && name[0] <= '9') &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                     });
  if (!plain)
    throw EDatabaseError(QStringLiteral("Invalid savepoint name: %1").arg(QString::fromLatin1(name)));
  return '"' + name + '"';
}

void run(TADOConnection &connection, const QByteArray &sql) {
  if (!connection.InTransaction())
    throw EDatabaseError(QStringLiteral("A savepoint needs an open transaction."));
  // A savepoint marks work to come: a transaction waiting for its first
  // write begins on the server now.
  connection.StartWaitingTransaction();
  PGconn *conn = connection.Handle();
  if (!conn)
    throw EDatabaseError(QStringLiteral("The connection is not open."));
  PgResult r(PQexec(conn, sql.constData()));
  if (r.Status() != PGRES_COMMAND_OK)
    throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(),
                         QString::fromUtf8(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)), QString::fromUtf8(sql));
}

} // namespace

void SetSavepoint(TADOConnection &connection, const QByteArray &name) {
  run(connection, "SAVEPOINT " + quotedName(name));
}

void ReleaseSavepoint(TADOConnection &connection, const QByteArray &name) {
  run(connection, "RELEASE SAVEPOINT " + quotedName(name));
}

void RollbackToSavepoint(TADOConnection &connection, const QByteArray &name) {
  const QByteArray quoted = quotedName(name);
  run(connection, "ROLLBACK TO SAVEPOINT " + quoted);
  // ROLLBACK TO leaves the savepoint itself standing; without this release, setting the same name
  // again would stack a second one on it.
  run(connection, "RELEASE SAVEPOINT " + quoted);
}
