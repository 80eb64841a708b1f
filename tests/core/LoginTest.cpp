// Logging in as a user does: the login dialog on the real server, the
// password change it may demand, and the data module's automatic login.

#include "DlgTemplateLogin.h"
#include "DlgTemplatePasswordChange.h"
#include "Exceptions.h"
#include "LoginFixture.h"
#include "ModalDriver.h"
#include "OsUser.h"
#include "SQLini.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Given to the accounts that need a password. At eight characters it fits within the 32 the
// password edits accept, so typing it key by key never cuts it short.
const QString kPassword = QStringLiteral("Secret12");
// Every refused login reads the same: it tells neither whether the name
// exists nor why an account may not log in, nor that this attempt locked it.
const QString kIncorrect = QStringLiteral(
    "The user name or password is incorrect, or the account is disabled or locked. Three failed logins "
    "in a row lock an account; ask your administrator to unlock it.");
// MustChangeFirst compares this with the first message rather than the last, because a completed
// change is followed by a second message.
const QString kMustChange = QStringLiteral("You need to change your password before you logon");

// Puts the principal lookup back however a test ends.
struct PrincipalLookupGuard {
  // The lookups passed in capture locals of the test by reference. Declare the guard after those
  // locals, so that it is destroyed first and the lookup never outlives what it reads.
  explicit PrincipalLookupGuard(OsUser::PrincipalLookup lookup) { OsUser::SetPrincipalLookup(std::move(lookup)); }
  // Installs an empty function, not the lookup that was set before. Guards therefore do not nest:
  // the end of an inner one would also drop the outer one's lookup.
  ~PrincipalLookupGuard() { OsUser::SetPrincipalLookup({}); }
};

// Types through key events instead of setText, so the edit emits textEdited and applies its length
// limit as it does for a user. Clearing comes first because the keys insert at the cursor and
// would otherwise extend the old text.
void Retype(QLineEdit *edit, const QString &text) {
  edit->clear();
  QTest::keyClicks(edit, text);
}

} // namespace

// Drives the real dialog through its widgets and then compares three places that must agree: the
// dialog's result, the fields of dm, and the user the server holds for dm's session. The dialog
// and SessionUser share dm's connection, so a login made by the one is visible to the other.
class LoginDialog : public LoginFixture {
protected:
  // pg_backend_pid() is evaluated on dm's own connection, so the row removed is the one for that
  // session. Tests in which nobody logs in rely on this when they expect SessionUser to give
  // '<null>'.
  void SetUp() override {
    LoginFixture::SetUp();
    // Start-up meets a session that has not logged in yet.
    dm->ADOConnection->Execute(QStringLiteral("DELETE FROM \"sa_Session\" WHERE \"BackendPID\" = pg_backend_pid()"));
  }
  // Uses show, not exec, so control comes back to the test while the dialog is open. Pending
  // events are processed before returning, so that what the dialog does on being shown, such as
  // offering a name, is done before a test types. The caller owns the dialog and can still read
  // its result after it has closed.
  std::unique_ptr<TTemplateLoginDlg> Open() {
    auto dialog = std::make_unique<TTemplateLoginDlg>(nullptr, dm.get());
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }
  // One press of OK with the password typed anew; the name stays as it is.
  static void Attempt(TTemplateLoginDlg &dialog, const QString &password) {
    // Leaving the name alone matters for counting: a change of name sets FailedAttempts back to 0,
    // while repeated attempts under one name add up.
    Retype(dialog.PasswordEdit, password);
    // The click is handled before mouseClick returns, including a password change dialog opened
    // from it. Callers can check messages and results straight away, but must install a handler
    // for such a dialog beforehand.
    QTest::mouseClick(dialog.TemplateOkBtn, Qt::LeftButton);
  }
  // Asks over dm's connection because the answer belongs to that session; another connection would
  // report its own user. The coalesce turns SQL null into '<null>', which cannot be mistaken for
  // an empty text.
  QString SessionUser() const {
    return QString::fromUtf8(
        dm->ADOConnection->Exec(QStringLiteral("SELECT coalesce(\"sa_SessionUserID\"()::text, '<null>')")).Value(0, 0));
  }
  // Picks the row by session_user, the role that Sql is connected as, so it needs no key. If no
  // row carries that name, nothing changes and no error is raised.
  void AutoLoginOfSessionUser(bool on) const {
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"AutoLogin\" = $1::boolean WHERE \"UserName\" = session_user"),
        {Text(on ? QStringLiteral("true") : QStringLiteral("false"))});
  }
  // A server error in the middle of the login: the session ends, and is
  // not opened again by the login's statement as the program's would be.
  void TerminateMainConnection() const {
    dm->ADOConnection->SetReopensWhenLost(false);
    // The process id comes from the client's handle, without a query. The 5000 makes the server
    // wait up to five seconds for the backend to end; without it the call returns once the signal
    // is sent, and the login might still find a live session.
    Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"), {Int(PQbackendPID(dm->ADOConnection->Handle()))});
  }
};

