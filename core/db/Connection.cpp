/*
 * Runs SQL through libpq, on a session of this object's own or on a shared connection offered by a
 * lender. Exec and Execute first choose the connection that carries the statement, reopen a lost
 * session where that is allowed, then run it directly or, inside a transaction, under a savepoint;
 * failures leave through raise. A transaction needs its own session, which beginOnServer borrows
 * and endTransaction gives back. The handle, the transaction flags and the prepared names describe
 * one session, so closeSession resets them together. TsaADOConnection adds a check that reports a
 * failed connection and aborts.
 */
#include "Connection.h"

#include "Catalog.h"
#include "Exceptions.h"
#include "RowForm.h"
#include "ServerSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace {

// Milliseconds an open waits for the server to take the connection
// (connect_timeout of the connection string when it has one): a server that
// is not there is told soon.
constexpr int kReachTimeoutMs = 10000;
// Milliseconds an open waits, once the server has taken the connection, for
// it to start the session: a busy server (everyone logging in at once)
// starts sessions slowly, and a client that gave up early would only make it
// start one more for its next try.
constexpr int kBusyServerWaitMs = 180000;

// Opens a session, waiting reachMs for the server to take the connection
// and kBusyServerWaitMs more for it to start the session; throws
// EDatabaseError (08001) when it cannot.
PGconn *connectWaiting(const char *const *keys, const char *const *values, int reachMs) {
  // The start does not block; the loop below drives it. The last argument, 0, keeps libpq from
  // reading a dbname value as a whole connection string.
  PGconn *conn = PQconnectStartParams(keys, values, 0);
  // Callers build the text before this runs, because PQfinish frees libpq's own message along with
  // the handle.
  const auto fail = [&conn](const QString &why) {
    PQfinish(conn);
    throw EDatabaseError(why, QStringLiteral("08001"));
  };
  if (!conn)
    fail(QStringLiteral("out of memory"));
  // Two clocks: this one runs from the start, the other only once the server has taken the
  // connection. Taken after 4 seconds, a session may still take 180 more, 184 in all.
  const QDeadlineTimer reach(reachMs);
  QDeadlineTimer answer(QDeadlineTimer::Forever);
  // libpq asks that a new attempt be treated as if it had last wanted to write, so the first wait
  // is for a writable socket.
  PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
  while (PQstatus(conn) != CONNECTION_BAD && polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
    // Until the server has taken the connection the short limit holds;
    // from then on the server is there and the open waits for it.
    const bool taken = PQstatus(conn) != CONNECTION_STARTED;
    // Set once, at the first sight of a taken connection; setting it each round would push the
    // limit away for ever.
    if (taken && answer.isForever())
      answer.setRemainingTime(kBusyServerWaitMs);
    const QDeadlineTimer &limit = taken ? answer : reach;
    if (limit.hasExpired())
      fail(taken ? QStringLiteral("The server is busy: it took the connection but did not start a session within "
                                  "%1 seconds. Please try again in a moment.")
                       .arg(kBusyServerWaitMs / 1000)
                 : QStringLiteral("timeout expired"));
    // Without a socket there is nothing to wait on, so libpq is simply stepped on.
    if (PQsocket(conn) < 0) {
      polled = PQconnectPoll(conn);
      continue;
    }
    // The socket is asked for anew each round, since libpq may change it when it tries another
    // address.
    pollfd wait{PQsocket(conn), short(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    // Waits at most a second at a time, then the limit is tested again. A timeout or an
    // interrupted wait does not advance libpq; only a ready socket does.
    const int ready = ::poll(&wait, 1, int(std::min<qint64>(limit.remainingTime(), 1000)));
    if (ready < 0 && errno != EINTR)
      fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (ready > 0)
      polled = PQconnectPoll(conn);
  }
  // The loop also ends on failure, so success is judged by the status and not by the loop's end.
  if (PQstatus(conn) != CONNECTION_OK)
    fail(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
  return conn;
}

constexpr const char *kSavepoint = "SAVEPOINT sa_statement";

// libpq's result format the statement asks for: 1 binary, 0 text.
int rowFormatOf(const QByteArray &sql) { return sql.startsWith(kBinaryRowsMarker) ? 1 : 0; }
constexpr const char *kRelease = "RELEASE SAVEPOINT sa_statement";
// ROLLBACK TO leaves the savepoint standing, so it is released as well; otherwise savepoints of
// this name would pile up in the transaction. Two commands in one text need PQexec, as the
// extended protocol takes one.
constexpr const char *kRollbackTo = "ROLLBACK TO SAVEPOINT sa_statement; RELEASE SAVEPOINT sa_statement";
constexpr int kMaxPrepared = 400;

QString field(const PGresult *r, int code) {
  const char *v = r ? PQresultErrorField(r, code) : nullptr;
  return v ? QString::fromUtf8(v) : QString();
}

// The same text with other parameter types needs its own prepared statement. "SELECT $1" with one
// text-format parameter of type 23 gives the SQL, a zero byte and "23t"; the letter also separates
// one type number from the next.
QByteArray statementKey(const QByteArray &sql, const SqlParams &params) {
  QByteArray key = sql;
  key += '\0';
  for (const SqlParam &p : params) {
    key += QByteArray::number(p.type);
    key += p.binary ? 'b' : 't';
  }
  return key;
}

// The parameters in the column form libpq takes. The value pointers lead into the SqlParams passed
// in, which must outlive this object. A null parameter is a null pointer, distinct from an empty
// value.
struct ParamArrays {
  std::vector<Oid> types;
  std::vector<const char *> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  explicit ParamArrays(const SqlParams &params) {
    for (const SqlParam &p : params) {
      types.push_back(p.type);
      values.push_back(p.isNull ? nullptr : p.value.constData());
      lengths.push_back(int(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
  }
  int count() const { return int(types.size()); }
};

} // namespace

// An embedded quote is doubled: a"b becomes "a""b". The result keeps its case on the server and
// names one identifier, so a dot in it does not separate a schema.
QByteArray QuoteIdent(const QString &name) {
  QByteArray utf8 = name.toUtf8();
  utf8.replace("\"", "\"\"");
  return '"' + utf8 + '"';
}

TADOConnection::TADOConnection(QObject *parent) : QObject(parent) {}

namespace {

// Marks a lender at work on the connection for as long as it lasts.
struct LendingScope {
  // While the flag is set sharedNow answers null and endTransaction does nothing, so a lender
  // working on this connection reaches its own session and cannot start the give-back again.
  bool &lending;
  explicit LendingScope(bool &flag) : lending(flag) { lending = true; }
  ~LendingScope() { lending = false; }
};

} // namespace

void TADOConnection::SetSessionLender(TSessionLender lender) { m_lender = std::move(lender); }

// Null means this connection carries the work itself. Its own session or transaction rules sharing
// out, and so does a transaction lost with its session: later statements of it would otherwise run
// on the shared connection, outside any transaction.
TADOConnection *TADOConnection::sharedNow() const {
  if (m_lending || m_conn || m_inTransaction || m_lostInTransaction || !m_lender.Shared)
    return nullptr;
  TADOConnection *shared = m_lender.Shared();
  return shared == this ? nullptr : shared;
}

// Does nothing while a transaction is open, so callers clear m_inTransaction first. A lender that
// took the session leaves no handle here and the last closeSession only resets state; one that did
// not has it closed. A standard exception from the lender is swallowed because this also runs in
// destructors.
void TADOConnection::endTransaction() {
  if (m_lending || !m_conn || !m_lender.TakeBack || m_inTransaction)
    return;
  const LendingScope lending(m_lending);
  try {
    m_lender.TakeBack(*this);
  } catch (const std::exception &) {
    closeSession();
  }
  closeSession();
}

void TADOConnection::GiveBackSession() { endTransaction(); }

QString TADOConnection::ConnectionString() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->ConnectionString();
  return m_connectionString;
}

const ConnectionString &TADOConnection::Parsed() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->Parsed();
  return m_parsed;
}

// May be the shared connection's handle, so a caller must not finish it. Null when there is no
// session.
PGconn *TADOConnection::Handle() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->Handle();
  return m_conn;
}

// The session is closed rather than given back to the lender; the server rolls back a transaction
// still open on it.
TADOConnection::~TADOConnection() { Close(); }

// The text is parsed before anything is closed, so an exception from the parser leaves the current
// session and settings as they were. The count of failed reopens starts afresh for the new target.
void TADOConnection::SetConnectionString(const QString &text) {
  auto parsed = ConnectionString::Parse(text);
  Close();
  m_connectionString = text;
  m_parsed = std::move(parsed);
  m_lost = false;
  m_lostInTransaction = false;
  m_failedReopens = 0;
  m_nextReopenMs = 0;
}

// Created at first use and kept until Close. While sharing, the shared connection's catalogue
// answers, so both see the same cached entries.
Catalog &TADOConnection::Cat() {
  if (TADOConnection *shared = sharedNow())
    return shared->Cat();
  if (!m_catalog)
    m_catalog = std::make_unique<Catalog>(*this);
  return *m_catalog;
}

void TADOConnection::Open() {
  if (TADOConnection *shared = sharedNow()) {
    shared->Open();
    return;
  }
  if (Connected())
    return;
  // A broken session still has a handle to free. The catalogue stays, which Reopen relies on.
  closeSession();
  // Keys go to libpq as separate values, so no value can add options of its
  // own; the session settings ride along in "options".
  QList<QPair<QString, QString>> pairs = m_parsed.Pairs();
  auto has = [&pairs](const char *key) {
    return std::any_of(pairs.begin(), pairs.end(),
                       [key](const auto &p) { return p.first == QLatin1String(key); });
  };
  QString options = QStringLiteral("-c lock_timeout=%1 -c DateStyle=ISO,YMD "
                                   "-c IntervalStyle=postgres -c extra_float_digits=1 "
                                   "-c client_min_messages=warning")
                        .arg(LockTimeoutMs);
  for (auto &pair : pairs)
    if (pair.first == QLatin1String("options")) {
      // The caller's own options stand before the ones built here; when a setting is given twice
      // the server takes the later one, so these win.
      options = pair.second + QLatin1Char(' ') + options;
      pair.second.clear();
    }
  pairs.removeIf([](const auto &p) { return p.first == QLatin1String("options"); });
  pairs.append({QStringLiteral("options"), options});
  if (!has("application_name")) {
    const QString app = QCoreApplication::applicationName();
    pairs.append({QStringLiteral("application_name"), app.isEmpty() ? QStringLiteral("Tavimor") : app});
  }
  // The waits are this function's own (below): libpq's single limit cannot
  // tell a server that is not there from one that is busy.
  int reachMs = kReachTimeoutMs;
  // At least two seconds: 1 gives 2000 ms and 5 gives 5000 ms, while 0 or text that is no number
  // leaves the default of 10000 ms.
  for (const auto &pair : pairs)
    if (pair.first == QLatin1String("connect_timeout") && pair.second.toInt() > 0)
      reachMs = std::max(2, pair.second.toInt()) * 1000;
  // Text is converted with toUtf8 and fromUtf8 throughout, so the session must speak UTF-8
  // whatever the connection string says.
  pairs.append({QStringLiteral("client_encoding"), QStringLiteral("UTF8")});

  // Owns the bytes that keys and values point to; it must live until connectWaiting returns.
  std::vector<QByteArray> storage;
  storage.reserve(pairs.size() * 2);
  std::vector<const char *> keys, values;
  for (const auto &[k, v] : pairs) {
    storage.push_back(k.toUtf8());
    keys.push_back(storage.back().constData());
    storage.push_back(v.toUtf8());
    values.push_back(storage.back().constData());
  }
  // libpq takes no count: a null key ends the list.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  m_conn = connectWaiting(keys.data(), values.data(), reachMs);
  // A session whose set-up failed is not left open half made.
  if (AfterConnect) {
    // The handle is already set, so the hook can run statements on this connection. Its exception
    // goes on to the caller after the session is closed, and the flags for a lost connection stay
    // as they were.
    try {
      AfterConnect(*this);
    } catch (...) {
      closeSession();
      throw;
    }
  }
  m_lost = false;
  m_lostInTransaction = false;
  m_failedReopens = 0;
  m_nextReopenMs = 0;
}

// Counts both a loss already noticed, which outlives the handle, and a handle libpq has marked bad
// that no call here has noticed yet.
bool TADOConnection::Lost() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->Lost();
  return m_lost || (m_conn && PQstatus(m_conn) != CONNECTION_OK);
}

// Doubles from one second: 1000, 2000, 4000, 8000, 16000, then 30000 from the sixth failure on.
// The inner limit keeps the shift at 5 or less however many tries failed.
int TADOConnection::ReopenDelayMs(int failedTries) {
  if (failedTries <= 0)
    return 0;
  return std::min(30000, 1000 << std::min(failedTries - 1, 5));
}

// Random, so that many clients cut off together do not return together. After three failures the
// delay is 4000 and the wait falls between 2000 and 5999 ms; before any failure it lies below
// FirstReopenSpreadMs.
int TADOConnection::ReopenWaitMs(int failedTries, QRandomGenerator &random) {
  if (failedTries <= 0)
    return int(random.bounded(FirstReopenSpreadMs));
  const int delay = ReopenDelayMs(failedTries);
  return delay / 2 + int(random.bounded(delay));
}

bool TADOConnection::ReopenDue() const { return ReopenDueInMs() == 0; }

// m_nextReopenMs is a point on the monotonic clock, and 0 means that no wait is set. A time
// already past also gives 0.
int TADOConnection::ReopenDueInMs() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->ReopenDueInMs();
  if (m_nextReopenMs == 0)
    return 0;
  return int(std::max<qint64>(0, m_nextReopenMs - QDeadlineTimer::current().deadline()));
}

