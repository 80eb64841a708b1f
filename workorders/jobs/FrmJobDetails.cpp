/*
 * Runs the job form: it declares the job's data sets, actions, enabling rules and save steps, and
 * the base form carries them out. The constructor makes these declarations once; later
 * SetPrimaryID loads a job and brings the panels, tabs and colours in line with it, while
 * SetFormState does so for a change between browsing, inserting and editing. JobsSP holds the
 * current job, and the dependent lists, the rules and the save steps read their values from it
 * when they run. Saving goes through the declared steps in the order of their phase and number.
 */
#include "FrmJobDetails.h"

#include "JobCompletion.h"
#include "DlgJobDefect.h"
#include "JobAssetsPage.h"
#include "JobCostDialogs.h"
#include "JobCostsTab.h"
#include "JobDatesPage.h"
#include "JobSurveyPage.h"
#include "NotificationsView.h"
#include "PurchaseInvoiceCreateJobDlg.h"
#include "StoredColour.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DateEdit.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Serves as the object name, as the name the form is registered under and as the form name in
// right checks, so all three change together.
const QString kFormName = QStringLiteral("TJobDetailsFrm");

// A status colour as stored, or the window's own when it has none.
QColor JobColour(const QVariant &value, const QColor &fallback) {
  // StoredColour gives an invalid colour when nothing usable is stored, and then the fallback is
  // taken.
  const QColor colour = StoredColour(value);
  return colour.isValid() ? colour : fallback;
}

} // namespace

// The order of the calls matters. The rules table and the save steps name controls and actions
// through member pointers, so those are made first; the costs tab and the assets page are built on
// tabs that have to exist. FormCreate comes after all declarations.
TJobDetailsFrm::TJobDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Job Details");
  WindowCaption = S("Job");
  FormPrimaryField = S("JobID");
  TableName = S("Job");
  ConnectionName = S("Job");
  RemembersLastID = true;
  // A failed commit leaves the job in edit with what was typed; the next
  // Save takes the lock and writes it again.
  KeepsEditAfterFailedCommit = true;
  DeclareActionNoun(S("Job"));
  // Second names for the base's connection and page control; both names point at the same object.
  JobConnection = FormConnection;
  JobPageControl = DetailsPageControl;
  JobPageControl->setObjectName(S("JobPageControl"));

  declareData();
  declareActions();
  buildHeader();
  buildDetailsPage();
  buildDetails2Page();
  buildOtherPages();
  CostsTab = new TJobCostsTab(*this, CostTS);
  buildAttributes();
  buildStatusPanel();
  declareStateRights();
  AssetsPage = new TJobAssetsPage(*this, AssetsTS);
  declareSaveSteps();
  narrowDropDowns();
  declareFieldChanges();
  ChainEvent(JobsSP->AfterPost, [this](TDataSet &) { IssuedToUpdating = false; });
  // The base's Refresh reads the job again; the job's runs the workflow first.
  disconnect(RefreshAction, nullptr, this, nullptr);
  connect(RefreshAction, &QAction::triggered, this, [this] { RunGuarded(this, [this] { RefreshJobExecute(); }); });
  // Outside editing these memos are made read-only and not disabled, so their text can still be
  // selected and scrolled.
  StateRules->Follow([this](int state) {
    const bool open = state != fsBrowse;
    for (QPlainTextEdit *memo : {JobDescEdit, RootCauseMemo, SpecificationMemo})
      memo->setReadOnly(!open);
  });

  // After a failed creation the rights and the first tab are left alone, since they rely on a form
  // that was created.
  FormCreate();
  if (CreationFailed())
    return;
  applyCreationRights();
  JobPageControl->setCurrentWidget(JobDetailsTS);
}

TJobDetailsFrm::~TJobDetailsFrm() = default;

// --- data -----------------------------------------------------------------------------

