// The job form's header and pages: who asked for the work, for whom it is
// done, who does it and where, and the pages that the job's other parts
// fill.
#include "FrmJobDetails.h"

#include "DlgJobTemplate.h"
#include "JobDatesPage.h"
#include "JobNotificationsPage.h"

#include "ADODataSet.h"
#include "CopyButton.h"
#include "Connection.h"
#include "PgResult.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "DlgSelectSiteBuildingLevelRoom.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

QVariant KeyOrNull(const TField &field) { return field.IsNull() ? QVariant() : field.Value(); }

// A page whose content comes with a later part of the job form.
QWidget *EmptyPage(const char *name) {
  auto *page = new QWidget;
  page->setObjectName(S(name));
  page->setLayout(new QVBoxLayout);
  return page;
}

struct TLinkRow {
  const char *name;
  const char *form;
  const char16_t *keyField;
  const char *gotoPart;
  const char16_t *gotoField;
};

constexpr TLinkRow kOpen[] = {
    {"ClientLbl", "TCompanyDetailsFrm", u"ClientCompanyID", nullptr, nullptr},
    {"DepartmentLbl", "TCompanyDetailsFrm", u"ClientCompanyID", "Department", u"CompanyDepartmentID"},
    {"TenantLbl", "TCompanyDetailsFrm", u"ClientCompanyID", "Tenant", u"CompanyTenantID"},
    {"IssuedToCompanyLbl", "TCompanyDetailsFrm", u"IssuedToCompanyID", nullptr, nullptr},
    {"TechicianLbl", "TCompanyDetailsFrm", u"IssuedToCompanyID", "Contact", u"IssuedToContactID"},
    {"SubContractorLbl", "TCompanyDetailsFrm", u"SubContractorID", nullptr, nullptr},
    {"ContractLbl", "TContractDetailFrm", u"ContractID", nullptr, nullptr},
    {"SiteLbl", "TSiteDetailsFrm", u"SiteID", nullptr, nullptr},
    {"BuildingLbl", "TSiteDetailsFrm", u"SiteID", "Building", u"BuildingSiteID"},
    {"OriginatingJobLbl", "TJobDetailsFrm", u"ParentID", nullptr, nullptr},
};

const char *RightOf(const QString &link) {
  if (link == QLatin1String("ContractLbl"))
    return "OpenContractDetailAction";
  if (link == QLatin1String("SiteLbl") || link == QLatin1String("BuildingLbl"))
    return "OpenSiteDetailsAction";
  if (link == QLatin1String("OriginatingJobLbl"))
    return "OpenJobDetailsAction";
  return "OpenCompanyDetailsAction";
}

} // namespace

// --- layout -------------------------------------------------------------------------------

