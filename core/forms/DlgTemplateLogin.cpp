/*
 * Checks a name and password with the server and records the user in the data module. OK runs the
 * check, and the dialog closes as accepted only when the check succeeds, directly or after a
 * forced password change; until then the data module's user is untouched. Counted refusals add up
 * for the name in the edit, and the third asks the server to lock that account. The dialog can
 * also be set up for logging in again under a fixed name.
 */
#include "DlgTemplateLogin.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DlgTemplatePasswordChange.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "OsUser.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The values the login procedure returns in "Success"; they must match the server's numbers.
enum TLoginResult { lrRefused = 0, lrAccepted = 1, lrMustChangePassword = 2, lrRefusedNotCounted = 3 };

} // namespace

TTemplateLoginDlg::TTemplateLoginDlg(QWidget *parent, TTemplateMainDM *dataModule)
    : TProjectTemplateMenuBaseDlg(parent), m_dm(dataModule ? dataModule : MainDM) {
  setObjectName(QStringLiteral("TemplateLoginDlg"));
  setWindowTitle(tr("Login"));
  setProperty("HelpContext", HelpContext);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  UserNameEdit = new QLineEdit(Body());
  UserNameEdit->setObjectName(QStringLiteral("UserNameEdit"));
  UserNameEdit->setMaxLength(200);
  PasswordEdit = NewPasswordEdit(Body(), QStringLiteral("PasswordEdit"), 32);
  auto *form = new QFormLayout(Body());
  form->setContentsMargins(12, 12, 12, 4);
  form->addRow(new QLabel(tr("User Name"), Body()), UserNameEdit);
  form->addRow(new QLabel(tr("Password"), Body()), PasswordEdit);
  UserNameEdit->setMinimumWidth(200);

  // Failures count per name: another name starts again.
  connect(UserNameEdit, &QLineEdit::textChanged, this, [this] { SetFailedAttempts(0); });
  setFixedSize(sizeHint());
}

void TTemplateLoginDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  // This overwrites the name at each show, which is why LoginAgainAs sets a flag that skips it.
  FillUserName();
}

void TTemplateLoginDlg::LoginAgainAs(const QString &userName) {
  m_again = true;
  UserNameEdit->setText(userName);
  UserNameEdit->setReadOnly(true);
  auto *why = new QLabel(tr("The connection to the server was lost and your session could not be "
                            "resumed. Enter your password to log in again; your open forms stay as "
                            "they are."),
                         Body());
  why->setObjectName(QStringLiteral("LoginAgainLbl"));
  why->setWordWrap(true);
  if (auto *form = qobject_cast<QFormLayout *>(Body()->layout()))
    form->insertRow(0, why);
  // The size was fixed in the constructor without this row, so it is worked out and fixed again.
  setFixedSize(sizeHint());
  PasswordEdit->setFocus();
}

void TTemplateLoginDlg::FillUserName() {
  if (m_again)
    return;
  try {
    // The second setting is passed as a function, so it is read only if LoginName calls for it.
    const QString name = OsUser::LoginName(m_dm->GetProgramSetting(QStringLiteral("ADAuthentication")),
                                           [this] { return m_dm->GetProgramSetting(QStringLiteral("ADType")); });
    UserNameEdit->setText(name);
    if (!name.isEmpty())
      PasswordEdit->setFocus();
  } catch (const std::exception &) {
    // Only a convenience: the user can still type the name.
  }
}

void TTemplateLoginDlg::SetFailedAttempts(int count) {
  m_failedAttempts = count;
  // Counts 1 and 2 are only stored; a refusal that raises 2 to 3 sends the lock call. The edit
  // still holds the refused name, because changing it would have set the count back to 0.
  if (count > 2) {
    m_dm->CommittedCall("Security_LockAccount_ForUsername", {{"Username", UserNameEdit->text()}});
  }
}

void TTemplateLoginDlg::OkClicked() {
  try {
    // When the check returns false it has already shown its message, and the dialog stays open for
    // another try.
    if (CheckLogin())
      accept();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

bool TTemplateLoginDlg::CheckLogin() {
  const QString userName = UserNameEdit->text();
  // Blanks alone count as no name; otherwise the name is sent as typed, not trimmed.
  if (userName.trimmed().isEmpty()) {
    MessageDlg(tr("Please enter your Username"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    UserNameEdit->setFocus();
    return false;
  }

  // The password goes as typed (only the server hashes and compares it), so
  // never in the clear over the network.
  m_dm->ADOConnection->RequirePrivateChannel();
  const TProcCall login = m_dm->CommittedCall("Security_CheckLogin_ByUserName",
                                              {{"UserName", userName}, {"Password", PasswordEdit->text()}});
  const QVariant success = login.Value("Success");
  const qint64 userId = login.Out<qint64>("UserID");
  const int securityLevel = login.Out<int>("SecurityLevel");
  const QString errorText = login.Out<QString>("ErrorStr");

  // A null converts to 0, which would be taken for a counted refusal. As -1 it reaches the default
  // branch, which reports the failure without counting it.
  switch (success.isNull() ? -1 : success.toInt()) {
  case lrRefused:
    MessageDlg(errorText, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    SetFailedAttempts(m_failedAttempts + 1);
    return false;
  case lrAccepted:
    m_dm->SetUserID(userId);
    m_dm->UserName = userName;
    m_dm->SecurityLevel = securityLevel;
    return true;
  case lrMustChangePassword: {
    MessageDlg(tr("You need to change your password before you logon"), TMsgDlgType::mtWarning,
               TMsgDlgBtn::mbOK, this);
    // Nobody is logged in until the new password is stored: a Cancel leaves
    // the data module's user as it was.
    TTemplatePasswordChangeDlg change(this, m_dm);
    change.SetUser(userId, userName);
    if (change.exec() != QDialog::Accepted)
      return false;
    m_dm->SetUserID(userId);
    m_dm->UserName = userName;
    m_dm->SecurityLevel = securityLevel;
    return true;
  }
  case lrRefusedNotCounted:
    MessageDlg(errorText, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  default:
    MessageDlg(tr("Login Failed"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
}
