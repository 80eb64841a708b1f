/*
 * Collects the name, function, security level and search restriction for a new login. The
 * constructor builds three lookup lists, each fed by its own stored procedure on the main
 * connection, and opens them at the end. OkClicked refuses to close while a required entry is
 * missing; after OK the caller reads the values through the getters, which turn the chosen keys
 * into numbers.
 */
#include "DlgCreateUser.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TCreateUserDlg::TCreateUserDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("CreateUserDlg"));
  setWindowTitle(tr("Create User"));

  // The procedures are children of the dialog and go with it. MainDM and its connection must exist
  // before the dialog is made, as they are used here without a test.
  auto list = [this](const char *name, const char *procedure) {
    auto *p = new TADOStoredProc(this);
    p->setObjectName(QString::fromLatin1(name));
    p->SetProcedureName(QString::fromLatin1(procedure));
    p->SetConnection(MainDM->ADOConnection);
    return p;
  };
  FunctionsSP = list("FunctionsSP", "LU_Function_All");
  SecurityLevelsSP = list("SecurityLevelsSP", "Security_SecurityLevels_NoUserID");
  SearchStatusSP = list("SearchStatusSP", "LU_SearchStatus_All");

  UserNameEdit = new QLineEdit(Body());
  UserNameEdit->setObjectName(QStringLiteral("UserNameEdit"));
  UserNameEdit->setMaxLength(200);
  auto combo = [this](const char *name, TADOStoredProc *source, const char *key, const char *shown) {
    auto *c = new TLookupComboBox(Body());
    c->setObjectName(QString::fromLatin1(name));
    // The key field is what KeyValue returns and the shown field is what the user reads, so the
    // getters yield numbers such as SecurityLevel and not descriptions.
    c->SetListSource(source, QString::fromLatin1(key), {QString::fromLatin1(shown)});
    return c;
  };
  // The function list hides inactive functions while it is dropped down.
  FunctionLuCmb = combo("FunctionLuCmb", FunctionsSP, "FunctionID", "FunctionDesc");
  SecurityLevelLuCmb = combo("SecurityLevelLuCmb", SecurityLevelsSP, "SecurityLevel", "SecurityLevelDescription");
  SearchRestrictionLuCmb = combo("SearchRestrictionLuCmb", SearchStatusSP, "SearchStatus", "SearchStatusDesc");

  auto *form = new QFormLayout(Body());
  form->setContentsMargins(8, 8, 8, 0);
  form->addRow(new QLabel(tr("User Name"), Body()), UserNameEdit);
  form->addRow(new QLabel(tr("Function"), Body()), FunctionLuCmb);
  form->addRow(new QLabel(tr("Security Level"), Body()), SecurityLevelLuCmb);
  form->addRow(new QLabel(tr("Search Restriction"), Body()), SearchRestrictionLuCmb);
  setMinimumWidth(340);

  // The lists are opened last, when the controls exist. The first failure ends the loop, so the
  // lists after it stay closed; the dialog still opens, after a message or, for EAbort, silently.
  try {
    for (TADOStoredProc *p : {FunctionsSP, SecurityLevelsSP, SearchStatusSP})
      p->Open();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

void TCreateUserDlg::SetUserName(const QString &Value) { UserNameEdit->setText(Value); }

QString TCreateUserDlg::GetUserName() const { return UserNameEdit->text(); }

int TCreateUserDlg::GetSecurityLevel() const { return SecurityLevelLuCmb->KeyValue().toInt(); }

// OkClicked does not ask for a function, so 0 can come back from here after OK as well.
int TCreateUserDlg::GetFunctionID() const { return FunctionLuCmb->KeyValue().toInt(); }

int TCreateUserDlg::GetSearchRestriction() const { return SearchRestrictionLuCmb->KeyValue().toInt(); }

void TCreateUserDlg::OkClicked() {
  // The complaints are gathered first and shown together. With the name and the level both
  // missing, the user sees two lines in one message and the dialog stays open.
  QStringList missing;
  if (UserNameEdit->text().isEmpty())
    missing << tr("- Username can not be blank");
  // The test is for a null key and not for 0, so a level whose key is 0 still counts as chosen.
  if (SecurityLevelLuCmb->KeyValue().isNull())
    missing << tr("- Security Level can not be blank");
  if (SearchRestrictionLuCmb->KeyValue().isNull())
    missing << tr("- Search Restriction can not be blank");
  if (!missing.isEmpty()) {
    MessageDlg(missing.join(QLatin1Char('\n')), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}