// Only the first notice of a loss sets the time. Later ones must not push it back, and after a
// failed reopen the longer wait that Reopen set stands.
void TADOConnection::noticeLost() {
  if (m_lost)
    return;
  m_lost = true;
  if (m_failedReopens == 0)
    m_nextReopenMs = QDeadlineTimer::current().deadline() + ReopenWaitMs(0, *QRandomGenerator::global());
}

void TADOConnection::Reopen() {
  if (TADOConnection *shared = sharedNow()) {
    shared->Reopen();
    return;
  }
  // The same database again: what was read of its catalogue holds, and a
  // caller up the stack may be reading it right now (a look-up's first
  // statement is what found the session gone).
  closeSession();
  // Set before the try: a failed Open leaves no handle, and without this flag the connection would
  // look as if it had never been opened. Open clears it on success.
  m_lost = true;
  try {
    Open();
  } catch (const EDatabaseError &) {
    // The count is raised first, so the second failure in a row uses a delay of 2000 and waits
    // 1000 to 2999 ms. The wait only informs ReopenDue; Reopen itself does not check it.
    m_nextReopenMs = QDeadlineTimer::current().deadline() + ReopenWaitMs(++m_failedReopens, *QRandomGenerator::global());
    throw;
  }
}

// Never inside a transaction, open or lost: a new session would lack its earlier statements, and
// the rest would run without them.
void TADOConnection::reopenIfLost() {
  if (!m_reopensWhenLost || m_inTransaction || m_lostInTransaction)
    return;
  // With a handle the socket is examined; without one only a noticed loss counts. A connection
  // never opened returns here and is then refused by checkOpen.
  if (m_conn ? IsAlive() : !m_lost)
    return;
  Reopen();
}

