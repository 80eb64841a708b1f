/*
 * Collects the details of a new job, checks them against the program's settings and has the server
 * create it in one procedure call. The constructor opens the lookup lists, fills in defaults and
 * registers each input row in m_fields, which then drives what is shown, how high the dialog is
 * and what must be filled. A chosen site sets the building and client, and the client in turn the
 * departments; the account code shown follows the site and service type. The identifiers of the
 * company and the invoiced item arrive after construction, so only later steps can use them.
 */
#include "PurchaseInvoiceCreateJobDlg.h"

#include "ADODataSet.h"
#include "ConstraintText.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "JobDetailsDlg.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "ResultOutput.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An integer program option; empty is 0.
QVariant IntOption(const QString &name) {
  const QString text = MainDM->GetProgramSetting(name).trimmed();
  // Text that is not a number also gives 0, as toInt does on failure; " 12 " gives 12.
  return text.isEmpty() ? 0 : text.toInt();
}

// Turns both a null key and an empty string into a null variant, so callers need to test only
// isNull and the server gets null for "nothing chosen". A key of 0 is kept, because its text is
// "0".
QVariant KeyOrNull(const TLookupComboBox *combo) {
  const QVariant key = combo->KeyValue();
  return key.isNull() || key.toString().isEmpty() ? QVariant() : key;
}

// Only truly empty text becomes null; a caller that wants blanks treated as empty trims first, as
// is done for the cost.
QVariant TextOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

} // namespace

