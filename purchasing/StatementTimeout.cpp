#include "StatementTimeout.h"

#include "Connection.h"

#include <QString>

namespace {
// Sets the time-out until the transaction ends; answers the one it replaced.
QByteArray setTimeout(TADOConnection &connection, const QByteArray &value) {
  const PgResult r = connection.Exec(
      QStringLiteral("SELECT current_setting('statement_timeout'), set_config('statement_timeout', $1, true)"),
      {SqlParam::Text(value)});
  return QByteArray(r.Value(0, 0));
}
} // namespace

void WithStatementTimeout(TADOConnection &connection, int milliseconds, const std::function<void()> &work) {
  const QByteArray timeout = QByteArray::number(milliseconds);
  if (connection.InTransaction()) {
    const QByteArray before = setTimeout(connection, timeout);
    try {
      work();
    } catch (...) {
      // The rest of the transaction keeps the time-out it had.
      setTimeout(connection, before);
      throw;
    }
    setTimeout(connection, before);
    return;
  }
  connection.BeginTrans();
  try {
    setTimeout(connection, timeout);
    work();
    connection.CommitTrans();
  } catch (...) {
    if (connection.InTransaction())
      connection.RollbackTrans();
    throw;
  }
}
