// Failed logins that count whatever the caller does with its transaction,
// password hashes at the current cost, and passwords longer than bcrypt
// checks.

#include "Exceptions.h"
#include "LoginFixture.h"

namespace {

// HashCase rows spell this password out as "Secret12", so a change here has to be made there as
// well, or the rows meant to log in with the right password would type a wrong one.
const QString kLockoutPassword = QStringLiteral("Secret12");
// A locked account is refused as any other failed login is.
const QString kLockoutRefused = QStringLiteral(
    "The user name or password is incorrect, or the account is disabled or locked. Three failed logins "
    "in a row lock an account; ask your administrator to unlock it.");
// Compared whole with the Msg of a validation, but only searched for inside the message of the
// exception a password change raises.
const QString kTooLong = QStringLiteral("The password is too long: at most 72 bytes are allowed (fewer characters "
                                        "when they are not plain letters or digits).");

// A statement of transaction control sent past the connection's own
// bookkeeping, as any libpq client could.
void Control(TADOConnection &c, const char *sql) {
  // Runs on the raw handle, so the connection object is not told that a transaction began or
  // ended. The result is cleared before the assertion because a failed ASSERT returns at once; the
  // error text is still there, as it belongs to the connection. That return leaves only this
  // function, and the calling test goes on.
  PGresult *r = PQexec(c.Handle(), sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  ASSERT_TRUE(ok) << sql << ": " << PQerrorMessage(c.Handle());
}


class LoginLockout : public LoginFixture {
protected:
  // Sends one new password as both NewPassword1 and NewPassword2, so a mismatch between the two is
  // not what makes a check fail here. The old password goes in as typed, whatever the name of its
  // parameter says.
  QHash<QString, QString> Validate(TADOConnection &c, int userId, const QString &old, const QString &new1) {
    return Row(c,
               QStringLiteral("SELECT * FROM \"Security_ValidatePassword_ByUserID\"(\"NewPassword1\" => $1, "
                              "\"NewPassword2\" => $1, \"OldPasswordMD5\" => $2, \"UserID\" => $3)"),
               {Text(new1), Text(old), Int(userId)});
  }
  // Changes the password for real when the old one is right. Success shows as a Msg of "<null>"; a
  // password that is too long arrives as an EDatabaseError instead of a row.
  QHash<QString, QString> ChangeWithOld(TADOConnection &c, int userId, const QString &old, const QString &password) {
    return Row(c,
               QStringLiteral("SELECT * FROM \"sa_Security_UpdatePassword_ByUserID\"(\"Password\" => $1, "
                              "\"UserID\" => $2, \"OldPassword\" => $3)"),
               {Text(password), Int(userId), Text(old)});
  }
  // A bcrypt hash begins like "$2a$06$", so characters 5 and 6 are its cost, always two digits:
  // cost 6 reads "06", not "6".
  QString CostOf(int userId) const {
    return Scalar(QStringLiteral("SELECT substring(\"Password\" FROM 5 FOR 2) FROM \"sa_User\" WHERE \"UserID\" = $1"),
                  {Int(userId)});
  }
};

// --- counting that a rollback does not undo ------------------------------------------

// How the caller wraps each attempt.
enum class Wrapping { None, RolledBackTransaction, RolledBackSavepoint };
// Which check of a typed password is attempted.
enum class Check { Login, ValidateOldPassword, ChangeWithOldPassword };

struct RollbackCase {
  const char *label;
  Wrapping wrapping;
  Check check;
};

class FailuresSurviveRollback : public LoginLockout, public ::testing::WithParamInterface<RollbackCase> {
protected:
  // Makes one password check inside the wrapping of the current case and drops its answer. What
  // counts is what the check leaves behind once the wrapping has undone its work.
  void Attempt(TADOConnection &c, const QString &name, int id, const QString &password) {
    const RollbackCase &t = GetParam();
    // The savepoint case needs this BEGIN too, since a savepoint exists only inside a transaction
    // block.
    if (t.wrapping != Wrapping::None)
      Control(c, "BEGIN");
    if (t.wrapping == Wrapping::RolledBackSavepoint)
      Control(c, "SAVEPOINT attempt");
    switch (t.check) {
    case Check::Login:
      CheckLogin(c, name, password);
      break;
    case Check::ValidateOldPassword:
      Validate(c, id, password, QStringLiteral("Another#1"));
      break;
    case Check::ChangeWithOldPassword:
      ChangeWithOld(c, id, password, QStringLiteral("Another#1"));
      break;
    }
    if (t.wrapping == Wrapping::RolledBackSavepoint) {
      // Rolling back to a savepoint leaves the transaction open, so the COMMIT must follow. It
      // commits a transaction whose only work, the attempt, has already been undone.
      Control(c, "ROLLBACK TO SAVEPOINT attempt");
      Control(c, "COMMIT");
    } else if (t.wrapping == Wrapping::RolledBackTransaction) {
      Control(c, "ROLLBACK");
    }
  }
};

// Each case makes three failing attempts with wrong0, wrong1 and wrong2, then tries the right
// password. Only the right password can show the lock, as a wrong one would be refused anyway.
TEST_P(FailuresSurviveRollback, ThreeWrongPasswordsLockTheAccount) {
  const QString name = QStringLiteral("rollback_%1").arg(QLatin1String(GetParam().label)).toLower();
  const int id = AddUser({name, kLockoutPassword});
  // Declared before the connection that uses it, so the connection is destroyed first.
  const auto role = ClientRole(QStringLiteral("rollback"));
  auto c = Connect(role.get());
  for (int i = 0; i < 3; ++i)
    Attempt(*c, name, id, QStringLiteral("wrong%1").arg(i));

  const auto r = CheckLogin(*c, name, kLockoutPassword);
  EXPECT_EQ(r.value(QStringLiteral("Success")), QStringLiteral("0"));
  EXPECT_EQ(r.value(QStringLiteral("ErrorStr")), kLockoutRefused);
  // The refused login must also leave the session without a user.
  EXPECT_EQ(Row(*c, QStringLiteral("SELECT \"sa_SessionUserID\"() IS NULL AS out")).value(QStringLiteral("out")),
            QStringLiteral("t"));
}

// Four wrong passwords in all, but not three in a row: two, a right one, then two more. If the
// right one did not restart the count, the third wrong one would lock the account and the login at
// the end would fail.
TEST_P(FailuresSurviveRollback, ARightPasswordStartsTheCountAgain) {
  const QString name = QStringLiteral("restart_%1").arg(QLatin1String(GetParam().label)).toLower();
  const int id = AddUser({name, kLockoutPassword});
  const auto role = ClientRole(QStringLiteral("restart"));
  auto c = Connect(role.get());
  Attempt(*c, name, id, QStringLiteral("wrong"));
  Attempt(*c, name, id, QStringLiteral("wrong"));
  // Right, though its caller rolls back too.
  Control(*c, "BEGIN");
  // The right password is given as the old password of a validation, not as a login, and its
  // transaction is rolled back. The restart of the count therefore has to outlive a rollback just
  // as the failures do.
  EXPECT_EQ(Validate(*c, id, kLockoutPassword, QStringLiteral("Another#1")).value(QStringLiteral("Pass")),
            QStringLiteral("t"));
  Control(*c, "ROLLBACK");
  Attempt(*c, name, id, QStringLiteral("wrong"));
  Attempt(*c, name, id, QStringLiteral("wrong"));

  EXPECT_EQ(CheckLogin(*c, name, kLockoutPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
}

// LoginCommitted is the plain case to compare with: no wrapping, so nothing is rolled back. The
// label names the test and, in lower case, ends the user name, so labels must differ by more than
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailuresSurviveRollback,
    ::testing::Values(RollbackCase{"LoginInRolledBackTransaction", Wrapping::RolledBackTransaction, Check::Login},
                      RollbackCase{"LoginInRolledBackSavepoint", Wrapping::RolledBackSavepoint, Check::Login},
                      RollbackCase{"LoginCommitted", Wrapping::None, Check::Login},
                      RollbackCase{"OldPasswordCheckInRolledBackTransaction", Wrapping::RolledBackTransaction,
                                   Check::ValidateOldPassword},
                      RollbackCase{"OldPasswordCheckInRolledBackSavepoint", Wrapping::RolledBackSavepoint,
                                   Check::ValidateOldPassword},
                      RollbackCase{"PasswordChangeInRolledBackTransaction", Wrapping::RolledBackTransaction,
                                   Check::ChangeWithOldPassword}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LoginLockout, UnlockingTheAccountStartsTheCountAgain) {
  const int id = AddUser({QStringLiteral("unlocked_again"), kLockoutPassword});
  auto c = Connect();
  for (int i = 0; i < 3; ++i) {
    Control(*c, "BEGIN");
    CheckLogin(*c, QStringLiteral("unlocked_again"), QStringLiteral("wrong"));
    Control(*c, "ROLLBACK");
  }
  // The flag was rolled back with the last attempt; the count was not.
  EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), QStringLiteral("false"));
  // Called outside a transaction block, so the flag it sets stays, unlike the one set by the
  // attempts above.
  c->Exec(QStringLiteral("SELECT \"Security_LockAccount_ForUsername\"(\"Username\" => $1)"),
          {Text(QStringLiteral("unlocked_again"))});
  EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), QStringLiteral("true"));

