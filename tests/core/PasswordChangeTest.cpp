// Changing the logged-in user's password through the dialog, on the real
// server: what it refuses, what it stores, and how the keyboard drives it.

#include "DlgTemplatePasswordChange.h"
#include "LoginFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Types key by key, as a user would, so that what the edit does with single keys, such as stopping
// at its maximum length, takes part in the test. Keys are added to the text already held, hence
// the clearing first.
void ChangeRetype(QLineEdit *edit, const QString &text) {
  edit->clear();
  QTest::keyClicks(edit, text);
}

} // namespace

// Stands in for a session of the program: LogIn puts a user in the data module, Open shows the
// dialog over that data module, Fill types into its three edits and PasswordIs asks the server
// what was stored. Tests call LogIn before Open.
class PasswordChange : public LoginFixture {
protected:
  // A logged-in user with the password given.
  int LogIn(const QString &name, const QString &password) {
    // The user is put in the data module directly, without going through a login; the password
    // goes to the server only.
    const int id = AddUser({name, password});
    dm->SetUserID(id);
    dm->UserName = name;
    return id;
  }
  // The dialog has no parent, so the returned pointer alone owns it. It is shown with show() and
  // not exec(), which would not return until the dialog closed, and the pending events are run so
  // that it is up before the first key.
  std::unique_ptr<TTemplatePasswordChangeDlg> Open() {
    auto dialog = std::make_unique<TTemplatePasswordChangeDlg>(nullptr, dm.get());
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }
  static void Fill(TTemplatePasswordChangeDlg &dialog, const QString &old, const QString &new1,
                   const QString &new2) {
    ChangeRetype(dialog.OldPassword_Edit, old);
    ChangeRetype(dialog.NewPassword_1_Edit, new1);
    ChangeRetype(dialog.NewPassword_2_Edit, new2);
  }
  // The stored password is a hash that carries its own salt, so it cannot be compared with plain
  // text. Hashing the candidate with the stored hash as salt gives the same hash again only for
  // the right password. The answer is the text "true" or "false".
  QString PasswordIs(int userId, const QString &password) const {
    return Scalar(QStringLiteral("SELECT (crypt($2, u.\"Password\") = u.\"Password\")::text FROM \"sa_User\" u "
                                 "WHERE u.\"UserID\" = $1"),
                  {Int(userId), Text(password)});
  }
};

// The apostrophe in the name has to come through the server and into the caption unchanged.
TEST_F(PasswordChange, CaptionNamesTheLoggedInUser) {
  LogIn(QStringLiteral("O'Brien"), QStringLiteral("Secret12"));
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change Password for O'Brien"));
  EXPECT_EQ(dialog->UserID(), dm->UserID);
}

struct ChangeCase {
  const char *label;
  // Written to the PasswordRule option before the dialog opens. Under 4 the server wants a digit,
  // as the RuleBroken case shows.
  int rule;
  // The password the account really has, while old is what the user types for it. WrongOldPassword
  // differs from it only in the case of its first letter.
  QString current;
  QString old;
  QString new1;
  QString new2;
  bool accepted;
  QString message;
};

class PasswordChangeOutcome : public PasswordChange, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PasswordChangeOutcome, StoresOnlyWhatTheServerAccepts) {
  const ChangeCase &t = GetParam();
  SetOption(QStringLiteral("PasswordRule"), QString::number(t.rule));
  // The label makes the user name different for each case, so that one case cannot meet the user
  // of another.
  const int id = LogIn(QStringLiteral("change_%1").arg(QLatin1String(t.label)).toLower(), t.current);
  auto dialog = Open();
  Fill(*dialog, t.old, t.new1, t.new2);
  QTest::mouseClick(dialog->TemplateOkBtn, Qt::LeftButton);

  // Stops here unless there was exactly one message, since the lines below read the last one.
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Last(), t.message);
  EXPECT_EQ(messages.Shown().last().kind, t.accepted ? TMsgDlgType::mtInformation : TMsgDlgType::mtError);
  EXPECT_EQ(dialog->isVisible(), !t.accepted);
  // Rejected is also the result of a dialog nobody has answered yet, so a refusal is told from a
  // cancel by the dialog still being visible.
  EXPECT_EQ(dialog->result(), t.accepted ? QDialog::Accepted : QDialog::Rejected);
  // Both passwords are tried: after a change only the new one may fit, after a refusal only the
  // current one.
  EXPECT_EQ(PasswordIs(id, t.new1), t.accepted ? "true" : "false");
  EXPECT_EQ(PasswordIs(id, t.current), t.accepted ? "false" : "true");
}

const QString kChanged = QStringLiteral("Password successfully changed");
// Sixteen characters; the one below has 13 capitals, 13 small letters and 6 digits, 32 in all.
const QString k16 = QStringLiteral("abcdefghijklmnop");
const QString k32 = QStringLiteral("ABCDEFGHIJKLMabcdefghijklm012345");