TPurchaseInvoiceCreateJobDlg::TPurchaseInvoiceCreateJobDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TPurchaseInvoiceCreateJobDlg"));
  setWindowTitle(tr("Job Details"));
  TADOConnection *main = MainDM->ADOConnection;
  const auto list = [&](const char *name, const char *procedure) { return NewStoredProc(this, name, procedure, main); };
  LU_JobTypeSP = list("LU_JobTypeSP", "LU_JobType_All");
  ListSiteSP = list("ListSiteSP", "Site_List_ByOwnerCompanyID");
  ListBuildingSP = list("ListBuildingSP", "SiteBuilding_List_BySiteID");
  LU_JobPrioritySP = list("LU_JobPrioritySP", "LU_JobPriority_All");
  ListClientSP = list("ListClientSP", "Company_List_Client");
  ListAccountSP = list("ListAccountSP", "Account_GetAccountDesc_All");
  LU_ServiceTypeSP = list("LU_ServiceTypeSP", "LU_ServiceType_All");
  ListDepartmentSP = list("ListDepartmentSP", "CompanyDepartment_List_ByCompanyID");
  ListContractSP = list("ListContractSP", "Job_ListContract_ByCompanyIDSiteID");
  ListControllerSP = list("ListControllerSP", "CompanyContact_ListController");

  // Ties a combo to its list but reads nothing; the lists are opened further down, and the
  // contracts only when their combo drops down.
  const auto combo = [this](const char *name, TADOStoredProc *source, const char *key, QStringList texts) {
    auto *c = new TLookupComboBox(this);
    c->setObjectName(S(name));
    c->SetListSource(source, S(key), texts);
    c->SetDropDownFilter(S("InActive=0 or InActive = Null"));
    return c;
  };
  JobTypeCmb = combo("JobTypeCmb", LU_JobTypeSP, "JobTypeID", {S("JobTypeDesc")});
  SiteLuCmb = combo("SiteLuCmb", ListSiteSP, "SiteID", {S("SiteName")});
  BuildingSiteIDcmb = combo("BuildingSiteIDcmb", ListBuildingSP, "SiteBuildingID", {S("BuildingName")});
  JobPriorityLuCmb = combo("JobPriorityLuCmb", LU_JobPrioritySP, "JobPriorityID", {S("JobPriorityDesc")});
  ClientLuCmb = combo("ClientLuCmb", ListClientSP, "CompanyID", {S("CompanyName")});
  AccountLuCmb = combo("AccountLuCmb", ListAccountSP, "AccountID", {S("AccountCode"), S("AccountDescription")});
  AccountLuCmb->SetFaceFields({S("AccountCode"), S("AccountDescription")});
  ServiceTypeLuCmb = combo("ServiceTypeLuCmb", LU_ServiceTypeSP, "ServiceTypeID", {S("ServiceTypeDesc")});
  DepartmentCmb = combo("DepartmentCmb", ListDepartmentSP, "CompanyDepartmentID", {S("DepartmentDesc")});
  ContractLuCmb = combo("ContractLuCmb", ListContractSP, "ContractID", {S("ContractDescription")});
  ControllerCmb = combo("ControllerCmb", ListControllerSP, "CompanyContactID", {S("FullName"), S("CompanyName")});
  AccountCodeLbl = new QLabel(this);
  AccountCodeLbl->setObjectName(S("AccountCodeLbl"));
  CallerNameEdit = new QLineEdit(this);
  CallerNameEdit->setObjectName(S("CallerNameEdit"));
  // The same limit is applied to the contact name filled in as the default caller below.
  CallerNameEdit->setMaxLength(50);
  EstimatedPriceEdit = new QLineEdit(this);
  EstimatedPriceEdit->setObjectName(S("EstimatedPriceEdit"));
  DescriptionEdit = new QPlainTextEdit(this);
  DescriptionEdit->setObjectName(S("DescriptionEdit"));
  const auto picker = [this](const char *name) {
    // Both dates start at the moment the dialog is built, so they hold a valid value even if the
    // user leaves them alone.
    auto *p = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    p->setObjectName(S(name));
    p->setCalendarPopup(true);
    return p;
  };
  ReceivedDatePicker = picker("ReceivedDatePicker");
  CompletedDatePicker = picker("CompletedDatePicker");

  const auto pickerButton = [this](const char *name) {
    auto *button = new QPushButton(S("..."), this);
    button->setObjectName(S(name));
    // The width of four dots plus 12 pixels keeps the button narrow, leaving the rest of the row
    // to the combo.
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(S("....")) + 12);
    return button;
  };
  PickAccountBtn = pickerButton("PickAccountBtn");
  PickServiceTypeBtn = pickerButton("PickServiceTypeBtn");
  // The combo, its button and the code label share one row because they are alternatives: the
  // EditAccount option decides which of them is seen.
  auto *accountBox = new QWidget(this);
  auto *accountRow = new QHBoxLayout(accountBox);
  accountRow->setContentsMargins(0, 0, 0, 0);
  accountRow->addWidget(AccountLuCmb, 1);
  accountRow->addWidget(PickAccountBtn);
  accountRow->addWidget(AccountCodeLbl, 1);
  auto *serviceTypeBox = new QWidget(this);
  auto *serviceTypeRow = new QHBoxLayout(serviceTypeBox);
  serviceTypeRow->setContentsMargins(0, 0, 0, 0);
  serviceTypeRow->addWidget(ServiceTypeLuCmb, 1);
  serviceTypeRow->addWidget(PickServiceTypeBtn);

  // The column must be in place before the first addField, which fetches it from the body and
  // appends its row there.
  auto *column = new QVBoxLayout(Body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The fourth argument names the flag under which the server reports the field both as visible
  // and as mandatory; the last is the line the error message shows when it is blank. The order of
  // these calls is the order on screen and in that message.
  addField("JobTypePnl", "Job Type", JobTypeCmb, "JobType", "\t- Job Type can not be blank\r\n");
  addField("SitePnl", "Site", SiteLuCmb, "Site", "\t- Site can not be blank\r\n");
  addField("BuildingPnl", "Building", BuildingSiteIDcmb, "Building", "\t- Building can not be blank\r\n");
  addField("JobPriorityPnl", "Job Priority", JobPriorityLuCmb, "JobPriority", "\t- Job Priority can not be blank\r\n");
  addField("ClientPnl", "Client", ClientLuCmb, "Client", "\t- Client can not be blank\r\n");
  addField("AccountPnl", "Account", accountBox, "Account", "\t- Account can not be blank\r\n");
  addField("ServiceTypePnl", "Service Type", serviceTypeBox, "ServiceType", "\t- Service Type can not be blank\r\n");
  addField("DepartmentPnl", "Department", DepartmentCmb, "Department", "\t- Department can not be blank\r\n");
  addField("ContractPnl", "Contract", ContractLuCmb, "Contract", "\t- Contract can not be blank\r\n");
  addField("ControlledByPnl", "Controlled By", ControllerCmb, "ControlledBy", "\t- Controlled By can not be blank\r\n");
  addField("CallerNamePnl", "Caller Name", CallerNameEdit, "CallerName", "\t- Caller Name can not be blank\r\n");
  addField("CostPnl", "Cost", EstimatedPriceEdit, "Cost", "\t- Cost can not be blank\r\n");
  addField("DescriptionPnl", "Description", DescriptionEdit, "Description", "\t- Description can not be blank\r\n");
  addField("ReceivedDatePnl", "Received Date", ReceivedDatePicker, "ReceivedDate",
           "\t- Received Date can not be blank\r\n");
  addField("CompletedDatePnl", "Completed Date", CompletedDatePicker, "CompletedDate",
           "\t- Completed Date can not be blank\r\n");
  column->addStretch();

  // These lists depend on no other choice, so they are read once here, before defaults are set in
  // their combos.
  for (TADOStoredProc *lookup : {LU_ServiceTypeSP, ListControllerSP, LU_JobTypeSP, LU_JobPrioritySP, ListAccountSP,
                                 ListClientSP})
    lookup->Open();
  ListSiteSP->Open();
  // Buildings and departments depend on a site and a client. They are opened with a null key for
  // now and again with the real one by siteChosen and clientChosen.
  OpenWith(*ListBuildingSP, {{S("SiteID"), QVariant()}});
  OpenWith(*ListDepartmentSP, {{S("CompanyID"), QVariant()}});
  if (MainDM->GetIsController())
    ControllerCmb->SetKeyValue(MainDM->GetCompanyContactID());
  // An option left blank leaves its combo without a choice, so a mandatory field must then be
  // filled by the user.
  const auto keyOption = [](TLookupComboBox *to, const char *option) {
    const QString key = MainDM->GetProgramSetting(S(option)).trimmed();
    if (!key.isEmpty())
      to->SetKeyValue(key.toInt());
  };
  keyOption(JobTypeCmb, "RepairJobTypeID");
  keyOption(JobPriorityLuCmb, "RepairJobPriorityID");
  CallerNameEdit->setText(MainDM->GetContactName().left(50));

  ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(S("RefreshDropDownList")));
  // The account is chosen where the option lets it be edited, and shown
  // from the service type otherwise.
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  // The conditions are opposites, so either the combo with its button or the code label shows,
  // never both. The option is read once and captured by value, because the conditions are kept
  // after the constructor has returned.
  TDeclaredEnabling *enabling =
      DeclareEnabling(this, {{.Target = AccountLuCmb, .Also = [editAccount] { return editAccount; }, .Shows = true},
                             {.Target = PickAccountBtn, .Also = [editAccount] { return editAccount; }, .Shows = true},
                             {.Target = AccountCodeLbl,
                              .Also = [editAccount] { return !editAccount; },
                              .Shows = true}});

  // Contracts depend on client, site and department together, so they are read with the current
  // three each time the list drops down, instead of after each change of one of them.
  ContractLuCmb->BeforeDropDown = [this] {
    OpenWith(*ListContractSP, {{S("CompanyID"), KeyOrNull(ClientLuCmb)},
                               {S("SiteID"), KeyOrNull(SiteLuCmb)},
                               {S("CompanyDepartmentID"), KeyOrNull(DepartmentCmb)}});
  };
  connect(SiteLuCmb, &TLookupComboBox::keyValueChosen, this, [this] { siteChosen(); });
  connect(ClientLuCmb, &TLookupComboBox::keyValueChosen, this, [this] { clientChosen(); });
  connect(ServiceTypeLuCmb, &TLookupComboBox::keyValueChosen, this, [this] { showAccountCode(); });
  connect(PickAccountBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { pick(AccountLuCmb, "TAccountSelectDlg", "AccountID"); }); });
  connect(PickServiceTypeBtn, &QPushButton::clicked, this, [this] {
    // The code is worked out again only when a service type was really picked; a cancelled picker
    // leaves the label as it is.
    RunGuarded(this, [this] {
      if (pick(ServiceTypeLuCmb, "TServiceTypeSelectDlg", "ServiceTypeID"))
        showAccountCode();
    });
  });

  // The fields the options show; the dialog is as high as they are.
  const TProcCall visible =
      Call(*main, S("sa_AppSetting_GetJobVisibleField"), {{S("JobVisibleField"), IntOption(S("JobVisibleField"))}});
  // Each flag is read from the result now and captured as a plain bool, so the conditions do not
  // refer to the local result once the constructor has ended. The settings therefore hold for the
  // life of the dialog.
  for (const TJobField &field : m_fields)
    enabling->Add({.Target = field.Panel,
                   .Also = [shown = visible.Out<bool>(QString::fromLatin1(field.Flag))] { return shown; },
                   .Shows = true});
  // The conditions must be applied before the height is summed, since the sum goes by which panels
  // are hidden.
  enabling->Apply();
  int height = 30;
  for (const TJobField &field : m_fields)
    if (!field.Panel->isHidden())
      height += field.Panel->sizeHint().height();
  resize(460, height + (ButtonsPnl ? ButtonsPnl->sizeHint().height() : 0));
}