  // The statement names only LockedOut, yet FailedLoginCount is expected to read 0 after it. With
  // the old count of three still in force, unlocking would not give the user a fresh start.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"LockedOut\" = false WHERE \"UserID\" = $1"), {Int(id)});
  EXPECT_EQ(UserField(id, QStringLiteral("FailedLoginCount")), QStringLiteral("0"));
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("unlocked_again"), kLockoutPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
}

// --- hashes ----------------------------------------------------------------------------

// The program's own cost, on a database without the lower one the test
// databases hash at.
class ProductionHashCost : public LoginLockout {
protected:
  // These static functions hide those of the base class, so the base must be called by hand. It
  // goes first on the way in and last on the way out, so the cost is switched while the base's
  // set-up is in place.
  static void SetUpTestSuite() {
    LoginLockout::SetUpTestSuite();
    TestServer::UseProductionHashCost(DatabaseName(), true);
  }
  static void TearDownTestSuite() {
    TestServer::UseProductionHashCost(DatabaseName(), false);
    LoginLockout::TearDownTestSuite();
  }
};

TEST_F(LoginLockout, TheDatabaseOwnersSettingIsTheCostOfNewHashes) {
  const int id = AddUser({QStringLiteral("database_cost"), QStringLiteral("Initial#1")});
  auto c = Connect();
  ASSERT_EQ(ChangeWithOld(*c, id, QStringLiteral("Initial#1"), kLockoutPassword).value(QStringLiteral("Msg")),
            QStringLiteral("<null>"));
  // The "0" in front pads a cost of one digit to the two the hash holds, so this comparison works
  // only while kPasswordHashCost is below 10.
  EXPECT_EQ(CostOf(id), QStringLiteral("0%1").arg(TestServer::kPasswordHashCost));
}