// Table pointers handed out by the catalogue die here; procedure descriptions held through ProcRef
// live on. Only this object's own session is closed, never the shared one.
void TADOConnection::Close() {
  closeSession();
  m_catalog.reset();
}

// Prepared names exist only within their session, so they go with it. The lost flags are left
// alone, because Reopen and the transaction calls still need them.
void TADOConnection::closeSession() {
  if (m_conn)
    PQfinish(m_conn);
  m_conn = nullptr;
  m_inTransaction = false;
  m_transactionWaits = false;
  m_prepared.clear();
  setProperty(kServerSessionMarkProperty, QVariant());
}

// Reports what libpq last knew and does not look at the socket; IsAlive does.
bool TADOConnection::Connected() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->Connected();
  return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

// Private means TLS, or a Unix domain socket, which never leaves the machine. The address family
// is read from the socket in use; if that fails the answer is false.
bool TADOConnection::IsPrivateChannel() const {
  if (const TADOConnection *shared = sharedNow())
    return shared->IsPrivateChannel();
  if (!Connected())
    return false;
  if (PQsslInUse(m_conn))
    return true;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return ::getsockname(PQsocket(m_conn), reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

// Opens the connection if needed, since only a live session shows whether it uses TLS. Throws
// instead of answering, so a caller cannot go on by ignoring a result.
void TADOConnection::RequirePrivateChannel() {
  if (TADOConnection *shared = sharedNow()) {
    shared->RequirePrivateChannel();
    return;
  }
  if (!Connected())
    Open();
  if (!IsPrivateChannel())
    throw EDatabaseError(
        QStringLiteral("The connection to the server is not encrypted, so no password is sent over it.\r\n\r\n"
                       "Ask your administrator to turn on TLS on the server and set the SSL mode of the "
                       "connection to \"require\" or stronger, or connect through the server's local socket."));
}

// Unlike Reopen this also drops the catalogue, so functions and tables are read anew, and a
// failure is not counted towards the reopen wait.
void TADOConnection::Reconnect() {
  Close();
  Open();
}

void TADOConnection::AdoptSession(TADOConnection &other) {
  // Closing this connection below would destroy the very session to be taken.
  if (&other == this)
    return;
  // Tested before anything is closed, so a refusal leaves both connections unchanged.
  if (other.m_inTransaction)
    throw EDatabaseError(QStringLiteral("A connection with an open transaction cannot be handed on."));
  Close();
  m_connectionString = other.m_connectionString;
  m_parsed = other.m_parsed;
  m_conn = std::exchange(other.m_conn, nullptr);
  m_prepared = std::exchange(other.m_prepared, {});
  // The serial travels with the session, whose statements keep their names: with sa_1 to sa_7 on
  // the server the next must be sa_8, or PREPARE would meet a name in use.
  m_preparedSerial = other.m_preparedSerial;
  m_catalog = std::move(other.m_catalog);
  setProperty(kServerSessionMarkProperty, other.property(kServerSessionMarkProperty));
  m_lost = false;
  m_lostInTransaction = false;
  m_failedReopens = 0;
  m_nextReopenMs = 0;
  // The catalogue holds a pointer to its connection and would otherwise go on asking the one it
  // came from.
  if (m_catalog)
    m_catalog->Rebind(*this);
  // The handle has already moved, so this ends no session; it only resets what remains in the
  // other object.
  other.Close();
}

bool TADOConnection::IsAlive() {
  if (TADOConnection *shared = sharedNow())
    return shared->IsAlive();
  if (!Connected()) {
    // A session that libpq found broken was lost; one never opened, or
    // closed on purpose, was not.
    if (m_conn)
      noticeLost();
    return false;
  }
  // A server that went away has left an error message and end-of-file on the
  // socket; reading them marks the connection bad without a round trip.
  for (int round = 0; round < 4; ++round) {
    pollfd fd{PQsocket(m_conn), POLLIN, 0};
    // A zero timeout never waits, and silence counts as alive. A server that vanished without
    // closing the connection is therefore noticed only by a later statement.
    if (::poll(&fd, 1, 0) <= 0)
      break;
    // Notifications read here stay queued for whoever listens.
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
      break;
  }
  if (PQstatus(m_conn) == CONNECTION_OK)
    return true;
  noticeLost();
  // Kept until RollbackTrans, a successful Open or a new connection string clears it; until then
  // reopenIfLost does nothing.
  m_lostInTransaction = m_lostInTransaction || m_inTransaction;
  return false;
}

// Tests only for a handle. A broken one passes, and the statement's own failure then goes through
// raise, which records the loss.
void TADOConnection::checkOpen() const {
  if (!m_conn)
    throw EDatabaseError(QStringLiteral("The connection is not open."), QStringLiteral("08003"));
}

// For the fixed commands around transactions and savepoints. It never reopens the session, since
// they must reach the one the transaction is on.
void TADOConnection::simple(const char *sql) {
  checkOpen();
  PgResult r(PQexec(m_conn, sql));
  if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK)
    raise(r.get(), sql);
}

void TADOConnection::BeginTrans() {
  if (InTransaction())
    throw EDatabaseError(QStringLiteral("A transaction is already open on this connection."));
  beginOnServer();
}

// While sharing, only the wish is noted, and the first statement outside a ReadOnlyScope borrows a
// session and begins. Without a shared connection there is nothing to put off.
void TADOConnection::BeginTransOnWrite() {
  if (InTransaction())
    throw EDatabaseError(QStringLiteral("A transaction is already open on this connection."));
  if (sharedNow())
    m_transactionWaits = true;
  else
    beginOnServer();
}

void TADOConnection::StartWaitingTransaction() {
  if (!m_transactionWaits)
    return;
  m_transactionWaits = false;
  try {
    beginOnServer();
  } catch (...) {
    // Restored on failure, so the next statement tries to begin again instead of running on the
    // shared connection outside the transaction.
    m_transactionWaits = true;
    throw;
  }
}

TADOConnection::ReadOnlyScope::ReadOnlyScope(TADOConnection &connection) : m_connection(connection) {
  // A count rather than a flag, so scopes may be nested: the first one to end does not lift the
  // others.
  ++m_connection.m_readOnly;
}

TADOConnection::ReadOnlyScope::~ReadOnlyScope() { --m_connection.m_readOnly; }

// Null means the statement runs on this connection. Reads under a ReadOnlyScope leave a waiting
// transaction waiting and go to the shared connection; another statement starts it first, and from
// then on sharedNow answers null.
TADOConnection *TADOConnection::carrierOfStatement() {
  TADOConnection *shared = sharedNow();
  if (!shared || !m_transactionWaits || m_readOnly > 0)
    return shared;
  StartWaitingTransaction();
  return nullptr;
}

void TADOConnection::beginOnServer() {
  // A transaction never runs on the shared connection: it takes a session
  // of its own, which its end gives back.
  const bool lent = sharedNow() != nullptr;
  // Whether a session was borrowed is settled beforehand, because once this connection has its
  // own, sharedNow answers null.
  if (lent) {
    const LendingScope lending(m_lending);
    m_lender.Lend(*this);
  }
  try {
    // Must come before m_inTransaction is set, as a lost session is not reopened inside a
    // transaction.
    reopenIfLost();
    simple("BEGIN");
  } catch (...) {
    // A borrowed session goes back when BEGIN fails; m_inTransaction is still false, so
    // endTransaction does its work.
    if (lent)
      endTransaction();
    throw;
  }
  m_inTransaction = true;
}

void TADOConnection::CommitTrans() {
  // Nothing was written: there is nothing to commit.
  if (std::exchange(m_transactionWaits, false))
    return;
  if (!m_inTransaction)
    throw EDatabaseError(QStringLiteral("There is no open transaction to commit."));
  checkOpen();
  // Gives a borrowed session back on every way out from here, the throws below included.
  struct EndOnExit {
    TADOConnection &connection;
    ~EndOnExit() { connection.endTransaction(); }
  } end{*this};
  PgResult r(PQexec(m_conn, "COMMIT"));
  // A commit the server never answered may or may not have gone through:
  // the connection is not reopened behind the back of its transaction.
  m_lostInTransaction = m_lostInTransaction || PQstatus(m_conn) != CONNECTION_OK;
  // Cleared whatever the answer was, since endTransaction does nothing while it is set.
  m_inTransaction = false;
  if (r.Status() != PGRES_COMMAND_OK)
    raise(r.get(), "COMMIT");
  // An aborted transaction answers COMMIT with ROLLBACK and no error.
  if (qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
    throw EDatabaseError(QStringLiteral("The transaction could not be committed because a statement "
                                        "in it failed; none of its changes were saved."),
                         QStringLiteral("40000"), QStringLiteral("COMMIT"));
}

// May be called with no transaction open and then only clears flags. Clearing m_lostInTransaction
// lets later statements reopen a lost session again.
void TADOConnection::RollbackTrans() {
  m_transactionWaits = false;
  const bool was = m_inTransaction;
  m_inTransaction = false;
  m_lostInTransaction = false;
  struct EndOnExit {
    TADOConnection &connection;
    ~EndOnExit() { connection.endTransaction(); }
  } end{*this};
  // A broken session took its transaction with it on the server, so there is nothing to send.
  if (!was || !m_conn || PQstatus(m_conn) != CONNECTION_OK)
    return;
  PgResult r(PQexec(m_conn, "ROLLBACK"));
  if (r.Status() != PGRES_COMMAND_OK)
    raise(r.get(), "ROLLBACK");
}

// Always throws. The server's own message and state come first, then libpq's message for the
// connection, which is the only source when a send failed and there is no result. The result stays
// the caller's to free.
void TADOConnection::raise(const PGresult *result, const QByteArray &sql) {
  QString message = field(result, PG_DIAG_MESSAGE_PRIMARY);
  QString state = field(result, PG_DIAG_SQLSTATE);
  if (message.isEmpty())
    message = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "no connection").trimmed();
  if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
    // A state the server sent is kept; 08006 stands in only when the connection broke without one.
    if (state.isEmpty())
      state = QStringLiteral("08006");
    noticeLost();
    // The open transaction is recorded as lost before its flag is cleared; in the other order the
    // loss would go unrecorded.
    m_lostInTransaction = m_lostInTransaction || m_inTransaction;
    m_inTransaction = false;
    m_prepared.clear();
  }
  if (message.isEmpty())
    message = QStringLiteral("The database server did not answer.");
  throw EDatabaseError(message, state, QString::fromUtf8(sql), field(result, PG_DIAG_MESSAGE_DETAIL));
}

