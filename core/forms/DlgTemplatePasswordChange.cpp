/*
 * Three masked fields collect the old password and the new one typed twice, and OK sends them to
 * the server in two calls, a check and then the update. The dialog closes only when both succeed;
 * a refusal or an error is shown and leaves it open with the fields as typed. Both calls use the
 * user id held by the dialog, which starts as the data module's user and can be replaced through
 * SetUser before OK is pressed.
 */
#include "DlgTemplatePasswordChange.h"

#include "DMMain.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit *NewPasswordEdit(QWidget *parent, const QString &name, int maxLength) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  edit->setEchoMode(QLineEdit::Password);
  // 42 is the character code of "*"; Qt applies this style property only while the echo mode masks
  // the text.
  edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  return edit;
}

TTemplatePasswordChangeDlg::TTemplatePasswordChangeDlg(QWidget *parent, TTemplateMainDM *dataModule)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TemplatePasswordChangeDlg"));
  setProperty("HelpContext", HelpContext);
  // One of the two must exist by now, since the user is read from it below.
  m_dm = dataModule ? dataModule : MainDM;

  // As long as a new password may be: a shorter limit would keep every user
  // with a longer password from ever changing it.
  OldPassword_Edit = NewPasswordEdit(Body(), QStringLiteral("OldPassword_Edit"), 32);
  NewPassword_1_Edit = NewPasswordEdit(Body(), QStringLiteral("NewPassword_1_Edit"), 32);
  NewPassword_2_Edit = NewPasswordEdit(Body(), QStringLiteral("NewPassword_2_Edit"), 32);
  auto *form = new QFormLayout(Body());
  form->setContentsMargins(12, 12, 12, 4);
  form->addRow(new QLabel(tr("Old Password"), Body()), OldPassword_Edit);
  form->addRow(new QLabel(tr("New Password"), Body()), NewPassword_1_Edit);
  form->addRow(new QLabel(tr("Verify New Password"), Body()), NewPassword_2_Edit);
  for (QLineEdit *edit : {OldPassword_Edit, NewPassword_1_Edit, NewPassword_2_Edit})
    edit->setMinimumWidth(180);

  SetUser(m_dm->UserID, m_dm->UserName);
  // Taken last, so that the size hint counts the rows and their minimum widths.
  setFixedSize(sizeHint());
}

// Only the id reaches the server; the name just appears in the title.
void TTemplatePasswordChangeDlg::SetUser(qint64 userId, const QString &userName) {
  m_userId = userId;
  setWindowTitle(tr("Change Password for ") + userName);
}

void TTemplatePasswordChangeDlg::OkClicked() {
  // An EAbort ends the attempt without a message.
  try {
    if (ChangePassword())
      accept();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

bool TTemplatePasswordChangeDlg::ChangePassword() {
  // The passwords travel as typed (the server alone compares and hashes
  // them), so never in the clear over the network.
  m_dm->ADOConnection->RequirePrivateChannel();
  // OldPasswordMD5 receives the old password as typed, not a digest.
  const TProcCall check =
      m_dm->CommittedCall("Security_ValidatePassword_ByUserID", {{"NewPassword1", NewPassword_1_Edit->text()},
                                                                 {"NewPassword2", NewPassword_2_Edit->text()},
                                                                 {"OldPasswordMD5", OldPassword_Edit->text()},
                                                                 {"UserID", m_userId}});
  if (!check.Out<bool>("Pass")) {
    MessageDlg(check.Out<QString>("Msg"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }

  // This call has no Pass flag to read: an empty Msg means the password was taken.
  const QString refusal =
      m_dm->CommittedCall("sa_Security_UpdatePassword_ByUserID", {{"Password", NewPassword_1_Edit->text()},
                                                                  {"UserID", m_userId},
                                                                  {"OldPassword", OldPassword_Edit->text()}})
          .Out<QString>("Msg");
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  MessageDlg(tr("Password successfully changed"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  return true;
}
