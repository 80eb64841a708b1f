// The server's side of logging in: results, counting and locking, automatic
// login by the session's own role, the session registry, password rules and
// changes, and what the login role may see.

#include "Exceptions.h"
#include "LoginFixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace {

// The WrongPassword case below types "secret12", which differs from this only in the case of its
// first letter, so a comparison that ignored case would let it in and fail the test.
const QString kProcPassword = QStringLiteral("Secret12");
// Every refused login reads the same, whatever the reason.
const QString kProcIncorrect = QStringLiteral(
    "The user name or password is incorrect, or the account is disabled or locked. Three failed logins "
    "in a row lock an account; ask your administrator to unlock it.");
const QString kNoPassword = QStringLiteral(
    "This account has no password: it logs in automatically as the operating-system user of the same name.");
const QString kProcMustChange = QStringLiteral("The password must be changed before logging in.");
// Every refused old password reads the same too.
const QString kOldIncorrect = QStringLiteral(
    "The old password is incorrect, or the account is disabled or locked. Three wrong passwords in a row lock an "
    "account; ask your administrator to unlock it.");
// A NULL column is compared as this text, which keeps it apart from an empty string. SessionUserID
// spells the same text inside its SQL, so the two must change together.
const QString kProcNull = QStringLiteral("<null>");

// Asks on the given connection itself, because the answer belongs to the backend that runs the
// query; the same question on another connection is about another session. A session nobody has
// logged in on yields NULL, which coalesce turns into the text of kProcNull.
QString SessionUserID(TADOConnection &c) {
  return QString::fromUtf8(c.Exec(QStringLiteral("SELECT coalesce(\"sa_SessionUserID\"()::text, '<null>')")).Value(0, 0));
}

} // namespace

// Shared by all the suites below. Validate, Update and AutoLogin take the connection because their
// outcome depends on, or changes, who is logged in on it; PasswordIs reads the stored state and
// needs no particular session.
class LoginProcedures : public LoginFixture {
protected:
  // Whether the stored hash is that of the password.
  QString PasswordIs(int userId, const QString &password) const {
    // crypt takes the stored hash as its salt argument, so it repeats the hashing with the same
    // salt and settings and gives the stored value back only for the right password. The cast
    // makes the answer "true" or "false", not the "t" or "f" of a plain boolean column. An account
    // without a password gives NULL, which is neither.
    return Scalar(QStringLiteral("SELECT (crypt($2, u.\"Password\") = u.\"Password\")::text FROM \"sa_User\" u "
                                 "WHERE u.\"UserID\" = $1"),
                  {Int(userId), Text(password)});
  }
  QHash<QString, QString> Validate(TADOConnection &c, int userId, const QString &old, const QString &new1,
                                   const QString &new2) {
    // The arguments are bound by name, and their order differs from that of the C++ parameters:
    // both new passwords come first, then the old one, then the user. The old password is sent as
    // typed, whatever the parameter's name suggests.
    return Row(c,
               QStringLiteral("SELECT * FROM \"Security_ValidatePassword_ByUserID\"(\"NewPassword1\" => $1, "
                              "\"NewPassword2\" => $2, \"OldPasswordMD5\" => $3, \"UserID\" => $4)"),
               {Text(new1), Text(new2), Text(old), Int(userId)});
  }
  QHash<QString, QString> Update(TADOConnection &c, int userId, const QString &password,
                                 const std::optional<QString> &old) {
    // An empty optional sends NULL, meaning that no old password is offered at all. An optional
    // that holds an empty string is a different call: it offers an old password that happens to be
    // empty.
    return Row(c,
               QStringLiteral("SELECT * FROM \"sa_Security_UpdatePassword_ByUserID\"(\"Password\" => $1, "
                              "\"UserID\" => $2, \"OldPassword\" => $3)"),
               {Text(password), Int(userId), old ? Text(*old) : SqlParam::Null()});
  }
  // No password goes along, only a name, so a yes has to rest on what the server itself knows of
  // the session.
  QHash<QString, QString> AutoLogin(TADOConnection &c, const QString &name) {
    return Row(c, QStringLiteral("SELECT * FROM \"Security_CheckAutoLogin_ByUserName\"(\"UserName\" => $1)"),
               {Text(name)});
  }
};

// --- password login ---------------------------------------------------------

enum class TypedName { Own, OtherCase, Unknown };

// The first fields set up the account, the typed ones are what the login sends, and the rest is
// what must come back or be stored afterwards.
struct CheckLoginCase {
  const char *label;
  bool hasPassword;
  bool disabled;
  bool lockedOut;
  bool mustChange;
  TypedName typedName;
  const char *typedPassword;
  // 0 is a refusal, 1 a login, and 2 a right password that must be changed first. The answer 3,
  // for a busy server, has its own test further down.
  int success;
  // Covers the security level as well as the user id: both come back or both are NULL. They also
  // come back with answer 2, although the session is not logged in then.
  bool userIdBack;
  // Read from the account the test created, even when the name typed was a different one.
  const char *failuresAfter;
  bool sessionLoggedIn;
  QString errorStr;
};

class CheckLoginOutcome : public LoginProcedures, public ::testing::WithParamInterface<CheckLoginCase> {};

TEST_P(CheckLoginOutcome, AnswersCountsAndRegisters) {
  const CheckLoginCase &t = GetParam();
  // The label makes the name unique for each case, and the lower case makes sure that
  // name.toUpper() is a different spelling. WrongPassword, for instance, gives
  // "outcome_wrongpassword".
  const QString name = QStringLiteral("outcome_%1").arg(QLatin1String(t.label)).toLower();
  LoginUser user{name, t.hasPassword ? std::optional<QString>(kProcPassword) : std::nullopt};
  user.disabled = t.disabled;
  user.lockedOut = t.lockedOut;
  user.mustChangePassword = t.mustChange;
  // The check of SecurityLevel expects this same 7.
  user.securityLevel = 7;
  const int id = AddUser(user);
  // With Unknown the account still exists but is not the one addressed, so its count must stay at
  // 0.
  const QString typed = t.typedName == TypedName::Own         ? name
                        : t.typedName == TypedName::OtherCase ? name.toUpper()
                                                              : QStringLiteral("nobody_at_all");

  auto c = Connect();
  const auto r = CheckLogin(*c, typed, QString::fromUtf8(t.typedPassword));
  EXPECT_EQ(r.value(QStringLiteral("Success")), QString::number(t.success));
  EXPECT_EQ(r.value(QStringLiteral("ErrorStr")), t.errorStr);
  EXPECT_EQ(r.value(QStringLiteral("UserID")), t.userIdBack ? QString::number(id) : kProcNull);
  EXPECT_EQ(r.value(QStringLiteral("SecurityLevel")), t.userIdBack ? QStringLiteral("7") : kProcNull);
  EXPECT_EQ(UserField(id, QStringLiteral("FailedLoginCount")), QLatin1String(t.failuresAfter));
  EXPECT_EQ(SessionUserID(*c), t.sessionLoggedIn ? QString::number(id) : kProcNull);
}