void TJobDetailsFrm::buildHeader() {
  TFormFields f(*Fields, this);
  const auto linked = [this](TBoundField field, const char *link) {
    return field.WithLink(S(link), [this, link] { OpenLink(S(link)); });
  };
  const TBoundField client = linked(f.Lookup(S("ClientCompanyID"), S("Client"), ListCompanyClientSP, S("CompanyID"),
                                             {S("CompanyName")}, S("ClientCompanyIDcmb")),
                                    "ClientLbl");
  const TBoundField department =
      linked(f.Lookup(S("CompanyDepartmentID"), S("Department"), CompanyDepartmentSP, S("CompanyDepartmentID"),
                      {S("DepartmentDesc")}, S("DepartmentLuCmb")),
             "DepartmentLbl");
  const QString tenantLabel = MainDM->GetProgramSetting(S("TenantLabel"));
  const TBoundField tenant =
      linked(f.Lookup(S("CompanyTenantID"), tenantLabel.isEmpty() ? S("Tenant") : tenantLabel, ListTenantSP,
                      S("CompanyTenantID"), {S("CompanyTenant"), S("DebtorID"), S("CustomerNumber")}, S("TenantLucmb")),
             "TenantLbl");
  const TBoundField contract = linked(f.Lookup(S("ContractID"), S("Contract"), ListContractSP, S("ContractID"),
                                               {S("ContractDescription")}, S("ContractLuCMB")),
                                      "ContractLbl");
  const TBoundField controller = f.Lookup(S("ControlledBy"), S("Controlled By"), ListControllerSP,
                                          S("CompanyContactID"), {S("FullName"), S("CompanyName")},
                                          S("ControlledByLuCmb"));
  const TBoundField caller = f.Text(S("CallerName"), S("Caller Name"), S("CallerLuCmb"));
  const TBoundField phone = f.Text(S("CallerPhoneNo"), S("Caller Phone"), S("CallerPhoneNoLuCmb"));
  const TBoundField email = f.Text(S("CallerEmailAddress"), S("Caller Email"), S("CallerEmailAddressLuCmb"));
  const TBoundField function =
      f.Lookup(S("FunctionID"), S("Function"), LU_FunctionSP, S("FunctionID"), {S("FunctionDesc")}, S("FunctionCombo"));
  // A plain list of the function's service types; the picker dialog takes
  // the combo's drop-down where it is installed.
  const TBoundField serviceType = f.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP,
                                           S("ServiceTypeID"), {S("ServiceTypeDesc")}, S("ServiceTypeLuCmb"));
  const TBoundField jobType =
      f.Lookup(S("JobTypeID"), S("Job Type"), LU_JobTypeSP, S("JobTypeID"), {S("JobTypeDesc")}, S("JobTypeIDcmb"));
  const TBoundField priority = f.Lookup(S("JobPriorityID"), S("Priority"), LU_JobPrioritySP, S("JobPriorityID"),
                                        {S("JobPriorityDesc")}, S("JobPiprityIDcmb"));
  JobHeaderPanel = FormBuilder::Form{client, caller, jobType, br,
                                     department, phone, priority, br,
                                     tenant, email, function, br,
                                     contract, controller, serviceType}
                       .Page(S("JobHeaderPanel"), TemplateDetailsPanel);
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, JobHeaderPanel);

  ClientCompanyIDcmb = client.As<TLookupComboBox>();
  DepartmentLuCmb = department.As<TLookupComboBox>();
  TenantLucmb = tenant.As<TLookupComboBox>();
  ContractLuCMB = contract.As<TLookupComboBox>();
  ControlledByLuCmb = controller.As<TLookupComboBox>();
  CallerLuCmb = caller.As<QLineEdit>();
  CallerPhoneNoLuCmb = phone.As<QLineEdit>();
  CallerEmailAddressLuCmb = email.As<QLineEdit>();
  FunctionCombo = function.As<TLookupComboBox>();
  ServiceTypeLuCmb = serviceType.As<TLookupComboBox>();
  JobTypeIDcmb = jobType.As<TLookupComboBox>();
  // A job type picked by the user fills the description from its template.
  connect(JobTypeIDcmb, &TLookupComboBox::keyValueChosen, this,
          [this](const QVariant &key) { RunGuarded(this, [this, key] { fillFromTemplate(key); }); });
  JobPiprityIDcmb = priority.As<TLookupComboBox>();
  // The caller's phone and e-mail go to the clipboard with one click.
  AddCopyButton(CallerPhoneNoLuCmb, S("CopyCallerPhoneBtn"));
  AddCopyButton(CallerEmailAddressLuCmb, S("CopyCallerEmailBtn"));
  CallerLuCmb->setMaxLength(50);
  CallerPhoneNoLuCmb->setMaxLength(20);
  CallerEmailAddressLuCmb->setMaxLength(200);
}

