#include "FrmUserDetails.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

TTransmissionRunner &transmissionRunner() {
  static TTransmissionRunner runner;
  return runner;
}

const QString kSection = QStringLiteral("User Details");

} // namespace

void RegisterTransmissionRunner(TTransmissionRunner runner) { transmissionRunner() = std::move(runner); }

bool RunTransmission(QWidget *owner, const QString &formCaption, int operation, int recordId) {
  if (!transmissionRunner())
    return false;
  transmissionRunner()(owner, formCaption, operation, recordId);
  return true;
}

TUserDetailsFrm::TUserDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(QStringLiteral("UserDetailsFrm"));
  setProperty("HelpContext", HelpContext);
  FormCaption = kSection;
  WindowCaption = QStringLiteral("User");
  FormPrimaryField = QStringLiteral("UserID");
  TableName = QStringLiteral("sa_User");
  CaptionField = QStringLiteral("UserName");
  ConnectionName = QStringLiteral("User");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  // Edit runs this form's own checks and messages.
  ChecksEdit = false;

  UserConnection = FormConnection;
  UserSP = DeclareMainDataSet(QStringLiteral("sa_User_Details_ByUserID"));
  LoginHistorySP = DeclareRecordDataSet(QStringLiteral("sa_User_LoginHistory_ByUserID"));
  auto proc = [this](const char *name, const char *procedure, TADOConnection *connection) {
    auto *p = new TADOStoredProc(this);
    p->setObjectName(QString::fromLatin1(name));
    p->SetProcedureName(QString::fromLatin1(procedure));
    p->SetConnection(connection);
    return p;
  };
  ResetPasswordSP = proc("ResetPasswordSP", "sa_User_ResetPassword_UserID", UserConnection);
  DeleteProgramSettingsSP =
      proc("DeleteProgramSettingsSP", "sa_User_DeleteUserProgramSettings_ForUserID", UserConnection);
  DeleteSearchStringsSP =
      proc("DeleteSearchStringsSP", "sa_User_DeleteUserSearchSelectedString_ForUserID", MainDM->ADOConnection);
  SecurityLevelsSP = proc("SecurityLevelsSP", "Security_SecurityLevels_NoUserID", MainDM->ADOConnection);
  CompanyContactsSP = proc("CompanyContactsSP", "CompanyContact_List", MainDM->ADOConnection);
  SearchStatusSP = proc("SearchStatusSP", "LU_SearchStatus_All", MainDM->ADOConnection);
  FunctionsSP = proc("FunctionsSP", "LU_Function_All", MainDM->ADOConnection);

  buildActions();
  buildPages();
  // The lists come before the record that shows their texts.
  if (!OpenLookups())
    return;
  FormCreate();
  if (CreationFailed())
    return;
  resize(1350, 750);
  SetDetailsPanelHeight(360);
}

void TUserDetailsFrm::buildActions() {
  NewUserAction = NewAction;
  EditUserAction = EditAction;
  SaveUserAction = SaveAction;
  CancelUserAction = CancelAction;
  NewUserAction->setObjectName(QStringLiteral("NewUserAction"));
  EditUserAction->setObjectName(QStringLiteral("EditUserAction"));
  SaveUserAction->setObjectName(QStringLiteral("SaveUserAction"));
  CancelUserAction->setObjectName(QStringLiteral("CancelUserAction"));
  // Edit, Save and Cancel follow this form's own road (no confirmations).
  disconnect(EditAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::EditActionExecute);
  disconnect(SaveAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::SaveActionExecute);
  disconnect(CancelAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::CancelActionExecute);
  connect(EditAction, &QAction::triggered, this, &TUserDetailsFrm::EditUserActionExecute);
  connect(SaveAction, &QAction::triggered, this, &TUserDetailsFrm::SaveUserActionExecute);
  connect(CancelAction, &QAction::triggered, this, &TUserDetailsFrm::CancelUserActionExecute);

  auto actionButton = [this](QAction *&action, const char *name, const QString &text, void (TUserDetailsFrm::*run)()) {
    action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("Category", QStringLiteral("ActionButton"));
    addAction(action);
    connect(action, &QAction::triggered, this, run);
    auto *button = new QPushButton(text, ActionListPnl);
    button->setObjectName(QString::fromLatin1(name).replace(QLatin1String("Action"), QLatin1String("Btn")));
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, [action] {
      if (action->isEnabled())
        action->trigger();
    });
    connect(action, &QAction::changed, button, [action, button] { button->setEnabled(action->isEnabled()); });
    ActionListPnl->layout()->addWidget(button);
  };
  actionButton(ResetPasswordAction, "ResetPasswordAction", tr("Reset Password"),
               &TUserDetailsFrm::ResetPasswordActionExecute);
  actionButton(ResetSearchSettingsAction, "ResetSearchSettingsAction", tr("Reset Search Settings"),
               &TUserDetailsFrm::ResetSearchSettingsActionExecute);
  actionButton(ResetProgramSettingsAction, "ResetProgramSettingsAction", tr("Reset Program Settings"),
               &TUserDetailsFrm::ResetProgramSettingsActionExecute);
}