// MustChangePassword answers 2 with the user id but registers no session, while the same account
// with a wrong password gets the ordinary refusal and a count of 1, so the duty to change is told
// only to someone who knows the password. A disabled account stays at 0 even for a wrong password,
// because only accounts that could log in are counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckLoginOutcome,
    ::testing::Values(
        CheckLoginCase{"RightPassword", true, false, false, false, TypedName::Own, "Secret12", 1, true, "0", true, kProcNull},
        CheckLoginCase{"NameInOtherCase", true, false, false, false, TypedName::OtherCase, "Secret12", 1, true, "0", true, kProcNull},
        CheckLoginCase{"WrongPassword", true, false, false, false, TypedName::Own, "secret12", 0, false, "1", false, kProcIncorrect},
        CheckLoginCase{"EmptyPassword", true, false, false, false, TypedName::Own, "", 0, false, "1", false, kProcIncorrect},
        CheckLoginCase{"UnknownUser", true, false, false, false, TypedName::Unknown, "Secret12", 0, false, "0", false, kProcIncorrect},
        CheckLoginCase{"MustChangePassword", true, false, false, true, TypedName::Own, "Secret12", 2, true, "0", false, kProcMustChange},
        CheckLoginCase{"MustChangeWrongPassword", true, false, false, true, TypedName::Own, "nope", 0, false, "1", false, kProcIncorrect},
        CheckLoginCase{"Disabled", true, true, false, false, TypedName::Own, "Secret12", 0, false, "0", false, kProcIncorrect},
        CheckLoginCase{"DisabledWrongPassword", true, true, false, false, TypedName::Own, "nope", 0, false, "0", false, kProcIncorrect},
        CheckLoginCase{"LockedOut", true, false, true, false, TypedName::Own, "Secret12", 0, false, "0", false, kProcIncorrect},
        CheckLoginCase{"NoPassword", false, false, false, false, TypedName::Own, "", 0, false, "0", false, kProcIncorrect}),
    [](const auto &info) { return std::string(info.param.label); });

// Attempts on accounts A and B in order; '+' the right password, '-' a wrong one.
struct FailureRunCase {
  const char *label;
  const char *attempts; // e.g. "A-A-B+"
  // This and the count below are about account A only; B is there to take attempts in between.
  const char *lockedAfter;
  const char *countAfter;
};

class FailureRun : public LoginProcedures, public ::testing::WithParamInterface<FailureRunCase> {};

// The count belongs to the account, not to the connection: all attempts of a case run over one
// session, whichever account they name.
TEST_P(FailureRun, LocksOnTheThirdWrongPasswordInARow) {
  const FailureRunCase &t = GetParam();
  const QString a = QStringLiteral("run_a_%1").arg(QLatin1String(t.label)).toLower();
  const QString b = QStringLiteral("run_b_%1").arg(QLatin1String(t.label)).toLower();
  const int idA = AddUser({a, kProcPassword});
  AddUser({b, kProcPassword});
  // Straight to the server: no client counts and nobody calls the lock.
  auto c = Connect();
  // Each attempt is two characters, so the step of two lands on the terminator after the last
  // pair. p[0] is tested first, which keeps p[1] from being read beyond the end. Any letter but
  // 'A' means account B, and any sign but '+' means a wrong password.
  for (const char *p = t.attempts; p[0] && p[1]; p += 2)
    CheckLogin(*c, p[0] == 'A' ? a : b, p[1] == '+' ? kProcPassword : QStringLiteral("wrong"));
  EXPECT_EQ(UserField(idA, QStringLiteral("LockedOut")), QLatin1String(t.lockedAfter));
  EXPECT_EQ(UserField(idA, QStringLiteral("FailedLoginCount")), QLatin1String(t.countAfter));
}

// RightOneInBetween has four wrong passwords, but the count runs 1, 2, 0, 1, 2 and never reaches
// three. OtherAccountBetween also has four on one connection, two for each account. After the lock
// the right password neither resets the count nor raises it, so it stays at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureRun,
    ::testing::Values(FailureRunCase{"TwoWrong", "A-A-", "false", "2"},
                      FailureRunCase{"ThreeWrong", "A-A-A-", "true", "3"},
                      FailureRunCase{"RightOneInBetween", "A-A-A+A-A-", "false", "2"},
                      FailureRunCase{"OtherAccountBetween", "A-B-A-B-", "false", "2"},
                      FailureRunCase{"RightAfterLockIsRefused", "A-A-A-A+", "true", "3"}),
    [](const auto &info) { return std::string(info.param.label); });

// The case RightAfterLockIsRefused above looks at the stored count; this one looks at what the
// caller sees: the common refusal text and a session that is still nobody's.
TEST_F(LoginProcedures, LockedAccountRefusesTheRightPasswordWithoutCounting) {
  AddUser({QStringLiteral("locked_after_three"), kProcPassword});
  auto c = Connect();
  for (int i = 0; i < 3; ++i)
    CheckLogin(*c, QStringLiteral("locked_after_three"), QStringLiteral("wrong"));
  const auto r = CheckLogin(*c, QStringLiteral("locked_after_three"), kProcPassword);
  EXPECT_EQ(r.value(QStringLiteral("Success")), QStringLiteral("0"));
  EXPECT_EQ(r.value(QStringLiteral("ErrorStr")), kProcIncorrect);
  EXPECT_EQ(SessionUserID(*c), kProcNull);
}