void TJobDetailsFrm::buildDetailsPage() {
  TFormFields f(*Fields, this);
  const auto linked = [this](TBoundField field, const char *link) {
    return field.WithLink(S(link), [this, link] { OpenLink(S(link)); });
  };
  const QString supplierLabel = MainDM->GetProgramSetting(S("SupplierLabel"));
  const QString technicianLabel = MainDM->GetProgramSetting(S("TechnicianLabel"));
  const TBoundField issuedTo =
      linked(f.Lookup(S("IssuedToCompanyID"), supplierLabel.isEmpty() ? S("Issued To") : supplierLabel, ListSupplierSP,
                      S("CompanyID"), {S("CompanyName")}, S("IssuedtoCompanyIDcmb")),
             "IssuedToCompanyLbl");
  const TBoundField technician =
      linked(f.Lookup(S("IssuedToContactID"), technicianLabel.isEmpty() ? S("Technician") : technicianLabel,
                      ListContactByCompanySP, S("CompanyContactID"), {S("FullName"), S("CompanyName")},
                      S("IssuedtoContactIDcmb")),
             "TechicianLbl");
  const TBoundField subContractor =
      linked(f.Lookup(S("SubContractorID"), S("Sub Contractor"), ListSubContractorSP, S("CompanyID"),
                      {S("CompanyName")}, S("SubContractorLuCmb")),
             "SubContractorLbl");
  SiteBuildingLevelRoomEdit = new QPlainTextEdit(this);
  SiteBuildingLevelRoomEdit->setObjectName(S("SiteBuildingLevelRoomEdit"));
  SiteBuildingLevelRoomEdit->setReadOnly(true);
  SiteBuildingLevelRoomEdit->setMaximumHeight(70);
  SiteBtn = new QPushButton(S("..."), this);
  SiteBtn->setObjectName(S("SiteBtn"));
  connect(SiteBtn, &QPushButton::clicked, SetSiteBuildingLevelRoomAction, &QAction::trigger);
  SiteBtn->setToolTip(tr("Choose the site, building, level and room"));
  auto *siteLink = new QLabel(S("<a href=\"site\">Site /</a> <a href=\"building\">Building</a>"), this);
  siteLink->setObjectName(S("SiteLbl"));
  auto *buildingLink = new QLabel(this);
  buildingLink->setObjectName(S("BuildingLbl"));
  buildingLink->hide();
  connect(siteLink, &QLabel::linkActivated, this, [this](const QString &which) {
    OpenLink(which == QLatin1String("building") ? S("BuildingLbl") : S("SiteLbl"));
  });
  const TBoundField received = f.Date(S("ReceivedDate"), S("Received"), S("Received"));
  const TBoundField required = f.Date(S("RequiredDate"), S("Required"), S("RequiredDate"));
  const TBoundField description = f.Memo(S("JobDesc"), S("Description"), S("JobDescEdit"));
  const TBoundField rootCause = f.Memo(S("RootCause"), S("Root Cause"), S("RootCauseMemo"));
  const TBoundField estimated = f.Money(S("EstimatedPrice"), S("Estimated Price"), S("EstimatedPriceEdit"));
  const TBoundField fixed = f.Money(S("FixedPrice"), S("Fixed Price"), S("FixedPriceEdit"));
  const TBoundField reference = f.Text(S("ClientPurchaseOrderNo"), S("Ref. No"), S("ClientPurchaseOrderNoEdit"));
  const TBoundField location = f.Text(S("CallerLocation"), S("Caller Location"), S("CallerLocation"));
  auto *parent = new QLabel(this);
  parent->setObjectName(S("ParentDetailPane"));
  const TBoundField parentJob = TBoundField{S("Parent Job"), parent, nullptr}.WithLink(
      S("OriginatingJobLbl"), [this] { OpenLink(S("OriginatingJobLbl")); });

  JobDetailPnl = FormBuilder::Form{issuedTo, technician, br,
                                   subContractor, reference, br,
                                   siteLink, Row{SiteBuildingLevelRoomEdit, SiteBtn}, location, br,
                                   received, required, br,
                                   description, br,
                                   rootCause, br,
                                   estimated, fixed, br,
                                   parentJob, br, st}
                     .Page(S("JobDetailPnl"));
  JobDetailsTS = new QWidget;
  JobDetailsTS->setObjectName(S("JobDetailsTS"));
  Column{JobDetailPnl}.AttachTo(JobDetailsTS);
  AddDetailsPage(JobDetailsTS, S("Details"));

  IssuedtoCompanyIDcmb = issuedTo.As<TLookupComboBox>();
  IssuedtoContactIDcmb = technician.As<TLookupComboBox>();
  SubContractorLuCmb = subContractor.As<TLookupComboBox>();
  Received = received.As<TDateEdit>();
  RequiredDate = required.As<TDateEdit>();
  JobDescEdit = description.As<QPlainTextEdit>();
  RootCauseMemo = rootCause.As<QPlainTextEdit>();
  if (QLabel *caption = rootCause.Caption())
    caption->setObjectName(S("RootCauseLbl"));
  EstimatedPriceEdit = estimated.As<QLineEdit>();
  FixedPriceEdit = fixed.As<QLineEdit>();
  for (const char *name : {"ClientLbl", "DepartmentLbl", "TenantLbl", "ContractLbl", "IssuedToCompanyLbl",
                           "TechicianLbl", "SubContractorLbl", "SiteLbl", "BuildingLbl", "OriginatingJobLbl"})
    if (auto *label = findChild<QLabel *>(S(name)))
      m_links.insert(S(name), label);

  // The user's own choices: the checks and the fields that follow them.
  connect(IssuedtoCompanyIDcmb, &TLookupComboBox::keyValueChosen, this,
          [this] { RunGuarded(this, [this] { issuedToCompanyChosen(); }); });
  connect(IssuedtoContactIDcmb, &TLookupComboBox::keyValueChosen, this,
          [this] { RunGuarded(this, [this] { issuedToContactChosen(); }); });
}