// --- failed attempts --------------------------------------------------------

TEST_F(LoginDialog, ThirdFailureWithTheSameNameLocksTheAccount) {
  const int id = AddUser({QStringLiteral("dlg_three"), kPassword});
  auto dialog = Open();
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_three"));
  const QString expected[] = {kIncorrect, kIncorrect, kIncorrect};
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    Attempt(*dialog, QStringLiteral("wrong"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FailedAttempts(), attempt);
    // Stops the test here if the count is off, since the next two checks read the last message and
    // need one to exist.
    ASSERT_EQ(messages.Shown().size(), attempt);
    EXPECT_EQ(messages.Last(), expected[attempt - 1]);
    EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
    // Read from the account's row, not from the dialog: the first two failures leave it "false"
    // and the third turns it "true".
    EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), attempt == 3 ? "true" : "false");
  }
  EXPECT_EQ(dm->UserID, 0);
}

TEST_F(LoginDialog, AnotherNameStartsTheCountAgain) {
  // The key of the first account is kept because its lock is checked at the end; the second
  // account is there to give the dialog another existing name.
  const int a = AddUser({QStringLiteral("dlg_name_a"), kPassword});
  AddUser({QStringLiteral("dlg_name_b"), kPassword});
  auto dialog = Open();
  messages.Expect(kIncorrect).Expect(kIncorrect).Expect(kIncorrect);
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_name_a"));
  Attempt(*dialog, QStringLiteral("wrong"));
  Attempt(*dialog, QStringLiteral("wrong"));
  EXPECT_EQ(dialog->FailedAttempts(), 2);
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_name_b"));
  // Already 0 before OK is pressed again, so it is the editing of the name that resets the count,
  // not the next attempt.
  EXPECT_EQ(dialog->FailedAttempts(), 0);
  Attempt(*dialog, QStringLiteral("wrong"));
  EXPECT_EQ(dialog->FailedAttempts(), 1);

  // The client's count started again, the server's did not: the account
  // still locks on its third wrong password in a row.
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_name_a"));
  Attempt(*dialog, QStringLiteral("wrong"));
  // The dialog's count has run 1, 2, 0, 1, 0, 1, while the server's failures for the first account
  // have run 1, 2, 3. The failure under the other name in between did not interrupt that row.
  EXPECT_EQ(dialog->FailedAttempts(), 1);
  EXPECT_EQ(messages.Last(), kIncorrect);
  EXPECT_EQ(UserField(a, QStringLiteral("LockedOut")), QStringLiteral("true"));
}

// An account that may not log in is refused as a wrong password is, and
// the server counts nothing against it: however often the dialog asks for
// the lock, nothing that was not locked gets locked.
struct UncountedCase {
  const char *label;
  // When false, the test leaves the password of LoginUser at its default instead of setting
  // kPassword.
  bool hasPassword;
  bool disabled;
  // Serves as both the starting state and the expected end state, since the attempts must neither
  // set nor lift the lock.
  bool lockedOut;
};

class UncountedRefusal : public LoginDialog, public ::testing::WithParamInterface<UncountedCase> {};