TEST_F(LoginProcedures, LockProcedureLocksOnlyAccountsThatFailedThreeTimes) {
  auto c = Connect();
  // Runs from no failure to one beyond the limit: 2 and 3 show where the lock begins, and 4 shows
  // that the procedure asks for at least three failures, not for exactly three.
  for (int failures = 0; failures <= 4; ++failures) {
    SCOPED_TRACE(failures);
    const QString name = QStringLiteral("lock_call_%1").arg(failures);
    const int id = AddUser({name, kProcPassword});
    // Each failure rolled back: the lock they set goes with it, the count stays.
    for (int i = 0; i < failures; ++i) {
      c->BeginTrans();
      CheckLogin(*c, name, QStringLiteral("wrong"));
      c->RollbackTrans();
    }
    // Without this the check after the call would prove nothing, since the account could already
    // have been locked by the failed logins themselves.
    ASSERT_EQ(UserField(id, QStringLiteral("LockedOut")), QStringLiteral("false"));
    c->Exec(QStringLiteral("SELECT \"Security_LockAccount_ForUsername\"(\"Username\" => $1)"), {Text(name)});
    EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), failures >= 3 ? "true" : "false");
  }
  // A name without an account is passed over silently, so a caller cannot learn from an error that
  // it does not exist.
  EXPECT_NO_THROW(c->Exec(QStringLiteral("SELECT \"Security_LockAccount_ForUsername\"(\"Username\" => $1)"),
                          {Text(QStringLiteral("nobody_at_all"))}));
}

// --- automatic login --------------------------------------------------------

enum class SentName { SessionRole, SessionRoleOtherCase, AnotherUsersName, Unknown };

// The flags belong to the account named after the session's role; the second account, used for
// AnotherUsersName, is always allowed to log in automatically.
struct AutoLoginCase {
  const char *label;
  bool autoLogin;
  bool disabled;
  bool lockedOut;
  SentName sent;
  bool expected;
};

class AutoLoginByRole : public LoginProcedures, public ::testing::WithParamInterface<AutoLoginCase> {};

TEST_P(AutoLoginByRole, SaysYesOnlyForTheSessionsOwnRole) {
  const AutoLoginCase &t = GetParam();
  // A real server role is needed, because the connection below logs on as it. It is declared
  // before the connection, so at the end of the test the connection is destroyed first and the
  // role after it.
  ServerRole role(ConnStr(), RoleName(QStringLiteral("auto_%1").arg(QLatin1String(t.label)).toLower()));
  LoginUser own{role.Name()};
  own.autoLogin = t.autoLogin;
  own.disabled = t.disabled;
  own.lockedOut = t.lockedOut;
  own.securityLevel = 4;
  const int id = AddUser(own);
  // This account has automatic login switched on and is neither disabled nor locked, so when its
  // name is refused the only reason left is that the session runs as a different role.
  LoginUser other{role.Name() + QStringLiteral("_other")};
  other.autoLogin = true;
  AddUser(other);

  const QString sent = t.sent == SentName::SessionRole            ? role.Name()
                       : t.sent == SentName::SessionRoleOtherCase ? role.Name().toUpper()
                       : t.sent == SentName::AnotherUsersName     ? other.name
                                                                  : QStringLiteral("nobody_at_all");
  auto c = Connect(&role);
  const auto r = AutoLogin(*c, sent);
  EXPECT_EQ(r.value(QStringLiteral("Login")), t.expected ? "t" : "f");
  EXPECT_EQ(r.value(QStringLiteral("UserID")), t.expected ? QString::number(id) : kProcNull);
  EXPECT_EQ(r.value(QStringLiteral("SecurityLevel")), t.expected ? QStringLiteral("4") : kProcNull);
  EXPECT_EQ(SessionUserID(*c), t.expected ? QString::number(id) : kProcNull);
}

// Each refused case differs from OwnRole in one point only, which ties the refusal to that point.
// OwnRoleOtherCase shows that the name sent is matched to the role without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLoginByRole,
    ::testing::Values(AutoLoginCase{"OwnRole", true, false, false, SentName::SessionRole, true},
                      AutoLoginCase{"OwnRoleOtherCase", true, false, false, SentName::SessionRoleOtherCase, true},
                      AutoLoginCase{"AutoLoginOff", false, false, false, SentName::SessionRole, false},
                      AutoLoginCase{"Disabled", true, true, false, SentName::SessionRole, false},
                      AutoLoginCase{"LockedOut", true, false, true, SentName::SessionRole, false},
                      AutoLoginCase{"AnotherUsersName", true, false, false, SentName::AnotherUsersName, false},
                      AutoLoginCase{"UnknownName", true, false, false, SentName::Unknown, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LoginProcedures, PeerAuthenticatedSessionLogsInOnlyAsItsOwnUser) {
  // The test server knows this process by its operating-system name, and the
  // database tool named the administrator after it.
  ASSERT_EQ(UserField(1, QStringLiteral("UserName")), SessionRole());
  // User 1 is the administrator, whose name the assertion above has just matched to the role of
  // this connection.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"AutoLogin\" = true WHERE \"UserID\" = 1"));
  LoginUser someoneElse{QStringLiteral("someone_else")};
  someoneElse.autoLogin = true;
  AddUser(someoneElse);

  auto c = Connect();
  // The refused name goes first on the same connection, which shows both that it leaves the
  // session unregistered and that it does not stand in the way of the session's own name
  // afterwards.
  EXPECT_EQ(AutoLogin(*c, someoneElse.name).value(QStringLiteral("Login")), QStringLiteral("f"));
  EXPECT_EQ(SessionUserID(*c), kProcNull);
  const auto own = AutoLogin(*c, SessionRole());
  EXPECT_EQ(own.value(QStringLiteral("Login")), QStringLiteral("t"));
  EXPECT_EQ(own.value(QStringLiteral("UserID")), QStringLiteral("1"));
  EXPECT_EQ(SessionUserID(*c), QStringLiteral("1"));
}

// --- session registry -------------------------------------------------------

TEST_F(LoginProcedures, SessionRegistryNamesLiveBackendsOnly) {
  const int id = AddUser({QStringLiteral("registry_user"), kProcPassword});
  AddUser({QStringLiteral("registry_next"), kProcPassword});
  auto first = Connect();
  auto other = Connect();
  EXPECT_EQ(SessionUserID(*first), kProcNull);
  CheckLogin(*first, QStringLiteral("registry_user"), kProcPassword);
  // Has to be read while the connection is still open; after the reset below there is no handle
  // left to ask.
  const int pid = PQbackendPID(first->Handle());
  // With a process id as argument the function tells who is logged in on that backend, so one
  // session can ask about another. NULL means nobody.
  const QString nameOfFirst = QStringLiteral("SELECT coalesce(\"sa_SessionUserName\"($1), '<null>')");

  EXPECT_EQ(SessionUserID(*first), QString::number(id));
  EXPECT_EQ(Row(*other, nameOfFirst, {Int(pid)}).values().value(0), QStringLiteral("registry_user"));
  EXPECT_EQ(SessionUserID(*other), kProcNull);

  // Closing the connection does not wait for the server process to end, hence the polling that
  // follows.
  first.reset();
  // Until the backend has gone (the cap only keeps a fault from holding the
  // test).
  QDeadlineTimer cap(60000);
  // Each round asks the server afresh whether the process id is still listed. If the time runs out
  // the loop simply ends, and the expectation after it decides the test.
  while (Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1"), {Int(pid)}) != "0" &&
         !cap.hasExpired())
    QThread::msleep(10);
  // An ended backend speaks for nobody, even before its row is cleaned away.
  EXPECT_EQ(Row(*other, nameOfFirst, {Int(pid)}).values().value(0), kProcNull);
  // Removing the row is the work of this next login. The count after it reads the table directly,
  // because the function already answers NULL for an ended backend and could not show whether the
  // row is gone.
  CheckLogin(*other, QStringLiteral("registry_next"), kProcPassword);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_Session\" WHERE \"BackendPID\" = $1"), {Int(pid)}),
            QStringLiteral("0"));
}