void TJobDetailsFrm::declareData() {
  // The job's own row. Most lists below take their inputs from it, so it is declared first.
  JobsSP = DeclareMainDataSet("JobsSP", "Job_Detail_ByJobID");

  // The lists that follow the job's parties.
  const auto follow = [this](const char *name, const char *procedure, const char *field, TDependentDecl decl) {
    // Fills in what the dependent lists have in common: each follows one field of JobsSP. The
    // declaration is then moved into the session, so decl must not be used afterwards.
    decl.Source = JobsSP;
    decl.SourceField = S(field);
    decl.FollowsField = true;
    TADOStoredProc *list = Session->DeclareDependentList(S(procedure), std::move(decl));
    list->setObjectName(S(name));
    return list;
  };
  // Department, contract and tenant belong to the client. ClearOnChange names them so that a new
  // client doesn't keep the old client's values.
  CompanyDepartmentSP = follow("CompanyDepartmentSP", "CompanyDepartment_List_ByCompanyID", "ClientCompanyID",
                               {.Param = S("@CompanyID"),
                                .ClearOnChange = {S("CompanyDepartmentID"), S("ContractID"), S("CompanyTenantID")}});
  ListTenantSP = follow("ListTenantSP", "Company_List_Tenant_ByCompanyID", "ClientCompanyID",
                        {.Param = S("@CompanyID")});
  ListContractSP = follow("ListContractSP", "Job_ListContract_ByCompanyIDSiteID", "ClientCompanyID",
                          {.Param = S("@CompanyID")});
  // The list follows the client only; site and department are added at the moment it opens. A
  // change of either shows once the list is opened again.
  ListContractSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListContractSP, {{S("SiteID"), JobsSP->FieldByName(u"SiteID").Value()},
                                {S("CompanyDepartmentID"), JobsSP->FieldByName(u"CompanyDepartmentID").Value()}});
  };
  ListContactByCompanySP = follow("ListContactByCompanySP", "Job_ListContact_ByCompanyID", "IssuedToCompanyID",
                                  {.Param = S("@CompanyID")});
  ListContactByCompanySP->BeforeOpen = [this](TDataSet &) {
    // A sub-contractor's people do the work when there is one.
    const TField &sub = JobsSP->FieldByName(u"SubContractorID");
    // Replaces the company taken from IssuedToCompanyID. A job issued to company 12 with
    // sub-contractor 30 lists the people of 30; without a sub-contractor it stays with 12.
    if (!sub.IsNull())
      SetInputs(*ListContactByCompanySP, {{S("CompanyID"), sub.Value()}});
    SetInputs(*ListContactByCompanySP, {{S("ServiceTypeID"), JobsSP->FieldByName(u"ServiceTypeID").Value()}});
  };
  LU_ServiceTypeSP = follow("LU_ServiceTypeSP", "LU_ServiceType_ByFunction", "FunctionID", {});
  // The accounts of the department's and customer's segment values.
  ListAccountSP = follow("ListAccountSP", "Account_ListAccount_ByDepartment", "CompanyDepartmentID", {});
  // The followed field is the department; the tenant is a second input, read when the list opens.
  ListAccountSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListAccountSP, {{S("CompanyTenantID"), JobsSP->FieldByName(u"CompanyTenantID").Value()}});
  };
  // The client's people: who is asked for the approval, who approves it,
  // who calls in work.
  ListClientContactSP = follow("ListClientContactSP", "CompanyContact_List_ByCompanyID", "ClientCompanyID",
                               {.Param = S("@CompanyID")});
  ListApprovalSP = follow("ListApprovalSP", "Job_ListApproval_ByCompanyDepartmentID", "ClientCompanyID",
                          {.Param = S("@CompanyID")});
  // Besides the client, the procedure gets the department, the amount to approve and whether the
  // list is narrowed. All three are read at opening, so a changed amount needs a fresh opening to
  // count.
  ListApprovalSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListApprovalSP, {{S("CompanyDepartmentID"), JobsSP->FieldByName(u"CompanyDepartmentID").Value()},
                                {S("RequiredAmount"), JobsSP->FieldByName(u"ApprovalAmount").Value()},
                                {S("Filtered"), m_approversNarrowed}});
  };
  ListCallerSP = follow("ListCallerSP", "Caller_List_All", "ClientCompanyID", {.Param = S("@CompanyID")});
  // The phone and e-mail lists are plain procedures on the main connection, not lists that follow
  // a field of the job.
  ListCallerPhoneNoSP = NewStoredProc(this, "ListCallerPhoneNoSP", "Caller_ListPhoneNo", MainDM->ADOConnection);
  ListCallerEmailSP = NewStoredProc(this, "ListCallerEmailSP", "Caller_ListEmail", MainDM->ADOConnection);
  // The issued-to company's contracts at the job's site.
  ListPurchaseContractSP = follow("ListPurchaseContractSP", "Job_ListPurchaseContract_ByCompanyIDSiteID",
                                  "IssuedToCompanyID", {.Param = S("@CompanyID")});
  // Contracts depend on the site as well as on the followed company.
  ListPurchaseContractSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListPurchaseContractSP, {{S("SiteID"), JobsSP->FieldByName(u"SiteID").Value()}});
  };
  // The project's variations (ListProjectVariationSP, following ProjectID)
  // come with the projects subsystem; until then their combo is disabled.
  JobAssetSP = DeclareRecordDataSet("JobAssetSP", "Job_Asset_ByJobID");

  LU_JobStatusSP = DeclareLookup("LU_JobStatusSP", "LU_JobStatus_All");
  LU_JobTypeSP = DeclareLookup("LU_JobTypeSP", "LU_JobType_All");
  LU_JobPrioritySP = DeclareLookup("LU_JobPrioritySP", "LU_JobPriority_All");
  LU_FunctionSP = DeclareLookup("LU_FunctionSP", "LU_Function_All");
  ListCompanyClientSP = DeclareLookup("ListCompanyClientSP", "Company_List_ClientWithSiteContactFirst");
  // The owner of the job's site first, while the job is edited.
  ListCompanyClientSP->BeforeOpen = [this](TDataSet &) {
    // Outside editing, or without a job, the site goes in as null, so no owner is put in front.
    SetInputs(*ListCompanyClientSP,
              {{S("SiteID"), editing() && HasRecord() ? JobsSP->FieldByName(u"SiteID").Value() : QVariant()}});
  };
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListSupplierSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListSupplierSP, {{S("InActive"), true}});
  };
  ListSubContractorSP = DeclareLookup("ListSubContractorSP", "Company_List_SubContractor");
  ListCompanyContactSP = DeclareLookup("ListCompanyContactSP", "Job_ListContact_All");
  // Projects, project groups, bookings and approval types are kept by
  // subsystems that come later; their combos stay disabled until these
  // lists are installed.
  // The projects subsystem gives its list the parameters it takes.
  ListProjectSP = DeclareLookupIfInstalled("ListProjectSP", "Project_List_All");
  ListProjectGroupSP = DeclareLookupIfInstalled("ListProjectGroupSP", "LU_ProjectGroup_All");
  LU_BookingListSP = DeclareLookupIfInstalled("LU_BookingListSP", "LU_BookingList");
  ListApprovalTypeSP = DeclareLookupIfInstalled("ListApprovalTypeSP", "LU_ApprovalType_List_All");

}