void TJobDetailsFrm::buildDetails2Page() {
  TFormFields f(*Fields, this);
  ProjectDetailPnl = FormBuilder::Group{S("Project"), {st}}.Emerge();
  ProjectDetailPnl->setObjectName(S("ProjectDetailPnl"));
  ApprovalPnl = FormBuilder::Group{S("Approval"),
                                   {f.Money(S("ApprovalAmount"), S("Amount Approved"), S("AmountApprovedEdit")),
                                    f.Date(S("ApprovalDate"), S("Approval Date"), S("ApprovalDateEdit")), br, st}}
                    .Emerge();
  ApprovalPnl->setObjectName(S("ApprovalPnl"));
  ApprovalTS = new QWidget;
  ApprovalTS->setObjectName(S("ApprovalTS"));
  Column{ProjectDetailPnl, ApprovalPnl, st}.AttachTo(ApprovalTS);
  AddDetailsPage(ApprovalTS, S("Details 2"));
}

void TJobDetailsFrm::buildOtherPages() {
  AttendanceTS = EmptyPage("AttendanceTS");
  AddDetailsPage(AttendanceTS, S("Attendance (0)"));
  DatesTS = EmptyPage("DatesTS");
  DatesPage = new TJobDatesPage(*Session, *JobsSP, DatesTS);
  DatesTS->layout()->addWidget(DatesPage);
  AddDetailsPage(DatesTS, S("Dates"));
  // The approval dates belong on "Details 2", above its stretch.
  if (auto *details2 = qobject_cast<QBoxLayout *>(ApprovalTS->layout())) {
    details2->insertWidget(std::max(0, details2->count() - 1), DatesPage->ApprovalDatesPnl);
    DatesPage->ApprovalDatesPnl->show();
  }
  CostTS = EmptyPage("CostTS");
  AddDetailsPage(CostTS, S("Costs"));
  SubJobTS = EmptyPage("SubJobTS");
  AddDetailsPage(SubJobTS, S("Sub Jobs (0)"));
  InformationTS = EmptyPage("InformationTS");
  AddDetailsPage(InformationTS, S("Information"));
  TFormFields f(*Fields, this);
  const TBoundField workScope = f.Memo(S("WorkScope"), QString(), S("WorkScopeMemo"));
  WorkScopeTS = FormBuilder::Column{workScope}.Page(S("WorkScopeTS"));
  WorkScopeMemo = workScope.As<QPlainTextEdit>();
  AddDetailsPage(WorkScopeTS, S("Work Scope"));
  AssetsTS = EmptyPage("AssetsTS");
  AddDetailsPage(AssetsTS, S("Assets (0)"));
  SurveyTS = EmptyPage("SurveyTS");
  AddDetailsPage(SurveyTS, S("Survey (0)"));
  SafetyCheckTS = EmptyPage("SafetyCheckTS");
  AddDetailsPage(SafetyCheckTS, S("Safety Check (0)"));
  NotificationsTS = EmptyPage("NotificationsTS");
  NotificationsPage = new TJobNotificationsPage(NotificationsTS);
  NotificationsTS->layout()->addWidget(NotificationsPage);
  AddDetailsPage(NotificationsTS, S("Notifications (0)"));
  connect(NotificationsPage, &TJobNotificationsPage::CaptionChanged, this, [this](const QString &caption) {
    JobPageControl->setTabText(JobPageControl->indexOf(NotificationsTS), caption);
  });
  WhenPageShown(NotificationsTS, [this] { NotificationsPage->PageShown(); });
  DocumentTS = EmptyPage("DocumentTS");
  AddDetailsPage(DocumentTS, S("Documents (0)"));
  JobCommentsTS = EmptyPage("JobCommentsTS");
  AddDetailsPage(JobCommentsTS, S("Comments (0)"));
  DeficiencyTS = EmptyPage("DeficiencyTS");
  AddDetailsPage(DeficiencyTS, S("Deficiency"));
  JobPageControl->setTabVisible(JobPageControl->indexOf(DeficiencyTS), false);

  JobStatusHistoryGrid = Parts().Grid({.Name = S("JobStatusHistoryGrid"),
                                       .DataSet = JobStatusHistorySP,
                                       .Columns = {{S("ChangeDate"), 140, S("Date")},
                                                   {S("JobStatusDescription"), 180, S("Status")},
                                                   {S("UserName"), 120, S("Changed By")},
                                                   {S("Note"), 300, S("Note")}}});
  JobStatusHistoryTS = FormBuilder::Column{JobStatusHistoryGrid}.Page(S("JobStatusHistoryTS"));
  AddDetailsPage(JobStatusHistoryTS, S("Status History"));
  // Read from the main connection when the page shows, for the job shown.
  WhenPageShown(JobStatusHistoryTS, [this] {
    JobStatusHistorySP->Close();
    if (PrimaryID <= 0)
      return;
    JobStatusHistorySP->Parameters().ParamByName(u"@JobID").SetValue(PrimaryID);
    JobStatusHistorySP->Open();
  });
}