// A login removes the rows of backends that have ended, judged from the
// list of backends; a transaction keeps the first list it read. A session
// that logged in after another login's transaction first read the list
// stays logged in when that login goes on (as under load, when a login
// waits between the two).
TEST_F(LoginProcedures, ALoginDoesNotRemoveASessionThatLoggedInWhileItWaited) {
  const int early = AddUser({QStringLiteral("slow_login"), kProcPassword});
  const int late = AddUser({QStringLiteral("quick_login"), kProcPassword});
  auto slow = Connect();
  slow->BeginTrans();
  // Fixes the list of backends for the rest of this transaction. The quick session must connect
  // only after this read, or it would be on the list and the test would no longer meet the case it
  // is about.
  slow->Exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity"));

  auto quick = Connect();
  CheckLogin(*quick, QStringLiteral("quick_login"), kProcPassword);
  // Makes sure there is a registered session that could be lost; without it the last check might
  // fail for an unrelated reason.
  ASSERT_EQ(SessionUserID(*quick), QString::number(late));

  // This login cleans the registry while its own transaction still sees the old list, on which the
  // backend of the quick session is missing although it is alive.
  CheckLogin(*slow, QStringLiteral("slow_login"), kProcPassword);
  // A row deleted by mistake would stay visible to the quick session until the commit, so both
  // sessions are checked only afterwards.
  slow->CommitTrans();
  EXPECT_EQ(SessionUserID(*slow), QString::number(early));
  EXPECT_EQ(SessionUserID(*quick), QString::number(late));
}

// After a server restart every row of the registry is stale and every
// program logs in at once: a login leaves the stale rows another login is
// removing to it, instead of waiting for them past its lock wait and being
// refused.
TEST_F(LoginProcedures, LoginsAfterARestartDoNotWaitForEachOthersCleaning) {
  const int id = AddUser({QStringLiteral("restart_user"), kProcPassword});
  // Backends that ended with the server: process ids no backend has now.
  Sql(QStringLiteral("INSERT INTO \"sa_Session\" (\"BackendPID\", \"BackendStart\", \"UserID\", \"UserName\") "
                     "SELECT p, now() - interval '1 day', $1, 'restart_user' FROM generate_series(-20, -1) p"),
      {Int(id)});
  auto cleaning = Connect();
  cleaning->BeginTrans();
  // Locks the ten rows from -20 to -11 and holds them until the rollback, as a login in the middle
  // of its cleaning would. The rows from -10 to -1 stay free.
  cleaning->Exec(QStringLiteral("SELECT 1 FROM \"sa_Session\" WHERE \"BackendPID\" < -10 FOR UPDATE"));

  auto arriving = Connect();
  // The login has to succeed while the other transaction is still open. Had it waited for the
  // locked rows, nothing in this test would release them before it gave up.
  EXPECT_EQ(CheckLogin(*arriving, QStringLiteral("restart_user"), kProcPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  EXPECT_EQ(SessionUserID(*arriving), QString::number(id));
  // What the other login holds is still there; the rest is gone.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"BackendPID\"::text, ',' ORDER BY \"BackendPID\") "
                                  "FROM \"sa_Session\" WHERE \"BackendPID\" < 0")),
            QStringLiteral("-20,-19,-18,-17,-16,-15,-14,-13,-12,-11"));
  // Only the locks end here; the ten rows are still in the table. The next login, made on a
  // session that is already logged in, finds them free and removes them.
  cleaning->RollbackTrans();
  CheckLogin(*arriving, QStringLiteral("restart_user"), kProcPassword);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_Session\" WHERE \"BackendPID\" < 0")),
            QStringLiteral("0"));
}

