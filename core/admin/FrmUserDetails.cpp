/*
 * Edits one user record on top of the maintenance template, which supplies the load, save and
 * state handling. The constructor fills in the template's settings, declares the datasets and
 * actions, has buildPages create the bound editors, and only then runs FormCreate. On a save the
 * overrides take part in turn: InitNewRecord fills a new row, CheckRecord may refuse it, and
 * AfterCommit acts on the saved key. The three reset commands share confirmReset and work on
 * PrimaryID through stored procedures, apart from the record's own editing. RegisterCoreForms
 * makes the form available by class name to the main window.
 */
#include "FrmUserDetails.h"

#include "DlgAbout.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "SQLini.h"
#include "SubsystemHooks.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>

using namespace FormBuilder;

namespace {

const QString kSection = QStringLiteral("User Details");

} // namespace

// The order matters: settings and datasets first, then the actions, then the pages that use the
// datasets, then the state rules that use the pages, and FormCreate at the end.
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
  ConfirmsSave = false;
  ConfirmsCancel = false;
  DeletedRecordRefusal = tr("Can not edit record. Record has being deleted.");
  DeclareActionNoun(QStringLiteral("User"));

  // An alias for the template's connection; no second connection is opened here.
  UserConnection = FormConnection;
  // These pointers must be set before buildPages runs, because the lookups and the login history
  // grid are handed their dataset there.
  UserSP = DeclareMainDataSet(QStringLiteral("sa_User_Details_ByUserID"));
  LoginHistorySP = DeclareRecordDataSet(QStringLiteral("sa_User_LoginHistory_ByUserID"));
  CompanyContactsSP = DeclareLookup("CompanyContactsSP", "CompanyContact_List");
  SecurityLevelsSP = DeclareLookup("SecurityLevelsSP", "Security_SecurityLevels_NoUserID");
  SearchStatusSP = DeclareLookup("SearchStatusSP", "LU_SearchStatus_All");
  FunctionsSP = DeclareLookup("FunctionsSP", "LU_Function_All");

  // Builds a reset action from a member function pointer. The lambda captures the pointer by
  // value, since run is gone once this helper returns. InBrowse keeps the three commands disabled
  // while a record is being edited.
  const auto command = [this](const char *name, const QString &text, void (TUserDetailsFrm::*run)()) {
    return DeclareAction({.Name = QString::fromLatin1(name),
                          .Text = text,
                          .Run = [this, run] { (this->*run)(); },
                          .ShownIn = ShownAsButton | ShownInMenu,
                          .EnabledIn = InBrowse});
  };
  ResetPasswordAction =
      command("ResetPasswordAction", tr("Reset Password"), &TUserDetailsFrm::ResetPasswordActionExecute);
  ResetSearchSettingsAction = command("ResetSearchSettingsAction", tr("Reset Search Settings"),
                                      &TUserDetailsFrm::ResetSearchSettingsActionExecute);
  ResetProgramSettingsAction = command("ResetProgramSettingsAction", tr("Reset Program Settings"),
                                       &TUserDetailsFrm::ResetProgramSettingsActionExecute);

  buildPages();
  // buildPages moves the three flags onto this panel, out of DetailPnl, so the rule set on
  // DetailPnl does not reach them and the panel needs one of its own.
  StateRules->Enable(TemplateStatusPanel, InEditing);
  // Edits take the button colour in browse and the normal base colour in other states, so a
  // read-only record looks flat. The callback walks DetailPnl, so it is registered after
  // buildPages has created it.
  StateRules->Follow([this](int state) {
    ColourEditControls(QApplication::palette(this).color(state == fsBrowse ? QPalette::Button : QPalette::Base));
  });
  FormCreate();
  if (CreationFailed())
    return;
}

// Creates the editors through the field binder, keeps typed pointers to them, and lays them out on
// two pages. The login history page holds just a grid and no bound editor.
void TUserDetailsFrm::buildPages() {
  TFormFields f(*Fields, this);
  const TBoundField lockedOut = f.Check(QStringLiteral("LockedOut"), tr("Locked Out"), QStringLiteral("LockedOutCB"));
  const TBoundField disabled = f.Check(QStringLiteral("Disabled"), tr("Disabled"), QStringLiteral("DisabledCB"));
  const TBoundField autoLogin = f.Check(QStringLiteral("AutoLogin"), tr("Auto login"), QStringLiteral("AutoLoginCB"));
  // The binder hands back its editor under a general type. The static casts check nothing at run
  // time, so the cast must match the kind of field asked for: Check, Text or Lookup.
  LockedOutCB = static_cast<QCheckBox *>(lockedOut.Editor);
  DisabledCB = static_cast<QCheckBox *>(disabled.Editor);
  AutoLoginCB = static_cast<QCheckBox *>(autoLogin.Editor);
  // The flags sit on the template's status panel, before its key and count.
  auto *status = static_cast<QBoxLayout *>(TemplateStatusPanel->layout());
  // The position counts up from 0, so the boxes land at 0, 1 and 2 and push what the panel already
  // holds to the right, keeping the order of the list.
  int at = 0;
  for (QCheckBox *box : {LockedOutCB, DisabledCB, AutoLoginCB}) {
    box->setParent(TemplateStatusPanel);
    status->insertWidget(at++, box);
  }

  const TBoundField name = f.Text(QStringLiteral("UserName"), tr("User Name"), QStringLiteral("UserNameEdit"));
  UserNameEdit = static_cast<QLineEdit *>(name.Editor);
  UserNameEdit->setMaxLength(200);
  // A lookup names the field it stores, its caption, its list dataset, the key in that list and
  // the columns shown. The user row holds the key, while the description comes from the list.
  const TBoundField level = f.Lookup(QStringLiteral("SecurityLevel"), tr("Security Level"), SecurityLevelsSP,
                                     QStringLiteral("SecurityLevel"), {QStringLiteral("SecurityLevelDescription")},
                                     QStringLiteral("SecurityLevelLuCmb"));
  const TBoundField function = f.Lookup(QStringLiteral("FunctionID"), tr("Function"), FunctionsSP,
                                        QStringLiteral("FunctionID"), {QStringLiteral("FunctionDesc")},
                                        QStringLiteral("FunctionLuCmb"));
  // Two display columns, so that contacts of the same name can be told apart by their company.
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

  DetailPnl = FormBuilder::Form{name, br, level, br, function, br, contact, br, restriction, br, st}.Page(QStringLiteral("DetailPnl"));
  StateRules->Enable(DetailPnl, InEditing);
  AddDetailsPage(DetailPnl, tr("Details"));

  LoginHistoryGrid = Parts().Grid({.Name = QStringLiteral("LoginHistoryGrid"),
                                   .DataSet = LoginHistorySP,
                                   .Columns = {{QStringLiteral("LoginDateTime"), 150, tr("Login Time")},
                                               {QStringLiteral("Area"), 120, QStringLiteral("Area")}}});
  AddDetailsPage(Column{LoginHistoryGrid}.Page(QStringLiteral("LoginHistoryTS")), tr("Login History"));
}

