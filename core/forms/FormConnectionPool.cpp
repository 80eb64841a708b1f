/*
 * Keeps a few database sessions open between forms, so that a form can take over a ready one
 * instead of waiting for a new connect and login. A session goes out by adoption into the form's
 * own connection object and is recorded as lent; only a session matching its record comes back to
 * the idle list, after a rollback. When the list is empty, a worker thread can connect one ahead
 * of need, joined to the main connection's login by a token. A timer drops sessions idle too long,
 * and a generation counter keeps a warm-up begun before a clear from landing after it.
 */
#include "FormConnectionPool.h"

#include "Connection.h"
#include "Exceptions.h"
#include "ServerSession.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <algorithm>

// Returns an empty token when the server answers with SQLSTATE 28000, which callers take as "no
// join possible"; any other database error passes through to them.
QByteArray IssueSessionToken(TADOConnection &main) {
  try {
    const PgResult r = main.Exec(QStringLiteral("SELECT \"Token\" FROM \"sa_Session_IssueToken\"()"));
    return QByteArray(r.Value(0, 0));
  } catch (const EDatabaseError &e) {
    if (e.SqlState() != QLatin1String("28000"))
      throw;
    return {};
  }
}

// The connection is marked only after the join succeeded, since an exception from Exec skips the
// mark.
void JoinSession(TADOConnection &connection, const QByteArray &token) {
  connection.Exec(QStringLiteral("SELECT \"sa_Session_Join\"($1)"), {SqlParam::Text(token)});
  MarkServerSession(connection);
}

TFormConnectionPool::TFormConnectionPool() : m_context(std::make_unique<QObject>()) {
  m_expiry = new QTimer(m_context.get());
  m_expiry->setSingleShot(true);
  QObject::connect(m_expiry, &QTimer::timeout, m_context.get(), [this] { expire(); });
}
TFormConnectionPool::~TFormConnectionPool() = default;

// The backend's process id is kept beside the handle because a freed PGconn's address can be
// reused by a later session.
TFormConnectionPool::Loan TFormConnectionPool::loanOf(const TADOConnection &connection,
                                                      const QString &connectionString) {
  PGconn *handle = connection.Handle();
  return {&connection, handle, handle ? PQbackendPID(handle) : 0, connectionString};
}

// Takes the newest entry first. Entries for another connection string are destroyed, not put back:
// with two idle for A, a request for B drops both and returns false.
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
  // A connection that reconnected is lent anew; its old session is gone.
  std::erase_if(m_lent, [&connection](const Loan &l) { return l.connection == &connection; });
  if (connection.Handle())
    m_lent.push_back(loanOf(connection, connectionString));
}

void TFormConnectionPool::GiveBack(TADOConnection &connection) {
  const Loan now = loanOf(connection, connection.ConnectionString());
  const auto loan = std::find_if(m_lent.begin(), m_lent.end(), [&now](const Loan &l) {
    return l.connection == now.connection && l.handle == now.handle && l.backendPid == now.backendPid &&
           l.connectionString == now.connectionString;
  });
  // The record is erased whatever follows, so each loan counts for one return. After Clear no
  // record matches, and the session is closed here.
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
  // A rollback that did not throw is still no proof: a session that is not plainly idle would
  // carry its state into the next form.
  if (PQtransactionStatus(connection.Handle()) != PQTRANS_IDLE) {
    connection.Close();
    return;
  }
  keepIdle(connection, now.connectionString);
}

void TFormConnectionPool::keepIdle(TADOConnection &connection, const QString &connectionString) {
  Idle idle{std::make_unique<TADOConnection>(), connectionString, std::chrono::steady_clock::now()};
  idle.connection->AdoptSession(connection);
  m_idle.push_back(std::move(idle));
  // A running timer is already due for an older entry, so restarting it here would only delay that
  // one's expiry.
  if (!m_expiry->isActive())
    m_expiry->start(m_idleLife);
}

void TFormConnectionPool::SetIdleLife(std::chrono::milliseconds life) {
  m_idleLife = life;
  expire();
}