void TJobDetailsFrm::declareActions() {
  CopyJobAction = DeclareAction({.Name = S("CopyJobAction"),
                                 .Text = S("Copy"),
                                 .Run = [this] { CopyJobActionExecute(); },
                                 .ShownIn = ShownInMenu});
  // Completing and pricing up a job come with the job's dates and pricing.
  CompleteJobAction = DeclareAction({.Name = S("CompleteJobAction"),
                                     .Text = S("Complete Job"),
                                     .Run = [this] { JobCompleteJob(roads(), *JobsSP); },
                                     .ShownIn = ShownInMenu});
  // roads() and the data sets are handed over at the moment of the click, so the helper works on
  // the job then shown.
  PriceUpAction = DeclareAction({.Name = S("PriceUpAction"),
                                 .Text = S("Price Up Job"),
                                 .Run = [this] { JobPriceUp(roads(), *JobsSP, *JobConnection); },
                                 .ShownIn = ShownInMenu});
  // The quote suppliers' dialog runs it.
  EditQuoteSuppliersAction = DeclareAction({.Name = S("EditQuoteSuppliersAction"), .Text = S("Quote Suppliers"),
                                            .Run = [] {}, .ShownIn = ShownInMenu});
  MapAction = DeclareAction({.Name = S("MapAction"),
                             .Text = S("Map"),
                             .Run =
                                 [this] {
                                   // Without a job the action does nothing, because there is no
                                   // site to look up.
                                   if (HasRecord())
                                     MainDM->OpenMapLink(JobsSP->FieldByName(u"SiteID").AsInteger(),
                                                         JobsSP->FieldByName(u"BuildingSiteID").AsInteger(),
                                                         JobsSP->FieldByName(u"SiteBuildingLevelRoomID").AsInteger());
                                 },
                             .ShownIn = ShownInMenu});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  // The place: site, building, level and room in one picker of the
  // client's (and tenant's) sites, looked at in browse.
  SetSiteBuildingLevelRoomAction = DeclareAction(
      {.Name = S("SetSiteBuildingLevelRoomAction"), .Text = S("..."), .Run = [this] {
         // Each pair in Fills names the picker's field first and the job's second. They differ for
         // the building: the picker's SiteBuildingID goes into the job's BuildingSiteID.
         PickInto(this, *JobsSP, S("SiteID"),
                  {.ClassName = S("TSelectSiteBuildingLevelRoomDlg"),
                   .Fills = {{S("SiteBuildingID"), S("BuildingSiteID")},
                             {S("SiteBuildingLevelID"), S("SiteBuildingLevelID")},
                             {S("SiteBuildingLevelRoomID"), S("SiteBuildingLevelRoomID")}},
                   .Filter = [this] {
                     // Built when the picker asks for it, so the sites follow the client and
                     // tenant the job has at that time.
                     return QVariantMap{{S("CompanyID"), JobsSP->FieldByName(u"ClientCompanyID").Value()},
                                        {S("CompanyTenantID"), JobsSP->FieldByName(u"CompanyTenantID").Value()}};
                   },
                   .OpensInBrowse = true});
       }});
  // The commands of the cost lines: the costs tab's pages run them.
  const auto line = [this](const char *name, const char *text) {
    // These actions have an empty Run, yet they are declared here because declareStateRights needs
    // them as targets to enable by state and right.
    return DeclareAction({.Name = S(name), .Text = S(text), .Run = [] {}});
  };
  NewLabourAction = line("NewLabourAction", "New Labour");
  DeleteLabourAction = line("DeleteLabourAction", "Delete Labour");
  NewMaterialAction = line("NewMaterialAction", "New Material");
  DeleteMaterialAction = line("DeleteMaterialAction", "Delete Material");
  NewAdditionalCostAction = line("NewAdditionalCostAction", "New Additional Cost");
  DeleteAdditionalCostAction = line("DeleteAdditionalCostAction", "Delete Additional Cost");
  NewAttendanceAction = line("NewAttendanceAction", "New Attendance");
  DeleteAttendanceAction = line("DeleteAttendanceAction", "Delete Attendance");
}

// --- the state × rights table -------------------------------------------------------------

bool TJobDetailsFrm::scheduleAllows(const char16_t *field) const {
  // With no job loaded there is nothing a schedule could hold, so the field counts as open.
  if (!HasRecord())
    return true;
  // A field is open when the job has no schedule, when the option allows editing scheduled jobs,
  // or when the field is still empty. With the option off, a scheduled job with a type but no
  // account keeps its type locked while the account can be filled in.
  return JobsSP->FieldByName(u"ScheduleID").IsNull() || m_editScheduleJob || JobsSP->FieldByName(field).IsNull();
}

// False without a job, so the rules for cost lines then treat it as not priced up.
bool TJobDetailsFrm::pricedUp() const {
  return HasRecord() && JobsSP->FieldByName(u"PricedUp").AsBoolean();
}