void TUserDetailsFrm::buildPages() {
  TFormFields f(*Fields, this);
  const TBoundField lockedOut = f.Check(QStringLiteral("LockedOut"), tr("Locked Out"), QStringLiteral("LockedOutCB"));
  const TBoundField disabled = f.Check(QStringLiteral("Disabled"), tr("Disabled"), QStringLiteral("DisabledCB"));
  const TBoundField autoLogin = f.Check(QStringLiteral("AutoLogin"), tr("Auto login"), QStringLiteral("AutoLoginCB"));
  LockedOutCB = static_cast<QCheckBox *>(lockedOut.Editor);
  DisabledCB = static_cast<QCheckBox *>(disabled.Editor);
  AutoLoginCB = static_cast<QCheckBox *>(autoLogin.Editor);
  // The flags sit on the template's status panel, before its key and count.
  auto *status = static_cast<QBoxLayout *>(TemplateStatusPanel->layout());
  int at = 0;
  for (QCheckBox *box : {LockedOutCB, DisabledCB, AutoLoginCB}) {
    box->setText(box == LockedOutCB ? tr("Locked Out") : box == DisabledCB ? tr("Disabled") : tr("Auto login"));
    box->setParent(TemplateStatusPanel);
    status->insertWidget(at++, box);
  }

  const TBoundField name = f.Text(QStringLiteral("UserName"), tr("User Name"), QStringLiteral("UserNameEdit"));
  UserNameEdit = static_cast<QLineEdit *>(name.Editor);
  UserNameEdit->setMaxLength(200);
  const TBoundField level = f.Lookup(QStringLiteral("SecurityLevel"), tr("Security Level"), SecurityLevelsSP,
                                     QStringLiteral("SecurityLevel"), {QStringLiteral("SecurityLevelDescription")},
                                     QStringLiteral("SecurityLevelLuCmb"));
  const TBoundField function = f.Lookup(QStringLiteral("FunctionID"), tr("Function"), FunctionsSP,
                                        QStringLiteral("FunctionID"), {QStringLiteral("FunctionDesc")},
                                        QStringLiteral("FunctionLuCmb"));
  const TBoundField contact = f.Lookup(QStringLiteral("CompanyContactID"), tr("Contact"), CompanyContactsSP,
                                       QStringLiteral("CompanyContactID"),
                                       {QStringLiteral("ContactName"), QStringLiteral("CompanyName")},
                                       QStringLiteral("CompanyContactLuCmb"));
  const TBoundField restriction = f.Lookup(QStringLiteral("SearchStatus"), tr("Search Restriction"), SearchStatusSP,
                                           QStringLiteral("SearchStatus"), {QStringLiteral("SearchStatusDesc")},
                                           QStringLiteral("SearchStatusLuCmb"));
  SecurityLevelLuCmb = static_cast<TLookupComboBox *>(level.Editor);
  FunctionLuCmb = static_cast<TLookupComboBox *>(function.Editor);
  CompanyContactLuCmb = static_cast<TLookupComboBox *>(contact.Editor);
  SearchStatusLuCmb = static_cast<TLookupComboBox *>(restriction.Editor);

  DetailPnl = FormBuilder::Form{name, br, level, br, function, br, contact, br, restriction, br, st}.Emerge();
  DetailPnl->setObjectName(QStringLiteral("DetailPnl"));
  AddDetailsPage(DetailPnl, tr("Details"));

  auto *history = new QWidget;
  history->setObjectName(QStringLiteral("LoginHistoryTS"));
  LoginHistoryGrid = new QTableView(history);
  LoginHistoryGrid->setObjectName(QStringLiteral("LoginHistoryGrid"));
  LoginHistoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LoginHistoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto *link = new TGridLink(LoginHistoryGrid, LoginHistorySP);
  link->Model()->SetColumns({{QStringLiteral("LoginDateTime"), 150, tr("Login Time")},
                             {QStringLiteral("Area"), 120, QStringLiteral("Area")}});
  Column{LoginHistoryGrid}.AttachTo(history);
  AddDetailsPage(history, tr("Login History"));
}