TEST_F(ProductionHashCost, ASessionCannotChangeTheCostOfNewHashes) {
  const int id = AddUser({QStringLiteral("session_cost"), QStringLiteral("Initial#1")});
  auto c = Connect();
  c->Execute(QStringLiteral("SET tavimor.password_hash_cost = 4"));
  // An ASSERT, because after a refused change CostOf would read the hash of the initial password
  // and say nothing about new ones. A session setting that was obeyed would give "04".
  ASSERT_EQ(ChangeWithOld(*c, id, QStringLiteral("Initial#1"), kLockoutPassword).value(QStringLiteral("Msg")),
            QStringLiteral("<null>"));
  EXPECT_EQ(CostOf(id), QStringLiteral("10"));
}

// How the stored hash came about, and the cost it has after a login attempt.
struct HashCase {
  const char *label;
  int storedCost; // 0: set through the password change
  const char *typed;
  // Two digits, as CostOf returns them.
  const char *costAfter;
};

class StoredHash : public ProductionHashCost, public ::testing::WithParamInterface<HashCase> {};

TEST_P(StoredHash, NewHashesAreCost10AndWeakOnesAreReplacedAtTheNextGoodLogin) {
  const HashCase &t = GetParam();
  const QString name = QStringLiteral("cost_%1").arg(QLatin1String(t.label)).toLower();
  const int id = AddUser({name, QStringLiteral("Initial#1")});
  auto c = Connect();
  // A nonzero cost writes the hash straight into the table, past the password change, which is how
  // an account comes to hold a hash of another cost.
  if (t.storedCost)
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"Password\" = crypt($2, gen_salt('bf', $3)) WHERE \"UserID\" = $1"),
        {Int(id), Text(kLockoutPassword), Int(t.storedCost)});
  else
    ASSERT_EQ(ChangeWithOld(*c, id, QStringLiteral("Initial#1"), kLockoutPassword).value(QStringLiteral("Msg")),
              QStringLiteral("<null>"));
  // The answer is not checked; the login is made for its effect on the stored hash.
  CheckLogin(*c, name, QString::fromUtf8(t.typed));
  EXPECT_EQ(CostOf(id), QLatin1String(t.costAfter));
  // Hashing the password with the stored hash as its salt gives that hash back only if it was made
  // from this password. It holds after a wrong login too, so a replaced hash still belongs to the
  // user's own password.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT (crypt($2, \"Password\") = \"Password\")::text FROM \"sa_User\" "
                                  "WHERE \"UserID\" = $1"),
                   {Int(id), Text(kLockoutPassword)}),
            QStringLiteral("true"));
}