TEST_P(UncountedRefusal, LooksLikeAWrongPasswordAndIsNotCounted) {
  const UncountedCase &t = GetParam();
  // The label makes the name unique per case and is lowered with the rest, as in
  // "dlg_uncounted_nopassword".
  LoginUser user{QStringLiteral("dlg_uncounted_%1").arg(QLatin1String(t.label)).toLower()};
  if (t.hasPassword)
    user.password = kPassword;
  user.disabled = t.disabled;
  user.lockedOut = t.lockedOut;
  const int id = AddUser(user);
  auto dialog = Open();
  Retype(dialog->UserNameEdit, user.name);
  // Attempts 1 and 3 send kPassword, 2 and 4 send a wrong one, so both kinds must be refused
  // alike. Four attempts go one past the three that would lock an ordinary account.
  for (int attempt = 1; attempt <= 4; ++attempt)
    Attempt(*dialog, attempt % 2 ? kPassword : QStringLiteral("wrong"));
  // Comparing the whole list also catches an additional message or one out of place, not just a
  // wrong last one.
  EXPECT_EQ(messages.Texts(), QStringList(4, kIncorrect));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dm->UserID, 0);
  EXPECT_EQ(UserField(id, QStringLiteral("FailedLoginCount")), QStringLiteral("0"));
  EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), t.lockedOut ? QStringLiteral("true") : QStringLiteral("false"));
}

// The label becomes part of the test's name, so within a suite it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UncountedRefusal,
                         ::testing::Values(UncountedCase{"Disabled", true, true, false},
                                           UncountedCase{"LockedOut", true, false, true},
                                           UncountedCase{"NoPassword", false, false, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- success and the keyboard -------------------------------------------------

TEST_F(LoginDialog, EmptyNameIsAskedFor) {
  // The dialog offers a name when shown, so the edit has to be emptied explicitly to reach the
  // case of no name.
  auto dialog = Open();
  dialog->UserNameEdit->clear();
  Attempt(*dialog, kPassword);
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Please enter your Username")});
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  // Asks the dialog for its focus widget instead of the application, which gives an answer even
  // when the window is not the active one.
  EXPECT_EQ(dialog->focusWidget(), dialog->UserNameEdit);
  EXPECT_TRUE(dialog->isVisible());
}

// The account is stored as "dlg_right" and typed as "DLG_Right". The lookup must ignore case, yet
// dm keeps the spelling that was typed, not the stored one.
TEST_F(LoginDialog, RightPasswordLogsInUnderTheNameAsTyped) {
  LoginUser user{QStringLiteral("dlg_right"), kPassword};
  user.securityLevel = 5;
  const int id = AddUser(user);
  auto dialog = Open();
  Retype(dialog->UserNameEdit, QStringLiteral("DLG_Right"));
  Attempt(*dialog, kPassword);
  // On failure the messages are printed joined by a bar, which shows why the login was refused.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dm->UserID, id);
  EXPECT_EQ(dm->UserName, QStringLiteral("DLG_Right"));
  EXPECT_EQ(dm->SecurityLevel, 5);
  EXPECT_EQ(dm->IniFile->UserID, id);
  EXPECT_EQ(SessionUser(), QString::number(id));
}

// Keys outgrow an integer: a user keyed past its range, as the key name
// hands it out, has a failed login counted and logs in under the whole key.
TEST_F(LoginDialog, AUserKeyedPastTheIntegerRangeLogsInUnderItsWholeKey) {
  // Sets the key counter to 2147483647, the highest signed 32-bit value, so that the next key
  // handed out is 2147483648. The conflict clause covers a counter row that already exists.
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('sa_User', 2147483647) "
                     "ON CONFLICT (\"IDName\") DO UPDATE SET \"IDValue\" = excluded.\"IDValue\""));
  const qint64 id = AddUser({QStringLiteral("dlg_wide"), kPassword});
  // An assertion, because with a key inside the integer range the rest would pass without testing
  // anything.
  ASSERT_EQ(id, Q_INT64_C(2147483648));
  auto dialog = Open();
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_wide"));
  Attempt(*dialog, QStringLiteral("wrong"));
  EXPECT_EQ(dialog->FailedAttempts(), 1);
  EXPECT_EQ(messages.Last(), kIncorrect);
  Attempt(*dialog, kPassword);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dm->UserID, id);
  EXPECT_EQ(dm->IniFile->UserID, id);
  EXPECT_EQ(SessionUser(), QStringLiteral("2147483648"));
  // The single failure before the right password is below the limit of three, so the account must
  // still be open.
  EXPECT_EQ(UserField(id, QStringLiteral("LockedOut")), QStringLiteral("false"));
}

struct TypedNameCase {
  const char *label;
  QString name;
};

class TypedUserName : public LoginDialog, public ::testing::WithParamInterface<TypedNameCase> {};

