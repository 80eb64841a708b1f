/*
 * Builds and runs the form that shows and edits one maintenance schedule. The constructor works in
 * a fixed order: data sets first, then the actions, editors and pages that point at them, then the
 * rights, cascades and save steps, and FormCreate after all of these. During an edit a changed
 * field runs its cascade, a change of tab posts what the lists hold so that the next page can read
 * it, and a save runs the declared steps. m_inactiveSet carries one fact from a cascade to a save
 * step, and SetFormState clears it when an edit opens.
 */
#include "FrmScheduleDetails.h"

#include "DlgCreateScheduleJobs.h"
#include "DlgSelectSchedule.h"
#include "DropDownKeys.h"
#include "RegisteredDialogs.h"
#include "SchedulePlanPage.h"
#include "ScheduleAssetsPage.h"
#include "ScheduleChecksPage.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgMemo.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "LookupComboBox.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Serves both as the form's object name and as the name it is registered under, so the two cannot
// drift apart.
const QString kScheduleFormName = QStringLiteral("TScheduleDetailsFrm");

// A caption of the schedule that opens the record its field holds.
TLinkDecl ScheduleLink(const char *form, const char *right, const char *keyField, const char *part = nullptr,
                       const char *partField = nullptr) {
  // A link without a part passes nullptr for part and partField; these become empty strings here,
  // so S is not handed a null pointer.
  return {.Form = S(form),
          .KeyField = S(keyField),
          .Right = S(right),
          .Part = part ? S(part) : QString(),
          .PartKeyField = partField ? S(partField) : QString(),
          .EnabledWhen = TLinkEnabling::WithKey};
}

} // namespace

TScheduleDetailsFrm::TScheduleDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kScheduleFormName);
  FormCaption = S("Schedule Details");
  WindowCaption = S("Asset Schedule");
  FormPrimaryField = S("ScheduleID");
  TableName = S("Schedule");
  CaptionField = S("ScheduleDesc");
  ConnectionName = S("schedule");
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  RemembersLastID = true;
  // A failed commit leaves the schedule in edit with what was typed.
  KeepsEditAfterFailedCommit = true;
  DeclareActionNoun(S("Schedule"));
  ScheduleConnection = FormConnection;

  // The order of these calls matters. The job link action copies the JobHistorySP pointer, so the
  // data comes before the actions; buildPages reads the tabs of AssetsPage and ChecksPage and the
  // pages buildHeader made; the rights take the lookups from buildHeader; and wirePlan needs the
  // PlanPage that buildPages creates.
  declareData();
  declareActions();
  Comments = new TCommentLink(this);
  buildHeader();
  AssetsPage = new TScheduleAssetsPage(*this);
  ChecksPage = new TScheduleChecksPage(*this);
  buildPages();
  declareStateRights();
  declareCascades();
  declareSaveSteps();
  // The memos turn read-only in browse and are not disabled: their text can still be scrolled and
  // copied, and they still get the double-click that eventFilter turns into the text dialog, which
  // Qt would not deliver to a disabled widget.
  StateRules->Follow([this](int state) {
    const bool open = state != fsBrowse;
    for (QPlainTextEdit *memo : {JobDescMemo, InvoiceDescMemo, ScheduleLongDescMemo})
      memo->setReadOnly(!open);
    PlanPage->SetEditable(open);
  });
  wirePlan();

  FormCreate();
  if (CreationFailed())
    return;
  // These need a form that was created successfully, so they stand after the CreationFailed test.
  // wirePlan has already connected the tab change, so a switch to the assets page here runs
  // PageChanged as well.
  AccountRow.ShowAsOptionSays();
  showAccountCode();
  DetailsPageControl->setCurrentWidget(AssetsTS);
}

TScheduleDetailsFrm::~TScheduleDetailsFrm() = default;

// --- data -----------------------------------------------------------------------------

