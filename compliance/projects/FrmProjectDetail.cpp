/*
 * Puts together the project form: data sets first, then the save step, comments and documents,
 * then the pages bound to them, and last the base form's creation. Most of the choice lists follow
 * a field of ProjectDetailSP, so picking a client, site or department reads the matching lists
 * again. The approver list also depends on m_approversNarrowed, which the drop-down handlers
 * switch before they reread it. The account code and the head project's name are not bound fields;
 * they are written to labels by methods that data set events call.
 */
#include "FrmProjectDetail.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DlgProjectItem.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "SavePipeline.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

const QString kProjectFormName = QStringLiteral("TProjectDetailFrm");

// Describes a link from a caption to the client company's form. With part and partKey the link
// also names a record within the company: "Contact" with "ClientContactID" points at the client's
// contact. Without them both settings are empty strings and the link is to the company as a whole.
TLinkDecl companyLink(const char *part = nullptr, const char *partKey = nullptr) {
  return {.Form = S("TCompanyDetailsFrm"),
          .KeyField = S("ClientCompanyID"),
          .Right = S("OpenCompanyDetailsAction"),
          .Part = part ? S(part) : QString(),
          .PartKeyField = partKey ? S(partKey) : QString()};
}

} // namespace

TProjectDetailFrm::TProjectDetailFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kProjectFormName);
  FormCaption = S("Project Details");
  WindowCaption = S("Project");
  FormPrimaryField = S("ProjectID");
  TableName = S("Project");
  CaptionField = S("ProjectName");
  ConnectionName = S("Project");
  RemembersLastID = true;
  // A refused commit (an approval above the approver's limit) leaves what
  // was typed in the edit, to be put right and saved again.
  KeepsEditAfterFailedCommit = true;
  DeclareActionNoun(S("Project"));
  // A second name for the form's own connection, not another connection.
  ProjectConnection = FormConnection;

  // Comes before the rest because the comments need ProjectCommentSP and ListAllContactSP, and the
  // pages bind to the lists made here.
  declareData();
  declareItems();
  declareTotals();
  // Budget rows left without budgets or items go before the project is
  // kept.
  DeclareSaveStep({.Name = S("Drop unused budget rows"),
                   .Phase = TSavePhase::BeforePost,
                   .Run = [this] {
                     // Called through the session, like the filling of budget rows in
                     // SetFormState. The step returns true whether or not there were rows to drop,
                     // so its result does not hold up the save.
                     Session->Call(S("ProjectBudget_ClearUnused"), {{S("ProjectID"), PrimaryID}});
                     return true;
                   }});
  Comments = new TAuthoredComments(this, ProjectCommentSP,
                                   {.TableName = S("ProjectComment"),
                                    .KeyField = S("ProjectCommentID"),
                                    .ParentField = S("ProjectID"),
                                    .Noun = S("Comment"),
                                    .DeleteQuestion = S("Are you sure you want to delete this Comment?")},
                                   S("CommentDate"));
  // These are the comment list's own list and actions under the form's names, so enabling or
  // triggering one acts on the comments directly.
  CommentList = Comments->List;
  NewCommentAction = CommentList->NewAction;
  DeleteCommentAction = CommentList->DeleteAction;
  Comments->Contacts = ListAllContactSP;
  // Has to exist before buildPages, which asks it for its page and moves that tab.
  Document = new TDocument(this, {.Kind = ProjectDocumentKind});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  buildPages();
  // Sets handlers on the approver combo box, which buildPages creates, so the two calls cannot
  // change places.
  narrowDropDowns();
  FormCreate();
  // After a failed creation the steps below are skipped, as they rely on a form that is ready for
  // use.
  if (CreationFailed())
    return;
  // Whether the account code is shown has to be settled first, because showAccountCode does
  // nothing while its label is hidden.
  AccountRow.ShowAsOptionSays();
  showAccountCode();
  // Pages were added and one was moved, so the front tab is chosen by its page and not left to the
  // order of building.
  DetailsPageControl->setCurrentWidget(ProjectDetaillTS);
}

