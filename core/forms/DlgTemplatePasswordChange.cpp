#include "DlgTemplatePasswordChange.h"

#include "ADODataSet.h"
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
  edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  return edit;
}

TTemplatePasswordChangeDlg::TTemplatePasswordChangeDlg(QWidget *parent, TTemplateMainDM *dataModule)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TemplatePasswordChangeDlg"));
  setProperty("HelpContext", HelpContext);
  TTemplateMainDM *dm = dataModule ? dataModule : MainDM;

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

  auto makeProc = [&](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, dm->ADOConnection);
  };
  ValidatePassword_SP = makeProc("ValidatePassword_SP", "Security_ValidatePassword_ByUserID;1");
  UpdatePassword_SP = makeProc("UpdatePassword_SP", "sa_Security_UpdatePassword_ByUserID");

  SetUser(dm->UserID, dm->UserName);
  setFixedSize(sizeHint());
}

void TTemplatePasswordChangeDlg::SetUser(qint64 userId, const QString &userName) {
  m_userId = userId;
  setWindowTitle(tr("Change Password for ") + userName);
}

void TTemplatePasswordChangeDlg::OkClicked() {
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
  ValidatePassword_SP->Connection()->RequirePrivateChannel();
  TParameters &check = ValidatePassword_SP->Parameters();
  check.ParamByName(u"@NewPassword1").SetValue(NewPassword_1_Edit->text());
  check.ParamByName(u"@NewPassword2").SetValue(NewPassword_2_Edit->text());
  check.ParamByName(u"@OldPasswordMD5").SetValue(OldPassword_Edit->text());
  check.ParamByName(u"@UserID").SetValue(m_userId);
  ValidatePassword_SP->ExecProc();
  if (!check.ParamByName(u"@Pass").Value().toBool()) {
    MessageDlg(check.ParamByName(u"@Msg").Value().toString(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }

  TParameters &update = UpdatePassword_SP->Parameters();
  update.ParamByName(u"@Password").SetValue(NewPassword_1_Edit->text());
  update.ParamByName(u"@UserID").SetValue(m_userId);
  update.ParamByName(u"@OldPassword").SetValue(OldPassword_Edit->text());
  UpdatePassword_SP->ExecProc();
  const QString refusal = update.ParamByName(u"@Msg").Value().toString();
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  MessageDlg(tr("Password successfully changed"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  return true;
}