// Makes one captioned row, moves the control into it and records it in m_fields. The row's own
// panel is what gets shown or hidden, so caption and control go together.
void TPurchaseInvoiceCreateJobDlg::addField(const char *panel, const char *caption, QWidget *control,
                                            const char *flag, const char *blank) {
  auto *p = new QWidget(Body());
  p->setObjectName(S(panel));
  auto *row = new QHBoxLayout(p);
  row->setContentsMargins(6, 2, 6, 2);
  auto *label = new QLabel(tr(caption), p);
  label->setMinimumWidth(110);
  label->setBuddy(control);
  row->addWidget(label);
  control->setParent(p);
  row->addWidget(control, 1);
  // The cast is unchecked and relies on the constructor having given the body a QVBoxLayout.
  static_cast<QVBoxLayout *>(Body()->layout())->addWidget(p);
  // A combo sits in a row with its picker: the combo is what is filled.
  QWidget *filled = control == AccountLuCmb->parentWidget()       ? static_cast<QWidget *>(AccountLuCmb)
                    : control == ServiceTypeLuCmb->parentWidget() ? static_cast<QWidget *>(ServiceTypeLuCmb)
                                                                  : control;
  // The panel is kept for showing and measuring, the filled control for the blank test. For the
  // account and service type these differ from the widget passed in, as blank does not recognise a
  // plain box.
  m_fields.push_back({p, filled, flag, blank});
}