// Only reserves a name: when isNew is set the caller must prepare it on the server, and forget it
// if that fails. The pointer leads into the hash and holds only until the hash changes, so callers
// copy the name.
const QByteArray *TADOConnection::preparedNameFor(const QByteArray &sql, const SqlParams &params,
                                                  bool &isNew) {
  const QByteArray key = statementKey(sql, params);
  auto it = m_prepared.constFind(key);
  isNew = it == m_prepared.constEnd();
  if (isNew) {
    // At 400 entries all statements are dropped on both sides. The serial goes on counting, so no
    // name is used twice in a session.
    if (m_prepared.size() >= kMaxPrepared) {
      PgResult(PQexec(m_conn, "DEALLOCATE ALL"));
      m_prepared.clear();
    }
    it = m_prepared.insert(key, "sa_" + QByteArray::number(++m_preparedSerial));
  }
  return &it.value();
}

// Forgets the name on this side only; DEALLOCATE on the server is the caller's business.
void TADOConnection::forgetPrepared(const QByteArray &sql, const SqlParams &params) {
  m_prepared.remove(statementKey(sql, params));
}

// Only queues the statement; the caller collects the results. A prepared one carries no types
// because PREPARE fixed them, and a refused send has no result, so raise turns to the connection's
// message.
void TADOConnection::sendStatement(const QByteArray &sql, const SqlParams &params,
                                   const QByteArray *preparedName) {
  const int rows = rowFormatOf(sql);
  ParamArrays a(params);
  int ok;
  if (preparedName)
    ok = PQsendQueryPrepared(m_conn, preparedName->constData(), a.count(), a.values.data(),
                             a.lengths.data(), a.formats.data(), rows);
  else
    ok = PQsendQueryParams(m_conn, sql.constData(), a.count(), a.types.data(), a.values.data(),
                           a.lengths.data(), a.formats.data(), rows);
  if (!ok)
    raise(nullptr, sql);
}

