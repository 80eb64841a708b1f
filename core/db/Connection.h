#pragma once

#include "ConnectionString.h"
#include "PgResult.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Catalog;
class QRandomGenerator;

// One parameter of a statement as libpq takes it: text (type 0: the server
// infers it) or binary (bytea).
struct SqlParam {
  QByteArray value;
  bool isNull = true;
  Oid type = 0;
  bool binary = false;

  static SqlParam Null(Oid type = 0) { return {{}, true, type, false}; }
  static SqlParam Text(QByteArray text, Oid type = 0) { return {std::move(text), false, type, false}; }
  static SqlParam Binary(QByteArray bytes, Oid type) { return {std::move(bytes), false, type, true}; }
};
using SqlParams = std::vector<SqlParam>;

class TADOConnection;

// Where a connection that has no server session of its own between
// transactions gets one (see TADOConnection::SetSessionLender).
struct TSessionLender {
  // The connection it reads through meanwhile; null when there is none.
  std::function<TADOConnection *()> Shared;
  // Opens a session of the connection's own, for a transaction.
  std::function<void(TADOConnection &)> Lend;
  // Takes that session back once the transaction ended; the connection is
  // left closed.
  std::function<void(TADOConnection &)> TakeBack;
};

// The database connection: one libpq connection with transactions. Inside an
// explicit transaction every statement runs under a savepoint, so a statement
// that fails leaves the earlier work of the transaction intact.
class TADOConnection : public QObject {
  Q_OBJECT
public:
  explicit TADOConnection(QObject *parent = nullptr);
  ~TADOConnection() override;

  QString ConnectionString() const;
  // Closes an open connection first. Throws when the text is malformed.
  void SetConnectionString(const QString &text);
  bool LoginPrompt() const { return false; }

  void Open();
  void Close();
  bool Connected() const;
  // Closes and opens again on the same connection string.
  void Reconnect();
  // Takes over the open session of other (its server connection, prepared
  // statements and catalogue) after closing its own; other is left closed.
  // Refused while other has a transaction open.
  void AdoptSession(TADOConnection &other);

  void BeginTrans();
  // Begins a transaction that takes its server session only when it first
  // writes, for a window whose edit lasts from its opening while the user
  // may only look: with a lender, what it reads until then (a list read,
  // see ReadOnlyScope) goes through the shared connection, and the first
  // statement that is no such read, or a savepoint, begins the transaction
  // on a session of its own. Its commit or rollback before that has nothing
  // to end. Without a lender it begins at once.
  void BeginTransOnWrite();
  // Whether a transaction begun on write has not written yet.
  bool TransactionWaits() const { return m_transactionWaits; }
  // Begins the waiting transaction on the server now; nothing when none
  // waits. A failure (the server cannot be reached) leaves it waiting.
  void StartWaitingTransaction();
  // A COMMIT that the server answers with ROLLBACK throws: nothing was saved.
  void CommitTrans();
  void RollbackTrans();
  // True from BeginTrans or BeginTransOnWrite until the commit or rollback.
  bool InTransaction() const { return m_inTransaction || m_transactionWaits; }

  // While one lives, what is sent on the connection only reads (a list
  // opened), so a transaction waiting for its first write waits on.
  class ReadOnlyScope {
  public:
    explicit ReadOnlyScope(TADOConnection &connection);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

  private:
    TADOConnection &m_connection;
  };

  // Runs one statement and returns its result; throws EDatabaseError.
  // With prepare, the statement is prepared once per connection and reused.
  PgResult Exec(const QString &sql, const SqlParams &params = {}, bool prepare = false);
  // SQL text of one or more statements without parameters (scripts).
  void Execute(const QString &sqlText);

  // True while the server is reachable; reads what the server has sent
  // without waiting, so a connection the server dropped is noticed.
  bool IsAlive();

  // A connection that reopens when lost is opened again (AfterConnect
  // logging it in again) by the next statement sent outside of a
  // transaction once the server ended it or could not be reached; a
  // statement inside one fails, as the transaction went with the session.
  void SetReopensWhenLost(bool on) { m_reopensWhenLost = on; }
  bool ReopensWhenLost() const { return m_reopensWhenLost; }
  // True from the moment the server is found to have ended the open
  // connection until it is opened again (a failed reopen leaves it lost).
  bool Lost() const;
  // True when the session was lost with a transaction open, until the
  // transaction is rolled back or the connection opened again: no
  // statement reopens it meanwhile, so that nothing meant for the
  // transaction is written on its own.
  bool LostInTransaction() const { return m_lostInTransaction; }
  // Opens a lost connection again now; throws EDatabaseError when the
  // server cannot be reached.
  void Reopen();
  // Whether a task of the program's own (a timed refresh) should try to
  // reopen the lost connection now, so that the programs of a site do not
  // all come at a restarted server at once: its first try waits a random
  // time up to FirstReopenSpreadMs from the moment the loss is noticed, and
  // after each failed try it waits longer, up to half a minute, by a random
  // part more or less. What the user asks for tries at once.
  bool ReopenDue() const;
  // Milliseconds until ReopenDue; 0 when due.
  int ReopenDueInMs() const;
  // Milliseconds before the next try of a timed task after failed tries in
  // a row, without the random part (0: the first try).
  static int ReopenDelayMs(int failedTries);
  // The wait before a timed task's next try, its random part drawn from
  // random: the first try anywhere in [0, FirstReopenSpreadMs), evenly; a
  // later one ReopenDelayMs by up to half of it more or less.
  static int ReopenWaitMs(int failedTries, QRandomGenerator &random);
  // The spread of the first timed tries. The timed tasks of a site's
  // programs tick together (started at the same hour, or losing the server
  // at the same instant), and each new session costs the server about
  // 0.2 s of processor time (connecting and the login's bcrypt): spread
  // over 10 s, 200 programs ask 4 cores of it and 500 programs 10, for those
  // seconds only. A user at rest notices no delay: what the user does
  // reconnects at once.
  static constexpr int FirstReopenSpreadMs = 10000;