// Resets what hangs on the site before filling it again, so a building or department of the
// earlier site cannot be sent with the new one.
void TPurchaseInvoiceCreateJobDlg::siteChosen() {
  const QVariant site = KeyOrNull(SiteLuCmb);
  OpenWith(*ListBuildingSP, {{S("SiteID"), site}});
  BuildingSiteIDcmb->SetKeyValue(QVariant());
  DepartmentCmb->SetKeyValue(QVariant());
  // A single building is chosen for the user; with none or several the combo stays empty.
  if (ListBuildingSP->RecordCount() == 1)
    BuildingSiteIDcmb->SetKeyValue(ListBuildingSP->FieldByName(u"SiteBuildingID").Value());
  // The client becomes the company that owns the site, replacing one chosen by hand; clearing the
  // site clears the client too.
  ClientLuCmb->SetKeyValue(site.isNull() ? QVariant()
                                         : ListSiteSP->Lookup(S("SiteID"), {site}, S("OwnerCompanyID")));
  // Run directly after the client is set in code, so that the departments are those of the new
  // client. It must come after that line, as it reads the client combo.
  clientChosen();
  showAccountCode();
}

// Reads the client's departments, drops the earlier choice and, as with buildings, chooses the
// only one if there is just one.
void TPurchaseInvoiceCreateJobDlg::clientChosen() {
  OpenWith(*ListDepartmentSP, {{S("CompanyID"), KeyOrNull(ClientLuCmb)}});
  DepartmentCmb->SetKeyValue(QVariant());
  if (ListDepartmentSP->RecordCount() == 1)
    DepartmentCmb->SetKeyValue(ListDepartmentSP->FieldByName(u"CompanyDepartmentID").Value());
}