PgResult TADOConnection::execDirect(const QByteArray &sql, const SqlParams &params, bool prepare) {
  ParamArrays a(params);
  const int rows = rowFormatOf(sql);
  if (!prepare) {
    PgResult r(PQexecParams(m_conn, sql.constData(), a.count(), a.types.data(), a.values.data(),
                            a.lengths.data(), a.formats.data(), rows));
    if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK)
      raise(r.get(), sql);
    return r;
  }
  bool isNew = false;
  const QByteArray name = *preparedNameFor(sql, params, isNew);
  if (isNew) {
    PgResult p(PQprepare(m_conn, name.constData(), sql.constData(), a.count(), a.types.data()));
    if (p.Status() != PGRES_COMMAND_OK) {
      forgetPrepared(sql, params);
      raise(p.get(), sql);
    }
  }
  PgResult r(PQexecPrepared(m_conn, name.constData(), a.count(), a.values.data(),
                            a.lengths.data(), a.formats.data(), rows));
  if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK) {
    const QString state = field(r.get(), PG_DIAG_SQLSTATE);
    // A plan made stale by a changed function or table: prepare it anew.
    if (state == QLatin1String("0A000") || state == QLatin1String("26000")) {
      PgResult(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
      forgetPrepared(sql, params);
      // The second run is unprepared and so cannot come back here, which limits the retry to one.
      // The next ordinary call prepares the statement under a new name.
      return execDirect(sql, params, false);
    }
    raise(r.get(), sql);
  }
  return r;
}