  // True when what this connection sends can be read by the server alone:
  // a Unix-domain socket, or TLS. Asks the open connection itself (its
  // socket's address family and libpq's TLS state), not the connection
  // string, which may ask for TLS that the server never gave.
  bool IsPrivateChannel() const;
  // Opens the connection when it is closed, then throws EDatabaseError when
  // a typed password would cross the network in the clear.
  void RequirePrivateChannel();

  PGconn *Handle() const;
  Catalog &Cat();

  // A connection with a lender holds a server session of its own only while
  // a transaction is open on it: BeginTrans has the lender open one (one
  // begun on write at its first write), and its end (commit or rollback)
  // gives it back. In between, everything it does goes through the lender's
  // shared connection (the program's main one), which reads what is
  // committed, as a session of its own would outside a transaction. A
  // transaction lost with its session sends nothing anywhere until it is
  // rolled back.
  void SetSessionLender(TSessionLender lender);
  // Whether what it sends goes through the lender's connection now.
  bool SharesSession() const { return sharedNow() != nullptr; }
  // The connection that carries what this one sends now: the shared one, or
  // this one.
  TADOConnection &Carrier() {
    TADOConnection *shared = sharedNow();
    return shared ? *shared : *this;
  }
  // Gives a session of its own that outlived its transaction back to the
  // lender (rolled back there).
  void GiveBackSession();

  // Runs after every successful open (session set-up of later layers).
  std::function<void(TADOConnection &)> AfterConnect;

  // Milliseconds a statement waits for another session's lock.
  static constexpr int LockTimeoutMs = 5000;

protected:
  const class ConnectionString &Parsed() const;

private:
  struct Prepared {
    QByteArray name;
  };
  TADOConnection *sharedNow() const;
  // Ends the use of a lent session once its transaction is over.
  void endTransaction();
  PgResult execDirect(const QByteArray &sql, const SqlParams &params, bool prepare);
  PgResult execInSavepoint(const QByteArray &sql, const SqlParams &params, bool prepare);
  void sendStatement(const QByteArray &sql, const SqlParams &params, const QByteArray *preparedName);
  const QByteArray *preparedNameFor(const QByteArray &sql, const SqlParams &params, bool &isNew);
  void forgetPrepared(const QByteArray &sql, const SqlParams &params);
  [[noreturn]] void raise(const PGresult *result, const QByteArray &sql);
  void checkOpen() const;
  void reopenIfLost();
  // The server ended the open session: marks it lost, and a timed task's
  // first try waits its random part from now.
  void noticeLost();
  // Close without forgetting the catalogue (the same database again).
  void closeSession();
  void simple(const char *sql);
  // BEGIN on the connection's own session (one lent for it when it shares).
  void beginOnServer();
  // Whether a statement sent now goes through the shared connection; one
  // that writes begins a waiting transaction first.
  TADOConnection *carrierOfStatement();

  QString m_connectionString;
  class ConnectionString m_parsed;
  PGconn *m_conn = nullptr;
  bool m_inTransaction = false;
  QHash<QByteArray, QByteArray> m_prepared; // statement key -> name
  int m_preparedSerial = 0;
  std::unique_ptr<Catalog> m_catalog;
  bool m_reopensWhenLost = false;
  bool m_lost = false;
  bool m_lostInTransaction = false;
  int m_failedReopens = 0;
  qint64 m_nextReopenMs = 0; // steady clock; 0: at once
  TSessionLender m_lender;
  // While the lender opens or takes back this connection's own session.
  bool m_lending = false;
  bool m_transactionWaits = false;
  int m_readOnly = 0; // ReadOnlyScope depth
};

enum class TAuthenticationMethod { amWindows, amSQL };

// The program's connection: it can tell its server, database, user and
// authentication mode, and makes sure it is usable before a checked call.
class TsaADOConnection : public TADOConnection {
  Q_OBJECT
public:
  using TADOConnection::TADOConnection;

  QString ServerName() const;
  QString DatabaseName();
  QString UserName() const;
  QString Password() const;
  // amWindows: the operating system vouches for the user (peer or GSSAPI
  // authentication, no password given); amSQL otherwise.
  TAuthenticationMethod Authentication() const;

  // True when usable; otherwise tells the user and raises the silent abort.
  bool EnsureConnected();

  // How EnsureConnected tells the user; the user interface sets it at
  // start-up. Unset, the failure is only the abort.
  static std::function<void(const QString &text)> ReportFailure;
};

// Quotes a name for SQL text: "Job", "a""b".
QByteArray QuoteIdent(const QString &name);
