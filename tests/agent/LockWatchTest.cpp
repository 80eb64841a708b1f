// No session holds up the others: the agent's lock watch ends a client
// session that holds a lock on the application's tables before logging in,
// or rows another user waits for outside an edit, once it has held them
// past the grace; another user's work, waiting meanwhile, then goes on. A
// program's own edit, its own short statements, and a session that merely
// stands in front of someone else's queued lock are left alone.

#include "Exceptions.h"
#include "LockWatch.h"
#include "LoginFixture.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace {

const QString kWatchPassword = QStringLiteral("Watched#42");

class LockWatchTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (1, 'Example Ltd')"));
  }
  void TearDown() override {
    if (m_watch)
      m_watch->Stop();
    m_watch.reset();
    LoginFixture::TearDown();
  }

  // A session of the ordinary client login, as a person's program has.
  std::unique_ptr<TADOConnection> Client() const {
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    return c;
  }
  std::unique_ptr<TADOConnection> LoggedIn(const QString &name) {
    if (Scalar(QStringLiteral("SELECT 1 FROM \"sa_User\" WHERE \"UserName\" = $1"), {Text(name)}) != "1")
      AddUser({name, kWatchPassword});
    auto c = Client();
    EXPECT_EQ(CheckLogin(*c, name, kWatchPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
    return c;
  }
  // The watch as the agent runs it, under the agent's own login, with a
  // grace of a second.
  void StartWatch() {
    m_watch = std::make_unique<TLockWatch>(TestServer::AgentConnectionString(DatabaseName()));
    m_watch->GraceSeconds = 1;
    m_watch->IntervalMs = 200;
    m_watch->Log = [this](const QString &line) {
      QMutexLocker lock(&m_logMutex);
      m_log << line;
    };
    m_watch->Start();
  }
  QStringList Log() const {
    QMutexLocker lock(&m_logMutex);
    return m_log;
  }
  // The log once it has a line. The minute is only a cap that keeps a watch
  // that never writes from holding the test; the test then fails on the
  // empty log.
  QStringList LogOnceWritten() const {
    QDeadlineTimer cap(60000);
    while (Log().isEmpty() && !cap.hasExpired())
      QThread::msleep(10);
    return Log();
  }
  // Whether a session is still there: a statement runs on it.
  static bool Alive(TADOConnection &c) {
    try {
      c.Exec(QStringLiteral("SELECT 1"));
      return true;
    } catch (const EDatabaseError &) {
      return false;
    }
  }
  // Another user's search of the companies, on a thread, as long as the
  // program's own lock time-out lets it wait: the rows it found, or the
  // SQLSTATE it failed with.
  std::future<QString> SearchCompanies() {
    auto searcher = LoggedIn(QStringLiteral("searcher"));
    return std::async(std::launch::async, [c = std::move(searcher)] {
      try {
        const PgResult r = c->Exec(QStringLiteral("SELECT * FROM \"Company\" WHERE \"CompanyName\" LIKE 'Ex%'"));
        return QString::number(r.Rows());
      } catch (const EDatabaseError &e) {
        return e.SqlState();
      }
    });
  }

  // The sessions the watch would end now, whatever their age: "pid user:
  // reason".
  QStringList Offenders() const {
    TADOConnection owner;
    owner.SetConnectionString(ConnStr());
    owner.Open();
    const PgResult r = owner.Exec(QStringLiteral("SELECT * FROM \"sa_LockWatch_Offenders\"(0)"));
    QStringList rows;
    for (int row = 0; row < r.Rows(); ++row)
      rows << QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(r.Value(row, 0)), QString::fromUtf8(r.Value(row, 1)),
                                              QString::fromUtf8(r.Value(row, 2)));
    return rows;
  }

  std::unique_ptr<TLockWatch> m_watch;
  mutable QMutex m_logMutex;
  QStringList m_log;
};

struct HeldLock {
  const char *label;
  bool loggedIn;
  const char *sql; // run in an open transaction, which is left open
  const char *logged; // what the log line says it held
};

class LockHeldTooLong : public LockWatchTest, public ::testing::WithParamInterface<HeldLock> {};

TEST_P(LockHeldTooLong, IsEndedWhileAnotherUsersSearchGoesOn) {
  const HeldLock &t = GetParam();
  auto holder = t.loggedIn ? LoggedIn(QStringLiteral("holder")) : Client();
  holder->Exec(QStringLiteral("BEGIN"));
  holder->Exec(QString::fromUtf8(t.sql));
  StartWatch();
  std::future<QString> search = SearchCompanies();
  // Ended after the grace, within the search's lock time-out: a search that
  // waited it out fails with lock_not_available.
  EXPECT_EQ(search.get(), QStringLiteral("1")) << "the search waited out its lock time-out";
  const QStringList log = LogOnceWritten();
  EXPECT_FALSE(Alive(*holder));
  ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log[0].contains(t.loggedIn ? QStringLiteral("the session of user holder")
                                         : QStringLiteral("a session that had not logged in")))
      << log[0].toStdString();
  EXPECT_TRUE(log[0].contains(QLatin1String(t.logged))) << log[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockHeldTooLong,
    ::testing::Values(
        // The locks a client may still take before login (stronger ones the
        // server refuses it outright).
        HeldLock{"ReadLockBeforeLogin", false, "LOCK TABLE \"Company\" IN ACCESS SHARE MODE", "before logging in"},
        HeldLock{"WriteLockBeforeLogin", false, "LOCK TABLE \"Company\" IN ROW EXCLUSIVE MODE",
                 "before logging in"}),
    [](const auto &info) { return std::string(info.param.label); });