// A site or service type not chosen is passed as 0. The label is set even while hidden, so no
// caller has to ask which account control is in use.
void TPurchaseInvoiceCreateJobDlg::showAccountCode() {
  AccountCodeLbl->setText(MainDM->CalculateAccountCode(KeyOrNull(ServiceTypeLuCmb).toInt(),
                                                       KeyOrNull(SiteLuCmb).toInt(), int(IssuedToCompanyID), 0));
}

// Opens the named picker, at the record now held if there is one, and puts the picked key into the
// combo. True means a key was set; a cancelled picker or a null key gives false and leaves the
// combo untouched.
bool TPurchaseInvoiceCreateJobDlg::pick(TLookupComboBox *combo, const char *className, const char *keyField) {
  const QVariant held = KeyOrNull(combo);
  const std::optional<TPickedRecord> picked =
      PickRecord(this, S(className), {}, held.isNull() ? QVariantMap() : QVariantMap{{S(keyField), held}});
  if (!picked || picked->Key.isNull())
    return false;
  // The list may not hold a record added since it was read.
  if (combo->ListSource() && combo->ListSource()->Lookup(S(keyField), {picked->Key}, S(keyField)).isNull())
    combo->RequeryList();
  // Set after any requery, so the list has been read afresh before the combo is given a key it did
  // not hold.
  combo->SetKeyValue(picked->Key);
  return true;
}

// Decides by the control's type what "not filled" means. A type it does not know counts as filled,
// so a new kind of control needs its own test here before it can be mandatory.
bool TPurchaseInvoiceCreateJobDlg::blank(const TJobField &field) const {
  if (auto *combo = qobject_cast<TLookupComboBox *>(field.Control))
    return KeyOrNull(combo).isNull();
  if (auto *edit = qobject_cast<QLineEdit *>(field.Control))
    return edit->text().isEmpty();
  if (auto *memo = qobject_cast<QPlainTextEdit *>(field.Control))
    return memo->toPlainText().isEmpty();
  if (auto *date = qobject_cast<QDateTimeEdit *>(field.Control))
    return !date->dateTime().isValid();
  return false;
}