TProjectDetailFrm::~TProjectDetailFrm() = default;

void TProjectDetailFrm::declareData() {
  // Declared first, since the lists below take it as their source.
  ProjectDetailSP = DeclareMainDataSet("ProjectDetailSP", "Project_Detail_ByProjectID");
  ProjectCommentSP = DeclareRecordDataSet("ProjectCommentSP", "Project_Comment_ByProjectID");

  // The lists that follow the project's client and site; a list of one
  // row fills its field.
  const auto follow = [this](const char *name, const char *procedure, const char *field, TDependentDecl decl) {
    // decl is this call's own copy. The parts common to the following lists are filled in here, so
    // a caller gives only the parameter, the fields to clear and the candidate to fill.
    decl.Name = S(name);
    decl.Source = ProjectDetailSP;
    decl.SourceField = S(field);
    decl.FollowsField = true;
    return DeclareDependentList(name, procedure, std::move(decl));
  };
  // Another client clears the contact chosen for the old one. If the new client has a single
  // contact, that one is filled in; with two or more the choice is left to the user.
  ListClientContactSP = follow("ListClientContactSP", "CompanyContact_List_ByCompanyID", "ClientCompanyID",
                               {.Param = S("@CompanyID"),
                                .ClearOnChange = {S("ClientContactID")},
                                .FillOnlyCandidate = S("ClientContactID"),
                                .CandidateKey = S("CompanyContactID")});
  // Clears the tenant along with the department, as both belong to the client that was replaced.
  ListCompanyDepartmentSP = follow("ListCompanyDepartmentSP", "CompanyDepartment_List_ByCompanyID", "ClientCompanyID",
                                   {.Param = S("@CompanyID"),
                                    .ClearOnChange = {S("CompanyDepartmentID"), S("CompanyTenantID")},
                                    .FillOnlyCandidate = S("CompanyDepartmentID"),
                                    .CandidateKey = S("CompanyDepartmentID")});
  // Has no clearing of its own: the department list follows the same field and already clears
  // CompanyTenantID. Removing it there would leave the old client's tenant in place.
  ListTenantSP = follow("ListTenantSP", "Company_List_Tenant_ByCompanyID", "ClientCompanyID",
                        {.Param = S("@CompanyID"),
                         .FillOnlyCandidate = S("CompanyTenantID"),
                         .CandidateKey = S("CompanyTenantID")});
  // Follows the site and not the client, so a change of client leaves the building alone, while
  // another site clears it.
  SiteBuildingSP = follow("SiteBuildingSP", "SiteBuilding_List_BySiteID", "SiteID",
                          {.ClearOnChange = {S("SiteBuildingID")},
                           .FillOnlyCandidate = S("SiteBuildingID"),
                           .CandidateKey = S("SiteBuildingID")});
  // The accounts of the department's and tenant's segment values.
  ListAccountSP = follow("ListAccountSP", "Account_ListAccount_ByDepartment", "CompanyDepartmentID", {});
  // The list follows the department alone. The tenant is added as an input at each opening, so the
  // query gets the tenant the project has at that moment.
  ListAccountSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListAccountSP, {{S("CompanyTenantID"), ProjectDetailSP->FieldByName(u"CompanyTenantID").Value()}});
  };
  // The client's approvers: while the combo is down only those whose limit
  // covers the amount approved; all of them otherwise, so that the stored
  // approver's name shows. The server checks the limit when the project is
  // saved.
  ListApprovalSP = follow("ListApprovalSP", "Job_ListApproval_ByCompanyDepartmentID", "ClientCompanyID",
                          {.Param = S("@CompanyID")});
  // Runs at each opening, so department, amount and flag are taken as they stand then. This is why
  // narrowDropDowns needs only to switch the flag and reread the list.
  ListApprovalSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListApprovalSP,
              {{S("CompanyDepartmentID"), ProjectDetailSP->FieldByName(u"CompanyDepartmentID").Value()},
               {S("RequiredAmount"), ProjectDetailSP->FieldByName(u"ApprovalAmount").Value()},
               {S("Filtered"), m_approversNarrowed}});
  };
  // Follows the project's own key, so each project opened looks up its head project afresh, and
  // the label is rewritten after every such reading.
  GetHeadProjectInfoSP = follow("GetHeadProjectInfoSP", "Project_GetHeadProject_ByProjectID", "ProjectID", {});
  ChainEvent(GetHeadProjectInfoSP->AfterOpen, [this](TDataSet &) { showHeadProject(); });

  // The lists from here on do not depend on the project shown.
  ListProjectStatusSP = DeclareLookup("ListProjectStatusSP", "LU_ProjectStatus_All");
  ListClientSP = DeclareLookup("ListClientSP", "Company_List_Client");
  ListLeaderContactSP = DeclareLookup("ListLeaderContactSP", "CompanyContact_List");
  ListSiteSP = DeclareLookup("ListSiteSP", "Site_List_All");
  ListServiceTypeSP = DeclareLookup("ListServiceTypeSP", "LU_ServiceType_All");
  // Serves the comments as their list of authors, which is why the constructor hands it to them.
  ListAllContactSP = DeclareLookup("ListAllContactSP", "Job_ListContact_All");
  ListApprovalTypeSP = DeclareLookup("ListApprovalTypeSP", "LU_ApprovalType_List_All");
  // The code is worked out from the service type, so it is written again when that field changes
  // and, by the next line, when the data set comes to another row.
  DeclareFieldChange({S("ServiceTypeID")}, [this] { showAccountCode(); });
  ChainEvent(ProjectDetailSP->AfterScroll, [this](TDataSet &) { showAccountCode(); });
}