void TFormConnectionPool::expire() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(m_idle, [&](const Idle &idle) { return now - idle.since >= m_idleLife; });
  if (m_idle.empty()) {
    m_expiry->stop();
    return;
  }
  const auto oldest = std::min_element(m_idle.begin(), m_idle.end(),
                                       [](const Idle &a, const Idle &b) { return a.since < b.since; })->since;
  // The cast cuts off fractions: with 0.6 ms left it gives 0, and the timer would fire too early
  // and find nothing to drop. The extra millisecond puts it past the deadline.
  m_expiry->start(std::chrono::duration_cast<std::chrono::milliseconds>(oldest + m_idleLife - now) +
                  std::chrono::milliseconds(1));
}

void TFormConnectionPool::Clear() {
  // A worker still running sees its generation outdated when it finishes, and its connection is
  // discarded.
  ++m_generation;
  m_lent.clear();
  m_idle.clear();
  m_expiry->stop();
}

void TFormConnectionPool::Warm(TADOConnection &main) {
  if (m_warming || !m_idle.empty())
    return;
  const QString connectionString = main.ConnectionString();
  const QByteArray token = IssueSessionToken(main);
  if (token.isEmpty())
    return;
  const quint64 generation = m_generation;
  // Connecting waits for the server to start a backend: a thread of its own
  // does it, and the window goes on meanwhile. On a busy server that can
  // outlast the token; the connection then comes back unjoined, and joins
  // here with a token of its own.
  auto warmed = std::make_shared<Warmed>();
  QThread *home = m_context->thread();
  QThread *worker = QThread::create([warmed, connectionString, token, home] {
    auto connection = std::make_unique<TADOConnection>();
    try {
      connection->SetConnectionString(connectionString);
      connection->Open();
      JoinSession(*connection, token);
      warmed->joined = true;
    } catch (const EDatabaseError &e) {
      // Only a refused join on an open connection falls through, to be handed over with joined
      // still false; other failures leave warmed->connection null.
      if (!connection->Connected() || e.SqlState() != QLatin1String("28000")) {
        qWarning().noquote() << "A connection for the next form could not be opened:" << e.what();
        return;
      }
    } catch (const std::exception &e) {
      qWarning().noquote() << "A connection for the next form could not be opened:" << e.what();
      return;
    }
    // Must run on the worker, because a QObject can only be pushed to another thread from the one
    // it lives in.
    connection->moveToThread(home);
    warmed->connection = std::move(connection);
  });
  m_warming = true;
  // The main connection may be destroyed while the worker runs; the pointer then turns null and
  // joinLate gives up.
  QPointer<TADOConnection> lender(&main);
  QObject::connect(worker, &QThread::finished, m_context.get(), [this, warmed, connectionString, generation, lender] {
    m_warming = false;
    if (!warmed->connection || generation != m_generation)
      return;
    if (!warmed->joined && !joinLate(*warmed->connection, lender))
      return;
    addIdle(*warmed->connection, connectionString, generation);
  });
  QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start(QThread::LowPriority);
}

// Declines while main is in a transaction, because a failing token statement would abort that
// transaction.
bool TFormConnectionPool::joinLate(TADOConnection &connection, TADOConnection *main) {
  if (!main || !main->IsAlive() || main->InTransaction())
    return false;
  try {
    const QByteArray token = IssueSessionToken(*main);
    if (token.isEmpty())
      return false;
    JoinSession(connection, token);
    return true;
  } catch (const std::exception &e) {
    qWarning().noquote() << "A connection for the next form could not join the login:" << e.what();
    return false;
  }
}

// Checks the room again, since forms may have given sessions back while the worker was connecting.
bool TFormConnectionPool::addIdle(TADOConnection &connection, const QString &connectionString,
                                  quint64 generation) {
  if (generation != m_generation || int(m_idle.size()) >= MaxIdle || !connection.IsAlive() ||
      connection.InTransaction())
    return false;
  keepIdle(connection, connectionString);
  return true;
}