// Declares when each control and action is enabled or shown. On a priced-up job New Labour fails
// its first row, and its second allows it to holders of EditPricedUpAction; on another job the
// first row is enough. To tighten a rule, look at every row of the same target, since one row left
// open keeps it enabled.
void TJobDetailsFrm::declareStateRights() {
  StateRights = DeclareStateRights();
  // Makes a rule that asks scheduleAllows each time it is evaluated. The field name is kept as a
  // bare pointer, so pass a string literal.
  const auto sched = [this](const char16_t *field) { return [this, field] { return scheduleAllows(field); }; };
  // Both conditions must hold: a linked purchase order locks the field even where the schedule
  // would leave it open.
  const auto schedNoPO = [this](const char16_t *field) {
    return [this, field] { return scheduleAllows(field) && !m_poExists; };
  };
  const auto noPO = [this] { return !m_poExists; };
  const auto notPricedUp = [this] { return !pricedUp(); };
  // Copying and completing need a stored job, which has a key of 1 or more.
  const auto saved = [this] { return PrimaryID >= 1; };
  const QStringList editPricedUp{S("EditPricedUpAction")};

  // element, states, rights, rule: a target with several rows is enabled
  // when any of them allows it.
  StateRights->Add({
      {.Target = JobHeaderPanel, .In = InEditing},
      {.Target = JobDetailPnl, .In = InEditing},
      {.Target = TemplateStatusPanel, .In = InEditing},
      {.Target = ProjectDetailPnl, .In = InEditing},
      {.Target = DatesTS, .In = InEditing},
      {.Target = ApprovalPnl, .In = InEditing, .Rights = {S("EditApproval")}},

      // Lines of a priced-up job change only with "EditPricedUpAction".
      {.Target = NewLabourAction, .In = InEditing, .Also = notPricedUp},
      {.Target = NewLabourAction, .In = InEditing, .Rights = editPricedUp},
      {.Target = DeleteLabourAction, .In = InEditing, .Also = notPricedUp},
      {.Target = DeleteLabourAction, .In = InEditing, .Rights = editPricedUp},
      {.Target = NewMaterialAction, .In = InEditing, .Also = notPricedUp},
      {.Target = NewMaterialAction, .In = InEditing, .Rights = editPricedUp},
      {.Target = DeleteMaterialAction, .In = InEditing, .Also = notPricedUp},
      {.Target = DeleteMaterialAction, .In = InEditing, .Rights = editPricedUp},
      {.Target = NewAdditionalCostAction, .In = InEditing, .Also = notPricedUp},
      {.Target = NewAdditionalCostAction, .In = InEditing, .Rights = editPricedUp},
      // A priced-up job's additional costs are not deleted, the right or not.
      {.Target = DeleteAdditionalCostAction, .In = InEditing, .Also = notPricedUp},

      {.Target = CopyJobAction, .In = InBrowse, .Rights = {S("CopyJobAction")}, .Also = saved},
      {.Target = CompleteJobAction, .In = InBrowse, .Rights = {S("CompleteJobAction")}, .Also = saved},
      {.Target = PriceUpAction, .In = InBrowse, .Rights = editPricedUp},
      {.Target = NewAttendanceAction, .In = InEditing, .Rights = {S("NewAttendanceAction")}},
      {.Target = DeleteAttendanceAction, .In = InEditing, .Rights = {S("DeleteAttendanceAction")}},

      // Header controls: enabled in browse (their panels are not), then by
      // the schedule rule, the linked purchase order and rights.
      {.Target = RequiredDate, .In = InBrowse},
      {.Target = RequiredDate, .In = InEditing, .Also = sched(u"RequiredDate")},
      {.Target = SiteBtn, .In = InBrowse},
      {.Target = SiteBtn, .In = InInsert, .Also = sched(u"SiteID")},
      {.Target = SiteBtn, .In = InEdit, .Also = schedNoPO(u"SiteID")},
      {.Target = JobPiprityIDcmb, .In = InBrowse},
      {.Target = JobPiprityIDcmb, .In = InEditing, .Also = sched(u"JobPriorityID")},
      {.Target = JobTypeIDcmb, .In = InBrowse},
      {.Target = JobTypeIDcmb, .In = InEditing, .Also = sched(u"JobTypeID")},
      {.Target = Received, .In = InBrowse},
      {.Target = Received, .In = InEditing, .Also = sched(u"ReceivedDate")},
      {.Target = CallerLuCmb, .In = InBrowse},
      {.Target = CallerLuCmb, .In = InInsert, .Also = sched(u"CallerName")},
      {.Target = CallerLuCmb, .In = InEdit, .Also = schedNoPO(u"CallerName")},
      {.Target = ClientCompanyIDcmb, .In = InBrowse},
      {.Target = ClientCompanyIDcmb, .In = InInsert, .Also = sched(u"ClientCompanyID")},
      {.Target = ClientCompanyIDcmb, .In = InEdit, .Also = schedNoPO(u"ClientCompanyID")},
      {.Target = DepartmentLuCmb, .In = InBrowse},
      {.Target = DepartmentLuCmb, .In = InInsert, .Also = sched(u"CompanyDepartmentID")},
      {.Target = DepartmentLuCmb, .In = InEdit, .Also = schedNoPO(u"CompanyDepartmentID")},
      {.Target = ContractLuCMB, .In = InBrowse},
      {.Target = ContractLuCMB, .In = InEditing, .Also = sched(u"ContractID")},
      {.Target = FixedPriceEdit, .In = InBrowse},
      {.Target = FixedPriceEdit, .In = InEditing, .Also = sched(u"FixedPrice")},
      {.Target = IssuedtoCompanyIDcmb, .In = TStateSet(InBrowse | InInsert)},
      {.Target = IssuedtoCompanyIDcmb, .In = InEdit, .Also = noPO},
      {.Target = EstimatedPriceEdit, .In = TStateSet(InBrowse | InInsert)},
      {.Target = EstimatedPriceEdit, .In = InEdit, .Also = noPO},
      {.Target = ServiceTypeLuCmb, .In = TStateSet(InBrowse | InInsert)},
      {.Target = ServiceTypeLuCmb, .In = InEdit, .Also = noPO},
      {.Target = PickServiceTypeBtn, .In = InInsert},
      {.Target = PickServiceTypeBtn, .In = InEdit, .Also = noPO},
      {.Target = AccountLuCmb, .In = InBrowse},
      {.Target = AccountLuCmb, .In = InEditing, .Also = sched(u"AccountID")},
      {.Target = PickAccountBtn, .In = InEditing, .Also = sched(u"AccountID")},
      {.Target = TenantLucmb, .In = InBrowse},
      {.Target = TenantLucmb, .In = InInsert, .Rights = {S("ChangeTenant")}},
      {.Target = TenantLucmb, .In = InEdit, .Rights = {S("ChangeTenant")}, .Also = noPO},
      {.Target = JobStatus, .In = InBrowse},
      {.Target = JobStatus, .In = InEditing, .Rights = {S("ChangeStatus")}},
      {.Target = FunctionCombo, .In = InBrowse},
      {.Target = FunctionCombo, .In = InEditing, .Rights = {S("ChangeFunction")}},

      // What shows: the status is picked by those who may change it and
      // read by the others; charging and the status history by right.
      {.Target = JobStatus, .Rights = {S("ChangeStatus")}, .Shows = true},
      {.Target = StatusCaption, .Rights = {S("ChangeStatus")}, .Shows = true},
      {.Target = JobStatusPnl, .Also = [this] { return !StateRights->HasRight(S("ChangeStatus")); }, .Shows = true},
      {.Target = JobStatusHistoryTS, .Rights = {S("ViewStatusHistoryAction")}, .Shows = true},
      {.Target = SalePaymentTypeGroup, .Rights = {S("EditChargeAction")}, .Shows = true},
      {.Target = IndividualSalesInvoiceCB, .Rights = {S("EditChargeAction")}, .Shows = true},
      {.Target = OnChargeCB, .Rights = {S("EditChargeAction")}, .Shows = true},
  });
}