// A change of company 1's name through the server's writer.
QString RenameCompany(const char *name) {
  return QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', '{1}', "
                        "'{CompanyName}', ARRAY['%1'], '{}', '{}', '{}')")
      .arg(QLatin1String(name));
}

TEST_F(LockWatchTest, RowsLockedOutsideAnEditAreFreedForAnotherUsersEdit) {
  auto holder = LoggedIn(QStringLiteral("holder"));
  holder->Exec(QStringLiteral("BEGIN"));
  holder->Exec(RenameCompany("Held"));
  // Logged in first: a login that takes longer than the grace is no edit.
  auto editor = LoggedIn(QStringLiteral("editor"));
  StartWatch();
  // Within the editor's lock time-out, or the change below is refused.
  editor->Exec(QStringLiteral("BEGIN"));
  EXPECT_EQ(editor->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Company', 1)")).Value(0, 0),
            QByteArray("t"));
  EXPECT_EQ(FailureState(*editor, RenameCompany("Edited")), QString());
  editor->Exec(QStringLiteral("COMMIT"));
  EXPECT_FALSE(Alive(*holder));
  const QStringList log = LogOnceWritten();
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].contains(QStringLiteral("the session of user holder"))) << log[0].toStdString();
  EXPECT_TRUE(log[0].contains(QStringLiteral("outside an edit"))) << log[0].toStdString();
}

TEST_F(LockWatchTest, AnEditHoldingItsRecordIsLeftAlone) {
  // The program's edit: the record's edit lock, its row written, the
  // transaction open while the user types; and a reader of the same table.
  auto editor = LoggedIn(QStringLiteral("editor"));
  editor->Exec(QStringLiteral("BEGIN"));
  ASSERT_EQ(editor->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Company', 1)")).Value(0, 0),
            QByteArray("t"));
  editor->Exec(RenameCompany("Being edited"));
  auto reader = LoggedIn(QStringLiteral("reader"));
  reader->Exec(QStringLiteral("BEGIN"));
  reader->Exec(QStringLiteral("SELECT * FROM \"Company\""));
  // Another user's Edit of the same record is refused by its edit lock, and
  // so is a change past the edit: neither waits on the row.
  auto other = LoggedIn(QStringLiteral("other"));
  EXPECT_EQ(other->Exec(QStringLiteral("SELECT \"Acquired\" FROM \"sa_RecordLock_Acquire\"('Company', 1)")).Value(0, 0),
            QByteArray("f"));
  EXPECT_EQ(FailureState(*other, RenameCompany("Theirs")), QStringLiteral("55P03"));
  // Whatever the grace, the watch names none of them.
  EXPECT_EQ(Offenders(), QStringList());
  EXPECT_TRUE(Alive(*editor));
  EXPECT_TRUE(Alive(*reader));
  editor->Exec(QStringLiteral("COMMIT"));
}

// Another session queues a lock behind a user's open transaction (a change
// saved, not yet committed): the user holds nothing the program's sessions
// wait for, and a client's table lock is refused before it can queue.
struct QueuedLock {
  const char *label;
  enum Who { Owner, ClientBeforeLogin, LoggedInClient } who;
  const char *refusal; // SQLSTATE the queuer gets at once, or "" when it queues
};

class QueuedBehindAUser : public LockWatchTest, public ::testing::WithParamInterface<QueuedLock> {};

TEST_P(QueuedBehindAUser, EndsNeitherSession) {
  const QueuedLock &t = GetParam();
  auto user = LoggedIn(QStringLiteral("worker"));
  user->Exec(QStringLiteral("BEGIN"));
  ASSERT_EQ(user->Exec(RenameCompany("Saved")).Value(0, 0), QByteArray("written"));
  std::unique_ptr<TADOConnection> queuer;
  if (t.who == QueuedLock::Owner) {
    queuer = std::make_unique<TADOConnection>();
    queuer->SetConnectionString(ConnStr());
    queuer->Open();
  } else {
    queuer = t.who == QueuedLock::LoggedInClient ? LoggedIn(QStringLiteral("queuer")) : Client();
  }
  const QString queuerPid = QString::fromUtf8(queuer->Exec(QStringLiteral("SELECT pg_backend_pid()")).Value(0, 0));
  queuer->Exec(QStringLiteral("SET lock_timeout = 0"));
  std::future<QString> queued = std::async(std::launch::async, [&queuer] {
    try {
      queuer->Exec(QStringLiteral("BEGIN"));
      queuer->Exec(QStringLiteral("LOCK TABLE \"Company\" IN SHARE MODE"));
      queuer->Exec(QStringLiteral("ROLLBACK"));
      return QString();
    } catch (const EDatabaseError &e) {
      return e.SqlState();
    }
  });
  // Until it either queued or was refused (the cap only keeps a fault from
  // holding the test).
  QDeadlineTimer cap(60000);
  while (queued.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
         Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = $1 AND NOT granted"), {Text(queuerPid)}) ==
             QLatin1String("0") &&
         !cap.hasExpired()) {
  }
  const bool refused = queued.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  EXPECT_EQ(refused, *t.refusal != '\0');
  EXPECT_EQ(Offenders(), QStringList());
  EXPECT_TRUE(Alive(*user));
  user->Exec(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(queued.get(), QString::fromUtf8(t.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueuedBehindAUser,
    ::testing::Values(QueuedLock{"ByTheOwner", QueuedLock::Owner, ""},
                      QueuedLock{"ByAClientBeforeLogin", QueuedLock::ClientBeforeLogin, "42501"},
                      QueuedLock{"ByALoggedInClient", QueuedLock::LoggedInClient, "42501"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