// Lets a statement fail without spoiling the whole transaction. SAVEPOINT, PREPARE when needed,
// the statement and RELEASE go out together in pipeline mode, which saves waiting for the server
// between them.
PgResult TADOConnection::execInSavepoint(const QByteArray &sql, const SqlParams &params,
                                         bool prepare) {
  bool isNew = false;
  QByteArray name;
  // Must come before pipeline mode: a full list sends DEALLOCATE ALL through PQexec, which libpq
  // refuses inside a pipeline.
  if (prepare)
    name = *preparedNameFor(sql, params, isNew);
  if (!PQenterPipelineMode(m_conn))
    raise(nullptr, sql);
  PgResult failure;
  PgResult result;
  bool prepareFailed = false;
  try {
    if (!PQsendQueryParams(m_conn, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0))
      raise(nullptr, sql);
    if (isNew) {
      ParamArrays a(params);
      if (!PQsendPrepare(m_conn, name.constData(), sql.constData(), a.count(), a.types.data()))
        raise(nullptr, sql);
    }
    sendStatement(sql, params, prepare ? &name : nullptr);
    if (!PQsendQueryParams(m_conn, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0))
      raise(nullptr, sql);
    if (!PQpipelineSync(m_conn))
      raise(nullptr, sql);

    // One result group per command, then the sync marker.
    const int commands = isNew ? 4 : 3;
    // The answers come in the order sent. With a new statement they are 0 savepoint, 1 prepare, 2
    // statement, 3 release; otherwise 0 savepoint, 1 statement, 2 release.
    for (int command = 0; command < commands; ++command) {
      // A null result ends one command's group, so each group is read to its null before moving
      // on.
      while (PGresult *raw = PQgetResult(m_conn)) {
        PgResult r(raw);
        const ExecStatusType status = r.Status();
        const bool isStatement = command == (isNew ? 2 : 1);
        // Only the first error is kept. The server skips the commands after it up to the sync, and
        // those come back as aborted, not as errors of their own.
        if (status == PGRES_FATAL_ERROR && !failure) {
          failure = std::move(r);
          prepareFailed = isNew && command == 1;
        } else if (isStatement && (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)) {
          result = std::move(r);
        }
      }
      if (PQstatus(m_conn) != CONNECTION_OK)
        break;
    }
    // libpq does not leave pipeline mode until the results are read, so everything up to the sync
    // marker is taken off. The status is read before the result is freed.
    while (PGresult *raw = PQgetResult(m_conn)) {
      const ExecStatusType status = PQresultStatus(raw);
      PQclear(raw);
      if (status == PGRES_PIPELINE_SYNC)
        break;
    }
  } catch (...) {
    PQexitPipelineMode(m_conn);
    throw;
  }
  PQexitPipelineMode(m_conn);
  if (!failure)
    return result;
  // A name reserved in this call is dropped after any failure, as PREPARE may not have run. Should
  // the statement exist on the server after all, the next call takes another number and does not
  // collide.
  if (prepare && (isNew || prepareFailed))
    forgetPrepared(sql, params);
  if (PQstatus(m_conn) == CONNECTION_OK) {
    // After an error the server refuses other work in the transaction until it is rolled back to
    // the savepoint, so this comes before the DEALLOCATE below.
    PgResult undo(PQexec(m_conn, kRollbackTo));
    if (undo.Status() != PGRES_COMMAND_OK)
      raise(undo.get(), kRollbackTo);
    const QString state = field(failure.get(), PG_DIAG_SQLSTATE);
    // Only a statement prepared in an earlier call can be stale. It runs once more without
    // preparation, under a savepoint of its own.
    if (prepare && !isNew && (state == QLatin1String("0A000") || state == QLatin1String("26000"))) {
      PgResult(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
      forgetPrepared(sql, params);
      return execInSavepoint(sql, params, false);
    }
  }
  raise(failure.get(), sql);
}

PgResult TADOConnection::Exec(const QString &sql, const SqlParams &params, bool prepare) {
  // The carrier is chosen before m_inTransaction is looked at, because choosing may start a
  // waiting transaction and so change which way the statement runs.
  if (TADOConnection *shared = carrierOfStatement())
    return shared->Exec(sql, params, prepare);
  reopenIfLost();
  checkOpen();
  const QByteArray utf8 = sql.toUtf8();
  if (m_inTransaction)
    return execInSavepoint(utf8, params, prepare);
  return execDirect(utf8, params, prepare);
}

// For text without parameters, which may hold several statements separated by semicolons; their
// results are dropped and empty text is accepted. Outside a transaction the server runs such a
// text as one unit unless it holds transaction commands of its own.
void TADOConnection::Execute(const QString &sqlText) {
  if (TADOConnection *shared = carrierOfStatement()) {
    shared->Execute(sqlText);
    return;
  }
  reopenIfLost();
  checkOpen();
  const QByteArray utf8 = sqlText.toUtf8();
  if (!m_inTransaction) {
    PgResult r(PQexec(m_conn, utf8.constData()));
    if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK &&
        r.Status() != PGRES_EMPTY_QUERY)
      raise(r.get(), utf8);
    return;
  }
  simple(kSavepoint);
  PgResult r(PQexec(m_conn, utf8.constData()));
  if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK &&
      r.Status() != PGRES_EMPTY_QUERY) {
    // The rollback comes first so that the caller finds a usable transaction. The error is not
    // lost by it, since r holds its own copy of the message.
    if (PQstatus(m_conn) == CONNECTION_OK)
      PgResult(PQexec(m_conn, kRollbackTo));
    raise(r.get(), utf8);
  }
  simple(kRelease);
}