// Gathers what the rules depend on, lets the base switch the state, then refreshes what the
// state's own colours may have covered. The flags have to be set before the base call, because the
// enabling rules read them.
void TJobDetailsFrm::SetFormState(int State) {
  // Read once per switch: schedule jobs may be edited whole, and a linked
  // purchase order holds the parties (asked once per switch to edit).
  m_editScheduleJob = MainDM->GetProgramSetting(S("EditScheduleJob")).trimmed().toLower() == QLatin1String("true");
  // Asks the server only on entering edit with a real key. A second call while already editing
  // keeps the earlier answer and saves the round trip.
  if (State == fsEdit && FormState != fsEdit && PrimaryID > 0) {
    m_poExists = false;
    RunGuarded(this, [this] {
      m_poExists = Call(*MainDM->ADOConnection, S("Job_CheckPOExistsForLinkedJob"), {{S("JobID"), PrimaryID}})
                       .Out<bool>(S("Exists"));
    });
  } else if (State != fsEdit) {
    // A linked order counts only while editing, so the answer for one job is not carried over to
    // the next.
    m_poExists = false;
  }
  // The state before the switch is kept to recognise the moment edit begins. FormState is tested
  // again after the base call, so the defaults are filled in only if edit was really reached.
  const int before = FormState;
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // Edit fills what the job's table gives by default and the job lacks.
  if (State == fsEdit && before != fsEdit && FormState == fsEdit && HasRecord())
    RunGuarded(this, [this] { MainDM->ApplyDefaultFields(*JobsSP, TableName); });
  // The dates page may not exist yet when the state is first set.
  if (DatesPage)
    DatesPage->SetFormState(FormState, m_editScheduleJob);
  showStatus();
  // After the state's colours: an expired contract stays red.
  ShowContractExpiry();
  ShowPurchaseContractExpiry();
}

// Gives helpers outside the form a narrow way to use it. The functions read the form when called,
// so PrimaryID is the job of that moment and not a copy. Triggering a disabled QAction does
// nothing; after Edit a helper can ask Editing whether the form got there.
TJobFormRoads TJobDetailsFrm::roads() {
  return {.PrimaryID = [this] { return PrimaryID; },
          .Edit = [this] { EditAction->trigger(); },
          .Editing = [this] { return FormState == fsEdit; },
          .Save = [this] { SaveAction->trigger(); }};
}

void TJobDetailsFrm::ApplyFormState(int State) {
  // Numbers outside the range from fsBrowse to fsEdit are ignored and leave the form as it is.
  if (State >= fsBrowse && State <= fsEdit)
    SetFormState(State);
}

// Applies the rights and options that are read once after creation, not at each change of state.
void TJobDetailsFrm::applyCreationRights() {
  const auto right = [](const char *name) { return MainDM->HasActionRight(S(name), kFormName, MainDM->UserID); };
  // Without the right the check box still shows its value in its normal look, but takes neither
  // clicks nor keyboard focus.
  NewAssetCB->setAttribute(Qt::WA_TransparentForMouseEvents, !right("EditNewAssetAction"));
  NewAssetCB->setFocusPolicy(right("EditNewAssetAction") ? Qt::StrongFocus : Qt::NoFocus);
  // Hidden when the setting is empty, and also when there is no SettingDM to ask.
  MapAction->setVisible(!(SettingDM ? SettingDM->GetStringSetting(1) : QString()).isEmpty());
  PriorityImageBtn->setVisible(MainDM->HasPriorityImage());
  JobPageControl->setTabVisible(JobPageControl->indexOf(SpecificationTS), SettingDM && SettingDM->GetBoolSetting(2));
  // The account is chosen only where the option says so; otherwise the
  // code it books to shows.
  AccountRow.ShowAsOptionSays();
  showAccountCode();
}

// --- the record -------------------------------------------------------------------------

void TJobDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  // The received date is set before the base's defaults and the others after them. Apart from
  // EnteredBy, a default goes only into an empty field, so a value already there stays.
  if (DataSet.FieldByName(u"ReceivedDate").IsNull())
    DataSet.FieldByName(u"ReceivedDate").SetValue(QDateTime::currentDateTime());
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"JobStatusID").IsNull()) {
    bool ok = false;
    const int status = MainDM->GetProgramSetting(S("DefaultJobStatusID")).trimmed().toInt(&ok);
    // An empty or non-numeric option fails the conversion and leaves the status to the search
    // through the list below.
    if (ok)
      DataSet.FieldByName(u"JobStatusID").SetValue(status);
  }
  // A job always has a status: without the option, the workflow's default
  // status, else its first.
  if (DataSet.FieldByName(u"JobStatusID").IsNull() && LU_JobStatusSP->Active()) {
    QVariant first;
    // Walks the statuses until one is marked Default and meanwhile remembers the first key. Keys
    // 3, 5 and 7 with 5 marked give 5; with none marked they give 3. An empty list leaves the
    // status null.
    for (int row = 0; row < LU_JobStatusSP->RecordCount(); ++row) {
      const QVariant key = LU_JobStatusSP->ValueAt(row, LU_JobStatusSP->FieldByName(u"JobStatusID").Index());
      if (LU_JobStatusSP->ValueAt(row, LU_JobStatusSP->FieldByName(u"Default").Index()).toBool()) {
        first = key;
        break;
      }
      if (first.isNull())
        first = key;
    }
    if (!first.isNull())
      DataSet.FieldByName(u"JobStatusID").SetValue(first);
  }
  const QVariant contact = MainDM->GetCompanyContactID();
  // The user becomes the controller only when found in the list of controllers; otherwise the
  // field stays empty for someone to choose.
  if (DataSet.FieldByName(u"ControlledBy").IsNull() && !contact.isNull() &&
      !ListControllerSP->Lookup(S("CompanyContactID"), {contact}, S("CompanyContactID")).isNull())
    DataSet.FieldByName(u"ControlledBy").SetValue(contact);
  if (DataSet.FieldByName(u"PricedUp").IsNull())
    DataSet.FieldByName(u"PricedUp").SetValue(false);
  // Set without a test for null: a new job is entered by the current user, whatever a default put
  // there.
  DataSet.FieldByName(u"EnteredBy").SetValue(MainDM->UserID);
}

