#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <libpq-fe.h>
#include <memory>
#include <vector>

class QObject;
class QTimer;
class TADOConnection;

// Connections of record forms' edits kept open after the edit ends (its
// Save, its Cancel, its window closing), each joined to the session of the
// login on the main connection and keeping its prepared statements and
// catalogue: the next edit takes one and begins without connecting, joining
// or reading the catalogue again. A form in browse holds none: it reads
// through the main connection.
//
// A connection serves the login it was joined for and no other: a new login
// or a new main session (Clear) closes the idle ones, and one lent before
// comes back closed. Only connections this pool lent come back into it, and
// never with a transaction open.
//
// An idle connection is kept for a while only: a program nobody is using
// holds its main connection alone, so that a site's programs at rest cost
// the server one process each.
class TFormConnectionPool {
public:
  // How many idle connections are kept: one, for the next edit; every
  // connection kept costs the server a process, and a site's programs
  // together must stay within its connection limit.
  static constexpr int MaxIdle = 1;
  // How long an idle connection waits for the next edit before it is
  // closed: a user working begins the next edit well within it.
  static constexpr std::chrono::milliseconds IdleLife{30000};

  TFormConnectionPool();
  ~TFormConnectionPool();
  TFormConnectionPool(const TFormConnectionPool &) = delete;
  TFormConnectionPool &operator=(const TFormConnectionPool &) = delete;

  // Moves an idle session of this login on connectionString into
  // connection; false when there is none.
  bool TakeIdle(TADOConnection &connection, const QString &connectionString);
  // The caller opened connection on connectionString and joined it to this
  // login's user: it may come back.
  void MarkLent(TADOConnection &connection, const QString &connectionString);
  // Takes back a connection it lent for this login (rolled back when a
  // transaction is still open); any other is closed. connection is left
  // closed either way.
  void GiveBack(TADOConnection &connection);
  // The login or the main session changed: every idle connection is closed
  // and none lent so far comes back.
  void Clear();
  int IdleCount() const { return int(m_idle.size()); }
  // How long idle connections are kept from now on (IdleLife unless
  // changed).
  void SetIdleLife(std::chrono::milliseconds life);

  // Opens one connection of the login on main in a thread of its own and
  // keeps it idle (after a login, so that the first edit begins without
  // connecting); nothing when one is idle or on its way, or when nobody is
  // logged in. A Clear meanwhile leaves it out.
  void Warm(TADOConnection &main);
  bool Warming() const { return m_warming; }

private:
  struct Loan {
    const TADOConnection *connection;
    const PGconn *handle;
    int backendPid;
    QString connectionString;
  };
  struct Idle {
    std::unique_ptr<TADOConnection> connection;
    QString connectionString;
    std::chrono::steady_clock::time_point since;
  };
  static Loan loanOf(const TADOConnection &connection, const QString &connectionString);

  // What a warming thread hands back: its connection, and whether it joined
  // the login with the token issued when the warming began.
  struct Warmed {
    std::unique_ptr<TADOConnection> connection;
    bool joined = false;
  };
  bool addIdle(TADOConnection &connection, const QString &connectionString, quint64 generation);
  // Joins a warmed connection whose token ran out while it connected to the
  // login on main, with a token issued now; false when it cannot.
  static bool joinLate(TADOConnection &connection, TADOConnection *main);
  void keepIdle(TADOConnection &connection, const QString &connectionString);
  // Closes the idle connections that have waited their life, and waits for
  // the next one to.
  void expire();

  std::vector<Loan> m_lent;
  std::vector<Idle> m_idle;
  // Counts the Clear calls: a connection joined for the login of one
  // generation serves no other.
  quint64 m_generation = 0;
  bool m_warming = false;
  std::chrono::milliseconds m_idleLife = IdleLife;
  // What a warming thread reports back to; goes with the pool.
  std::unique_ptr<QObject> m_context;
  // Owned by m_context.
  QTimer *m_expiry = nullptr;
};

// A token that joins another connection to the login on main; empty when
// nobody is logged in there.
QByteArray IssueSessionToken(TADOConnection &main);
// Joins connection to the login that issued token.
void JoinSession(TADOConnection &connection, const QByteArray &token);
