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
    TParameters &params = AutoLoginSP->Parameters();
    params.ParamByName(u"@UserName").SetValue(loginName);
    AutoLoginSP->ExecProc();
    if (params.ParamByName(u"@Login").Value().toBool()) {
      SetUserID(params.ParamByName(u"@UserID").Value().toLongLong());
      UserName = osUserName;
      SecurityLevel = params.ParamByName(u"@SecurityLevel").Value().toInt();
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