// A cost of 6 becomes 10 only when the right password was typed, and stays "06" after a wrong one.
// A cost of 12 is already above 10 and is not lowered.
INSTANTIATE_TEST_SUITE_P(Cases, StoredHash,
                         ::testing::Values(HashCase{"SetByPasswordChange", 0, "Secret12", "10"},
                                           HashCase{"Cost6RightPassword", 6, "Secret12", "10"},
                                           HashCase{"Cost6WrongPassword", 6, "wrong", "06"},
                                           HashCase{"Cost12Kept", 12, "Secret12", "12"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProductionHashCost, ResetPasswordHashesAtCost10) {
  const int id = AddUser({QStringLiteral("reset_cost"), kLockoutPassword});
  auto c = Connect();
  // The administrator logs in by the session's own role.
  ASSERT_EQ(Row(*c, QStringLiteral("SELECT \"Login\" FROM \"Security_CheckAutoLogin_ByUserName\"($1)"),
                {Text(SessionRole())})
                .value(QStringLiteral("Login")),
            QStringLiteral("t"));
  // Runs on the connection that has just logged in as administrator; the row it returns is not
  // needed.
  Row(*c, QStringLiteral("SELECT * FROM \"sa_User_ResetPassword_UserID\"($1)"), {Int(id)});
  EXPECT_EQ(CostOf(id), QStringLiteral("10"));
}

// --- passwords longer than bcrypt checks -------------------------------------------

struct LengthCase {
  const char *label;
  QString password;
  bool accepted;
};

class LongPassword : public LoginLockout, public ::testing::WithParamInterface<LengthCase> {};

// Takes one password through validation, change and login. Validation answers with Pass and Msg,
// the change by raising, and the login shows whether the password took effect.
TEST_P(LongPassword, PasswordsOver72BytesAreRefusedWhenSet) {
  const LengthCase &t = GetParam();
  const QString name = QStringLiteral("length_%1").arg(QLatin1String(t.label)).toLower();
  const int id = AddUser({name, kLockoutPassword});
  auto c = Connect();

  const auto validated = Validate(*c, id, kLockoutPassword, t.password);
  EXPECT_EQ(validated.value(QStringLiteral("Pass")), t.accepted ? "t" : "f");
  EXPECT_EQ(validated.value(QStringLiteral("Msg")), t.accepted ? QStringLiteral("<null>") : kTooLong);

  // Stays empty when the change raises nothing, so an accepted password passes the check below
  // with no message found.
  QString refusal;
  try {
    ChangeWithOld(*c, id, kLockoutPassword, t.password);
  } catch (const EDatabaseError &e) {
    refusal = e.Message();
  }
  EXPECT_EQ(refusal.contains(kTooLong), !t.accepted) << refusal.toStdString();
  EXPECT_EQ(CheckLogin(*c, name, t.password).value(QStringLiteral("Success")), t.accepted ? "1" : "0");
}

// The limit counts bytes, not characters. U+20AC takes three bytes in UTF-8, so 24 of them make 72
// and fit, while 25 make 75 and do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongPassword,
    ::testing::Values(LengthCase{"SeventyTwoAscii", QString(72, QLatin1Char('a')), true},
                      LengthCase{"SeventyThreeAscii", QString(73, QLatin1Char('a')), false},
                      LengthCase{"TwentyFourThreeByteCharacters", QString(24, QChar(0x20AC)), true},
                      LengthCase{"TwentyFiveThreeByteCharacters", QString(25, QChar(0x20AC)), false}),
    [](const auto &info) { return std::string(info.param.label); });

// Bcrypt reads only the first 72 bytes, so on the hash alone 72 times "k" followed by "anything"
// would match. The login must refuse that longer password and still accept the 72 bytes
// themselves.
TEST_F(LoginLockout, ALongerPasswordNeverMatchesOnItsFirst72Bytes) {
  const QString stored(72, QLatin1Char('k'));
  const int id = AddUser({QStringLiteral("truncated"), kLockoutPassword});
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"Password\" = crypt($2, gen_salt('bf', 4)) WHERE \"UserID\" = $1"),
      {Int(id), Text(stored)});
  auto c = Connect();
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("truncated"), stored + QStringLiteral("anything")).value(
                QStringLiteral("Success")),
            QStringLiteral("0"));
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("truncated"), stored).value(QStringLiteral("Success")), QStringLiteral("1"));
}

} // namespace