// On a busy server another login may be removing the stale registry row of
// the process id this login's backend now has. The login waits for it a
// while; held longer, the login answers that the server is busy, not that
// the password is wrong, and counts no failed login. Once it is free the
// same login goes in.
TEST_F(LoginProcedures, ALoginWhoseRegistryRowIsHeldHearsTheServerIsBusyNotARefusal) {
  const int id = AddUser({QStringLiteral("busy_login"), kProcPassword});
  auto arriving = Connect();
  // Taken from the session that is about to log in, so that the row inserted below carries the
  // very process id under which this login has to register itself.
  const int backend = QByteArray(arriving->Exec(QStringLiteral("SELECT pg_backend_pid()")).Value(0, 0)).toInt();
  // An ended backend that had the same process id.
  Sql(QStringLiteral("INSERT INTO \"sa_Session\" (\"BackendPID\", \"BackendStart\", \"UserID\", \"UserName\") "
                     "VALUES ($1, now() - interval '1 day', $2, 'busy_login')"),
      {Int(backend), Int(id)});
  auto cleaning = Connect();
  cleaning->BeginTrans();
  // Unlike in the test before, the locked row cannot be skipped: it occupies the place of the row
  // this login needs.
  cleaning->Exec(QStringLiteral("SELECT 1 FROM \"sa_Session\" WHERE \"BackendPID\" = $1 FOR UPDATE"), {Int(backend)});

  // The password is right, so a refusal with 0 would mislead the user, and a counted failure would
  // bring the account closer to its lock without cause.
  const auto busy = CheckLogin(*arriving, QStringLiteral("busy_login"), kProcPassword);
  EXPECT_EQ(busy.value(QStringLiteral("Success")), QStringLiteral("3"));
  EXPECT_EQ(busy.value(QStringLiteral("ErrorStr")),
            QStringLiteral("The server is busy and could not complete your login. Please try again in a moment."));
  EXPECT_EQ(busy.value(QStringLiteral("UserID")), kProcNull);
  EXPECT_EQ(UserField(id, QStringLiteral("FailedLoginCount")), QStringLiteral("0"));
  EXPECT_EQ(SessionUserID(*arriving), kProcNull);

  // The stale row is still there after the rollback, so the second login also has to replace it
  // with its own.
  cleaning->RollbackTrans();
  EXPECT_EQ(CheckLogin(*arriving, QStringLiteral("busy_login"), kProcPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  EXPECT_EQ(SessionUserID(*arriving), QString::number(id));
}

// --- password rules ---------------------------------------------------------

struct ValidateCase {
  const char *label;
  // A sum of switches, as the cases show: 1 asks for eight characters, 2 for both upper and lower
  // case, 4 for a digit. 7 turns on all three and 0 none.
  int rule;
  QString oldTyped;
  QString new1;
  QString new2;
  bool pass;
  // Looked at only for a refusal; a password that passes must come with a NULL message.
  QString msg;
};

class ValidatePassword : public LoginProcedures, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(ValidatePassword, ChecksOldPasswordAgreementAndRules) {
  const ValidateCase &t = GetParam();
  const int id = AddUser({QStringLiteral("validate_%1").arg(QLatin1String(t.label)).toLower(),
                          QStringLiteral("OldPass1")});
  // Set for every case, including 0, so that no case depends on the rule that was in force before.
  SetOption(QStringLiteral("PasswordRule"), QString::number(t.rule));
  auto c = Connect();
  const auto r = Validate(*c, id, t.oldTyped, t.new1, t.new2);
  EXPECT_EQ(r.value(QStringLiteral("Pass")), t.pass ? "t" : "f");
  EXPECT_EQ(r.value(QStringLiteral("Msg")), t.pass ? kProcNull : t.msg);
  // Validation only judges: the stored password must still be the old one, even when the new one
  // passes.
  EXPECT_EQ(PasswordIs(id, QStringLiteral("OldPass1")), QStringLiteral("true"));
  // Only a wrong old password counts as a failed login. Mistakes in the new password, such as two
  // entries that differ or one that is too short, leave the count at 0.
  EXPECT_EQ(UserField(id, QStringLiteral("FailedLoginCount")), t.msg == kOldIncorrect ? "1" : "0");
}

// The three rule messages are also joined in AllRulesBroken, one to a line and in this order:
// length, letter case, digit.
const QString kTooShort = QStringLiteral("The new password must be at least 8 characters long.");
const QString kCases = QStringLiteral("The new password must contain both upper-case and lower-case letters.");
const QString kDigit = QStringLiteral("The new password must contain at least one digit.");

// SevenCharactersOfTwoBytes takes 14 bytes in UTF-8 and is still too short, so the length is
// counted in characters. EightCharacters passes without a capital or a digit because rule 1 asks
// for neither. An empty new password is refused even under rule 0, where a single "a" is enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatePassword,
    ::testing::Values(
        ValidateCase{"WrongOldPassword", 0, "oldpass1", "NewPass12", "NewPass12", false, kOldIncorrect},
        ValidateCase{"NewOnesDiffer", 0, "OldPass1", "NewPass12", "NewPass13", false,
                     "The new password and its verification do not match."},
        ValidateCase{"NewOneEmpty", 0, "OldPass1", "", "", false, "Please enter a new password."},
        ValidateCase{"NoRules", 0, "OldPass1", "a", "a", true, {}},
        ValidateCase{"SevenCharacters", 1, "OldPass1", "Abcdef1", "Abcdef1", false, kTooShort},
        ValidateCase{"EightCharacters", 1, "OldPass1", "abcdefgh", "abcdefgh", true, {}},
        ValidateCase{"SevenCharactersOfTwoBytes", 1, "OldPass1", "ÄÖÜäöüß", "ÄÖÜäöüß", false, kTooShort},
        ValidateCase{"LowerCaseOnly", 2, "OldPass1", "abcdefgh", "abcdefgh", false, kCases},
        ValidateCase{"UpperCaseOnly", 2, "OldPass1", "ABCDEFGH", "ABCDEFGH", false, kCases},
        ValidateCase{"BothCases", 2, "OldPass1", "abcdEfgh", "abcdEfgh", true, {}},
        ValidateCase{"NoDigit", 4, "OldPass1", "abcdefgh", "abcdefgh", false, kDigit},
        ValidateCase{"Digit", 4, "OldPass1", "abcdefg1", "abcdefg1", true, {}},
        ValidateCase{"AllRulesBroken", 7, "OldPass1", "abc", "abc", false,
                     kTooShort + QLatin1Char('\n') + kCases + QLatin1Char('\n') + kDigit},
        ValidateCase{"AllRulesKept", 7, "OldPass1", "Abcdefg1", "Abcdefg1", true, {}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LoginProcedures, WrongOldPasswordsCountTowardsTheLock) {
  const int id = AddUser({QStringLiteral("validate_lock"), QStringLiteral("OldPass1")});
  auto c = Connect();
  // The new passwords agree and are acceptable, so the old one is the only thing that can fail,
  // and each round adds one to the same count that failed logins use.
  for (int i = 0; i < 3; ++i)
    Validate(*c, id, QStringLiteral("guess%1").arg(i), QStringLiteral("NewPass12"), QStringLiteral("NewPass12"));
  EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), QStringLiteral("true"));
  // Now the right old password meets the locked account and gets the same text as a wrong one.
  const auto r = Validate(*c, id, QStringLiteral("OldPass1"), QStringLiteral("NewPass12"), QStringLiteral("NewPass12"));
  EXPECT_EQ(r.value(QStringLiteral("Pass")), QStringLiteral("f"));
  EXPECT_EQ(r.value(QStringLiteral("Msg")), kOldIncorrect);
}

// --- password change --------------------------------------------------------

enum class ChangeSession { None, TheUser, Administrator, AnotherUser };

struct UpdateCase {
  const char *label;
  ChangeSession session;
  // Without a value the call offers no old password, which only an administrator's session may do.
  std::optional<QString> old;
  bool targetLocked;
  bool changed;
  QString msg;      // refusal returned
  QString sqlState; // refusal raised
};

class UpdatePassword : public LoginProcedures, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdatePassword, NeedsTheOldPasswordOrAnAdministrator) {
  const UpdateCase &t = GetParam();
  const QString prefix = QStringLiteral("update_%1").arg(QLatin1String(t.label)).toLower();
  LoginUser target{prefix, QStringLiteral("OldPass1")};
  // Set so that the end of the test can tell whether the change has cleared the duty or left it.
  target.mustChangePassword = true;
  target.lockedOut = t.targetLocked;
  const int id = AddUser(target);
  LoginUser admin{prefix + QStringLiteral("_admin"), kProcPassword};
  // Level 1 is what makes this account an administrator here; the "_other" account keeps the level
  // it gets by default and is refused.
  admin.securityLevel = 1;
  AddUser(admin);
  AddUser({prefix + QStringLiteral("_other"), kProcPassword});