void TScheduleDetailsFrm::declareData() {
  ScheduleDetailsSP = DeclareMainDataSet("ScheduleDetailsSP", "Schedule_Details_ByScheduleID");
  CertificateSP = DeclareRecordDataSet("CertificateSP", "Schedule_Certificate_ByScheduleID");
  JobHistorySP = DeclareRecordDataSet("JobHistorySP", "Schedule_JobList_ByScheduleID");
  SaleContractSP = DeclareRecordDataSet("SaleContractSP", "Schedule_SaleContract_ByScheduleID");
  PurchaseContractSP = DeclareRecordDataSet("PurchaseContractSP", "Schedule_PurchaseContract_ByScheduleID");

  // The lists that follow the schedule's site, client, provider, function
  // and department.
  const auto follow = [this](const char *name, const char *procedure, const char *field, TDependentDecl decl) {
    // Each of these lists takes its input from one field of the schedule and follows that field.
    // Param is given where the procedure's parameter has another name than the field: ClientID and
    // ServiceProviderCompanyID both go in as @CompanyID.
    decl.Source = ScheduleDetailsSP;
    decl.SourceField = S(field);
    decl.FollowsField = true;
    TADOStoredProc *list = Session->DeclareDependentList(S(procedure), std::move(decl));
    list->setObjectName(S(name));
    return list;
  };
  // A building belongs to one site, so a new site clears the building chosen for the old one.
  ListBuildingSP = follow("ListBuildingSP", "SiteBuilding_List_BySiteID", "SiteID",
                          {.ClearOnChange = {S("SiteBuildingID")}});
  // A new client clears the department and the tenant together, both through this declaration.
  // ListTenantSP follows the same field and therefore names only its candidate, with no clearing
  // of its own.
  ListDepartmentSP = follow("ListDepartmentSP", "CompanyDepartment_List_ByCompanyID", "ClientID",
                            {.Param = S("@CompanyID"),
                             .ClearOnChange = {S("CompanyDepartmentID"), S("CompanyTenantID")},
                             .FillOnlyCandidate = S("CompanyDepartmentID"),
                             .CandidateKey = S("CompanyDepartmentID")});
  ListTenantSP = follow("ListTenantSP", "Company_List_Tenant_ByCompanyID", "ClientID",
                        {.Param = S("@CompanyID"),
                         .FillOnlyCandidate = S("CompanyTenantID"),
                         .CandidateKey = S("CompanyTenantID")});
  ListTechnicianSP = follow("ListTechnicianSP", "Job_ListContact_ByCompanyID", "ServiceProviderCompanyID",
                            {.Param = S("@CompanyID")});
  // Service types are listed by function, so a type chosen under the old function is cleared when
  // the function changes.
  LU_ServiceTypeSP = follow("LU_ServiceTypeSP", "LU_ServiceType_ByFunction", "FunctionID",
                            {.ClearOnChange = {S("ServiceTypeID")}});
  ListAccountSP = follow("ListAccountSP", "Account_ListAccount_ByDepartment", "CompanyDepartmentID", {});
  // The accounts depend on two fields, but the list follows only the department. The tenant is
  // read from the schedule just before each opening, so the value used is the one the record holds
  // then, including one changed in the open edit.
  ListAccountSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListAccountSP, {{S("CompanyTenantID"), ScheduleDetailsSP->FieldByName(u"CompanyTenantID").Value()}});
  };

  ListSiteSP = DeclareLookup("ListSiteSP", "Site_List_All");
  ListServiceProviderSP = DeclareLookup("ListServiceProviderSP", "Company_List_ServiceProvider");
  ListClientSP = DeclareLookup("ListClientSP", "Company_List_Client");
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  LU_FunctionSP = DeclareLookup("LU_FunctionSP", "LU_Function_All");
  LU_MatrixTypeSP = DeclareLookup("LU_MatrixTypeSP", "LU_MatrixType_All");
  LU_CertificateSP = DeclareLookup("LU_CertificateSP", "LU_Certificate_List_All");

  // Supplies the add and delete commands of the certificate rows, which belong to the schedule
  // through ScheduleID. buildPages takes its NewAction and its buttons for the certificate grid,
  // so it has to exist before the pages are built.
  Certificates = new TChildList(Session, CertificateSP,
                                {.TableName = S("ScheduleCertificate"),
                                 .KeyField = S("ScheduleCertificateID"),
                                 .ParentField = S("ScheduleID"),
                                 .NewActionName = S("AddCertificateAction"),
                                 .DeleteActionName = S("DeleteCertificateAction"),
                                 .NewText = S("Add"),
                                 .DeleteText = S("Delete"),
                                 .DeleteQuestion = S("Are you sure you want to delete this certificate?")});
}