// Loads a job and then brings everything outside the bound fields in line with it. The base call
// comes first, because the steps after it read the loaded row. Without a record they fall back to
// empty or neutral displays, and the window takes its plain caption.
void TJobDetailsFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  const bool loaded = HasRecord();
  const QString title = loaded ? S("Job - %1 : %2").arg(Value).arg(JobsSP->FieldByName(u"CallerName").AsString())
                               : WindowCaption;
  setWindowTitle(title);
  SetSwitchButtonHint(title);
  showPaymentType();
  showLocation();
  showParentDetail();
  showStatus();
  ShowContractExpiry();
  ShowPurchaseContractExpiry();
  showAccountCode();
  BuildAttributeInspector();
  // The dates page is told only of a loaded job, while the assets page is told either way.
  if (DatesPage && loaded)
    DatesPage->JobLoaded();
  if (AssetsPage)
    AssetsPage->JobLoaded();
  // Key 0 stands for no job. The second argument is true only while the notifications tab is the
  // current one.
  if (NotificationsPage)
    NotificationsPage->SetKey(loaded ? Value : 0, JobPageControl->currentWidget() == NotificationsTS);
  // A survey's job shows its survey instead of assets; the safety check
  // shows when the job's type has one.
  const bool survey = loaded && (!JobsSP->FieldByName(u"SurveyScheduleLocationID").IsNull() ||
                                 JobsSP->FieldByName(u"DefectType").AsInteger() == 2);
  // The assets and survey tabs exclude each other, so one of the two is visible, and without a job
  // that is the assets tab.
  JobPageControl->setTabVisible(JobPageControl->indexOf(AssetsTS), !survey);
  JobPageControl->setTabVisible(JobPageControl->indexOf(SurveyTS), survey);
  // Narrower than the test for the tab: a job with DefectType 2 but no survey location shows the
  // survey tab without a location.
  if (SurveyPage)
    SurveyPage->ShowSurveyLocation(loaded && !JobsSP->FieldByName(u"SurveyScheduleLocationID").IsNull());
  // Needs the list of job types to be open; until then the safety tab stays hidden.
  const bool safety = loaded && LU_JobTypeSP->Active() &&
                      !LU_JobTypeSP->Lookup(S("JobTypeID"), {JobsSP->FieldByName(u"JobTypeID").Value()},
                                            S("SafetyCheckID"))
                           .isNull();
  JobPageControl->setTabVisible(JobPageControl->indexOf(SafetyCheckTS), safety);
}

void TJobDetailsFrm::showStatus() {
  // SetFormState can get here before the label has been built.
  if (!JobStatusLbl)
    return;
  QString text;
  QColor font = palette().color(QPalette::WindowText);
  QColor back = palette().color(QPalette::Window);
  // Without a job or an open status list the text stays empty and the window's own colours are
  // used, which also wipes the status of the job shown before.
  if (HasRecord() && LU_JobStatusSP->Active()) {
    const QVariant status = JobsSP->FieldByName(u"JobStatusID").Value();
    text = LU_JobStatusSP->Lookup(S("JobStatusID"), {status}, S("JobStatusDescription")).toString();
    // Font and background fall back separately, so a status with only a background colour keeps
    // the normal text colour.
    font = JobColour(LU_JobStatusSP->Lookup(S("JobStatusID"), {status}, S("FontColor")), font);
    back = JobColour(LU_JobStatusSP->Lookup(S("JobStatusID"), {status}, S("BackgroundColor")), back);
  }
  JobStatusLbl->setText(text);
  JobStatusLbl->setStyleSheet(S("QLabel { color: %1; background: %2; padding: 2px 6px; }")
                                  .arg(font.name(), back.name()));
}

void TJobDetailsFrm::showPaymentType() {
  if (!SalePaymentTypeButtons || !HasRecord())
    return;
  // Progressive billing is tested first and wins if both flags are set. The numbers are the button
  // ids that the "Billing" save step turns back into the two flags.
  const int item = JobsSP->FieldByName(u"ProgressiveBilling").AsBoolean()  ? 1
                   : JobsSP->FieldByName(u"PaymentInAdvance").AsBoolean() ? 2
                                                                          : 0;
  if (QAbstractButton *button = SalePaymentTypeButtons->button(item))
    button->setChecked(true);
}

void TJobDetailsFrm::putInEdit() {
  // A row already being edited or inserted is left alone, so callers can use this without asking
  // first.
  if (JobsSP->State() == TDataSetState::dsBrowse)
    JobsSP->Edit();
}

// --- save, copy, refresh -------------------------------------------------------------------

QString TJobDetailsFrm::issuedToWarnings(const QVariant &companyId, const QString &companyText) {
  // Collects up to three warnings on a company: expired insurance, missing insurance and being on
  // hold. No warning gives empty text, which the save step takes as nothing to show.
  QString text;
  const TProcCall insurance =
      Call(*MainDM->ADOConnection, S("Job_CheckIssuedToInsurance_ByCompanyID"), {{S("CompanyID"), companyId}});
  if (const QVariant expired = insurance.Value(S("ExpiredInsurance")); !expired.isNull())
    text = companyText + S(" has expired ") + expired.toString() + S(".");
  if (const QVariant required = insurance.Value(S("RequiredInsurance")); !required.isNull())
    text += S("\r\n") + companyText + S(" does not have ") + required.toString() + S(".");
  if (Call(*MainDM->ADOConnection, S("Company_CheckOnHoldStatus"), {{S("CompanyID"), companyId}})
          .Out<bool>(S("IsOnHold")))
    text += S("\r\n") + companyText + S(" status is currently set to \"On hold\".");
  return text;
}