  auto c = Connect();
  if (t.session == ChangeSession::Administrator)
    CheckLogin(*c, admin.name, kProcPassword);
  else if (t.session == ChangeSession::AnotherUser)
    CheckLogin(*c, prefix + QStringLiteral("_other"), kProcPassword);
  else if (t.session == ChangeSession::TheUser) {
    // With the duty to change still set, the login would answer 2 and register no session, so it
    // is lifted first. That is why the last check of this test leaves this case out.
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"MustChangePassword\" = false WHERE \"UserID\" = $1"), {Int(id)});
    CheckLogin(*c, prefix, QStringLiteral("OldPass1"));
  }
  const QString sessionBefore = SessionUserID(*c);

  QString state;
  QHash<QString, QString> r;
  // A refusal comes in one of two ways: a wrong old password is returned as a message, while a
  // missing right raises an error. If nothing is thrown the state stays empty and must match an
  // empty expectation; if something is, the row stays empty and its message is not compared.
  try {
    r = Update(*c, id, QStringLiteral("NewPass12"), t.old);
  } catch (const EDatabaseError &e) {
    state = e.SqlState();
  }
  EXPECT_EQ(state, t.sqlState);
  if (t.sqlState.isEmpty()) {
    EXPECT_EQ(r.value(QStringLiteral("Msg")), t.msg.isEmpty() ? kProcNull : t.msg);
  }
  // Both passwords are tried, so the stored hash must belong to exactly the expected one and
  // cannot have turned into something else.
  EXPECT_EQ(PasswordIs(id, QStringLiteral("NewPass12")), t.changed ? "true" : "false");
  EXPECT_EQ(PasswordIs(id, QStringLiteral("OldPass1")), t.changed ? "false" : "true");
  // Proving the old password completes the login; an administrator's reset
  // leaves both the session and the user's duty to change it alone.
  const bool byOldPassword = t.changed && t.old.has_value();
  // In OwnOldPassword the session goes from nobody to the user. In AdministratorWithoutOld it is
  // the administrator's before and after.
  EXPECT_EQ(SessionUserID(*c), byOldPassword ? QString::number(id) : sessionBefore);
  if (t.session != ChangeSession::TheUser) {
    EXPECT_EQ(UserField(id, QStringLiteral("MustChangePassword")), byOldPassword ? "false" : "true");
  }
}