void TJobDetailsFrm::buildStatusPanel() {
  TFormFields f(*Fields, this);
  const TBoundField newAsset = f.Check(S("NewAsset"), S("New Asset"), S("NewAssetCB"));
  const TBoundField onCharge = f.Check(S("OnCharge"), S("On Charge Client"), S("OnChargeCB"));
  const TBoundField single = f.Check(S("SingleInvoice"), S("Individual Sales Invoice"), S("IndividualSalesInvoiceCB"));
  const TBoundField autoClose = f.Check(S("AutoCloseJob"), S("Auto Close"), S("AutoCloseJobCB"));
  const TBoundField brano = f.Check(S("Brano"), S("Brano"), S("BranoCB"));
  NewAssetCB = newAsset.As<QCheckBox>();
  OnChargeCB = onCharge.As<QCheckBox>();
  IndividualSalesInvoiceCB = single.As<QCheckBox>();
  if (auto *box = brano.As<QCheckBox>()) {
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
  }

  SalePaymentTypeGroup = new QWidget(this);
  SalePaymentTypeGroup->setObjectName(S("SalePaymentTypeGroup"));
  SalePaymentTypeButtons = new QButtonGroup(SalePaymentTypeGroup);
  auto *payment = new QHBoxLayout(SalePaymentTypeGroup);
  payment->setContentsMargins(0, 0, 0, 0);
  int id = 0;
  for (const char *caption : {"Normal", "Progressive Billing", "Sales Invoice In Advance"}) {
    auto *button = new QRadioButton(S(caption), SalePaymentTypeGroup);
    SalePaymentTypeButtons->addButton(button, id++);
    payment->addWidget(button);
  }
  SalePaymentTypeButtons->button(0)->setChecked(true);

  const TBoundField status = f.Lookup(S("JobStatusID"), S("Status"), LU_JobStatusSP, S("JobStatusID"),
                                      {S("JobStatusDescription")}, S("JobStatus"));
  JobStatus = status.As<TLookupComboBox>();
  StatusCaption = new QLabel(tr("Status"), this);
  StatusCaption->setObjectName(S("StatusCaption"));
  JobStatusPnl = new QWidget(this);
  JobStatusPnl->setObjectName(S("JobStatusPnl"));
  JobStatusLbl = new QLabel(JobStatusPnl);
  JobStatusLbl->setObjectName(S("JobStatusLbl"));
  auto *statusBox = new QHBoxLayout(JobStatusPnl);
  statusBox->setContentsMargins(0, 0, 0, 0);
  statusBox->addWidget(JobStatusLbl);

  if (auto *panel = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout())) {
    for (QWidget *w : std::initializer_list<QWidget *>{newAsset.Editor, onCharge.Editor, single.Editor,
                                                       autoClose.Editor, brano.Editor, SalePaymentTypeGroup,
                                                       StatusCaption, JobStatus, JobStatusPnl}) {
      panel->addWidget(w);
    }
  }
  JobStatus->setMinimumWidth(140);
}