// Does for a contact what issuedToWarnings does for a company, but also depends on the job's site,
// since the procedure is given both.
QString TJobDetailsFrm::authorisationWarnings(const QVariant &contactId, const QString &contactText) {
  QString text;
  const TProcCall check = Call(*MainDM->ADOConnection, S("Job_CheckIssuedToAuthorisation_ByCompanyContactID"),
                               {{S("CompanyContactID"), contactId},
                                {S("SiteID"), JobsSP->FieldByName(u"SiteID").Value()}});
  if (const QVariant expired = check.Value(S("AuthExpiredString")); !expired.isNull())
    text = contactText + S(" has expired ") + expired.toString() + S(".");
  if (const QVariant required = check.Value(S("AuthRequiredString")); !required.isNull())
    text += S("\r\n") + contactText + S(" does not have ") + required.toString() + S(".");
  return text;
}

// Declares the steps a save runs through, by phase and by ascending order within it. A step
// returns true to let the save go on and false to stop it. Steps that show their own message
// before returning false set NamedInErrors to false. Choose the number of a new step by what must
// already have happened.
void TJobDetailsFrm::declareSaveSteps() {
  // Reads the key when a step runs and not at declaration, when no job is loaded yet.
  const auto job = [this] { return QVariant(JobsSP->FieldByName(u"JobID").AsLargeInt()); };
  // Before the lists and the rules: the documents tab's pending link, the
  // documents that move with the job, the billing choice.
  DeclareSaveStep({.Name = S("Post the documents tab"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = -1500,
                   .Run =
                       [this] {
                         // The form can be without a documents part, and then there is nothing to
                         // post.
                         if (Document)
                           Document->Post();
                         return true;
                       }});
  DeclareSaveStep({.Name = S("Transfer documents"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = -1400,
                   .Run =
                       [this, job] {
                         Session->Call(S("Job_TransferDocumentToSite"),
                                       {{S("JobID"), job()}, {S("SiteID"), JobsSP->FieldByName(u"SiteID").AsInteger()}});
                         Session->Call(S("Job_TransferDocumentFromAsset"), {{S("JobID"), job()}});
                         return true;
                       }});
  DeclareSaveStep({.Name = S("Billing"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = -1300,
                   .Run =
                       [this] {
                         // The two flags below can be set only on a row in edit or insert, and
                         // nothing before this point guarantees that.
                         putInEdit();
                         // checkedId is -1 when no button is checked. Like item 0, that sets both
                         // flags to false.
                         const int item = SalePaymentTypeButtons->checkedId();
                         JobsSP->FieldByName(u"ProgressiveBilling").SetValue(item == 1);
                         JobsSP->FieldByName(u"PaymentInAdvance").SetValue(item == 2);
                         return true;
                       }});
  // The server refuses it too; here the user is told before anything is
  // written.
  DeclareSaveStep({.Name = S("Check the estimated price"),
                   .Phase = TSavePhase::Validation,
                   .Order = 10,
                   .Run =
                       [this] {
                         const TField &price = JobsSP->FieldByName(u"EstimatedPrice");
                         // An empty price and a price of 0 pass; -0.01 is refused and the cursor
                         // goes to the field.
                         if (price.IsNull() || price.AsFloat() >= 0)
                           return true;
                         MessageDlg(S("The estimated price can not be negative."), TMsgDlgType::mtError,
                                    TMsgDlgBtn::mbOK, this);
                         EstimatedPriceEdit->setFocus();
                         return false;
                       },
                   .NamedInErrors = false});
  // After the rules, before the lock is cleared and the row posted.
  DeclareSaveStep({.Name = S("Attach the project"),
                   .Phase = TSavePhase::BeforePost,
                   .Order = 100,
                   .Run =
                       [this, job] {
                         const QVariant holder =
                             Session->Call(S("Job_AttachProject"), {{S("JobID"), job()}}).Value(S("RecordLockedBy"));
                         // A null holder means nobody has the project locked. Otherwise the user
                         // is told who does, and the save stops before the row is posted.
                         if (holder.isNull())
                           return true;
                         MessageDlg(S("The project that this job required is currently being edited by ") +
                                        holder.toString() + S("."),
                                    TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
                         return false;
                       },
                   .NamedInErrors = false});
  // Warnings on the party the job is issued to: shown, and the save goes on.
  DeclareSaveStep({.Name = S("Check the issued-to company"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 110,
                   .Run =
                       [this] {
                         const TField &company = JobsSP->FieldByName(u"IssuedToCompanyID");
                         if (company.IsNull())
                           return true;
                         // The message uses the name shown in the combo, while the check itself
                         // goes by the company's key.
                         const QString text = issuedToWarnings(company.Value(), IssuedtoCompanyIDcmb->FaceText());
                         if (!text.isEmpty())
                           MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
                         return true;
                       }});
  // Once, however many of the job's assets are under warranty.
  DeclareSaveStep({.Name = S("Warn of assets under warranty"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 120,
                   .Run = [this] { return warnOfWarranty(); }});
  DeclareSaveStep({.Name = S("Check the issued-to contact"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 130,
                   .Run =
                       [this] {
                         const TField &contact = JobsSP->FieldByName(u"IssuedToContactID");
                         if (contact.IsNull())
                           return true;
                         const QString text = authorisationWarnings(contact.Value(), IssuedtoContactIDcmb->FaceText());
                         if (!text.isEmpty())
                           MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
                         return true;
                       }});
  DeclareSaveStep({.Name = S("Raise purchase orders"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 140,
                   .Run =
                       [this, job] {
                         // Runs at 140, so orders raised here already exist when the step at 160
                         // brings purchase orders in line.
                         Session->Call(S("Job_CreatePO_ByJobID"), {{S("JobID"), job()}});
                         return true;
                       }});
  DeclareSaveStep({.Name = S("Update asset statuses"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 150,
                   .Run =
                       [this, job] {
                         // Error goes in as empty text and comes back with the assets that could
                         // not be updated. Any text stops the save; the row is posted by then, but
                         // the commit is still to come.
                         const QString error = Session->Call(S("Job_UpdateAssetStatus"),
                                                             {{S("JobID"), job()}, {S("Error"), QString()}})
                                                   .Value(S("Error"))
                                                   .toString();
                         if (error.isEmpty())
                           return true;
                         MessageDlg(S("Failed to update the status of the following assets:\r\n\r\n") + error,
                                    TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
                         return false;
                       },
                   .NamedInErrors = false});
  DeclareSaveStep({.Name = S("Bring purchase orders and sale invoices in line"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 160,
                   .Run =
                       [this, job] {
                         Session->Call(S("Job_SyncPurchaseOrder"), {{S("JobID"), job()}});
                         Session->Call(S("JobAdditioalCost_SyncSalesInvoice"), {{S("JobID"), job()}});
                         return true;
                       }});
  // After the commit the workflow sees the saved job; a job it moved is
  // shown in its new status.
  DeclareSaveStep({.Name = S("Check the job's status"),
                   .Phase = TSavePhase::AfterCommit,
                   .Order = 180,
                   .Run =
                       [this] {
                         // The procedure reports how often the job moved. With 0 the screen is
                         // already right and nothing is read again.
                         const int moves = Call(*MainDM->ADOConnection, S("Job_CheckStatusChange"),
                                                {{S("JobID"), PrimaryID}, {S("Debug"), false}})
                                               .Out<int>(S("Moves"));
                         // The job was read again after the commit: only
                         // its row and history change with a move.
                         if (moves > 0) {
                           // The row is read first, because the status label takes its status from
                           // it. The history is read again only if it was open, and the search
                           // result row is renewed last.
                           JobsSP->Refresh();
                           showStatus();
                           if (JobStatusHistorySP->Active())
                             JobStatusHistorySP->Requery();
                           RefreshSearchResultRow();
                         }
                         return true;
                       }});
}

// Returns true on each path, so the warning can't stop a save.
bool TJobDetailsFrm::warnOfWarranty() {
  // Read again inside the job's transaction: lines the job's dialogs added
  // count too.
  if (JobAssetSP->Active())
    JobAssetSP->Requery();
  else
    return true;
  // The column's position is looked up once and then used for each row, which leaves the current
  // row of the data set where it is.
  const int warranty = JobAssetSP->FieldByName(u"xUnderWarranty").Index();
  for (int row = 0; row < JobAssetSP->RecordCount(); ++row) {
    if (JobAssetSP->ValueAt(row, warranty).toBool()) {
      MessageDlg(S("One or more of the Assets on this Job are still under warranty."), TMsgDlgType::mtWarning,
                 TMsgDlgBtn::mbOK, this);
      // Leaving at the first asset found is what keeps it to one message.
      return true;
    }
  }
  return true;
}

void TJobDetailsFrm::CopyJobActionExecute() {
  // Copies only a stored job that is being looked at; while editing, the new record would collide
  // with unsaved work.
  if (FormState != fsBrowse || PrimaryID <= 0 || !HasRecord())
    return;
  // Has to be kept now, because NewActionExecute makes PrimaryID the key of the new job. When job
  // 40 is copied into job 57, from is 40 and key is 57.
  const qint64 from = PrimaryID;
  NewActionExecute();
  // If the new job did not come about, there is nothing to copy into.
  if (FormState != fsInsert)
    return;
  const qint64 key = PrimaryID;
  // The server copies the values into the new job's row, so the form knows nothing of them until
  // that row is read again.
  Session->Call(S("Action_Job_Copy"), {{S("JobID"), key}, {S("FromJobID"), from}});
  if (MessageDlg(S("Do you want to link the new job as a sub job?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes) {
    // Read first, so the copied values are not written back over.
    SetPrimaryID(key);
    putInEdit();
    // The link is posted at once, so that the reading below does not lose it.
    JobsSP->FieldByName(u"ParentID").SetValue(from);
    JobsSP->Post();
  }
  // Needed after either answer: after No it is the first reading of the copied values, after Yes
  // it shows the link as well. The row is then put in edit so the user can go on with the new job.
  SetPrimaryID(key);
  putInEdit();
}

void TJobDetailsFrm::RefreshJobExecute() {
  // Reading the job again while it is edited would throw away what was typed.
  if (FormState != fsBrowse)
    return;
  if (PrimaryID > 0)
    Call(*MainDM->ADOConnection, S("Job_CheckStatusChange"), {{S("JobID"), PrimaryID}, {S("Debug"), false}});
  // Comes after the workflow check, so a job that was moved appears with its new status.
  SetPrimaryID(PrimaryID);
}

void TJobDetailsFrm::SearchByJobStatus(int JobStatusID) {
  RunGuarded(this, [this, JobStatusID] {
    // The search field of Int setting 17 when one is set, else the status.
    QString field = S("JobStatusID");
    // Without SettingDM the number is 0, which leads to the plain status field.
    const int searchId = SettingDM ? SettingDM->GetIntSetting(17) : 0;
    if (searchId != 0) {
      const QString named = Call(*MainDM->ADOConnection, S("sa_Search_GetSearchProc_BySearchID"),
                                 {{S("SearchID"), searchId}})
                                .Value(S("ProcName"))
                                .toString();
      // A search id for which the server returns no name also falls back to JobStatusID.
      if (!named.isEmpty())
        field = named;
    }
    ChooseSearchField(1, field);
    // The first clause is number 1 in these calls but index 0 in Clauses. The key is set only when
    // the chosen field is a lookup and its control exists.
    const TSearchFieldDef *def = CurrentSearchField(1);
    if (def && def->FieldType.toLower() == QLatin1String("lookup") && Clauses[0].LookupSearch)
      Clauses[0].LookupSearch->SetKeyValue(JobStatusID);
    ExecuteSearch->trigger();
  });
}

void TJobDetailsFrm::SearchByValue(const QString &field, const QVariant &value) {
  // JobStatusID is the one field handled here, in any mix of upper and lower case; other fields
  // are ignored.
  if (field.compare(QLatin1String("JobStatusID"), Qt::CaseInsensitive) == 0)
    SearchByJobStatus(value.toInt());
}

// Registers a function that makes a new job form at each call, then the dialogs that belong to
// jobs. It has to run before any of them is asked for by name.
void RegisterJobForms() {
  RegisterFormClass(kFormName, [] { return new TJobDetailsFrm; });
  RegisterInvoiceJobDialogs();
  RegisterJobCostDialogs();
  RegisterJobDefectDlg();
}