// An old password that is offered has to be right, even from an administrator, who could have left
// it out. TheUserWithoutOld shows that being logged in as the account's owner does not replace the
// old password. 42501 is the SQLSTATE for insufficient privilege.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdatePassword,
    ::testing::Values(
        UpdateCase{"OwnOldPassword", ChangeSession::None, QStringLiteral("OldPass1"), false, true, {}, {}},
        UpdateCase{"WrongOldPassword", ChangeSession::None, QStringLiteral("oldpass1"), false, false, kOldIncorrect, {}},
        UpdateCase{"WrongOldPasswordAsAdministrator", ChangeSession::Administrator, QStringLiteral("x"), false, false,
                   kOldIncorrect, {}},
        UpdateCase{"LockedOwner", ChangeSession::None, QStringLiteral("OldPass1"), true, false, kOldIncorrect, {}},
        UpdateCase{"AdministratorWithoutOld", ChangeSession::Administrator, std::nullopt, false, true, {}, {}},
        UpdateCase{"AnotherUserWithoutOld", ChangeSession::AnotherUser, std::nullopt, false, false, {}, "42501"},
        UpdateCase{"TheUserWithoutOld", ChangeSession::TheUser, std::nullopt, false, false, {}, "42501"},
        UpdateCase{"NobodyWithoutOld", ChangeSession::None, std::nullopt, false, false, {}, "42501"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LoginProcedures, AccountWithoutPasswordGetsOneOnlyFromItsOwnSession) {
  // The same calls run twice with the same arguments; only the session differs, so it alone
  // explains the different outcome.
  for (const bool ownSession : {false, true}) {
    SCOPED_TRACE(ownSession);
    ServerRole role(ConnStr(), RoleName(ownSession ? QStringLiteral("nopw_own") : QStringLiteral("nopw_other")));
    LoginUser user{role.Name()};
    user.autoLogin = true;
    const int id = AddUser(user);
    // Without a role the connection is made as the fixture's usual user, who is not the owner of
    // this account.
    auto c = ownSession ? Connect(&role) : Connect();
    if (ownSession) {
      ASSERT_EQ(AutoLogin(*c, role.Name()).value(QStringLiteral("Login")), QStringLiteral("t"));
    }
    const auto check = Validate(*c, id, QString(), QStringLiteral("NewPass12"), QStringLiteral("NewPass12"));
    EXPECT_EQ(check.value(QStringLiteral("Pass")), ownSession ? "t" : "f");
    // QString() becomes an optional that holds a value, so this offers an empty old password and
    // does not count as a call without one, which would raise an error here instead of returning a
    // message.
    const auto r = Update(*c, id, QStringLiteral("NewPass12"), QString());
    EXPECT_EQ(r.value(QStringLiteral("Msg")), ownSession ? kProcNull : kOldIncorrect);
    EXPECT_EQ(UserField(id, QStringLiteral("Password")) == kProcNull, !ownSession);
    // Ends the session before the role is destroyed at the end of the round.
    c.reset();
  }
}

// What an old password meets on an account that cannot be proven by it.
enum class OldPasswordAccount { Unknown, Disabled, Locked, NoPassword, WrongPassword };

struct OldPasswordRefusalCase {
  const char *label;
  OldPasswordAccount account;
};

class OldPasswordRefusal : public LoginProcedures, public ::testing::WithParamInterface<OldPasswordRefusalCase> {
protected:
  // A call's result and how many password hashes it computed; each refusal
  // spends one, so that none answers faster than a wrong password does.
  QHash<QString, QString> Counted(TADOConnection &c, const std::function<QHash<QString, QString>()> &call) {
    // The counts not yet sent to the statistics may include earlier
    // transactions': the difference is this call's.
    const auto hashes = [&c] {
      // The view lists a function only once it has been called and counted, so the sum over no
      // rows is NULL and coalesce makes it 0.
      return QByteArray(c.Exec(QStringLiteral("SELECT coalesce(sum(calls), 0) FROM pg_stat_xact_user_functions "
                                              "WHERE funcname = 'crypt'"))
                            .Value(0, 0))
          .toInt();
    };
    // crypt is written in C, and the narrower setting 'pl' would count procedural-language
    // functions only.
    c.Execute(QStringLiteral("SET track_functions = 'all'"));
    // The view reports on the current transaction, so both readings and the call between them must
    // share one; otherwise the difference would say nothing about the call.
    c.BeginTrans();
    const int before = hashes();
    QHash<QString, QString> r = call();
    // The number travels in the same row as the call's own columns, so the test can read it like
    // any of them.
    r.insert(QStringLiteral("Hashes"), QString::number(hashes() - before));
    c.CommitTrans();
    return r;
  }
};

TEST_P(OldPasswordRefusal, ReadsAndCostsTheSameWhateverTheAccount) {
  const OldPasswordRefusalCase &t = GetParam();
  const QString name = QStringLiteral("refusal_%1").arg(QLatin1String(t.label)).toLower();
  LoginUser user{name, QStringLiteral("OldPass1")};
  user.disabled = t.account == OldPasswordAccount::Disabled;
  user.lockedOut = t.account == OldPasswordAccount::Locked;
  if (t.account == OldPasswordAccount::NoPassword) {
    user.password = std::nullopt;
    user.autoLogin = true;
  }
  int id = AddUser(user);
  // Creating the account and deleting it again leaves an id that was valid once and now belongs to
  // nobody.
  if (t.account == OldPasswordAccount::Unknown) {
    Sql(QStringLiteral("DELETE FROM \"sa_User\" WHERE \"UserID\" = $1"), {Int(id)});
  }
  // Every account but the one for WrongPassword gets the password it was created with, or would
  // have had, so its refusal comes from the state of the account and not from the typing.
  const QString typed =
      t.account == OldPasswordAccount::WrongPassword ? QStringLiteral("oldpass1") : QStringLiteral("OldPass1");
  auto c = Connect();

  const auto check = Counted(*c, [&] { return Validate(*c, id, typed, QStringLiteral("NewPass12"), QStringLiteral("NewPass12")); });
  EXPECT_EQ(check.value(QStringLiteral("Pass")), QStringLiteral("f"));
  EXPECT_EQ(check.value(QStringLiteral("Msg")), kOldIncorrect);
  // One hash is expected even where there is no stored one to compare with, as for the deleted
  // account and the one without a password.
  EXPECT_EQ(check.value(QStringLiteral("Hashes")), QStringLiteral("1"));

  // Goes through the second procedure that accepts an old password, which must refuse with the
  // same text and at the same cost as the first.
  const auto update = Counted(*c, [&] { return Update(*c, id, QStringLiteral("NewPass12"), typed); });
  EXPECT_EQ(update.value(QStringLiteral("Msg")), kOldIncorrect);
  EXPECT_EQ(update.value(QStringLiteral("Hashes")), QStringLiteral("1"));
  EXPECT_EQ(SessionUserID(*c), kProcNull);

  if (t.account != OldPasswordAccount::Unknown) {
    // Compared with "not true" because the account without a password gives NULL here, not
    // "false". The wrong password is counted twice, once by each procedure, which stays one short
    // of the lock.
    EXPECT_NE(PasswordIs(id, QStringLiteral("NewPass12")), QStringLiteral("true"));
    // Only a wrong password of an account that may log in counts.
    EXPECT_EQ(UserField(id, QStringLiteral("FailedLoginCount")),
              t.account == OldPasswordAccount::WrongPassword ? "2" : "0");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldPasswordRefusal,
    ::testing::Values(OldPasswordRefusalCase{"UnknownUser", OldPasswordAccount::Unknown},
                      OldPasswordRefusalCase{"Disabled", OldPasswordAccount::Disabled},
                      OldPasswordRefusalCase{"LockedOut", OldPasswordAccount::Locked},
                      OldPasswordRefusalCase{"NoPassword", OldPasswordAccount::NoPassword},
                      OldPasswordRefusalCase{"WrongPassword", OldPasswordAccount::WrongPassword}),
    [](const auto &info) { return std::string(info.param.label); });

struct ProcLengthCase {
  const char *label;
  int length;
};

class PasswordLength : public LoginProcedures, public ::testing::WithParamInterface<ProcLengthCase> {};

TEST_P(PasswordLength, IsKeptWhole) {
  const ProcLengthCase &t = GetParam();
  QString password;
  // Runs through the alphabet again and again, so a length of 50 gives a to z followed by a to x.
  for (int i = 0; i < t.length; ++i)
    password += QLatin1Char(char('a' + i % 26));
  const QString name = QStringLiteral("length_%1").arg(t.length);
  const int id = AddUser({name, QStringLiteral("OldPass1")});
  auto c = Connect();
  EXPECT_EQ(Update(*c, id, password, QStringLiteral("OldPass1")).value(QStringLiteral("Msg")), kProcNull);
  // Only the last character is changed, to one that the loop never produces. If the password were
  // cut anywhere on its way to the hash, this login would succeed.
  EXPECT_EQ(CheckLogin(*c, name, password.chopped(1) + QLatin1Char('#')).value(QStringLiteral("Success")),
            QStringLiteral("0"));
  EXPECT_EQ(CheckLogin(*c, name, password).value(QStringLiteral("Success")), QStringLiteral("1"));
  // The old-password check must take the whole length too. The new password "x" would break every
  // password rule, so this line relies on none being in force.
  EXPECT_EQ(Validate(*c, id, password, QStringLiteral("x"), QStringLiteral("x")).value(QStringLiteral("Pass")),
            QStringLiteral("t"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordLength,
                         ::testing::Values(ProcLengthCase{"One", 1}, ProcLengthCase{"OldPasswordLimit", 16},
                                           ProcLengthCase{"NewPasswordLimit", 32}, ProcLengthCase{"StoredLimit", 50}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- names that are awkward in SQL ------------------------------------------

struct NameCase {
  const char *label;
  QString name;
};

class UnusualUserName : public LoginProcedures, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnusualUserName, LogsInAndIsRegisteredAsIs) {
  const NameCase &t = GetParam();
  const int id = AddUser({t.name, kProcPassword});
  // Counted before the names are used, and compared at the end: the name in StatementText contains
  // a DELETE and must not have removed any account.
  const QString users = Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\""));
  auto c = Connect();
  const auto r = CheckLogin(*c, t.name, kProcPassword);
  EXPECT_EQ(r.value(QStringLiteral("Success")), QStringLiteral("1"));
  EXPECT_EQ(r.value(QStringLiteral("UserID")), QString::number(id));
  // The name must come back character for character. PostgreSQL's own type for names holds 63
  // bytes, so the name of 200 characters would return shortened if it passed through that type.
  EXPECT_EQ(Row(*c, QStringLiteral("SELECT \"sa_SessionUserName\"()")).values().value(0), t.name);
  EXPECT_NO_THROW(c->Exec(QStringLiteral("SELECT \"Security_LockAccount_ForUsername\"(\"Username\" => $1)"),
                          {Text(t.name)}));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\"")), users);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusualUserName,
    ::testing::Values(NameCase{"TwoHundredCharacters", QString(200, QLatin1Char('n'))},
                      NameCase{"Quotes", QStringLiteral("O'Brien \"Bob\"")},
                      NameCase{"StatementText", QStringLiteral("x'); DELETE FROM \"sa_User\"; --")},
                      NameCase{"Backslash", QStringLiteral("DOMAIN\\user")}),
    [](const auto &info) { return std::string(info.param.label); });