// Changes just the Base role in each widget's own palette, leaving its other colours alone. The
// search goes through every depth below DetailPnl, so edits nested in containers are coloured too.
void TUserDetailsFrm::ColourEditControls(const QColor &Color) {
  for (QWidget *w : DetailPnl->findChildren<QWidget *>()) {
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<TLookupComboBox *>(w))
      continue;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, Color);
    w->setPalette(palette);
  }
}

// --- the record ---------------------------------------------------------------------------

QString TUserDetailsFrm::userName() const {
  // With no open dataset or no row there is no field value to read, so the name is then empty.
  if (!UserSP->Active() || UserSP->IsEmpty())
    return QString();
  return UserSP->FieldByName(u"UserName").AsString();
}

// The template's defaults go in first. A flag gets false only where it is still null, so a value
// set by the template stays, whereas SearchStatus is set to 0 in any case.
void TUserDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  for (const char16_t *flag : {u"LockedOut", u"Disabled", u"AutoLogin"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
  DataSet.FieldByName(u"SearchStatus").SetValue(0);
}

// Spaces alone count as blank, because the name is trimmed before the test. On refusal the focus
// goes to the name edit after the message is closed.
bool TUserDetailsFrm::CheckRecord() {
  // A user without a name could never log in; the table takes none.
  if (!UserSP->FieldByName(u"UserName").AsString().trimmed().isEmpty())
    return true;
  MessageDlg(tr("User Name can not be blank."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  UserNameEdit->setFocus();
  return false;
}

void TUserDetailsFrm::AfterCommit(qint64 key) {
  // The saved user may be the one logged in, with another level now.
  MainDM->ForgetRights();
  // Only a committed user is sent: the accounting package reads the row
  // through other connections, and a failed save must send nothing.
  if (MainDM->HasAccountingPackage() && MainDM->GetAccountingPackage() == GreatPlainsPackage)
    SubsystemHooks::RunTransmission(this, FormCaption, TransmitUserOperation, key);
}

// --- the resets ---------------------------------------------------------------------------

bool TUserDetailsFrm::confirmReset(const QString &question) {
  // A PrimaryID of -1 means there is no record to reset. The state is tested again here although
  // the actions are limited to browse, so a direct call to an Execute method is held to the same
  // rule.
  if (PrimaryID == -1 || FormState != fsBrowse)
    return false;
  // The question must end with a space, since the name and the question mark are joined straight
  // on: "... the password for " and "Smith" give "... the password for Smith?".
  return MessageDlg(question + userName() + QLatin1Char('?'), TMsgDlgType::mtConfirmation,
                    TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes;
}

void TUserDetailsFrm::ResetPasswordActionExecute() {
  // The server's reply carries the new password: never in the clear over the
  // network. A refusal is shown by the command's error policy.
  Session->Connection()->RequirePrivateChannel();
  // The call is an argument of MessageDlg, so the password has been reset before the dialog opens.
  // Message goes in as an empty value and is read back as the procedure's output.
  if (confirmReset(tr("Are you sure you wish to reset the password for ")))
    MessageDlg(Session->Call("sa_User_ResetPassword_UserID", {{"UserID", PrimaryID}, {"Message", QVariant()}})
                   .Out<QString>("Message"),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
}

void TUserDetailsFrm::ResetSearchSettingsActionExecute() {
  if (confirmReset(tr("Are you sure you wish to delete the Search Selected Strings for ")))
    CommittedCall("sa_User_DeleteUserSearchSelectedString_ForUserID", {{"UserID", PrimaryID}});
}

void TUserDetailsFrm::ResetProgramSettingsActionExecute() {
  if (confirmReset(tr("Are you sure you wish to delete the Program Settings for "))) {
    Session->Call("sa_User_DeleteUserProgramSettings_ForUserID", {{"UserID", PrimaryID}});
    // Cleared after the delete, so that a value cached just before it cannot outlive the rows it
    // came from.
    MainDM->SettingsCache->Clear(); // they may be the logged-in user's
  }
}

// The names must match the FormClass strings in the main window's table of open actions.
// Registration has to come before that window is created, because it disables the actions whose
// class is unknown at that point.
void RegisterCoreForms() {
  RegisterFormClass(QStringLiteral("TUserDetailsFrm"), [] { return new TUserDetailsFrm; });
  RegisterFormClass(QStringLiteral("TAboutDlg"), [] { return new TAboutDlg; });
}