// --- what a field changes ----------------------------------------------------------------------

void TJobDetailsFrm::fieldChanged(const QString &name) {
  if (name == QLatin1String("SiteID") || name == QLatin1String("BuildingSiteID") ||
      name == QLatin1String("SiteBuildingLevelID") || name == QLatin1String("SiteBuildingLevelRoomID")) {
    showLocation();
    if (name == QLatin1String("SiteID") && ListContractSP->Active())
      Session->Reread(ListContractSP);
  } else if (name == QLatin1String("JobStatusID")) {
    showStatus();
  } else if (!editing()) {
    return;
  } else if (name == QLatin1String("ClientCompanyID") || name == QLatin1String("CompanyTenantID")) {
    // The client's lists were read again before this (they follow the
    // field): a department or tenant is taken only when it is the one
    // active candidate.
    if (name == QLatin1String("ClientCompanyID")) {
      fillOnlyCandidate(CompanyDepartmentSP, S("CompanyDepartmentID"), S("CompanyDepartmentID"));
      fillOnlyCandidate(ListTenantSP, S("CompanyTenantID"), S("CompanyTenantID"));
    }
    // The client's (or tenant's) default site, where the server knows one.
    const PgResult r = MainDM->ADOConnection->Exec(S("SELECT to_regproc('\"Job_CalculateDefaultSite\"') IS NOT NULL"));
    if (r.Rows() == 1 && r.Value(0, 0)[0] == 't') {
      const TProcCall site = Call(*MainDM->ADOConnection, S("Job_CalculateDefaultSite"),
                                  {{S("CompanyID"), KeyOrNull(JobsSP->FieldByName(u"ClientCompanyID"))},
                                   {S("CompanyTenantID"), KeyOrNull(JobsSP->FieldByName(u"CompanyTenantID"))}});
      if (const QVariant key = site.Value(S("SiteID")); !key.isNull())
        JobsSP->FieldByName(u"SiteID").SetValue(key);
      if (const QVariant key = site.Value(S("SiteBuildingID")); !key.isNull())
        JobsSP->FieldByName(u"BuildingSiteID").SetValue(key);
    }
  } else if (name == QLatin1String("IssuedToCompanyID")) {
    DatesPage->IssuedToCompanyChanged();
    if (!IssuedToUpdating) {
      IssuedToUpdating = true;
      JobsSP->FieldByName(u"IssuedToContactID").Clear();
      IssuedToUpdating = false;
    }
  } else if (name == QLatin1String("IssuedToContactID")) {
    if (IssuedToUpdating)
      return;
    IssuedToUpdating = true;
    struct Release {
      bool &guard;
      ~Release() { guard = false; }
    } release{IssuedToUpdating};
    const QVariant contact = JobsSP->FieldByName(u"IssuedToContactID").Value();
    if (JobsSP->FieldByName(u"IssuedToCompanyID").IsNull() && !contact.isNull()) {
      const QVariant company = ListCompanyContactSP->Lookup(S("CompanyContactID"), {contact}, S("CompanyID"));
      if (!company.isNull())
        JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(company);
      IssuedtoContactIDcmb->SetKeyValue(contact);
    }
  } else if (name == QLatin1String("CallerName")) {
    JobsSP->FieldByName(u"CallerPhoneNo").Clear();
    JobsSP->FieldByName(u"CallerEmailAddress").Clear();
    const QString caller = JobsSP->FieldByName(u"CallerName").AsString().trimmed();
    if (caller.isEmpty())
      return;
    const PgResult r = MainDM->ADOConnection->Exec(
        S("SELECT \"CallerPhoneNo\", \"CallerEmailAddress\" FROM \"Caller_GetLatest\"($1)"),
        {SqlParam::Text(caller.toUtf8())});
    if (r.Rows() == 0)
      return;
    if (!r.IsNull(0, 0))
      JobsSP->FieldByName(u"CallerPhoneNo").SetValue(QString::fromUtf8(r.Value(0, 0)));
    if (!r.IsNull(0, 1))
      JobsSP->FieldByName(u"CallerEmailAddress").SetValue(QString::fromUtf8(r.Value(0, 1)));
  } else if (name == QLatin1String("FunctionID")) {
    // A service type the new function does not offer is cleared.
    const QVariant service = JobsSP->FieldByName(u"ServiceTypeID").Value();
    if (!service.isNull() && LU_ServiceTypeSP->Active() &&
        LU_ServiceTypeSP->Lookup(S("ServiceTypeID"), {service}, S("ServiceTypeID")).isNull())
      JobsSP->FieldByName(u"ServiceTypeID").Clear();
  }
}

