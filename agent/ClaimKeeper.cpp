/*
 * Renews database claims from a background thread while other threads add and drop them. The Hold
 * and Release methods change the held job and message ids under m_mutex and wake run(), which
 * sleeps while nothing is held. Each turn copies that state, unlocks, renews over the keeper's own
 * connection and locks again, so a slow server does not block the callers. The thread runs from
 * construction to destruction.
 */
#include "ClaimKeeper.h"

#include "Connection.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <memory>

namespace {

SqlParam keeperNumber(qint64 v) { return SqlParam::Text(QByteArray::number(v)); }

QByteArray idArray(const QSet<qint64> &ids) {
  QByteArray text = "{";
  // Builds a PostgreSQL array literal: the ids 7 and 9 give "{7,9}", and an empty set gives "{}".
  for (qint64 id : ids)
    text += (text.size() > 1 ? "," : "") + QByteArray::number(id);
  return text + '}';
}

} // namespace

TClaimKeeper::TClaimKeeper(QString connectionString, QString agentName, std::function<void(const QString &)> log)
    : m_connectionString(std::move(connectionString)), m_agent(std::move(agentName)), m_log(std::move(log)) {
  // Started in the body, once the members that run() reads are initialised.
  m_thread = std::thread([this] { run(); });
}

TClaimKeeper::~TClaimKeeper() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  // Waits for a renewal in progress to end, since the thread uses this object's members.
  m_thread.join();
}

void TClaimKeeper::SetLifetimes(int leaseSeconds, int markSeconds) {
  std::lock_guard lock(m_mutex);
  // At least one second, so that the renewal period cannot become zero and turn run() into a busy
  // loop.
  m_leaseSeconds = std::max(leaseSeconds, 1);
  m_markSeconds = std::max(markSeconds, 1);
}

void TClaimKeeper::HoldJob(qint64 serverJobID) {
  {
    std::lock_guard lock(m_mutex);
    // One job at a time: holding another replaces the one before.
    m_job = serverJobID;
  }
  m_wake.notify_all();
}

void TClaimKeeper::ReleaseJob() {
  {
    std::lock_guard lock(m_mutex);
    m_job = 0;
  }
  m_wake.notify_all();
}

void TClaimKeeper::HoldMessage(const QString &queue, qint64 messageID) {
  {
    std::lock_guard lock(m_mutex);
    (queue == QLatin1String("notification") ? m_notifications : m_reportMails).insert(messageID);
  }
  m_wake.notify_all();
}

void TClaimKeeper::ReleaseMessage(const QString &queue, qint64 messageID) {
  {
    std::lock_guard lock(m_mutex);
    (queue == QLatin1String("notification") ? m_notifications : m_reportMails).remove(messageID);
  }
  m_wake.notify_all();
}

bool TClaimKeeper::anythingHeld() const { return m_job != 0 || !m_notifications.isEmpty() || !m_reportMails.isEmpty(); }

void TClaimKeeper::run() {
  std::unique_ptr<TADOConnection> connection;
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    // Nothing held: sleep until something is, holding no connection (an
    // idle agent keeps only its own).
    if (!anythingHeld())
      connection.reset();
    m_wake.wait(lock, [this] { return m_stopping || anythingHeld(); });
    // Every claim held was made since then, fresh: the first renewal comes
    // a third of its life later. Let go of all meanwhile, the wait starts
    // again with the next.
    const auto period = std::chrono::milliseconds(std::min(m_leaseSeconds, m_markSeconds) * 1000 / 3);
    // True means stopping or nothing left to renew; false means the period ran out with claims
    // still held. With 300 and 900 seconds that is after 100 seconds.
    if (m_wake.wait_for(lock, period, [this] { return m_stopping || !anythingHeld(); })) {
      if (m_stopping)
        break;
      continue;
    }
    const qint64 job = m_job;
    const int lease = m_leaseSeconds;
    const QByteArray notifications = idArray(m_notifications), reportMails = idArray(m_reportMails);
    lock.unlock();
    try {
      if (!connection || !connection->Connected()) {
        connection = std::make_unique<TADOConnection>();
        connection->SetConnectionString(m_connectionString);
        connection->Open();
        // Once for each new connection, before its first renewal.
        connection->Exec(QStringLiteral("SELECT \"sa_Session_AgentBegin\"()"));
      }
      if (job) {
        // Run without the mutex, so ReleaseJob may come in between; hence the second look at
        // m_job, under the lock, before a lost claim is logged.
        const PgResult r = connection->Exec(QStringLiteral("SELECT \"ServerJob_Renew\"($1, $2, $3)"),
                                            {keeperNumber(job), SqlParam::Text(m_agent.toUtf8()), keeperNumber(lease)}, true);
        // A job finished meanwhile is no claim lost.
        if ((r.Rows() == 0 || r.Value(0, 0)[0] != 't') && [&] {
              std::lock_guard held(m_mutex);
              return m_job == job;
            }())
          m_log(QStringLiteral("The claim on server job %1 is no longer this agent's.").arg(job));
      }
      // An empty set is the two characters "{}", so a longer text holds at least one id.
      if (notifications.size() > 2 || reportMails.size() > 2)
        connection->Exec(QStringLiteral("SELECT \"ServerMail_Renew\"($1, $2::bigint[], $3::bigint[])"),
                         {SqlParam::Text(m_agent.toUtf8()), SqlParam::Text(notifications), SqlParam::Text(reportMails)},
                         true);
    } catch (const std::exception &e) {
      // Tried again at the next turn, on a new connection.
      m_log(QStringLiteral("Could not renew this agent's claims: %1").arg(QString::fromUtf8(e.what()).trimmed()));
      connection.reset();
    }
    lock.lock();
  }
}