// --- hashes stay on the server ----------------------------------------------

TEST_F(LoginProcedures, NoProcedureReturnsAHash) {
  const int id = AddUser({QStringLiteral("hash_probe"), kProcPassword});
  LoginUser must{QStringLiteral("hash_must"), kProcPassword};
  must.mustChangePassword = true;
  AddUser(must);
  LoginUser disabled{QStringLiteral("hash_disabled"), kProcPassword};
  disabled.disabled = true;
  AddUser(disabled);
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"AutoLogin\" = true WHERE \"UserID\" = 1"));

  const QString login = QStringLiteral("SELECT * FROM \"Security_CheckLogin_ByUserName\"($1, $2)");
  // The calls run in this order on one connection. The password change comes after the calls that
  // still use the old password, and there is just one wrong login and one wrong validation, too
  // few to lock the account before the change reaches its successful end.
  const std::vector<std::pair<QString, SqlParams>> calls = {
      {login, {Text(QStringLiteral("hash_probe")), Text(kProcPassword)}},
      {login, {Text(QStringLiteral("hash_probe")), Text(QStringLiteral("wrong"))}},
      {login, {Text(QStringLiteral("hash_must")), Text(kProcPassword)}},
      {login, {Text(QStringLiteral("hash_disabled")), Text(kProcPassword)}},
      {QStringLiteral("SELECT * FROM \"Security_CheckAutoLogin_ByUserName\"($1)"), {Text(SessionRole())}},
      {QStringLiteral("SELECT * FROM \"Security_ValidatePassword_ByUserID\"($1, $1, $2, $3)"),
       {Text(QStringLiteral("NewPass12")), Text(kProcPassword), Int(id)}},
      {QStringLiteral("SELECT * FROM \"Security_ValidatePassword_ByUserID\"($1, $1, $2, $3)"),
       {Text(QStringLiteral("NewPass12")), Text(QStringLiteral("wrong")), Int(id)}},
      {QStringLiteral("SELECT * FROM \"sa_Security_UpdatePassword_ByUserID\"($1, $2, $3)"),
       {Text(QStringLiteral("NewPass12")), Int(id), Text(kProcPassword)}},
      {QStringLiteral("SELECT * FROM \"Security_LockAccount_ForUsername\"($1)"), {Text(QStringLiteral("hash_probe"))}},
      {QStringLiteral("SELECT \"sa_SessionUserID\"(), \"sa_SessionUserName\"()"), {}},
  };
  auto c = Connect();
  for (const auto &[sql, params] : calls) {
    SCOPED_TRACE(sql.toStdString());
    const PgResult r = c->Exec(sql, params);
    // Looks at every column of every row, so a column added to a result later is covered as well.
    // "$2" is how bcrypt hashes begin.
    for (int row = 0; row < r.Rows(); ++row)
      for (int col = 0; col < r.Columns(); ++col)
        EXPECT_FALSE(QByteArray(r.Value(row, col)).contains("$2")) << r.Value(row, col);
  }
}

TEST_F(LoginProcedures, LoginRoleReachesUsersOnlyThroughTheFunctions) {
  ServerRole role(ConnStr(), RoleName(QStringLiteral("reader")));
  AddUser({QStringLiteral("reader_target"), kProcPassword});
  auto c = Connect(&role);
  // Direct access to the two tables and the inner helper functions. The insert and the call of the
  // register function would each make this backend user 1 without a password.
  const char *const refused[] = {
      "SELECT \"Password\" FROM \"sa_User\"",
      "SELECT * FROM \"sa_Session\"",
      "INSERT INTO \"sa_Session\" VALUES (pg_backend_pid(), now(), 1, 'x')",
      "SELECT \"sa_Session_Register\"(1)",
      "SELECT * FROM \"sa_User_ForLogin\"('reader_target')",
      "SELECT * FROM \"sa_User_CheckPassword\"(1, 'x')",
  };
  for (const char *sql : refused)
    EXPECT_EQ(FailureState(*c, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
  // The same role that may not read the tables can still log in, so the login function has to work
  // with rights its caller lacks.
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("reader_target"), kProcPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // Closes the session before the role it runs as is destroyed.
  c.reset();
}
