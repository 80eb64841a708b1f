/*
 * Ties a connection to one server session by keeping the same random mark in two places: a session
 * setting on the server and a property of the connection object. MarkServerSession writes both,
 * and CheckServerSession later reads the setting back and compares it with the property. A
 * connection without the property counts as unmarked and passes unchecked.
 */
#include "ServerSession.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QRandomGenerator>

namespace {

// The setting that carries the mark: a placeholder setting of the session,
// which any role may set.
constexpr const char *kMarkSetting = "tavimor.session_mark";

QByteArray markOf(const TADOConnection &connection) {
  return connection.property(kServerSessionMarkProperty).toByteArray();
}

} // namespace

void MarkServerSession(TADOConnection &connection) {
  // 24 bytes are filled as six 32-bit words, then spelt as 48 hex digits so that the mark travels
  // as plain text.
  QByteArray mark(24, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(mark.data()),
                                       reinterpret_cast<quint32 *>(mark.data() + mark.size()));
  mark = mark.toHex();
  connection.Exec(QStringLiteral("SELECT set_config($1, $2, false)"),
                  {SqlParam::Text(kMarkSetting), SqlParam::Text(mark)});
  // Kept only after the server has taken the setting; an Exec that throws leaves the property as
  // it was.
  connection.setProperty(kServerSessionMarkProperty, mark);
}

bool ServerSessionMarked(const TADOConnection &connection) { return !markOf(connection).isEmpty(); }

void CheckServerSession(TADOConnection &connection) {
  const QByteArray mark = markOf(connection);
  if (mark.isEmpty())
    return;
  // The true inside the SQL makes an unknown setting come back as NULL instead of an error, so a
  // session that was never marked ends in the mismatch below.
  const PgResult r =
      connection.Exec(QStringLiteral("SELECT current_setting($1, true)"), {SqlParam::Text(kMarkSetting)}, true);
  if (r.Rows() == 1 && !r.IsNull(0, 0) && QByteArray(r.Value(0, 0)) == mark)
    return;
  connection.Close();
  throw EDatabaseError(
      QStringLiteral("The server session of this connection has changed under the program: the connection seems "
                     "to go through a connection pooler that hands one server session to several programs "
                     "(transaction or statement mode). Your login and your edit locks belong to one server "
                     "session, so the program cannot go on safely.\r\n\r\n"
                     "Connect to the server directly or through a pooler in session mode, and start the "
                     "program again."),
      QStringLiteral("55000"));
}
