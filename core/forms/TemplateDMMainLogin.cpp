#include "TemplateDMMain.h"

#include "ADODataSet.h"
#include "DlgTemplateLogin.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "OsUser.h"

bool TTemplateMainDM::Login() {
  try {
    const QString osUserName = OsUser::UserName();
    // Of the options, only these are open before login.
    TADOStoredProc options;
    options.SetConnection(ADOConnection);
    options.SetProcedureName(QStringLiteral("sa_LoginOptions"));
    options.Open();
    const QString loginName = OsUser::LoginName(options.FieldByName(u"ADAuthentication").AsString(),
                                                [&] { return options.FieldByName(u"ADType").AsString(); });
    // The server decides: it trusts only what the operating system told it
    // about this session, not the name sent here.
    const TProcCall autoLogin = CommittedCall("Security_CheckAutoLogin_ByUserName", {{"UserName", loginName}});
    if (autoLogin.Out<bool>("Login")) {
      SetUserID(autoLogin.Out<qint64>("UserID"));
      UserName = osUserName;
      SecurityLevel = autoLogin.Out<int>("SecurityLevel");
      return true;
    }
    TTemplateLoginDlg dialog(nullptr, this);
    return dialog.exec() == QDialog::Accepted;
  } catch (const EAbort &) {
    return false;
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return false;
  }
}
