#include "FormConnectionPool.h"

#include "Connection.h"

#include <algorithm>

TFormConnectionPool::TFormConnectionPool() = default;
TFormConnectionPool::~TFormConnectionPool() = default;

TFormConnectionPool::Loan TFormConnectionPool::loanOf(const TADOConnection &connection,
                                                      const QString &connectionString) {
  PGconn *handle = connection.Handle();
  return {&connection, handle, handle ? PQbackendPID(handle) : 0, connectionString};
}

bool TFormConnectionPool::TakeIdle(TADOConnection &connection, const QString &connectionString) {
  while (!m_idle.empty()) {
    Idle idle = std::move(m_idle.back());
    m_idle.pop_back();
    // A session the server ended meanwhile is dropped, not lent.
    if (idle.connectionString != connectionString || !idle.connection->IsAlive())
      continue;
    connection.AdoptSession(*idle.connection);
    MarkLent(connection, connectionString);
    return true;
  }
  return false;
}

void TFormConnectionPool::MarkLent(TADOConnection &connection, const QString &connectionString) {
  if (connection.Handle())
    m_lent.push_back(loanOf(connection, connectionString));
}

void TFormConnectionPool::GiveBack(TADOConnection &connection) {
  const Loan now = loanOf(connection, connection.ConnectionString());
  const auto loan = std::find_if(m_lent.begin(), m_lent.end(), [&now](const Loan &l) {
    return l.connection == now.connection && l.handle == now.handle && l.backendPid == now.backendPid &&
           l.connectionString == now.connectionString;
  });
  const bool ours = now.handle && loan != m_lent.end();
  if (loan != m_lent.end())
    m_lent.erase(loan);
  if (!ours || !connection.IsAlive() || int(m_idle.size()) >= MaxIdle) {
    connection.Close();
    return;
  }
  // What the form left open ends here, its edit locks with it.
  try {
    connection.RollbackTrans();
  } catch (const std::exception &) {
    connection.Close();
    return;
  }
  if (PQtransactionStatus(connection.Handle()) != PQTRANS_IDLE) {
    connection.Close();
    return;
  }
  Idle idle{std::make_unique<TADOConnection>(), now.connectionString};
  idle.connection->AdoptSession(connection);
  m_idle.push_back(std::move(idle));
}

void TFormConnectionPool::Clear() {
  m_lent.clear();
  m_idle.clear();
}