void TScheduleDetailsFrm::declareActions() {
  // Offered in browse only and only with a record; CreateJobsActionExecute tests the same two
  // things again before it opens the dialog.
  CreateJobsAction = DeclareAction({.Name = S("CreateJobsAction"),
                                    .Text = S("Create Jobs"),
                                    .Run = [this] { CreateJobsActionExecute(); },
                                    .ShownIn = ShownInMenu,
                                    .EnabledIn = InBrowse,
                                    .NeedsRecord = true});
  // Source is JobHistorySP because the JobID to open is that of the current history row; the
  // schedule's own record is not where the key is looked up.
  OpenJobAction = DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("JobHistoryGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = JobHistorySP});
  ViewJobAction = DeclareAction({.Name = S("ViewJobAction"),
                                 .Text = S("View Job"),
                                 .Run =
                                     [this] {
                                       // With the history closed or without rows there is no JobID
                                       // to pass, so the command ends quietly.
                                       if (!JobHistorySP->Active() || JobHistorySP->IsEmpty())
                                         return;
                                       ExecRegisteredDialog(this, S("TJobDetailsDlg"),
                                                            {{S("JobID"), JobHistorySP->FieldByName(u"JobID").Value()}});
                                     },
                                 .Category = S("JobHistoryGrid")});
  OpenPurchaseInvoiceAction = DeclareAction({.Name = S("OpenPurchaseInvoiceAction"),
                                             .Text = S("Open Purchase Invoice"),
                                             .Run = [this] { OpenInvoice(true); },
                                             .Category = S("JobHistoryGrid")});
  OpenSalesInvoiceAction = DeclareAction({.Name = S("OpenSalesInvoiceAction"),
                                          .Text = S("Open Sales Invoice"),
                                          .Run = [this] { OpenInvoice(false); },
                                          .Category = S("JobHistoryGrid")});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
}

// --- layout ---------------------------------------------------------------------------

void TScheduleDetailsFrm::buildHeader() {
  // The fields made through f are bound to the schedule's record. They are created one by one
  // here, because several need a link, a picker or a member pointing at their editor, and are
  // placed in reading order when HeaderPnl is put together further down.
  TFormFields f(*Fields, this);
  // Department and tenant links open the form of the client company, with part and partField
  // naming the row inside it. With ClientID 12 and CompanyDepartmentID 340, the department caption
  // opens company 12 with part "Department" and key 340.
  const auto company = [](const char *keyField, const char *part = nullptr, const char *partField = nullptr) {
    return ScheduleLink("TCompanyDetailsFrm", "OpenCompanyDetailsAction", keyField, part, partField);
  };
  const TBoundField site =
      f.Lookup(S("SiteID"), S("Site"), ListSiteSP, S("SiteID"), {S("SiteName")}, S("SiteLuCmb"))
          .LinksTo(S("SiteLbl"), ScheduleLink("TSiteDetailsFrm", "OpenSiteDetailsAction", "SiteID"));
  const TBoundField building = f.Lookup(S("SiteBuildingID"), S("Building"), ListBuildingSP, S("SiteBuildingID"),
                                        {S("BuildingName")}, S("BuildingLuCmb"));
  SiteLuCmb = site.Editor;
  BuildingLuCmb = building.Editor;
  // ChecksPage is still unset while this runs, as the constructor creates it after buildHeader.
  // The handlers here and on the technician read the member only when a choice is made, by which
  // time it exists.
  const TBoundField provider =
      f.Lookup(S("ServiceProviderCompanyID"), S("Service Provider"), ListServiceProviderSP, S("CompanyID"),
               {S("CompanyName")}, S("ServiceProviderLuCmb"))
          .LinksTo(S("ServiceProviderLbl"), company("ServiceProviderCompanyID"))
          .WhenChosen([this](const QVariant &) { ChecksPage->ScheduleProviderChosen(); }, InEditing);
  const TBoundField technician =
      f.Lookup(S("ServiceProviderContactID"), S("Technician"), ListTechnicianSP, S("CompanyContactID"),
               {S("FullName")}, S("TechnicianLuCmb"))
          .WhenChosen([this](const QVariant &) { ChecksPage->ScheduleTechnicianChosen(); }, InEditing);
  const TBoundField client =
      f.Lookup(S("ClientID"), S("Client"), ListClientSP, S("CompanyID"), {S("CompanyName")}, S("ClientLuCmb"))
          .LinksTo(S("ClientLbl"), company("ClientID"));
  const TBoundField department =
      f.Lookup(S("CompanyDepartmentID"), S("Department"), ListDepartmentSP, S("CompanyDepartmentID"),
               {S("DepartmentDesc")}, S("DepartmentLuCmb"))
          .LinksTo(S("DepartmentLbl"), company("ClientID", "Department", "CompanyDepartmentID"));
  const TBoundField tenant =
      f.Lookup(S("CompanyTenantID"), S("Tenant"), ListTenantSP, S("CompanyTenantID"), {S("CompanyTenant")},
               S("TenantLuCmb"))
          .RenamedBy(S("TenantLabel"))
          .LinksTo(S("TenantLbl"), company("ClientID", "Tenant", "CompanyTenantID"));
  TenantLuCmb = tenant.Editor;
  const TBoundField controller = f.Lookup(S("ControlledByID"), S("Controller"), ListControllerSP,
                                          S("CompanyContactID"), {S("FullName")}, S("ControllerLuCmb"));
  // Dropped down, the active controllers of the schedule's site (all of
  // them when the site names none); the list keeps every controller, so
  // that any schedule's controller shows.
  if (auto *controllerCmb = qobject_cast<TLookupComboBox *>(controller.Editor))
    OfferKeysFrom(controllerCmb, {.KeyField = S("CompanyContactID"), .Inputs = [this] {
      // Worked out when the keys are asked for, so a site changed in the open edit already counts.
      // Without a record there is no field to read, and a null goes in for the site.
      return TKeyInputs{{S("Filter"), true},
                        {S("SiteID"), HasRecord() ? ScheduleDetailsSP->FieldByName(u"SiteID").Value() : QVariant()}};
    }});
  const TBoundField function =
      f.Lookup(S("FunctionID"), S("Function"), LU_FunctionSP, S("FunctionID"), {S("FunctionDesc")}, S("FunctionLuCmb"));
  FunctionLuCmb = function.Editor;
  const TBoundField serviceType = f.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP,
                                           S("ServiceTypeID"), {S("ServiceTypeDesc")}, S("ServiceTypeLuCmb"));
  const TBoundField account = f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"),
                                       {S("C_AccountDisplay")}, S("AccountLuCmb"))
                                  .PickWith(S("PickAccountBtn"), {.ClassName = S("TAccountSelectDlg"), .Filter = [this] {
                                              // The tenant is read when the picker asks for its
                                              // filter, not when the form is built, so the picker
                                              // follows a tenant changed during the edit.
                                              return QVariantMap{
                                                  {S("CompanyTenantID"),
                                                   ScheduleDetailsSP->FieldByName(u"CompanyTenantID").AsInteger()}};
                                            }});
  // The account: chosen when the option EditAccount is on, otherwise the
  // code the schedule's jobs book to.
  AccountRow = TAccountCodeRow::Build(this, account);
  AccountCaption = AccountRow.Caption;
  AccountPnl = AccountRow.CodePanel;
  AccountLuCmb = account.Editor;
  PickAccountBtn = account.Picker;
  // The contracts that use the schedule, each opened from its caption.
  const auto contract = [this](TADOStoredProc *list, const char *caption, const char *name, const char *label) {
    // The contract's text is a field of its own list and not of the schedule, so it needs bindings
    // on that list; f would look for it in the schedule's record. The link's Source is the same
    // list, which holds the ContractID.
    TFormFields c(*BindingsFor(list), this);
    const TBoundField field =
        c.Text(S("ContractDescription"), S(caption), S(name))
            .LinksTo(S(label), {.Form = S("TContractDetailFrm"),
                                .KeyField = S("ContractID"),
                                .Right = S("OpenContractDetailAction"),
                                .Source = list,
                                .EnabledWhen = TLinkEnabling::WithKey});
    // The description belongs to the contract. Here it is only shown, and the way to change it is
    // to open the contract from the caption.
    field.Binding->SetReadOnly(true);
    return field;
  };
  const TBoundField saleContract = contract(SaleContractSP, "Sales Contract", "SaleContractEdit", "SaleContractLbl");
  const TBoundField purchaseContract =
      contract(PurchaseContractSP, "Purchase Contract", "PurchaseContractEdit", "PurchaseContractLbl");
  // Its lines wrap on a narrow window, so that no field is cut off.
  HeaderPnl = Header{f.Text(S("ScheduleDesc"), S("Name"), S("ScheduleDescEdit")),
                                site,
                                building,
                                br,
                                client,
                                department,
                                tenant,
                                br,
                                provider,
                                technician,
                                controller,
                                br,
                                f.Date(S("ScheduleStartDate"), S("Start Date"), S("ScheduleStartDateEdit")),
                                f.Number(S("JobCreationDay"), S("Create Day"), S("JobCreationDayEdit")),
                                f.Lookup(S("MatrixTypeID"), S("Risk Matrix"), LU_MatrixTypeSP, S("MatrixTypeID"),
                                         {S("MatrixTypeDesc")}, S("MatrixTypeLuCmb")),
                                br,
                                function,
                                serviceType,
                                AccountCaption,
                                AccountRow.Row,
                                br,
                                saleContract,
                                purchaseContract}
                  .Page(S("HeaderPnl"));
  FlagPnl = Flow{f.Check(S("AutoCreate"), S("Auto Create"), S("AutoCreateCB")),
                              f.Check(S("AutoCompleteJob"), S("Auto Complete and Price Up"), S("AutoCompleteJobCB")),
                              f.Check(S("FixedPrice"), S("Fixed Price Required"), S("FixedPriceCB")),
                              f.Check(S("SingleInvoice"), S("Individual Sales Invoice"), S("SingleInvoiceCB")),
                              f.Check(S("PaymentInAdvance"), S("Sales Invoice In Advance"), S("PaymentInAdvanceCB")),
                              f.Check(S("AutoCloseJob"), S("Auto Close Job"), S("AutoCloseJobCB")),
                              f.Check(S("OnCharge"), S("On Charge"), S("OnChargeCB")),
                              f.Check(S("InActive"), S("Inactive"), S("InActiveCB"))}
                .Page(S("FlagPnl"));
  // Both panels follow the form's state as a whole. The narrower conditions for site, building,
  // tenant and function are added in declareStateRights.
  StateRules->Enable(HeaderPnl, InEditing);
  StateRules->Enable(FlagPnl, InEditing);
  QWidget *details = Column{HeaderPnl, FlagPnl, st}.Page(S("DetailsTS"));
  ScrollWhenSmall(details);
  AddDetailsPage(details, S("Schedule"));

  // The merge fields the server fills in when it makes the jobs and
  // invoices, picked in the reporting's field picker when it is installed.
  const bool picker = RegisteredFormClasses().contains(S("TSelectFieldsDlg"));
  const auto insertField = [this, picker](const TBoundField &memo, const char *name) {
    if (!picker)
      return memo;
    auto *edit = memo.As<QPlainTextEdit>();
    // The button calls InsertField with the memo it stands beside, and InsertField does nothing
    // while the form is in browse.
    TBoundField field = memo.WithPicker(S(name), [this, edit] { InsertField(edit); });
    field.Picker->setText(S("Insert Field"));
    // The width is taken from the size hint after the text is set, as the hint depends on the
    // text; the other way round the caption might not fit.
    field.Picker->setFixedWidth(field.Picker->sizeHint().width());
    StateRules->Enable(field.Picker, InEditing);
    return field;
  };
  const TBoundField jobDesc =
      insertField(f.Memo(S("JobDesc"), S("Job Description"), S("JobDescMemo")), "JobDescInsertFieldBtn");
  const TBoundField invoiceDesc = insertField(f.Memo(S("InvoiceDesc"), S("Invoice Description"), S("InvoiceDescMemo")),
                                              "InvoiceDescInsertFieldBtn");
  const TBoundField longDesc = f.Memo(S("ScheduleLongDesc"), QString(), S("ScheduleLongDescMemo"));
  JobDescMemo = jobDesc.As<QPlainTextEdit>();
  InvoiceDescMemo = invoiceDesc.As<QPlainTextEdit>();
  // The filter goes on the viewport because a QPlainTextEdit is a scroll area, whose mouse events
  // arrive at the viewport and not at the memo itself. eventFilter compares with the viewport for
  // the same reason. The long description is left out and keeps the usual double-click.
  for (QPlainTextEdit *memo : {JobDescMemo, InvoiceDescMemo})
    memo->viewport()->installEventFilter(this);
  ScheduleLongDescMemo = longDesc.As<QPlainTextEdit>();
  DetailPnl = FormBuilder::Form{jobDesc, br, invoiceDesc}.Page(S("DetailPnl"));
  DetailTS = Column{DetailPnl}.Page(S("DetailTS"));
  DescriptionTS = Column{longDesc}.Page(S("DescriptionTS"));
}