TEST_P(TypedUserName, LogsInWhateverItHolds) {
  const TypedNameCase &t = GetParam();
  const int id = AddUser({t.name, kPassword});
  auto dialog = Open();
  Retype(dialog->UserNameEdit, t.name);
  Attempt(*dialog, kPassword);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dm->UserID, id);
  EXPECT_EQ(dm->UserName, t.name);
}

// The long name would show a cut made by the edit or on the way to the server. The other holds
// both a single and a double quote, which would break a statement that pasted the name into its
// text.
INSTANTIATE_TEST_SUITE_P(Cases, TypedUserName,
                         ::testing::Values(TypedNameCase{"TwoHundredCharacters", QString(200, QLatin1Char('u'))},
                                           TypedNameCase{"Quotes", QStringLiteral("d'Arcy \"Dee\"")}),
                         [](const auto &info) { return std::string(info.param.label); });

struct KeyCase {
  const char *label;
  // The object name of the edit that receives the key, as findChild looks it up.
  const char *edit;
  Qt::Key key;
  QDialog::DialogCode result;
};

class LoginKeys : public LoginDialog, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LoginKeys, EnterPressesOkAndEscapeCancels) {
  const KeyCase &t = GetParam();
  const int id = AddUser({QStringLiteral("dlg_key_%1").arg(QLatin1String(t.label)).toLower(), kPassword});
  auto dialog = Open();
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_key_%1").arg(QLatin1String(t.label)).toLower());
  Retype(dialog->PasswordEdit, kPassword);
  auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(t.edit));
  // findChild gives null for an unknown object name, so a renamed edit fails here instead of
  // crashing on the next line.
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Qt reports the main key as Return and the keypad's as Enter. The key goes to the edit, so the
  // dialog reacts only if the edit lets it through to its parent.
  QTest::keyClick(edit, t.key);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), t.result);
  // Escape is pressed with a valid name and password already typed, so a UserID of 0 shows that
  // cancelling makes no login from them.
  EXPECT_EQ(dm->UserID, t.result == QDialog::Accepted ? id : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginKeys,
                         ::testing::Values(KeyCase{"ReturnInName", "UserNameEdit", Qt::Key_Return, QDialog::Accepted},
                                           KeyCase{"EnterInPassword", "PasswordEdit", Qt::Key_Enter, QDialog::Accepted},
                                           KeyCase{"ReturnInPassword", "PasswordEdit", Qt::Key_Return,
                                                   QDialog::Accepted},
                                           KeyCase{"Escape", "PasswordEdit", Qt::Key_Escape, QDialog::Rejected}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the name offered on show -------------------------------------------------

struct OfferedNameCase {
  const char *label;
  const char *adAuthentication;
  const char *adType; // nullptr: not set
  // Decides what the installed lookup answers: the principal, or an empty text for no credential.
  bool principalFound;
  bool principalOffered;
};

// The first case offers the principal: authentication on, type "3" and a credential found. The
// others change one of these three and must fall back to the plain login name.
class OfferedName : public LoginDialog, public ::testing::WithParamInterface<OfferedNameCase> {};

TEST_P(OfferedName, FollowsTheOptionsAndFocusesThePassword) {
  const OfferedNameCase &t = GetParam();
  const QString principal = OsUser::UserName() + QStringLiteral("@TAVIMOR.TEST");
  // Lookup and options must be in place before Open, because the name is filled in while the
  // dialog is being shown.
  PrincipalLookupGuard guard([&] { return t.principalFound ? principal : QString(); });
  SetOption(QStringLiteral("ADAuthentication"), QLatin1String(t.adAuthentication));
  SetOption(QStringLiteral("ADType"), t.adType ? QString::fromLatin1(t.adType) : QString());
  auto dialog = Open();
  EXPECT_EQ(dialog->UserNameEdit->text(), t.principalOffered ? principal : OsUser::UserName());
  // With a name already offered, the password is what is left to type, so it has the focus.
  EXPECT_EQ(dialog->focusWidget(), dialog->PasswordEdit);
  EXPECT_EQ(dialog->FailedAttempts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfferedName,
                         ::testing::Values(OfferedNameCase{"PrincipalAskedFor", "true", "3", true, true},
                                           OfferedNameCase{"NoCredential", "true", "3", false, false},
                                           OfferedNameCase{"OtherType", "true", "2", true, false},
                                           OfferedNameCase{"TypeNotSet", "true", nullptr, true, false},
                                           OfferedNameCase{"AuthenticationOff", "false", "3", true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(OptionToBool, ReadsBooleanTextsAndNumbers) {
  struct Case {
    const char *text;
    bool value;
  };
  // Letter case is ignored, a number other than 0 counts as true, even -1, and an empty text reads
  // as false.
  for (const Case &c : {Case{"True", true}, Case{"TRUE", true}, Case{"false", false}, Case{"0", false},
                        Case{"1", true}, Case{"-1", true}, Case{"", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OsUser::OptionToBool(QLatin1String(c.text)), c.value);
  }
  // A text that is neither a boolean nor a number must throw rather than pass quietly as false.
  EXPECT_THROW(OsUser::OptionToBool(QStringLiteral("yes")), Exception);
  // The second option is passed as a function, so its text is fetched inside the call; "three" is
  // not a number and must surface as an exception.
  EXPECT_THROW(OsUser::LoginName(QStringLiteral("True"), [] { return QStringLiteral("three"); }), Exception);
}

// The realm comes from the default credential that klist reports; a program
// of that name first on the PATH stands in for the Kerberos tools.
struct KlistCase {
  const char *label;
  const char *script; // nullptr: no klist at all
  const char *realm;  // empty: no principal
};

class PrincipalFromKlist : public ::testing::TestWithParam<KlistCase> {};

// Runs PrincipalName against a small shell script whose output is known, so the result does not
// depend on the machine's own tickets.
TEST_P(PrincipalFromKlist, IsTheLoginNameWithTheCredentialsRealm) {
  const KlistCase &t = GetParam();
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  // Without a script the directory stays empty, which is how a machine with no klist is
  // represented.
  if (t.script) {
    QFile klist(bin.filePath(QStringLiteral("klist")));
    ASSERT_TRUE(klist.open(QIODevice::WriteOnly));
    klist.write(QByteArray("#!/bin/sh\n") + t.script);
    // Closing writes the buffered text out and releases the file; Linux refuses to execute a file
    // that is still open for writing.
    klist.close();
    // Without the execute permission the file would not be run as a program.
    klist.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QByteArray path = qgetenv("PATH");
  // Replaces PATH instead of extending it, so an installed klist cannot answer in the NoKlist
  // case. The scripts therefore have to manage with commands built into the shell.
  qputenv("PATH", bin.path().toLocal8Bit());
  const QString principal = OsUser::PrincipalName();
  // The environment belongs to the whole process, so the old value is put back before the result
  // is checked and before other tests run.
  qputenv("PATH", path);
  EXPECT_EQ(principal, *t.realm ? OsUser::UserName() + QLatin1Char('@') + QLatin1String(t.realm) : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrincipalFromKlist,
    ::testing::Values(
        KlistCase{"Credential",
                  "printf 'Ticket cache: FILE:/tmp/krb5cc_1\\nDefault principal: someone@EXAMPLE.ORG\\n\\n"
                  "Valid starting     Expires            Service principal\\n'\n",
                  "EXAMPLE.ORG"},
        KlistCase{"NoCredential", "echo 'klist: No credentials cache found' >&2; exit 1\n", ""},
        KlistCase{"PrincipalWithoutRealm", "echo 'Default principal: someone'\n", ""},
        KlistCase{"NoKlist", nullptr, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// --- typing limits --------------------------------------------------------------

struct LimitCase {
  const char *label;
  // Chooses the dialog to build: the login dialog when true, the password change dialog when
  // false.
  bool loginDialog;
  const char *edit;
  int maxLength;
};

class TypingLimit : public LoginDialog, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TypingLimit, LongerPasswordsCannotBeTypedAndShowAsStars) {
  const LimitCase &t = GetParam();
  // Held as a QDialog so both kinds go through the same checks; its virtual destructor deletes the
  // right type.
  std::unique_ptr<QDialog> dialog;
  if (t.loginDialog)
    dialog = std::make_unique<TTemplateLoginDlg>(nullptr, dm.get());
  else
    dialog = std::make_unique<TTemplatePasswordChangeDlg>(nullptr, dm.get());
  dialog->show();
  auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(t.edit));
  ASSERT_NE(edit, nullptr);
  // The text has 44 characters: 26 letters, 10 digits and 8 capitals. With a limit of 32 it must
  // end after the digit 5, and the last 12 keys are ignored.
  Retype(edit, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"));
  EXPECT_EQ(edit->text(), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH").left(t.maxLength));
  // displayText is what the user sees, so this checks the mask character as well as one star per
  // accepted character.
  EXPECT_EQ(edit->displayText(), QString(t.maxLength, QLatin1Char('*')));
}

INSTANTIATE_TEST_SUITE_P(Cases, TypingLimit,
                         ::testing::Values(LimitCase{"LoginPassword", true, "PasswordEdit", 32},
                                           LimitCase{"OldPassword", false, "OldPassword_Edit", 32},
                                           LimitCase{"NewPassword", false, "NewPassword_1_Edit", 32},
                                           LimitCase{"VerifyNewPassword", false, "NewPassword_2_Edit", 32}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- a password that must be changed first --------------------------------------

struct MustChangeCase {
  const char *label;
  bool loggedInBefore; // Change User from the main window
  bool changeIt;
};

class MustChangeFirst : public LoginDialog, public ::testing::WithParamInterface<MustChangeCase> {};

// Follows one press of OK through the nested password change. The login may be recorded after the
// new password is stored, and a cancel must leave the earlier state of dm as it was.
TEST_P(MustChangeFirst, LogsInOnlyOnceTheNewPasswordIsStored) {
  const MustChangeCase &t = GetParam();
  const QString name = QStringLiteral("dlg_must_%1").arg(QLatin1String(t.label)).toLower();
  LoginUser user{name, kPassword};
  user.mustChangePassword = true;
  user.securityLevel = 6;
  const int id = AddUser(user);
  if (t.loggedInBefore) {
    // Imitates an earlier login in dm's fields; the server's session still has no user, which is
    // why the cancel branch expects '<null>' in both cases.
    dm->SetUserID(1);
    dm->UserName = QStringLiteral("previous");
    dm->SecurityLevel = 1;
  }
  const int userBefore = dm->UserID;

  auto dialog = Open();
  Retype(dialog->UserNameEdit, name);
  QString caption;
  bool stillLoggedOutMeanwhile = false;
  // Must be installed before Attempt, whose click does not return until the password change is
  // closed. The handler captures locals by reference and leaves its findings in them for the
  // checks below.
  auto answer = OnNextModal<TTemplatePasswordChangeDlg>([&](TTemplatePasswordChangeDlg &change) {
    caption = change.windowTitle();
    // Taken while the change dialog is open, to show that the login is not recorded early and then
    // undone.
    stillLoggedOutMeanwhile = dm->UserID == userBefore;
    if (!t.changeIt) {
      QTest::mouseClick(change.TemplateCancelBtn, Qt::LeftButton);
      return;
    }
    Retype(change.OldPassword_Edit, kPassword);
    Retype(change.NewPassword_1_Edit, QStringLiteral("Fresh1234"));
    Retype(change.NewPassword_2_Edit, QStringLiteral("Fresh1234"));
    QTest::mouseClick(change.TemplateOkBtn, Qt::LeftButton);
  });
  Attempt(*dialog, kPassword);

  // The caption starts empty, so this also fails when the change dialog never appeared.
  EXPECT_EQ(caption, QStringLiteral("Change Password for ") + name);
  EXPECT_TRUE(stillLoggedOutMeanwhile);
  ASSERT_GE(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Shown().first().text, kMustChange);
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtWarning);
  if (t.changeIt) {
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dm->UserID, id);
    EXPECT_EQ(dm->UserName, name);
    EXPECT_EQ(dm->SecurityLevel, 6);
    EXPECT_EQ(SessionUser(), QString::number(id));
    EXPECT_EQ(messages.Last(), QStringLiteral("Password successfully changed"));
    // Logs in with the new password through a separate Connect, which shows that the change
    // reached the server and not just the dialog.
    EXPECT_EQ(CheckLogin(*Connect(), name, QStringLiteral("Fresh1234")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
  } else {
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dm->UserID, userBefore);
    // A cancelled change keeps the previous user's name and level, or the empty name and level 0
    // when nobody was logged in.
    EXPECT_EQ(dm->UserName, t.loggedInBefore ? QStringLiteral("previous") : QString());
    EXPECT_EQ(dm->SecurityLevel, t.loggedInBefore ? 1 : 0);
    EXPECT_EQ(SessionUser(), QStringLiteral("<null>"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MustChangeFirst,
                         ::testing::Values(MustChangeCase{"CancelAtStartUp", false, false},
                                           MustChangeCase{"CancelOnChangeUser", true, false},
                                           MustChangeCase{"NewPasswordGiven", false, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(LoginDialog, ServerErrorIsShownAndTheDialogStaysOpen) {
  AddUser({QStringLiteral("dlg_lost"), kPassword});
  auto dialog = Open();
  Retype(dialog->UserNameEdit, QStringLiteral("dlg_lost"));
  // The connection is cut after the dialog is up, so the error strikes while OK is handled and not
  // while the dialog opens.
  TerminateMainConnection();
  Attempt(*dialog, kPassword);
  ASSERT_EQ(messages.Shown().size(), 1);
  // The wording comes from the server or the client library, so the test asks just for some text.
  EXPECT_FALSE(messages.Last().isEmpty());
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dm->UserID, 0);
}

// --- the data module's login ------------------------------------------------------

class DataModuleLogin : public LoginDialog {
protected:
  // Runs Login; a login dialog that appears is answered by the action, or
  // cancelled when there is none.
  bool RunLogin(std::function<void(TTemplateLoginDlg &)> action = {}) {
    // Reset on each call, so that a second login in one test does not inherit the first one's
    // result.
    loginDialogShown = false;
    // Installed before Login because a modal dialog blocks there until something answers it.
    auto driver = OnNextModal<TTemplateLoginDlg>([&](TTemplateLoginDlg &dialog) {
      loginDialogShown = true;
      if (action)
        action(dialog);
      // An action may leave the dialog open, as after a cancelled password change; without this
      // reject Login would never return. A dialog that was accepted is already hidden and keeps
      // its result.
      if (dialog.isVisible())
        dialog.reject();
    });
    return dm->Login();
  }
  bool loginDialogShown = false;
};

TEST_F(DataModuleLogin, SessionsOwnUserLogsInAutomatically) {
  // The rest depends on user 1 carrying the login name of whoever runs the tests, so a mismatch
  // ends the test at once.
  ASSERT_EQ(UserField(1, QStringLiteral("UserName")), OsUser::UserName())
      << "the template's administrator is named after the user running the tests";
  AutoLoginOfSessionUser(true);
  EXPECT_TRUE(RunLogin());
  EXPECT_FALSE(loginDialogShown);
  EXPECT_EQ(dm->UserID, 1);
  EXPECT_EQ(dm->UserName, OsUser::UserName());
  EXPECT_EQ(dm->SecurityLevel, 1);
  EXPECT_EQ(SessionUser(), QStringLiteral("1"));
}

struct PrincipalCase {
  const char *label;
  const char *adAuthentication;
  const char *adType;
  // True when Login must succeed without showing a dialog; it decides the other expectations too.
  bool automatic;
};

class PrincipalLogin : public DataModuleLogin, public ::testing::WithParamInterface<PrincipalCase> {};

TEST_P(PrincipalLogin, SendsThePrincipalButKeepsThePlainName) {
  const PrincipalCase &t = GetParam();
  // A session that Kerberos authenticated as the principal: its role is the
  // principal name, and the plain name's own row allows automatic login too.
  ServerRole role(ConnStr(), QStringLiteral("%1@T%2.TEST").arg(OsUser::UserName()).arg(QCoreApplication::applicationPid()));
  // The row is named after the role and gets level 3, which tells it apart from the plain name's
  // own row: a login under the wrong one would show in both UserID and SecurityLevel.
  LoginUser principal{role.Name()};
  principal.autoLogin = true;
  principal.securityLevel = 3;
  const int id = AddUser(principal);
  AutoLoginOfSessionUser(true);
  // The role is new and needs the right to read this table. Its name contains an at sign and
  // capitals, so it has to be quoted as an identifier.
  Sql(QStringLiteral("GRANT SELECT ON \"Plendrik\" TO %1").arg(QString::fromUtf8(QuoteIdent(role.Name()))));
  SetOption(QStringLiteral("ADAuthentication"), QLatin1String(t.adAuthentication));
  SetOption(QStringLiteral("ADType"), QLatin1String(t.adType));
  PrincipalLookupGuard guard([&] { return role.Name(); });
  // Changes session_user on dm's connection to the principal's role. It comes last in the
  // preparation, so that the login, not the set-up, runs under that role.
  dm->ADOConnection->Execute(
      QStringLiteral("SET SESSION AUTHORIZATION %1").arg(QString::fromUtf8(QuoteIdent(role.Name()))));

  // Where the principal is not sent, the dialog appears and RunLogin cancels it for want of an
  // action, so the login fails although the plain name's row allows automatic login.
  EXPECT_EQ(RunLogin(), t.automatic);
  EXPECT_EQ(loginDialogShown, !t.automatic);
  EXPECT_EQ(dm->UserID, t.automatic ? id : 0);
  // The principal finds the account, but dm records the plain login name without the realm.
  EXPECT_EQ(dm->UserName, t.automatic ? OsUser::UserName() : QString());
  EXPECT_EQ(dm->SecurityLevel, t.automatic ? 3 : 0);
  // Ends the session running as the role while the role object still exists; it goes out of scope
  // right after this.
  dm->ADOConnection->Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, PrincipalLogin,
                         ::testing::Values(PrincipalCase{"PrincipalAskedFor", "True", "3", true},
                                           PrincipalCase{"OtherType", "True", "2", false},
                                           PrincipalCase{"AuthenticationOff", "False", "3", false}),
                         [](const auto &info) { return std::string(info.param.label); });

struct LoginThroughDialogCase {
  const char *label;
  bool changeIt;
};

class LoginThroughDialog : public DataModuleLogin, public ::testing::WithParamInterface<LoginThroughDialogCase> {};

TEST_P(LoginThroughDialog, PasswordChangeDecidesTheLogin) {
  const LoginThroughDialogCase &t = GetParam();
  // Keeps Login from succeeding automatically, so that it has to open the dialog.
  AutoLoginOfSessionUser(false);
  const QString name = QStringLiteral("dm_must_%1").arg(QLatin1String(t.label)).toLower();
  LoginUser user{name, kPassword};
  user.mustChangePassword = true;
  user.securityLevel = 8;
  const int id = AddUser(user);
  // Two modal dialogs will be nested: this one opens from the OK click that the login dialog's
  // action makes. Its handler therefore has to be waiting before RunLogin starts.
  auto change = OnNextModal<TTemplatePasswordChangeDlg>([&](TTemplatePasswordChangeDlg &dialog) {
    if (!t.changeIt) {
      dialog.reject();
      return;
    }
    Retype(dialog.OldPassword_Edit, kPassword);
    Retype(dialog.NewPassword_1_Edit, QStringLiteral("Fresh1234"));
    Retype(dialog.NewPassword_2_Edit, QStringLiteral("Fresh1234"));
    QTest::mouseClick(dialog.TemplateOkBtn, Qt::LeftButton);
  });
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("You need to change your password before you logon"));
  if (t.changeIt)
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Password successfully changed"));
  // After a cancelled change the login dialog is still open when this action ends; RunLogin then
  // rejects it, and Login returns false.
  const bool loggedIn = RunLogin([&](TTemplateLoginDlg &dialog) {
    Retype(dialog.UserNameEdit, name);
    Attempt(dialog, kPassword);
  });

  EXPECT_TRUE(loginDialogShown);
  EXPECT_EQ(loggedIn, t.changeIt);
  EXPECT_EQ(dm->UserID, t.changeIt ? id : 0);
  EXPECT_EQ(dm->SecurityLevel, t.changeIt ? 8 : 0);
  EXPECT_EQ(dm->UserName, t.changeIt ? name : QString());
  // The server must agree with dm: the user's key after a change, no user after a cancel.
  EXPECT_EQ(SessionUser(), t.changeIt ? QString::number(id) : QStringLiteral("<null>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginThroughDialog,
                         ::testing::Values(LoginThroughDialogCase{"Cancelled", false},
                                           LoginThroughDialogCase{"Changed", true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(DataModuleLogin, ServerErrorEndsTheLoginWithItsMessage) {
  // Automatic login is allowed, so the lost connection is what makes the login fail.
  AutoLoginOfSessionUser(true);
  TerminateMainConnection();
  EXPECT_FALSE(RunLogin());
  // A server error must not be taken for a refused automatic login, which would bring up the
  // dialog.
  EXPECT_FALSE(loginDialogShown);
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_FALSE(messages.Last().isEmpty());
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  EXPECT_EQ(dm->UserID, 0);
}