bool TUserDetailsFrm::OpenLookups() {
  const std::initializer_list<TADOStoredProc *> lists{CompanyContactsSP, SecurityLevelsSP, SearchStatusSP,
                                                      FunctionsSP};
  try {
    for (TADOStoredProc *list : lists)
      list->Close();
  } catch (const std::exception &) {
    FailCreation(tr("Local lookup table can not close."), int(TMsgDlgType::mtError));
    return false;
  }
  try {
    for (TADOStoredProc *list : lists)
      list->Open();
  } catch (const std::exception &) {
    FailCreation(tr("Local lookup table can not open."), int(TMsgDlgType::mtError));
    return false;
  }
  return true;
}

void TUserDetailsFrm::ColourEditControls(const QColor &Color) {
  for (QWidget *w : findChildren<QWidget *>()) {
    if (IsSearchControlName(w->objectName()))
      continue;
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<TLookupComboBox *>(w))
      continue;
    if (!DetailPnl->isAncestorOf(w))
      continue;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, Color);
    w->setPalette(palette);
  }
}

// --- the record ---------------------------------------------------------------------------

QString TUserDetailsFrm::userName() const {
  if (!UserSP->Active() || UserSP->IsEmpty())
    return QString();
  return UserSP->FieldByName(u"UserName").AsString();
}

void TUserDetailsFrm::SetPrimaryID(int Value) {
  // Key, LastID of "User Details", the row and its logins, and the caption
  // from the user's name: the record-form base does each as declared.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
}

void TUserDetailsFrm::SetFormState(int State) {
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  const bool browse = FormState == fsBrowse;
  ColourEditControls(QApplication::palette(this).color(browse ? QPalette::Button : QPalette::Base));
  for (QAction *a : {ResetPasswordAction, ResetSearchSettingsAction, ResetProgramSettingsAction})
    a->setEnabled(browse);
  TemplateStatusPanel->setEnabled(!browse);
  DetailPnl->setEnabled(!browse);
}

void TUserDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  for (const char16_t *flag : {u"LockedOut", u"Disabled", u"AutoLogin"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
  DataSet.FieldByName(u"SearchStatus").SetValue(0);
}

bool TUserDetailsFrm::CheckRecord() {
  // A user without a name could never log in; the table takes none.
  if (!UserSP->FieldByName(u"UserName").AsString().trimmed().isEmpty())
    return true;
  MessageDlg(tr("User Name can not be blank."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  UserNameEdit->setFocus();
  return false;
}

void TUserDetailsFrm::RefreshSearchResultRow() {
  CopyRecordToSearchResults(*UserSP);
}

// --- the actions --------------------------------------------------------------------------

void TUserDetailsFrm::EditUserActionExecute() {
  if (FormState != fsBrowse || PrimaryID <= 0)
    return;
  SetPrimaryID(PrimaryID);
  if (!UserSP->Active() || UserSP->IsEmpty()) {
    MessageDlg(tr("Can not edit record. Record has being deleted."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
    if (sa_SearchResults_DS->Active())
      GoBtnClick();
    return;
  }
  const QString lockedBy = UserSP->FieldByName(u"RecordLockedBy").AsString();
  if (!lockedBy.trimmed().isEmpty()) {
    MessageDlg(tr("Can not edit record, record is edited by ") + lockedBy + QLatin1Char('.'),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  SetFormState(fsEdit);
}

void TUserDetailsFrm::SaveUserActionExecute() {
  if (FormState != fsInsert && FormState != fsEdit)
    return;
  try {
    if (!Fields->CheckValid() || !Fields->Commit())
      return;
    ClearValidationMessages();
    if (!ValidateDataSet(*UserSP, TableName, false, true))
      return;
    if (!CheckRecord())
      return;
    if (UserSP->State() == TDataSetState::dsBrowse)
      UserSP->Edit();
    UserSP->FieldByName(u"RecordLockedBy").Clear();
    UserSP->Post();
  } catch (const EAbort &) {
    return;
  } catch (const std::exception &e) {
    // The edit stays open: the failed statement was undone on its own.
    MessageDlg(SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }

  const int key = UserSP->FieldByName(u"UserID").AsInteger();
  try {
    if (UserConnection->InTransaction())
      UserConnection->CommitTrans();
  } catch (const std::exception &e) {
    MessageDlg(tr("Record can not be saved. ") + SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    // Nothing was saved: back to the record as the database holds it.
    CancelForIdle();
    return;
  }
  try {
    WriteChangeHistory(*this);
    RefreshSearchResultRow();
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    MessageDlg(SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
  SetFormState(fsBrowse);
  SetPrimaryID(key);

  // Only a committed user is sent: the accounting package reads the row
  // through other connections, and a failed save must send nothing.
  try {
    if (MainDM->HasAccountingPackage() && MainDM->GetAccountingPackage() == GreatPlainsPackage)
      RunTransmission(this, FormCaption, TransmitUserOperation, key);
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

void TUserDetailsFrm::CancelUserActionExecute() {
  if (FormState != fsInsert && FormState != fsEdit)
    return;
  for (TADOStoredProc *ds : RecordDataSets())
    if (ds->Active() && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert))
      ds->Cancel();
  for (const auto &binding : Fields->Bindings())
    binding->Refresh();
  try {
    if (UserConnection->InTransaction())
      UserConnection->RollbackTrans();
  } catch (const std::exception &) {
    MessageDlg(tr("Can not cancel."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
  // Browse, then after an insert the current result (or -1), after an edit
  // the record read again.
  CancelForIdle();
}

bool TUserDetailsFrm::confirmAndRun(const QString &question, TADOStoredProc *proc, bool withOutputs) {
  if (PrimaryID == -1 || FormState != fsBrowse)
    return false;
  if (MessageDlg(question + userName() + QLatin1Char('?'), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return false;
  try {
    proc->Parameters().ParamByName(u"@UserID").SetValue(PrimaryID);
    if (withOutputs)
      proc->Parameters().ParamByName(u"@Message").SetValue(QVariant());
    proc->ExecProc();
    return true;
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
  return false;
}

void TUserDetailsFrm::ResetPasswordActionExecute() {
  // The server's reply carries the new password: never in the clear over the network.
  try {
    ResetPasswordSP->Connection()->RequirePrivateChannel();
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  if (confirmAndRun(tr("Are you sure you wish to reset the password for "), ResetPasswordSP, true))
    MessageDlg(ResetPasswordSP->Parameters().ParamByName(u"@Message").Value().toString(),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
}

void TUserDetailsFrm::ResetSearchSettingsActionExecute() {
  confirmAndRun(tr("Are you sure you wish to delete the Search Selected Strings for "), DeleteSearchStringsSP, false);
}

void TUserDetailsFrm::ResetProgramSettingsActionExecute() {
  confirmAndRun(tr("Are you sure you wish to delete the Program Settings for "), DeleteProgramSettingsSP, false);
}

void RegisterCoreForms() {
  RegisterFormClass(QStringLiteral("TUserDetailsFrm"), [] { return new TUserDetailsFrm; });
}