void TScheduleDetailsFrm::buildPages() {
  // DetailTS and DescriptionTS come ready from buildHeader, and the assets and checks tabs from
  // their page objects; the remaining pages are made here.
  TPageParts parts = Parts();
  AssetsTS = AssetsPage->AssetsTS;
  AddDetailsPage(AssetsTS, S("Assets"), AssetsPage->ScheduleAssetSP);
  ChecksTS = ChecksPage->ChecksTS;
  AddDetailsPage(ChecksTS, S("Checks"), ChecksPage->ScheduleFrequencySP);
  PlanPage = new TSchedulePlanPage;
  PlanTabSheet = Column{PlanPage}.Page(S("PlanTabSheet"));
  AddDetailsPage(PlanTabSheet, S("Plan"));
  AddDetailsPage(DetailTS, S("Detail"));

  // The row stores only CertificateID. The column shows the CertificateDesc of the row in
  // LU_CertificateSP with the same key, so a stored 4 appears as the description of certificate 4.
  CertificateGrid = parts.Grid({.Name = S("CertificateGrid"),
                                .DataSet = CertificateSP,
                                .Columns = {{.FieldName = S("CertificateID"),
                                             .Width = 300,
                                             .Caption = S("Certificate"),
                                             .LookupList = LU_CertificateSP,
                                             .LookupKey = S("CertificateID"),
                                             .LookupText = S("CertificateDesc")}},
                                .EditableIn = InEditing,
                                .AppendRow = Certificates->NewAction,
                                .FocusesNewRow = true});
  CertificateTS = Column{parts.ListButtons(*Certificates), CertificateGrid}.Page(S("CertificateTS"));
  AddDetailsPage(CertificateTS, S("Certificates"), CertificateSP);
  AddDetailsPage(DescriptionTS, S("Description"));

  // BackgroundColor and FontColor are listed with width 0 and no caption because they are not for
  // reading: BackgroundField and TextColourField below name them as the source of the row colours,
  // so they must stay in the data set.
  JobHistoryGrid = parts.Grid({.Name = S("JobHistoryGrid"),
                               .DataSet = JobHistorySP,
                               .Columns = {{S("JobID"), 70, S("Job No")},
                                           {S("ScheduleMonth"), 60, S("Month")},
                                           {S("ScheduleYear"), 60, S("Year")},
                                           {S("JobDesc"), 280, S("Description")},
                                           {S("JobStatusDescription"), 130, S("Status")},
                                           {S("IssuedTo"), 160, S("Issued To")},
                                           {S("ReceivedDate"), 110, S("Received")},
                                           {S("CompletedDate"), 110, S("Completed")},
                                           {S("BackgroundColor"), 0, QString(), false},
                                           {S("FontColor"), 0, QString(), false}},
                               .DoubleClick = OpenJobAction,
                               .Menu = {OpenJobAction, ViewJobAction, OpenPurchaseInvoiceAction,
                                        OpenSalesInvoiceAction},
                               .BackgroundField = S("BackgroundColor"),
                               .TextColourField = S("FontColor")});
  // The menu commands work on the job of the current row, so the selection marks the whole row and
  // not a single cell.
  JobHistoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  JobHistoryTS = Column{JobHistoryGrid}.Page(S("JobHistoryTS"));
  AddDetailsPage(JobHistoryTS, S("Job History"), JobHistorySP);

  Document = new TDocument(this, {.Kind = ScheduleDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
}

void TScheduleDetailsFrm::declareStateRights() {
  TStateRightsTable *rights = DeclareStateRights();
  // A new schedule can have a record in the data set without a stored number yet, so both the key
  // and the record are tested.
  const auto hasRecord = [this] { return PrimaryID > 0 && HasRecord(); };
  // The tenant and the function each need a right of their own even in an edit. The three job
  // history commands carry no right here; they depend on a row in JobHistorySP.
  rights->Add({{.Target = CreateJobsAction, .In = InBrowse, .Rights = {S("CreateJobsAction")}, .Also = hasRecord},
               {.Target = TenantLuCmb, .In = InEditing, .Rights = {S("ChangeTenant")}},
               {.Target = FunctionLuCmb, .In = InEditing, .Rights = {S("ChangeFunction")}},
               {.Target = ViewJobAction, .RowOf = JobHistorySP},
               {.Target = OpenPurchaseInvoiceAction, .RowOf = JobHistorySP},
               {.Target = OpenSalesInvoiceAction, .RowOf = JobHistorySP}});
  // A schedule's assets are of its site (and building): those stay while
  // it has any.
  for (QWidget *lookup : {SiteLuCmb, BuildingLuCmb})
    if (lookup)
      rights->Add({{.Target = lookup, .In = InBrowse},
                   {.Target = lookup, .In = InEditing, .Also = [this] { return !HasAssets(); }}});
}

// --- rules of the edit ----------------------------------------------------------------

void TScheduleDetailsFrm::declareCascades() {
  DeclareFieldChange({S("JobCreationDay")}, [this] { clampCreateDay(); }, InEditing);
  // The code shown is worked out again when one of these four fields changes, since it would
  // otherwise still be the one for the old service type, site, provider or tenant.
  DeclareFieldChange({S("ServiceTypeID"), S("SiteID"), S("ServiceProviderCompanyID"), S("CompanyTenantID")},
                     [this] { showAccountCode(); }, InEditing);
  // Keeps the last value given to the flag in this edit. Ticking it leaves true and unticking it
  // again leaves false, so the contract step of the save acts only on a schedule that ends up
  // inactive through this edit.
  DeclareFieldChange({S("InActive")}, [this] {
    m_inactiveSet = ScheduleDetailsSP->FieldByName(u"InActive").AsBoolean();
  }, InEditing);
}

void TScheduleDetailsFrm::showAccountCode() {
  AccountRow.ShowCode(*ScheduleDetailsSP, HasRecord(), S("ServiceProviderCompanyID"));
}

// Brings the day back into the range from LowestCreateDay to HighestCreateDay; an empty day stays
// empty. Should writing the field raise its change again, the value is then within the range and
// nothing more is written.
void TScheduleDetailsFrm::clampCreateDay() {
  TField &day = ScheduleDetailsSP->FieldByName(u"JobCreationDay");
  if (day.IsNull())
    return;
  const int value = day.AsInteger();
  if (value > HighestCreateDay)
    day.SetValue(HighestCreateDay);
  else if (value < LowestCreateDay)
    day.SetValue(LowestCreateDay);
}

void TScheduleDetailsFrm::declareSaveSteps() {
  // Read when a step runs, not when it is declared, as the constructor has no record yet. The
  // steps capture this lambda by copy because they run long after this function has returned.
  const auto key = [this] { return QVariant(ScheduleDetailsSP->FieldByName(u"ScheduleID").AsLargeInt()); };
  // Asked inside the edit, so that the checks as they are being saved count.
  DeclareSaveStep({.Name = S("Service provider per frequency"),
                   .Phase = TSavePhase::Validation,
                   .Order = 500,
                   .Run =
                       [this, key] {
                         // The server decides, from the rows as the open edit has them. On refusal
                         // the user gets the message and the checks tab, and false is returned so
                         // that the save does not go on.
                         if (Session->Call(S("Schedule_CheckServiceProviderForFrequency"), {{S("ScheduleID"), key()}})
                                 .Out<bool>(S("Valid")))
                           return true;
                         MessageDlg(S("Can not have multiple service provider service the same frequency"),
                                    TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
                         // Showing the checks runs PageChanged, which posts pending rows and reads
                         // the check list again, so the user sees the rows the server judged.
                         DetailsPageControl->setCurrentWidget(ChecksTS);
                         return false;
                       },
                   .NamedInErrors = false});
  DeclareSaveStep({.Name = S("Contracts of an inactive schedule"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 100,
                   .Run =
                       [this, key] {
                         // The flag is tested first, so a save that did not make the schedule
                         // inactive makes neither call. The contracts are updated only when the
                         // first call answers that one uses the schedule.
                         if (m_inactiveSet &&
                             Session->Call(S("Schedule_CheckUsedOnContract_ByScheduleID"),
                                           {{S("ScheduleID"), key()}, {S("IsUsed"), false}})
                                 .Out<bool>(S("IsUsed")))
                           Session->Call(S("Schedule_UpdateContractInactive_ByScheduleID"), {{S("ScheduleID"), key()}});
                         // This step returns true on each path: whether a contract uses the
                         // schedule decides what is updated, not whether the save goes on.
                         return true;
                       }});
  DeclareSaveStep({.Name = S("Service provider of the assets"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 200,
                   .Run =
                       [this, key] {
                         // Runs after the post, so that the procedure finds the provider just
                         // chosen and not the previous one.
                         Session->Call(S("Schedule_SyncAssetServiceProvider"), {{S("ScheduleID"), key()}});
                         return true;
                       }});
}

// A page not created yet or a list not open counts as no assets, which leaves site and building
// open to change. The rights table asks this through its Also condition.
bool TScheduleDetailsFrm::HasAssets() const {
  TDataSet *assets = AssetsPage ? AssetsPage->ScheduleAssetSP : nullptr;
  return assets && assets->Active() && !assets->IsEmpty();
}

// The rights depend on HasAssets, which can change while the form's state stays the same. Applying
// them again for the current state is what locks or frees the site and building lookups in that
// case.
void TScheduleDetailsFrm::ApplySiteRule() {
  if (TStateRightsTable *rights = Session->RightsTable())
    rights->Apply(FormState);
}

// --- the record -----------------------------------------------------------------------

void TScheduleDetailsFrm::SetPrimaryID(qint64 Value) {
  // The base class goes first, since it moves the form to the new record and the calls below read
  // from that record.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  ApplySiteRule();
  showAccountCode();
  PlanPage->SetScheduleID(Value);
  // The plan is told the new schedule in any case but is read again only when its tab is in front.
  // Otherwise PageChanged reads it when the user turns to that tab.
  if (DetailsPageControl->currentWidget() == PlanTabSheet)
    PlanPage->RefreshSchedulePlanBtn->click();
}

// The plan reads the form's connection, so an edit's months show; its
// month menus write the asset rows of the edit, which Save keeps.
void TScheduleDetailsFrm::wirePlan() {
  PlanPage->SetConnection(ScheduleConnection);
  TDataSet *assets = AssetsPage->ScheduleAssetSP;
  // Gives the plan the month held in the asset row of the edit, or nothing when the list is closed
  // or lacks the asset. Locate makes that asset the current row of the list.
  PlanPage->SetAssetMonthSource([assets](qint64 assetID) -> std::optional<int> {
    if (!assets->Active() || !assets->Locate(S("AssetID"), assetID))
      return std::nullopt;
    return assets->FieldByName(u"YearlyScheduleMonth").AsInteger();
  });
  // Writes to the current row, so the caller has to place the list first. The day is set to 1 with
  // every month: an asset planned for day 31 and moved to month 2 gets day 1 of month 2, not a
  // date that does not exist.
  const auto setMonth = [assets](int month) {
    assets->Edit();
    assets->FieldByName(u"YearlyScheduleDay").SetValue(1);
    assets->FieldByName(u"YearlyScheduleMonth").SetValue(month);
    assets->Post();
  };
  connect(PlanPage, &TSchedulePlanPage::YearlyMonthChosen, this, [this, assets, setMonth](qint64 assetID, int month) {
    // The month is kept only as part of an edit, so a choice made in browse is ignored, as is one
    // for an asset the list does not have. Choosing month 3 for asset 57 writes day 1 and month 3
    // to its row and then draws the plan again.
    if (FormState == fsBrowse || !assets->Locate(S("AssetID"), assetID))
      return;
    setMonth(month);
    PlanPage->RefreshSchedulePlanBtn->click();
  });
  connect(PlanPage, &TSchedulePlanPage::AllYearlyMonthChosen, this, [this, assets, setMonth](int month) {
    if (FormState == fsBrowse || !assets->Active())
      return;
    // Each row is posted before the list moves on, and the plan is read once after the loop, not
    // once per asset. An empty list writes nothing.
    for (assets->First(); !assets->Eof(); assets->Next())
      setMonth(month);
    PlanPage->RefreshSchedulePlanBtn->click();
  });
  // PageChanged posts rows and reads lists, which can fail, and Qt does not support an exception
  // leaving a slot; so it goes through RunGuarded and is not connected directly.
  connect(DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    RunGuarded(this, [this] { PageChanged(); });
  });
}

// The pages read the edit on the form's connection: what a grid holds
// unposted would be missing from them, and a check list read before the
// assets changed would miss the checks they brought.
void TScheduleDetailsFrm::PageChanged() {
  // The schedule is posted first, then the lists that belong to it. Lists already in browse are
  // passed over, as they hold nothing unposted. Posting puts the schedule's data set back in
  // browse while the form itself is still in edit, so code that writes a field later has to test
  // the data set's state, as OpenDescriptionDialog does.
  for (TDataSet *list : std::initializer_list<TDataSet *>{ScheduleDetailsSP, AssetsPage->ScheduleAssetSP,
                                                           ChecksPage->ScheduleFrequencySP, CertificateSP,
                                                           Comments->CommentSP})
    if (list && list->Active() && list->State() != TDataSetState::dsBrowse)
      list->Post();
  QWidget *page = DetailsPageControl->currentWidget();
  // Reading again must come after the posts above, or a check still being typed would be lost. A
  // list that is not open is left alone.
  if (page == ChecksTS && ChecksPage->ScheduleFrequencySP->Active())
    ChecksPage->ScheduleFrequencySP->Requery();
  else if (page == PlanTabSheet)
    PlanPage->RefreshSchedulePlanBtn->click();
}

void TScheduleDetailsFrm::SetFormState(int State) {
  // Has to stand before the base call, which changes FormState and would make the comparison
  // useless. Entering an edit forgets the mark of the previous one, so a schedule that was already
  // inactive does not have its contracts updated again. A call that repeats the current state
  // keeps the mark.
  if (State != FormState && State != fsBrowse)
    m_inactiveSet = false;
  TProjectTemplateMaintenanceFrm::SetFormState(State);
}

void TScheduleDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // Only empty flags are set to false, so a value the base class has just filled in stays. The
  // same holds for the day below.
  for (const char16_t *flag : {u"InActive", u"AutoCreate", u"AutoCompleteJob", u"FixedPrice", u"SingleInvoice",
                               u"PaymentInAdvance", u"AutoCloseJob", u"OnCharge"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
  if (DataSet.FieldByName(u"JobCreationDay").IsNull())
    DataSet.FieldByName(u"JobCreationDay").SetValue(0);
}

// --- the form's own commands ------------------------------------------------------------

void TScheduleDetailsFrm::CreateJobsActionExecute() {
  // The dialog is given the schedule by its number, so it needs one that is stored and not in the
  // middle of an edit.
  if (FormState != fsBrowse || PrimaryID <= 0)
    return;
  TCreateScheduleJobsDlg dialog(this);
  dialog.LoadSchedule(PrimaryID);
  dialog.exec();
  // The jobs it made show in the history.
  JobHistorySP->Requery();
}

void TScheduleDetailsFrm::InsertField(QPlainTextEdit *memo) {
  // The insert would change the text, so it is refused outside an edit, even if it is called from
  // somewhere other than the disabled button.
  if (FormState == fsBrowse || !memo)
    return;
  InsertMergeFields(this, ScheduleFieldList, memo);
}

bool TScheduleDetailsFrm::eventFilter(QObject *watched, QEvent *event) {
  // A double-click on the job or invoice description opens its text in a dialog. Returning true
  // ends the event there, so the memo does not select a word as well; everything else goes on to
  // the base class.
  if (event->type() == QEvent::MouseButtonDblClick)
    for (QPlainTextEdit *memo : {JobDescMemo, InvoiceDescMemo})
      if (memo && watched == memo->viewport()) {
        OpenDescriptionDialog(memo);
        return true;
      }
  return TProjectTemplateMaintenanceFrm::eventFilter(watched, event);
}

void TScheduleDetailsFrm::OpenDescriptionDialog(QPlainTextEdit *memo) {
  if (!memo || !ScheduleDetailsSP->Active() || ScheduleDetailsSP->IsEmpty())
    return;
  // One method serves both descriptions: this flag picks the title, the names and the field
  // written at the end, so any memo other than JobDescMemo is treated as the invoice description.
  const bool job = memo == JobDescMemo;
  const bool editable = FormState != fsBrowse;
  const QString name = job ? S("JobDescInsertFieldBtn") : S("InvoiceDescInsertFieldBtn");
  // Found before the dialog is built, because the dialog's own button takes the same name. The
  // form has this button only when the field picker is registered, so its absence also keeps the
  // button out of the dialog.
  QWidget *formButton = findChild<QWidget *>(name);
  if (editable && formButton)
    formButton->setFocus();
  // In browse the dialog still opens, as a larger view of the text that cannot be changed.
  TMemoDlg dialog(job ? S("Job Description") : S("Invoice Description"), memo->toPlainText(), !editable, this);
  dialog.setObjectName(job ? S("JobDescMemoDlg") : S("InvoiceDescMemoDlg"));
  // The dialog's own button picks the fields into its memo.
  if (editable && formButton) {
    auto *insert = new QPushButton(S("Insert Field"), dialog.Body());
    insert->setObjectName(name);
    dialog.Body()->layout()->addWidget(insert);
    connect(insert, &QPushButton::clicked, &dialog,
            [&dialog] { InsertMergeFields(&dialog, ScheduleFieldList, dialog.Memo); });
  }
  // The text goes back only when the dialog was accepted and the form was in edit on opening;
  // cancelling leaves the field as it was.
  if (dialog.exec() != QDialog::Accepted || !editable)
    return;
  TDataSet &schedule = *ScheduleDetailsSP;
  // The form can be in edit while its data set is in browse, for example after PageChanged has
  // posted it, and a field can be set only in an editing data set.
  if (schedule.State() == TDataSetState::dsBrowse)
    schedule.Edit();
  schedule.FieldByName(job ? u"JobDesc" : u"InvoiceDesc").SetValue(dialog.Text());
}

// Opens the purchase or sales invoices of the current history row. It first asks the server
// whether the job has one, so that the user gets a message and not an empty invoice form.
void TScheduleDetailsFrm::OpenInvoice(bool purchase) {
  if (!JobHistorySP->Active() || JobHistorySP->IsEmpty())
    return;
  const QVariant job = JobHistorySP->FieldByName(u"JobID").Value();
  const TProcCall found = CommittedCall(
      purchase ? S("Schedule_Job_CheckPurchaseInvoiceExists") : S("Schedule_Job_CheckSalesInvoiceExists"),
      {{S("JobID"), job}});
  if (!found.Out<bool>(S("Exist"))) {
    MessageDlg(purchase ? S("Purchase invoice does not exists.") : S("Sales invoice does not exists."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  // The invoice form lists every invoice of the job in its results.
  QWidget *form = CreateRegisteredForm(purchase ? S("TPurchaseInvoiceFrm") : S("TSaleInvoiceFrm"));
  // The invoice form may not be registered, and then nothing opens. A form that offers no record
  // link is still shown, only without the search.
  if (!form)
    return;
  // The job number is sent as both search values, with condition 0: job 1204 goes in as 1204.0
  // twice.
  if (TRecordFormLink *link = RecordFormLink(form))
    link->SearchWithProcedure(purchase ? S("Search_PurchaseInvoice_ByJobID_All") : S("Search_SaleInvoice_ByJobID"),
                              {{S("SearchValue"), job.toDouble()},
                               {S("SearchCondition"), 0},
                               {S("SearchValue2"), job.toDouble()}});
  form->show();
}

void RegisterScheduleDetailsForms() {
  // Both classes are registered by name with a function that makes a new instance on each call, so
  // other code can open them without knowing the class. This has to run before anything asks for
  // these names.
  RegisterFormClass(kScheduleFormName, [] { return new TScheduleDetailsFrm; });
  RegisterFormClass(S("TSelectScheduleDlg"), [] { return new TSelectScheduleDlg; });
}
