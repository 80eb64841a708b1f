#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Ends client sessions that hold up the others: a lock on the application's
// tables before login, a table lock stronger than the program ever takes,
// or rows another session waits for outside an edit, held past a grace of
// a few seconds ("sa_LockWatch_Run"). Runs on a thread and a connection of
// its own, so that a long report or a slow mail server in the agent's loop
// never lets a lock stand.
class TADOConnection;

class TLockWatch {
public:
  explicit TLockWatch(QString connectionString);
  ~TLockWatch();
  TLockWatch(const TLockWatch &) = delete;
  TLockWatch &operator=(const TLockWatch &) = delete;

  int IntervalMs = 1000;
  // Below the program's lock time-out (5 s), so that a user who meets the
  // lock waits it out rather than failing.
  int GraceSeconds = 3;
  // Where the sessions it ended are told (with their user's name); stderr
  // with a time stamp when unset. Called on the watch's thread.
  std::function<void(const QString &)> Log;

  void Start();
  void Stop();
  // One look: ends what holds up others now and logs it; what it ended.
  int RunOnce();

private:
  void run();
  void write(const QString &line);

  QString m_connectionString;
  std::unique_ptr<TADOConnection> m_connection;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::atomic<bool> m_reportedError{false};
};