// Each refused case breaks one thing only, so its message can come from one check: a wrong old
// password with matching new ones, a verification with an extra 5, or "Freshness" typed twice
// alike but without a digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChangeOutcome,
    ::testing::Values(
        ChangeCase{"Accepted", 0, "Secret12", "Secret12", "Fresh1234", "Fresh1234", true, kChanged},
        ChangeCase{"WrongOldPassword", 0, "Secret12", "secret12", "Fresh1234", "Fresh1234", false,
                   "The old password is incorrect, or the account is disabled or locked. Three wrong passwords "
                   "in a row lock an account; ask your administrator to unlock it."},
        ChangeCase{"VerificationDiffers", 0, "Secret12", "Secret12", "Fresh1234", "Fresh12345", false,
                   "The new password and its verification do not match."},
        ChangeCase{"RuleBroken", 4, "Secret12", "Secret12", "Freshness", "Freshness", false,
                   "The new password must contain at least one digit."},
        ChangeCase{"PasswordsAtTheirLimits", 7, k16, k16, k32, k32, true, kChanged}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(PasswordChange, PasswordsAtTheirLimitsLogInAfterwards) {
  // Typed one character too many: every edit keeps 32, so a user with the
  // longest password can still change it.
  const QString next32 = QStringLiteral("ZYXWVUTSRQPONzyxwvutsrqpon987654");
  LogIn(QStringLiteral("change_limits_login"), k32);
  auto dialog = Open();
  // 33 keys go to each edit and the last must be lost. The login below uses the 32 characters
  // without the "!", so it would fail had the "!" been stored.
  Fill(*dialog, k32 + QLatin1Char('!'), next32 + QLatin1Char('!'), next32 + QLatin1Char('!'));
  QTest::mouseClick(dialog->TemplateOkBtn, Qt::LeftButton);
  EXPECT_EQ(messages.Last(), kChanged);
  auto c = Connect();
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("change_limits_login"), next32).value(QStringLiteral("Success")),
            QStringLiteral("1"));
}

struct ChangeKeyCase {
  const char *label;
  // The object name by which findChild looks the edit up; the test stops if the dialog has no such
  // edit.
  const char *edit;
  Qt::Key key;
  bool accepted;
};

class PasswordChangeKeys : public PasswordChange, public ::testing::WithParamInterface<ChangeKeyCase> {};

TEST_P(PasswordChangeKeys, EnterPressesOkAndEscapeCancels) {
  const ChangeKeyCase &t = GetParam();
  const int id = LogIn(QStringLiteral("change_key_%1").arg(QLatin1String(t.label)).toLower(), QStringLiteral("Secret12"));
  auto dialog = Open();
  Fill(*dialog, QStringLiteral("Secret12"), QStringLiteral("Fresh1234"), QStringLiteral("Fresh1234"));
  auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(t.edit));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Only a key that presses OK leads to the success message, so none is announced for Escape.
  if (t.accepted)
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Password successfully changed"));
  QTest::keyClick(edit, t.key);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), t.accepted ? QDialog::Accepted : QDialog::Rejected);
  // The edits hold a valid change in the Escape case too, so an unchanged password there is due to
  // the key alone.
  EXPECT_EQ(PasswordIs(id, QStringLiteral("Fresh1234")), t.accepted ? "true" : "false");
}

// Key_Return is the main Enter key and Key_Enter the one on the number pad; both have to press OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChangeKeys,
    ::testing::Values(ChangeKeyCase{"EnterInOld", "OldPassword_Edit", Qt::Key_Return, true},
                      ChangeKeyCase{"EnterInNew", "NewPassword_1_Edit", Qt::Key_Enter, true},
                      ChangeKeyCase{"EnterInVerify", "NewPassword_2_Edit", Qt::Key_Return, true},
                      ChangeKeyCase{"Escape", "NewPassword_2_Edit", Qt::Key_Escape, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(PasswordChange, ServerErrorIsShownAndTheDialogStaysOpen) {
  const int id = LogIn(QStringLiteral("change_lost"), QStringLiteral("Secret12"));
  auto dialog = Open();
  Fill(*dialog, QStringLiteral("Secret12"), QStringLiteral("Fresh1234"), QStringLiteral("Fresh1234"));
  // A server error: the session ends, and is not opened again by the
  // change's statement as the program's would be.
  dm->ADOConnection->SetReopensWhenLost(false);
  // The 5000 lets the call wait up to five seconds for the session to be gone. Without the wait
  // the click could still find it alive and change the password.
  Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"), {Int(PQbackendPID(dm->ADOConnection->Handle()))});
  QTest::mouseClick(dialog->TemplateOkBtn, Qt::LeftButton);
  ASSERT_EQ(messages.Shown().size(), 1);
  // Only that there is a text is checked, not its wording.
  EXPECT_FALSE(messages.Last().isEmpty());
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(PasswordIs(id, QStringLiteral("Secret12")), QStringLiteral("true"));
}