// Pages are added in the order in which their tabs are to stand, with the documents page moved
// afterwards. Each editable part gets its own rule that opens it while the form is editing. Combo
// boxes needed later are kept in members as they are made.
void TProjectDetailFrm::buildPages() {
  TFormFields f(*Fields, this);
  // Above the tabs: what and where.
  const TBoundField leader = f.Lookup(S("ProjectLeaderContactID"), S("Project Manager"), ListLeaderContactSP,
                                      S("CompanyContactID"), {S("ContactName"), S("CompanyName")},
                                      S("ProjectLeaderLuCmb"));
  const TBoundField site = f.Lookup(S("SiteID"), S("Site"), ListSiteSP, S("SiteID"), {S("SiteName")}, S("SiteIDcmb"))
                               .LinksTo(S("SiteLbl"), {.Form = S("TSiteDetailsFrm"),
                                                       .KeyField = S("SiteID"),
                                                       .Right = S("OpenSiteDetailsAction")});
  // The link opens the site's form by SiteID and names the building as a part of it by
  // SiteBuildingID, so both keys are needed.
  const TBoundField building =
      f.Lookup(S("SiteBuildingID"), S("Building"), SiteBuildingSP, S("SiteBuildingID"), {S("BuildingName")},
               S("BuildingLuCmb"))
          .LinksTo(S("BuildingLbl"), {.Form = S("TSiteDetailsFrm"),
                                      .KeyField = S("SiteID"),
                                      .Right = S("OpenSiteDetailsAction"),
                                      .Part = S("Building"),
                                      .PartKeyField = S("SiteBuildingID")});
  // Not bound to a field: showHeadProject writes its text.
  HeadProjectInfoLbl = new QLabel(this);
  HeadProjectInfoLbl->setObjectName(S("HeadProjectInfoLbl"));
  // A sub-project's caption opens its head project.
  HeadProjectLbl = new QLabel(S("Head Project"), this);
  HeadProjectLbl->setObjectName(S("HeadProjectLbl"));
  // The source is named because the key wanted is the head project's ProjectID. The project on
  // this form has a field of the same name, which would lead back to the form's own record.
  new TLinkCaption(HeadProjectLbl, {.Form = S("TProjectDetailFrm"),
                                    .KeyField = S("ProjectID"),
                                    .Right = S("OpenProjectDetailAction"),
                                    .Source = GetHeadProjectInfoSP});
  ProjectPanel =
      Row{FormBuilder::Form{f.Text(S("ProjectName"), S("Name"), S("ProjectNameEdit")), br, leader, br, site, br,
                            building, br, f.Text(S("Location"), S("Location"), S("LocationEdit")), br,
                            HeadProjectLbl, HeadProjectInfoLbl},
          FormBuilder::Form{f.Memo(S("ProjectDesc"), S("Description"), S("ProjectDescMemo"))}}
          .Page(S("ProjectPanel"), TemplateDetailsPanel);
  // Index 0 puts the panel above the tabs. The cast gives null if the layout is not a box layout,
  // and the insertion is then skipped.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, ProjectPanel);
  StateRules->Enable(ProjectPanel, InEditing);
  SiteIDcmb = site.As<TLookupComboBox>();

  // The client and how the work is booked.
  const TBoundField client =
      f.Lookup(S("ClientCompanyID"), S("Client"), ListClientSP, S("CompanyID"), {S("CompanyName")},
               S("ClientCompanyCmb"))
          .LinksTo(S("ClientCompanyLbl"), companyLink());
  const TBoundField contact =
      f.Lookup(S("ClientContactID"), S("Client Contact"), ListClientContactSP, S("CompanyContactID"),
               {S("FullName")}, S("ClientContactLuCmb"))
          .LinksTo(S("ClientContactLbl"), companyLink("Contact", "ClientContactID"));
  const TBoundField department =
      f.Lookup(S("CompanyDepartmentID"), S("Department"), ListCompanyDepartmentSP, S("CompanyDepartmentID"),
               {S("DepartmentDesc")}, S("DepartmentLuCmb"))
          .LinksTo(S("DepartmentLbl"), companyLink("Department", "CompanyDepartmentID"));
  const TBoundField tenant = f.Lookup(S("CompanyTenantID"), S("Tenant"), ListTenantSP, S("CompanyTenantID"),
                                      {S("CompanyTenant"), S("DebtorID")}, S("TenantLuCmb"))
                                 .LinksTo(S("TenantLbl"), companyLink("Tenant", "CompanyTenantID"))
                                 .RenamedBy(S("TenantLabel"));
  const TBoundField serviceType = f.Lookup(S("ServiceTypeID"), S("Service Type"), ListServiceTypeSP,
                                           S("ServiceTypeID"), {S("ServiceTypeDesc")}, S("ServiceTypeLuCmb"));
  const TBoundField account =
      f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"), {S("C_AccountDisplay")}, S("AccountLuCmb"))
          .PickWith(S("PickAccountBtn"),
                    {.ClassName = S("TAccountSelectDlg"), .Filter = [this] {
                       // Runs when the picker asks, so it takes the tenant the project has then;
                       // no project is open yet while the pages are built.
                       return QVariantMap{
                           {S("CompanyTenantID"), ProjectDetailSP->FieldByName(u"CompanyTenantID").AsInteger()}};
                     }});
  // Wraps the account field in a row together with its code. The page below places the caption and
  // the row, and showAccountCode writes to the code panel.
  AccountRow = TAccountCodeRow::Build(this, account);
  AccountCodeLbl = AccountRow.CodePanel;
  ClientCompanyCmb = client.As<TLookupComboBox>();
  AccountLuCmb = account.As<TLookupComboBox>();
  ProjectDetaillTS =
      FormBuilder::Form{client, f.Date(S("StartDate"), S("Start Date"), S("StartDateEdit")), br,
                        contact, f.Date(S("TargetCompletedDate"), S("Target Complete Date"), S("TargetCompletedDateEdit")),
                        br, department, f.Date(S("CompletedDate"), S("Completed Date"), S("CompletedDateEdit")), br,
                        tenant, serviceType, br, AccountRow.Caption, AccountRow.Row, br, st}
          .Page(S("ProjectDetaillTS"));
  StateRules->Enable(ProjectDetaillTS, InEditing);
  AddDetailsPage(ProjectDetaillTS, S("Project Details"));

  // The project's own budgets above the roll-ups.
  QWidget *budget = FormBuilder::Form{f.Money(S("Budget"), S("Budget"), S("BudgetEdit"))}.Page(S("BudgetPnl"));
  StateRules->Enable(budget, InEditing);
  // The argument of buildTotalsPanel picks the roll-up: false for cost here, true for charge
  // below.
  CostDetailsTS = Column{budget, buildTotalsPanel(false)}.Page(S("CostDetailsTS"));
  AddDetailsPage(CostDetailsTS, S("Cost Details"));
  QWidget *chargeBudget =
      FormBuilder::Form{f.Money(S("ChargeBudget"), S("Budget"), S("ChargeBudgetEdit"))}.Page(S("ChargeBudgetPnl"));
  StateRules->Enable(chargeBudget, InEditing);
  ChargeDetailsTS = Column{chargeBudget, buildTotalsPanel(true)}.Page(S("ChargeDetailsTS"));
  AddDetailsPage(ChargeDetailsTS, S("Charge Details"));
  // The roll-ups are read again as their tab comes to the front.
  connect(DetailsPageControl, &QTabWidget::currentChanged, this, [this](int index) {
    // Compared by page because the index changes when tabs are moved. With no current tab the
    // index is -1 and the page is null, which matches neither of the two.
    QWidget *page = DetailsPageControl->widget(index);
    if (page == CostDetailsTS)
      RunGuarded(this, [this] { RefreshCostTotals(); });
    else if (page == ChargeDetailsTS)
      RunGuarded(this, [this] { RefreshChargeTotals(); });
  });
  buildSubProjectsPage();
  buildItemPages();

  const TBoundField approver = f.Lookup(S("ApprovedByContactID"), S("Approved By"), ListApprovalSP,
                                        S("CompanyContactID"), {S("Contact")}, S("ApprovedByLuCmb"));
  // Kept because narrowDropDowns attaches its handlers to this combo box.
  ApprovedByLuCmb = approver.As<TLookupComboBox>();
  ApprovalPnl =
      FormBuilder::Form{f.Money(S("ApprovalLimitAmount"), S("Approval Amount"), S("ApprovalLimitAmountEdit")), br,
                        f.Date(S("ApprovalRequiredDate"), S("Date Required"), S("ApprovalRequiredDateEdit")), br,
                        f.Lookup(S("ApprovalTypeID"), S("Approval Type"), ListApprovalTypeSP, S("ApprovalTypeID"),
                                 {S("ApprovalTypeDesc")}, S("ApprovalTypeLuCmb")),
                        br, f.Money(S("ApprovalAmount"), S("Amount Approved"), S("ApprovalAmountEdit")), br,
                        f.Date(S("ApprovedDate"), S("Date Approved"), S("ApprovedDateEdit")), br, approver}
          .Page(S("ApprovalPnl"));
  StateRules->Enable(ApprovalPnl, InEditing);
  ApprovalTS = Column{ApprovalPnl}.Page(S("ApprovalTS"));
  AddDetailsPage(ApprovalTS, S("Approval"));

  // The documents page was made with the form's document, before the pages
  // above: it goes after the approval.
  DocumentTS = Document->Page();
  // The documents tab stands before the approval tab, so taking the latter's index puts it just
  // behind. With documents at 0 and approval at 6, the move shifts approval to 5 and leaves
  // documents at 6.
  DetailsPageControl->tabBar()->moveTab(DetailsPageControl->indexOf(DocumentTS),
                                        DetailsPageControl->indexOf(ApprovalTS));
  CommentTS = new QWidget;
  CommentTS->setObjectName(S("CommentTS"));
  Comments->LayOut(CommentTS, S("Date"));
  QPlainTextEdit *memo = Comments->Editor;
  // The pointer is captured by value, since the local variable is gone by the time a comment is
  // added. The focus lets the user type the new comment at once.
  ChainEvent(ProjectCommentSP->AfterInsert, [memo](TDataSet &) { memo->setFocus(); });
  AddDetailsPage(CommentTS, S("Comments"), ProjectCommentSP);

  const TBoundField status = f.Lookup(S("ProjectStatusID"), S("Status"), ListProjectStatusSP, S("ProjectStatusID"),
                                      {S("ProjectStatusDesc")}, S("ProjectStatusCmb"));
  ProjectStatusCmb = status.As<TLookupComboBox>();
  // The status stands in the status panel and not on a page, so its enabling condition is passed
  // along here instead of through a page's rule.
  AddToStatusPanel(ProjectStatusCmb, InEditing);
}