void TJobDetailsFrm::fillOnlyCandidate(TDataSet *list, const QString &field, const QString &key) {
  if (!list->Active())
    return;
  const TField *inactive = list->FindField(S("InActive"));
  const int keyColumn = list->FieldByName(key).Index();
  QVariant only;
  int candidates = 0;
  for (int row = 0; row < list->RecordCount(); ++row) {
    if (inactive && list->ValueAt(row, inactive->Index()).toBool())
      continue;
    ++candidates;
    only = list->ValueAt(row, keyColumn);
  }
  if (candidates == 1 && JobsSP->FieldByName(field).Value() != only)
    JobsSP->FieldByName(field).SetValue(only);
}

void TJobDetailsFrm::issuedToCompanyChosen() {
  if (!editing())
    return;
  const TField &company = JobsSP->FieldByName(u"IssuedToCompanyID");
  if (!company.IsNull()) {
    const QString text = issuedToWarnings(company.Value(), IssuedtoCompanyIDcmb->FaceText());
    if (!text.isEmpty())
      MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
  }
  putInEdit();
  if (JobsSP->FieldByName(u"IssuedToDate").IsNull())
    JobsSP->FieldByName(u"IssuedToDate").SetValue(QDateTime::currentDateTime());
  // Another company: its purchase contract and people are not the job's.
  for (const char16_t *field : {u"PurchaseContractID", u"SubContractorID", u"IssuedToContactID"})
    if (!JobsSP->FieldByName(field).IsNull())
      JobsSP->FieldByName(field).Clear();
}

void TJobDetailsFrm::issuedToContactChosen() {
  if (!editing())
    return;
  const TField &contact = JobsSP->FieldByName(u"IssuedToContactID");
  if (contact.IsNull())
    return;
  const QString text = authorisationWarnings(contact.Value(), IssuedtoContactIDcmb->FaceText());
  if (!text.isEmpty())
    MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
}

// --- location ---------------------------------------------------------------------------

