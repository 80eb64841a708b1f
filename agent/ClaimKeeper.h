#pragma once

#include <QSet>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Keeps an agent's claims alive while it works: renews the lease of the
// server job in hand and the sending marks of the messages in hand from a
// thread and a connection of its own, so that a report that renders for
// minutes or a mail server that answers slowly never lets another agent
// take over work that is still going on.
class TClaimKeeper {
public:
  TClaimKeeper(QString connectionString, QString agentName, std::function<void(const QString &)> log);
  ~TClaimKeeper();
  TClaimKeeper(const TClaimKeeper &) = delete;
  TClaimKeeper &operator=(const TClaimKeeper &) = delete;

  // Seconds a job's lease and a message's mark last without renewal; the
  // keeper renews at a third of the shorter.
  void SetLifetimes(int leaseSeconds, int markSeconds);

  void HoldJob(qint64 serverJobID);
  void ReleaseJob();
  // queue: "notification" or "report".
  void HoldMessage(const QString &queue, qint64 messageID);
  void ReleaseMessage(const QString &queue, qint64 messageID);

private:
  void run();
  bool anythingHeld() const;

  QString m_connectionString;
  QString m_agent;
  std::function<void(const QString &)> m_log;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  int m_leaseSeconds = 300;
  int m_markSeconds = 900;
  qint64 m_job = 0;
  QSet<qint64> m_notifications, m_reportMails;
  std::thread m_thread;
};