void TProjectDetailFrm::narrowDropDowns() {
  ApprovedByLuCmb->BeforeDropDown = [this] {
    RunGuarded(this, [this] {
      // Without an open project there is no client, department or amount to read the approvers by.
      if (!ProjectDetailSP->Active())
        return;
      // Set before the reread, because the list's BeforeOpen handler sends this flag to the query.
      m_approversNarrowed = true;
      Session->Reread(ListApprovalSP);
    });
  };
  ApprovedByLuCmb->AfterCloseUp = [this] {
    RunGuarded(this, [this] {
      // Reset even when no project is open; otherwise the next project would open with the
      // narrowed list and its stored approver's name could be missing.
      m_approversNarrowed = false;
      if (ProjectDetailSP->Active())
        Session->Reread(ListApprovalSP);
    });
  };
}

void TProjectDetailFrm::SetFormState(int State) {
  // Worked out before the base call, which may change FormState. Afterwards, entering insert could
  // not be told from being in it already, and the budget rows would be filled in again.
  const bool inserting = State == fsInsert && FormState != fsInsert;
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // Checked again after the base call: the rows are added only if the form did enter insert and
  // has a key to file them under.
  if (inserting && FormState == fsInsert && PrimaryID > 0) {
    // A new project starts with a budget row of each service type meant
    // for projects, in its own edit.
    Session->Call(S("Project_PopulateServiceType_ByProjectID"), {{S("ProjectID"), PrimaryID}});
    // The procedure adds its rows on the server, so the data set has to be queried again to show
    // them.
    ProjectItemBudgetSP->Requery();
  }
}

void TProjectDetailFrm::OpenRecord(qint64 key) {
  TProjectTemplateMaintenanceFrm::OpenRecord(key);
  // Follows the base call so that the label shows the code of the record just opened, or is
  // emptied when there is none.
  showAccountCode();
}

void TProjectDetailFrm::showAccountCode() {
  // The main data set's scroll event can call this before buildPages has made the label, hence the
  // null check. isHidden tells of the label itself and not of a tab in the background, so the text
  // is kept current while another tab is in front.
  if (!AccountCodeLbl || AccountCodeLbl->isHidden())
    return;
  // The code the service type yields, of no site, supplier or debtor.
  AccountCodeLbl->setText(
      HasRecord() ? MainDM->CalculateAccountCode(ProjectDetailSP->FieldByName(u"ServiceTypeID").AsInteger(), 0, 0, 0)
                  : QString());
}

void TProjectDetailFrm::showHeadProject() {
  TDataSet &head = *GetHeadProjectInfoSP;
  // A closed or empty result gives an empty text, so the head project of the record shown before
  // does not linger.
  HeadProjectInfoLbl->setText(head.Active() && !head.IsEmpty() ? head.FieldByName(u"ProjectName").AsString()
                                                               : QString());
}
