/*
 * Looks at regular intervals for database sessions that hold up others and reports what became of
 * each. Start launches a thread whose run() calls RunOnce, then sleeps for IntervalMs or until
 * Stop wakes it. The server function decides and ends the sessions; this side passes the grace and
 * logs the rows that come back. A failed look is logged and the loop goes on.
 */
#include "LockWatch.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QDateTime>
#include <cstdio>

TLockWatch::TLockWatch(QString connectionString) : m_connectionString(std::move(connectionString)) {}

TLockWatch::~TLockWatch() { Stop(); }

void TLockWatch::Start() {
  // A second Start while the thread exists changes nothing; after Stop has joined it, a new one
  // can start.
  if (m_thread.joinable())
    return;
  {
    const std::lock_guard lock(m_mutex);
    m_stop = false;
  }
  m_thread = std::thread([this] { run(); });
}

void TLockWatch::Stop() {
  {
    const std::lock_guard lock(m_mutex);
    // Set under the mutex, so that the change cannot slip between run()'s test of m_stop and its
    // wait and leave Stop waiting a whole interval.
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable())
    m_thread.join();
}

void TLockWatch::write(const QString &line) {
  if (Log) {
    Log(line);
    return;
  }
  const QByteArray out = (QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line).toUtf8();
  std::fprintf(stderr, "%s\n", out.constData());
  std::fflush(stderr);
}

int TLockWatch::RunOnce() {
  // The connection is kept from look to look and replaced once it is no longer connected.
  if (!m_connection || !m_connection->Connected()) {
    m_connection = std::make_unique<TADOConnection>();
    m_connection->SetConnectionString(m_connectionString);
    m_connection->Open();
  }
  const PgResult r = m_connection->Exec(QStringLiteral("SELECT * FROM \"sa_LockWatch_Run\"($1::integer)"),
                                        {SqlParam::Text(QByteArray::number(GraceSeconds))}, true);
  int ended = 0;
  for (int row = 0; row < r.Rows(); ++row) {
    const QString user = QString::fromUtf8(r.Value(row, 1));
    const QString who = user.isEmpty() ? QStringLiteral("a session that had not logged in")
                                       : QStringLiteral("the session of user %1").arg(user);
    const bool done = QByteArray(r.Value(row, 3)) == "t";
    // Counts the sessions that were ended; one that could not be is logged but left out of the
    // result.
    ended += done ? 1 : 0;
    write(done ? QStringLiteral("Ended %1 (backend %2): it held %3 for more than %4 seconds.")
                     .arg(who, QString::fromUtf8(r.Value(row, 0)), QString::fromUtf8(r.Value(row, 2)))
                     .arg(GraceSeconds)
               : QStringLiteral("Could not end %1 (backend %2), which holds %3: the database's owner may not end "
                                "other sessions (grant it pg_signal_backend).")
                     .arg(who, QString::fromUtf8(r.Value(row, 0)), QString::fromUtf8(r.Value(row, 2))));
  }
  return ended;
}

void TLockWatch::run() {
  std::unique_lock lock(m_mutex);
  while (!m_stop) {
    // Unlocked during the look, so that Stop can set its flag while the server is answering.
    lock.unlock();
    try {
      RunOnce();
      m_reportedError = false;
    } catch (const std::exception &e) {
      // The agent's loop reports a server that is gone; this says it once.
      if (!m_reportedError.exchange(true))
        write(QStringLiteral("The lock watch could not look at the server's locks: %1")
                  .arg(QString::fromUtf8(e.what()).trimmed()));
    }
    lock.lock();
    m_wake.wait_for(lock, std::chrono::milliseconds(IntervalMs), [this] { return m_stop; });
  }
}