void TJobDetailsFrm::showLocation() {
  m_locationText.clear();
  bool inactive = false;
  if (JobsSP->Active() && !JobsSP->IsEmpty()) {
    const TField &site = JobsSP->FieldByName(u"SiteID");
    const TField &building = JobsSP->FieldByName(u"BuildingSiteID");
    const TField &level = JobsSP->FieldByName(u"SiteBuildingLevelID");
    const TField &room = JobsSP->FieldByName(u"SiteBuildingLevelRoomID");
    if (!site.IsNull() || !building.IsNull() || !level.IsNull() || !room.IsNull()) {
      const TProcCall names = Call(*MainDM->ADOConnection, S("Job_Location_Names"),
                                   {{S("SiteID"), KeyOrNull(site)},
                                    {S("SiteBuildingID"), KeyOrNull(building)},
                                    {S("SiteBuildingLevelID"), KeyOrNull(level)},
                                    {S("SiteBuildingLevelRoomID"), KeyOrNull(room)}});
      if (!site.IsNull())
        m_locationText += names.Value(S("L_Site")).toString() + S("\r\n");
      if (!building.IsNull())
        m_locationText += names.Value(S("L_SiteBuilding")).toString() + S("\r\n");
      if (!level.IsNull())
        m_locationText += names.Value(S("L_SiteBuildingLevel")).toString();
      if (!room.IsNull())
        m_locationText += (level.IsNull() ? QString() : S(" - ")) + names.Value(S("L_SiteBuildingLevelRoom")).toString();
      inactive = names.Value(S("SiteInActive")).toBool();
    }
  }
  SiteBuildingLevelRoomEdit->setPlainText(m_locationText);
  // An inactive site is written in red.
  SiteBuildingLevelRoomEdit->setStyleSheet(inactive ? S("QPlainTextEdit { color: red; }") : QString());
}

void TJobDetailsFrm::SetSiteBuildingLevelRoomActionExecute() {
  if (!JobsSP->Active() || JobsSP->IsEmpty())
    return;
  TSelectSiteBuildingLevelRoomDlg dialog(this);
  dialog.SetCompanyFilter(KeyOrNull(JobsSP->FieldByName(u"ClientCompanyID")),
                          KeyOrNull(JobsSP->FieldByName(u"CompanyTenantID")));
  dialog.SelectLocation(KeyOrNull(JobsSP->FieldByName(u"SiteID")), KeyOrNull(JobsSP->FieldByName(u"BuildingSiteID")),
                        KeyOrNull(JobsSP->FieldByName(u"SiteBuildingLevelID")),
                        KeyOrNull(JobsSP->FieldByName(u"SiteBuildingLevelRoomID")));
  if (dialog.exec() != QDialog::Accepted || !editing())
    return;
  putInEdit();
  JobsSP->FieldByName(u"SiteID").SetValue(dialog.GetSiteID());
  JobsSP->FieldByName(u"BuildingSiteID").SetValue(dialog.GetBuildingID());
  JobsSP->FieldByName(u"SiteBuildingLevelID").SetValue(dialog.GetLevelID());
  JobsSP->FieldByName(u"SiteBuildingLevelRoomID").SetValue(dialog.GetRoomID());
}

// --- links ------------------------------------------------------------------------------

void TJobDetailsFrm::applyLinkRights() {
  for (auto it = m_links.cbegin(); it != m_links.cend(); ++it)
    MainDM->SetLinkLabelAccess(it.value(), S(RightOf(it.key())));
}

void TJobDetailsFrm::OpenLink(const QString &linkName) {
  if (!JobsSP->Active() || JobsSP->IsEmpty() || !MainDM->HasMainFrmRight(S(RightOf(linkName))))
    return;
  for (const TLinkRow &link : kOpen) {
    if (linkName != QLatin1String(link.name))
      continue;
    const TField &key = JobsSP->FieldByName(link.keyField);
    if (key.IsNull() || !IsFormClassRegistered(S(link.form)))
      return;
    TOpenedForm form = OpenRecordFormOnRecord(S(link.form), key.AsInteger(), true);
    if (link.gotoPart && !JobsSP->FieldByName(link.gotoField).IsNull())
      form.Goto(S(link.gotoPart), JobsSP->FieldByName(link.gotoField).AsInteger());
    return;
  }
}

void TJobDetailsFrm::fillFromTemplate(const QVariant &jobTypeId) {
  if (jobTypeId.isNull() || FormState == fsBrowse)
    return;
  TJobTemplateDlg fill(this);
  fill.LoadTemplateFields(jobTypeId.toInt());
  if (!fill.HasTemplateFields || fill.exec() != QDialog::Accepted)
    return;
  if (JobsSP->State() == TDataSetState::dsBrowse)
    JobsSP->Edit();
  JobsSP->FieldByName(u"JobDesc").SetValue(fill.TemplateText);
  JobsSP->Post();
}