// Reads the mandatory flags at each OK, checks the fields, then creates the job. The dialog closes
// only on success; after a blank field or a failed call it stays open with the entries kept.
void TPurchaseInvoiceCreateJobDlg::OkClicked() {
  TADOConnection &main = *MainDM->ADOConnection;
  const TProcCall mandatory = Call(main, S("sa_AppSetting_GetJobMandatoryField"),
                                   {{S("JobMandatoryField"), IntOption(S("JobMandatoryField"))}});
  // All missing fields are gathered before anything is shown: with site and client blank, one
  // message holds both lines, in row order.
  QString lines;
  // A field is required only where it shows: a hidden account combo never.
  for (const TJobField &field : m_fields)
    if (mandatory.Out<bool>(QString::fromLatin1(field.Flag)) && field.Control->isVisibleTo(this) && blank(field))
      lines += QString::fromLatin1(field.Blank);
  if (!lines.isEmpty()) {
    MessageDlg(tr("The following error(s) occurred. Please fix and try again.\r\n\r\n") + lines, TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  try {
    // Choices not made go to the server as null. The item type is sent only together with a
    // positive PrimaryID: with a PrimaryID of 0 both are null, even if an item type was given.
    const TProcCall created =
        Call(main, S("PurchaseInvoice_CreateJob_ByJobDetails"),
             {{S("JobTypeID"), KeyOrNull(JobTypeCmb)},
              {S("JobPriorityID"), KeyOrNull(JobPriorityLuCmb)},
              {S("ClientCompanyID"), KeyOrNull(ClientLuCmb)},
              {S("SiteID"), KeyOrNull(SiteLuCmb)},
              {S("SiteBuildingID"), KeyOrNull(BuildingSiteIDcmb)},
              {S("AccountID"), KeyOrNull(AccountLuCmb)},
              {S("ServiceTypeID"), KeyOrNull(ServiceTypeLuCmb)},
              {S("CompanyDepartmentID"), KeyOrNull(DepartmentCmb)},
              {S("ContractID"), KeyOrNull(ContractLuCmb)},
              {S("ControlledByID"), KeyOrNull(ControllerCmb)},
              {S("EstCost"), TextOrNull(EstimatedPriceEdit->text().trimmed())},
              {S("CallerName"), TextOrNull(CallerNameEdit->text())},
              {S("JobDesc"), TextOrNull(DescriptionEdit->toPlainText())},
              {S("IssuedToCompanyID"), IssuedToCompanyID > 0 ? QVariant(IssuedToCompanyID) : QVariant()},
              {S("ReceivedDate"), ReceivedDatePicker->dateTime()},
              {S("CompletedDate"), CompletedDatePicker->dateTime()},
              {S("ItemTypeID"), PrimaryID > 0 ? QVariant(ItemTypeID) : QVariant()},
              {S("PrimaryID"), PrimaryID > 0 ? QVariant(PrimaryID) : QVariant()}});
    // The new job's id is kept before the dialog is accepted, so it is there once the caller
    // regains control.
    m_jobId = created.Out<qint64>(S("JobID"));
  } catch (const Exception &e) {
    // The failure is reported here and not passed on, so the user can correct the entries and
    // press OK again.
    MessageDlg(tr("Create job failed. ") + UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  MessageDlg(tr("Job created successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  accept();
}

// Lets both dialogs be opened by class name with their inputs in a map. An input left out converts
// to 0, which the create dialog takes as "no company" or "no item".
void RegisterInvoiceJobDialogs() {
  RegisterDialogClass(S("TPurchaseInvoiceCreateJobDlg"), [] { return new TPurchaseInvoiceCreateJobDlg; },
                      {.Inputs = [](QDialog &dialog, const QVariantMap &inputs) {
                        auto &create = static_cast<TPurchaseInvoiceCreateJobDlg &>(dialog);
                        create.IssuedToCompanyID = inputs.value(S("IssuedToCompanyID")).toLongLong();
                        create.ItemTypeID = inputs.value(S("ItemTypeID")).toInt();
                        create.PrimaryID = inputs.value(S("PrimaryID")).toLongLong();
                      }});
  RegisterDialogClass(S("TJobDetailsDlg"), [] { return new TJobDetailsDlg; },
                      {.Inputs = [](QDialog &dialog, const QVariantMap &inputs) {
                        // The job is loaded as soon as the inputs are handed over, so the opener
                        // needs no further call.
                        static_cast<TJobDetailsDlg &>(dialog).LoadJob(inputs.value(S("JobID")).toLongLong());
                      }});
}