// ---------------------------------------------------------------------------

QString TsaADOConnection::ServerName() const { return Parsed().Value(u"host"); }

// The server is asked because the connection string may name no database. This is a statement like
// any other: it can throw, and it starts a waiting transaction.
QString TsaADOConnection::DatabaseName() {
  if (Connected()) {
    PgResult r = Exec(QStringLiteral("SELECT current_database() AS \"DatabaseName\""));
    if (r.Rows() == 1)
      return QString::fromUtf8(r.Value(0, 0));
  }
  return Parsed().Value(u"dbname");
}

// On an open session what counts is whether the server asked for a password, otherwise whether the
// string has one. A string with a password thus gives amSQL before opening, but amWindows once a
// server has let the session in without asking.
TAuthenticationMethod TsaADOConnection::Authentication() const {
  if (Connected())
    return PQconnectionUsedPassword(Handle()) ? TAuthenticationMethod::amSQL
                                              : TAuthenticationMethod::amWindows;
  return Parsed().Has(u"password") ? TAuthenticationMethod::amSQL : TAuthenticationMethod::amWindows;
}

// Empty for a login without a password, even when the connection string names a user.
QString TsaADOConnection::UserName() const {
  return Authentication() == TAuthenticationMethod::amSQL ? Parsed().Value(u"user") : QString();
}

QString TsaADOConnection::Password() const {
  return Authentication() == TAuthenticationMethod::amSQL ? Parsed().Value(u"password") : QString();
}

std::function<void(const QString &text)> TsaADOConnection::ReportFailure;

namespace {

void reportFailure(const QString &text) {
  // Without a handler the text is dropped and the failure shows only through the Abort that
  // follows.
  if (TsaADOConnection::ReportFailure)
    TsaADOConnection::ReportFailure(text);
}

} // namespace

// Returns true or leaves by an exception; it never returns false. It tries at once and does not
// wait for the time that ReopenDue goes by.
bool TsaADOConnection::EnsureConnected() {
  // Sharing the program's connection: that one is made usable, as the
  // program's (logged in again when it was lost).
  if (auto *shared = qobject_cast<TsaADOConnection *>(&Carrier()); shared && shared != this)
    return shared->EnsureConnected();
  // An opened connection that stopped answering was lost, and so is one
  // that reopens when lost until it is open again (a timed task may have
  // failed to open it meanwhile); one never opened (or closed on purpose)
  // could not be established.
  if (Handle() || (Lost() && ReopensWhenLost())) {
    if (IsAlive())
      return true;
    try {
      Reopen();
      return true;
    } catch (const EDatabaseError &) {
      reportFailure(QStringLiteral("The connection to the server ") + ServerName() +
                    QStringLiteral(" has been lost and could not be re-established.\r\n\r\n"
                                   "Please check your connection."));
      // Must stand before Abort, which does not return. The loss stays noted, so a connection that
      // reopens when lost takes this branch again next time; any other has no handle left and goes
      // on to the plain Open below.
      Close();
      Abort();
    }
  }
  try {
    Open();
    return true;
  } catch (const EDatabaseError &) {
    reportFailure(QStringLiteral("The connection to the server ") + ServerName() +
                  QStringLiteral(" could not be established.\r\n\r\nPlease check your connection."));
    Abort();
  }
}
