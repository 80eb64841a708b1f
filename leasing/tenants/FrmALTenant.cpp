/*
 * Builds the maintenance form of a tenant and holds the rules that go beyond plain field binding.
 * The constructor declares datasets, header, pages and save steps, then calls FormCreate; after
 * that the form reacts to record loads, state changes and clicks. Gender, relationship and the
 * tick lists are painted by show methods, which run again when the record, the state or the data
 * behind them changes. Consent is compared with its value at load, and a save adds a history entry
 * only when it differs. The last function registers this form and the site property form by name.
 */
#include "FrmALTenant.h"

#include "FrmALSiteProperty.h"
#include "TenantAge.h"
#include "TenantLeasePage.h"
#include "TenantJobPages.h"
#include "TenantListPages.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "CheckList.h"
#include "DMMain.h"
#include "DlgInput.h"
#include "DlgSelectDate.h"
#include "DateEdit.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "ListPage.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

using namespace FormBuilder;

namespace {

// Serves as object name, as registration key and as the name under which a related tenant is
// opened.
const QString kTenantFormName = QStringLiteral("TALTenantFrm");
// Shared by the lookups of the header and of the detail page, so their lists keep to the same
// entries.
const QString kActiveRows = QStringLiteral("InActive = 0 or InActive = null");

} // namespace

TALTenantFrm::TALTenantFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kTenantFormName);
  FormCaption = S("AL Tenant");
  WindowCaption = S("Tenant");
  FormPrimaryField = S("TenantID");
  TableName = S("Tenant");
  CaptionField = S("LastName");
  ConnectionName = S("tenant");
  LookupOpenRefusal = S("Local lookup table can not open");
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  RemembersLastID = true;
  DocumentTypeIDs = {TenantDocumentKind};
  DeclareActionNoun(S("Tenant"));
  TenantConnection = FormConnection;

  // Has to run before the builders, which pass these dataset pointers on to lookups and grids;
  // called later, the pointers would be handed over before they are set.
  declareData();
  buildHeader();
  buildDetailPage();
  ListPages = new TTenantListPages(this);
  LeasePage = new TTenantLeasePage(this);
  buildConsentPage();
  Comments = new TCommentLink(
      this, {.NewActionName = S("NewCommentAction"), .DeleteActionName = S("DeleteCommentAction"), .Important = true});
  // Kept so that PriorityChosen can write a comment itself.
  CommentSP = Comments->CommentSP;
  Comments->Contacts = DeclareLookup("CompanyContact_List_UserContactSP", "Job_ListContact_All");
  Comments->Types = DeclareLookup("LU_CommentTypeSP", "LU_CommentType_All");
  Comments->AddPage();
  const TJobHistoryPage jobs = DeclareJobHistoryPage(this, {.Procedure = S("ALTenant_JobHistory_ByTenantID"),
                                                            .CountProcedure = S("ALTenant_JobHistoryCount_ByTenantID"),
                                                            .KeyParam = S("TenantID"),
                                                            .CostCaption = S("Cost (Ex Tax)")});
  JobHistoryPage = jobs.Page;
  OpenJobAction = jobs.OpenJobAction;
  NotificationsPage = DeclareNotificationsPage(this, {.Name = S("NotificationTS"),
                                                      .ListProcedure = S("JobNotification_List_ByTenantID"),
                                                      .CountProcedure = S("JobNotification_Count_ByTenantID"),
                                                      .KeyParam = S("TenantID")});
  declareSaveSteps();

  // These two fields steer controls that are not simply bound to them. Ticking the primary box
  // swaps the relationship lookup and the name label at once, and a gender written by setGender
  // comes back through showGender to the buttons.
  DeclareFieldChange({S("PrimaryTenant")}, [this] { showRelationship(); });
  DeclareFieldChange({S("GenderMale")}, [this] { showGender(); });

  FormCreate();
  // After a failed creation no page is selected and the constructor just ends.
  if (CreationFailed())
    return;
  // Makes the detail page the current one, although other pages were added after it.
  DetailsPageControl->setCurrentWidget(TenantDetailTS);
}

TALTenantFrm::~TALTenantFrm() = default;

// --- data -----------------------------------------------------------------------------

void TALTenantFrm::declareData() {
  // Three kinds are declared here: the main set holding the tenant's own row, the sets that go
  // with the record, and the lookups. The tick lists declare their own sets in buildTickLists.
  TenantDetailSP = DeclareMainDataSet("TenantDetailSP", "ALTenant_Detail_ByTenantID");
  GetRelationshipSP = DeclareRecordDataSet("GetRelationshipSP", "ALTenant_GetRelationship_ByTenantID");
  TenantConsentSP = DeclareRecordDataSet("TenantConsentSP", "ALTenant_Consent_ByTenantID");
  LU_TenantStatusSP = DeclareLookup("LU_TenantStatusSP", "LU_TenantStatus_All");
  LU_TenantRelationshipSP = DeclareLookup("LU_TenantRelationshipSP", "LU_TenantRelationship_All");
  LU_TenantReferralSP = DeclareLookup("LU_TenantReferralSP", "LU_TenantReferral_All");
  LU_TenantPrioritySP = DeclareLookup("LU_TenantPrioritySP", "LU_TenantPriority_All");
  ListApproverSP = DeclareLookup("ALTenant_ListApprover_AllSP", "ALTenant_ListApprover_All");
}

void TALTenantFrm::buildHeader() {
  TFormFields f(*Fields, this);
  // Picking a priority has a consequence the other header fields lack: it leads to PriorityChosen,
  // which asks for a reason.
  DetailsPnl =
      Header{f.Text(S("FirstName"), S("First Name"), S("FirstNameEdit")),
             f.Text(S("LastName"), S("Last Name"), S("LastNameEdit")),
             f.Lookup(S("TenantStatusID"), S("Status"), LU_TenantStatusSP, S("TenantStatusID"),
                      {S("TenantStatusDesc")}, S("TenantStatusLUCmb"))
                 .NarrowedTo(kActiveRows),
             br,
             f.Text(S("Title"), S("Title"), S("TitleEdit")),
             f.Text(S("SecondName"), S("Second Name"), S("SecondNameEdit")),
             f.Text(S("PreferredName"), S("Preferred Name"), S("PreferredNameEdit")),
             f.Lookup(S("TenantPriorityID"), S("Priority"), LU_TenantPrioritySP, S("TenantPriorityID"),
                      {S("TenantPriorityDesc")}, S("TenantPriorityLUCmb"))
                 .NarrowedTo(kActiveRows)
                 .WhenChosen([this](const QVariant &) { PriorityChosen(); }, InEditing)}
          .Page(S("DetailsPnl"), TemplateDetailsPanel);
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, DetailsPnl);
  StateRules->Enable(DetailsPnl, InEditing);

  // Placed in the status panel rather than in DetailsPnl, so it needs its own enabling rule.
  const TBoundField inactive = f.Check(S("InActive"), S("Inactive"), S("InActiveCB"));
  AddToStatusPanel(inactive.Editor, InEditing);
}

void TALTenantFrm::buildDetailPage() {
  TFormFields f(*Fields, this);
  // Gender has three states in the field: male, female and not recorded. The two buttons are
  // therefore not bound through the field helper: showGender paints them and setGender writes the
  // field.
  MaleRB = new QRadioButton(S(" Male"), this);
  MaleRB->setObjectName(S("MaleRB"));
  StateRules->Enable(MaleRB, InEditing);
  FemaleRB = new QRadioButton(S(" Female"), this);
  FemaleRB->setObjectName(S("FemaleRB"));
  StateRules->Enable(FemaleRB, InEditing);
  // The group makes the buttons exclude each other, and showGender reaches it through
  // MaleRB->group(), so the male button has to stay in it.
  auto *gender = new QButtonGroup(this);
  gender->addButton(MaleRB);
  gender->addButton(FemaleRB);
  // The clicked signal comes from the user only, not from setChecked. With toggled, the painting
  // in showGender would write the gender back to the record.
  connect(MaleRB, &QRadioButton::clicked, this, [this] { setGender(true); });
  connect(FemaleRB, &QRadioButton::clicked, this, [this] { setGender(false); });

  const TBoundField primary = f.Check(S("PrimaryTenant"), S("Primary Tenant"), S("PrimaryTenantCB"));
  PrimaryTenantCB = primary.As<QCheckBox>();
  // The entries are keyed by TenantID, so RelationshipID holds the id of another tenant. That is
  // why RelationshipClick can open it on this same form.
  const TBoundField relationship =
      f.Lookup(S("RelationshipID"), QString(), LU_TenantRelationshipSP, S("TenantID"), {S("Caption")},
               S("RelationshipLUCmb"))
          .NarrowedTo(kActiveRows);
  RelationshipLUCmb = relationship.Editor;
  // Stands beside the lookup; showRelationship makes exactly one of the two visible.
  RelationshipNameLbl = new QLabel(this);
  RelationshipNameLbl->setObjectName(S("RelationshipNameLbl"));
  RelationshipBtn = new QPushButton(S("Relationship"), this);
  RelationshipBtn->setObjectName(S("RelationshipBtn"));
  connect(RelationshipBtn, &QPushButton::clicked, this, [this] { RelationshipClick(); });
  ApprovedByBtn = new QPushButton(S("Approved By"), this);
  ApprovedByBtn->setObjectName(S("ApprovedByBtn"));
  connect(ApprovedByBtn, &QPushButton::clicked, this, [this] { ApprovedByClick(); });

  // The age is worked out from the row's date of birth against today's date and is not stored.
  cDOBLbl = f.Computed(S("cDOBLbl"), [](const TDataSet &row) {
    return TenantAgeText(row.FieldByName(u"DOB").AsDate(), QDate::currentDate());
  });
  const TBoundField consent = f.Check(S("EConsent"), S("E-Consent Given"), S("EConsentCB"));
  EConsentCB = consent.As<QCheckBox>();
  // Uses clicked, so the setChecked(false) at the end of EConsentClicked does not call the handler
  // again.
  connect(EConsentCB, &QCheckBox::clicked, this, [this](bool checked) { EConsentClicked(checked); });

  QWidget *detail =
      FormBuilder::Form{S("Gender"), Row{MaleRB, FemaleRB, st}, br,
                        primary, Row{relationship.Editor, RelationshipNameLbl, st}, br,
                        f.Date(S("DOB"), S("DOB"), S("DOBPicker")), cDOBLbl, br,
                        f.Text(S("Email"), S("Email"), S("EmailEdit")), br,
                        f.Text(S("PhoneNo"), S("Phone Nº"), S("PhoneNoEdit")),
                        f.Text(S("MobileNo"), S("Mobile Nº"), S("MobileNoEdit")), br,
                        f.Lookup(S("ApprovedByID"), S("Approved By"), ListApproverSP, S("CompanyContactID"), {S("FullName")},
                                 S("ApprovedByLUCmb"))
                            .NarrowedTo(kActiveRows),
                        f.Date(S("ApprovedDate"), S("Approved Date"), S("ApprovedDatePicker")), br,
                        f.Lookup(S("ReferredFromID"), S("Referred From"), LU_TenantReferralSP, S("TenantReferralID"),
                                 {S("TenantReferralDesc")}, S("ReferredFromLUCmb"))
                            .NarrowedTo(kActiveRows),
                        br,
                        f.Text(S("MedicareNumber"), S("Medicare No."), S("MedicareNumberEdit")),
                        f.Number(S("MedicarePosition"), QString(), S("MedicarePositionEdit")), br,
                        consent}
          .Page(S("TenantDetailPnl"));
  // Enables the whole panel by state. The tick lists stand beside this panel and the two link
  // buttons above it, so the rule does not cover them.
  StateRules->Enable(detail, InEditing);
  TenantDetailTS = Column{Flow{detail, buildTickLists()}, st}.Page(S("TenantDetailTS"));
  AddDetailsPage(TenantDetailTS, S("Detail"));
  // Above the fields, outside the panel that browse disables.
  auto *links = Row{RelationshipBtn, ApprovedByBtn, st}.Page(S("TenantLinkPnl"));
  // Inside what scrolls with the page.
  auto *content = TenantDetailTS->findChild<QWidget *>(S("TenantDetailTSContent"));
  // If no child of that name is found, the buttons go into the layout of the page itself. Index 0
  // puts them above the fields.
  if (auto *box = qobject_cast<QBoxLayout *>((content ? content : TenantDetailTS)->layout()))
    box->insertWidget(0, links);
}

// The types, branches and campaigns beside the details: a list each, its
// entries ticked where the tenant has them. The branch and campaign lists
// show only where such entries are defined.
QWidget *TALTenantFrm::buildTickLists() {
  LU_TenantTypeSP = DeclareLookup("LU_TenantTypeSP", "LU_TenantType_All");
  LU_TenantBranchSP = DeclareLookup("LU_TenantBranchSP", "LU_TenantBranch_All");
  LU_TenantCampaignSP = DeclareLookup("LU_TenantCampaignSP", "LU_TenantCampaign_All");
  TenantTypeSP = DeclareRecordDataSet("TenantTypeSP", "ALTenant_TenantType_ByTenantID");
  TenantBranchSP = DeclareRecordDataSet("TenantBranchSP", "ALTenant_TenantBranch_ByTenantID");
  TenantCampaignSP = DeclareRecordDataSet("TenantCampaignSP", "ALTenant_TenantCampaign_ByTenantID");
  // Builds one tick list from its entries and the tenant's links to them. The key of the link
  // table is made from the table's name: TenantTenantType gives TenantTenantTypeID. A link table
  // whose key is named otherwise would need a parameter of its own.
  const auto list = [this](const char *name, TADOStoredProc *entries, const char *key, const char *text,
                           TADOStoredProc *links, const char *table) {
    // Parent and Editing are functions, not values, because the lists are made once while the
    // record and the form state change later.
    auto *ticks = new TCheckList(this, {.Name = S(name),
                                        .Entries = entries,
                                        .EntryKey = S(key),
                                        .EntryText = S(text),
                                        .Links = links,
                                        .LinkTable = S(table),
                                        .LinkKey = S(table) + S("ID"),
                                        .LinkParent = S("TenantID"),
                                        .Parent = [this] { return QVariant(PrimaryID); },
                                        .Editing = [this] { return FormState != fsBrowse; }});
    // Runs each time the tenant's links are opened. The ticks have to be set first, because
    // showTickLists decides by them which entries to hide. It walks all three lists, so all three
    // members must be assigned before the first of these sets opens.
    ChainEvent(links->AfterOpen, [this, ticks](TDataSet &) {
      ticks->ShowTicks();
      showTickLists();
    });
    return ticks;
  };
  TenantTypes = list("TenantTypeTV", LU_TenantTypeSP, "TenantTypeID", "TenantTypeDesc", TenantTypeSP,
                     "TenantTenantType");
  TenantBranches = list("TenantBranchTV", LU_TenantBranchSP, "ServiceBranchID", "TenantServiceBranchDesc",
                        TenantBranchSP, "TenantServiceBranch");
  TenantCampaigns = list("TenantCampaignTV", LU_TenantCampaignSP, "ServiceCampaignID", "TenantServiceCampaign",
                         TenantCampaignSP, "TenantServiceCampaign");
  QWidget *types = Group{S("Type"), {TenantTypes->Tree}}.Page(S("TenantTypePnl"));
  QWidget *branches = Group{S("Branch"), {TenantBranches->Tree}}.Page(S("TenantBranchPnl"));
  QWidget *campaigns = Group{S("Campaign"), {TenantCampaigns->Tree}}.Page(S("TenantCampaignPnl"));
  // Visibility follows the lookup each time it opens: no branches defined means no branch panel.
  // Campaigns work the same way, while the type panel has no such rule and stays.
  ChainEvent(LU_TenantBranchSP->AfterOpen, [branches](TDataSet &list) { branches->setVisible(!list.IsEmpty()); });
  ChainEvent(LU_TenantCampaignSP->AfterOpen,
             [campaigns](TDataSet &list) { campaigns->setVisible(!list.IsEmpty()); });
  return Row{types, branches, campaigns}.Page(S("TenantTreePnl"));
}

// In browse each list shows only the tenant's entries; editing, every
// entry to tick.
void TALTenantFrm::showTickLists() {
  for (TCheckList *ticks : {TenantTypes, TenantBranches, TenantCampaigns})
    for (int i = 0; i < ticks->Tree->topLevelItemCount(); ++i) {
      // With five types of which two are ticked, browse shows two rows and editing shows five.
      // Rows are hidden rather than removed, so their ticks survive a change of state.
      QTreeWidgetItem *node = ticks->Tree->topLevelItem(i);
      node->setHidden(FormState == fsBrowse && node->checkState(0) != Qt::Checked);
    }
}

void TALTenantFrm::buildConsentPage() {
  TPageParts parts = Parts();
  // Shows the consent history, which the Consent save step adds to.
  ConsentGrid = parts.Grid({.Name = S("ConsentGrid"),
                            .DataSet = TenantConsentSP,
                            .Columns = {{.FieldName = S("GivenDate"), .Width = 120, .Caption = S("Date of Consent")},
                                        {.FieldName = S("RecordedDate"), .Width = 140, .Caption = S("Recorded Date")},
                                        {.FieldName = S("RecordedUser"), .Width = 160, .Caption = S("Recorded By")},
                                        {.FieldName = S("ConsentStatus"), .Width = 70, .Caption = S("Status")}}});
  ConsentTS = Column{ConsentGrid}.Page(S("ConsentTS"));
  AddDetailsPage(ConsentTS, S("Consent"), TenantConsentSP);
}

// --- the save -------------------------------------------------------------------------

void TALTenantFrm::declareSaveSteps() {
  // A change of consent joins the history, dated as the user gave it (a
  // withdrawal, asked no date, today).
  DeclareSaveStep({.Name = S("Consent"), .Phase = TSavePhase::AfterPost, .Order = 100, .Run = [this] {
                     const bool consent = TenantDetailSP->FieldByName(u"EConsent").AsBoolean();
                     // Compares with the value SetPrimaryID took when the record was loaded, not
                     // with the last click. A box ticked and unticked again before saving ends
                     // where it began and adds no history.
                     if (consent == ConsentAtLoad)
                       return true;
                     // The picked date goes along only with a consent being given. A withdrawal
                     // passes a null that still has the date type, even if a date was picked
                     // earlier in the same edit.
                     Session->Call(S("ALTenant_Consent_InsertHistory"),
                                   {{S("TenantID"), PrimaryID},
                                    {S("Status"), consent},
                                    {S("ConsentDate"), consent && PickedConsentDate.isValid()
                                                           ? QVariant(PickedConsentDate)
                                                           : QVariant(QMetaType::fromType<QDate>())}});
                     return true;
                   }});
  DeclareSaveStep({.Name = S("Tenant status"), .Phase = TSavePhase::AfterCommit, .Order = 100, .Run = [this] {
                     // Belongs to the phase after the commit, so the procedure works on the tenant
                     // as saved.
                     MainDM->CommittedCall(S("ALTenant_CheckStatus"), {{S("TenantID"), PrimaryID}});
                     return true;
                   }});
}

// Only a date of birth after today is refused. Today itself passes, and so does an empty date,
// because isValid is then false.
bool TALTenantFrm::CheckRecord() {
  const QDate born = TenantDetailSP->FieldByName(u"DOB").AsDate();
  if (born.isValid() && born > QDate::currentDate()) {
    MessageDlg(S("The date of birth can not be in the future."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  return true;
}

// --- the record -----------------------------------------------------------------------

void TALTenantFrm::InitNewRecord(TDataSet &DataSet) {
  // The base class goes first and the lines below fill only what is still null, so a value it has
  // set is kept.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"CreateDate").IsNull())
    DataSet.FieldByName(u"CreateDate").SetAsDateTime(QDateTime::currentDateTime());
  // A new tenant starts as active and not primary. GenderMale is not given a default, so it can
  // stay null, which showGender shows as neither button chosen.
  for (const char16_t *flag : {u"PrimaryTenant", u"InActive"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
}

void TALTenantFrm::SetPrimaryID(qint64 Value) {
  // The base class runs first because the lines below read the new record's fields.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  // The starting point for both the consent question and the history entry. Without a record it
  // counts as not given.
  ConsentAtLoad = HasRecord() && TenantDetailSP->FieldByName(u"EConsent").AsBoolean();
  // Cleared so that a date picked for one tenant is not written to the history of the next.
  PickedConsentDate = QDate();
  showRelationship();
  showGender();
}

void TALTenantFrm::SetFormState(int State) {
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // Entering any state but browse starts without a date, so one picked in an abandoned edit is not
  // used again. Going to browse leaves it alone.
  if (State != fsBrowse)
    PickedConsentDate = QDate();
  // Called after the base class, since the rows to hide depend on the form state.
  showTickLists();
}

void TALTenantFrm::showRelationship() {
  // Without a record the tenant counts as not primary, which hides the lookup and shows the label.
  const bool primary = HasRecord() && TenantDetailSP->FieldByName(u"PrimaryTenant").AsBoolean();
  RelationshipLUCmb->setVisible(primary);
  RelationshipNameLbl->setVisible(!primary);
  QString name;
  // The name comes from the relationship set, not from the tenant's row. The label is emptied when
  // that set is closed or has no row, so the name of the previous tenant does not linger.
  if (!primary && GetRelationshipSP->Active() && !GetRelationshipSP->IsEmpty())
    name = GetRelationshipSP->FieldByName(u"FullName").AsString();
  RelationshipNameLbl->setText(name);
}

void TALTenantFrm::showGender() {
  // Null is kept apart from false: an unrecorded gender leaves both buttons off, while a plain
  // AsBoolean would show it as female.
  const bool known = HasRecord() && !TenantDetailSP->FieldByName(u"GenderMale").IsNull();
  const bool male = known && TenantDetailSP->FieldByName(u"GenderMale").AsBoolean();
  auto *group = MaleRB->group();
  // An exclusive button group does not let its checked button be unchecked, so going from a tenant
  // with a gender to one without would leave the old choice standing. Exclusion is lifted for the
  // two calls and then restored.
  group->setExclusive(false);
  MaleRB->setChecked(known && male);
  FemaleRB->setChecked(known && !male);
  group->setExclusive(true);
}

void TALTenantFrm::setGender(bool male) {
  // The click has already moved the mark by the time this runs, so a refused click has to be
  // painted over with what the record holds.
  if (FormState == fsBrowse || !HasRecord()) {
    showGender();
    return;
  }
  // The row must be in an edit state before a field is set. A row already being edited or inserted
  // is left as it is.
  if (TenantDetailSP->State() == TDataSetState::dsBrowse)
    TenantDetailSP->Edit();
  TenantDetailSP->FieldByName(u"GenderMale").SetValue(male);
}

// --- consent and priority ----------------------------------------------------------------

void TALTenantFrm::EConsentClicked(bool checked) {
  // Only a consent newly given is asked for a date. Unticking asks nothing, and neither does
  // ticking again a consent the tenant already had at load, since that ends in no change.
  if (FormState == fsBrowse || !HasRecord() || ConsentAtLoad || !checked)
    return;
  TSelectDateDlg dialog(this);
  dialog.SelectLabel->setText(S("What date was the Consent given"));
  // Accepting the dialog without a valid date is treated like cancelling it.
  if (dialog.exec() == QDialog::Accepted && dialog.SelectDateDTP->Date().isValid()) {
    PickedConsentDate = dialog.SelectDateDTP->Date();
    return;
  }
  // No date, no consent: both the field and the box go back to not given. The date is kept in
  // PickedConsentDate only, and reaches the history when the record is saved.
  if (TenantDetailSP->State() == TDataSetState::dsBrowse)
    TenantDetailSP->Edit();
  TenantDetailSP->FieldByName(u"EConsent").SetValue(false);
  EConsentCB->setChecked(false);
}

void TALTenantFrm::PriorityChosen() {
  if (FormState == fsBrowse || !HasRecord())
    return;
  TInputDlg dialog(this);
  dialog.SetPrompt(S("Reason"), S("Please enter a reason for setting this priority level"));
  // Cancelling ends here, so no comment is written and the change date stays as it was.
  if (dialog.exec() != QDialog::Accepted)
    return;
  QString reason = dialog.GetText();
  // Takes off one trailing line break and no more: a reason ending in two keeps the first.
  if (reason.endsWith(QLatin1Char('\n')))
    reason.chop(1);
  Comments->List->NewRow();
  // The state tells whether NewRow really began a row. Still in browse, there is nothing to write
  // the reason into.
  if (CommentSP->State() == TDataSetState::dsBrowse)
    return; // no row: the user could not sign a comment, and was told so
  CommentSP->FieldByName(u"Comment").SetValue(S("Tenant priority was changed. Reason given was :\r\n") + reason);
  // Posted here, apart from the tenant's row, which is only put in edit below and waits for the
  // form's own save.
  CommentSP->Post();
  if (TenantDetailSP->State() == TDataSetState::dsBrowse)
    TenantDetailSP->Edit();
  // Stamped last, so the date moves only when a reason has been recorded with it.
  TenantDetailSP->FieldByName(u"TenantPriorityChangeDate").SetAsDateTime(QDateTime::currentDateTime());
}

// --- links --------------------------------------------------------------------------------

void TALTenantFrm::RelationshipClick() {
  if (!HasRecord())
    return;
  // Zero stands for no related tenant, and the button then does nothing.
  qint64 related = 0;
  // The two sides store the link differently. A primary tenant carries the other's id in its own
  // row; for any other tenant it is taken from the relationship set, the same one that supplies
  // the name on the label.
  if (TenantDetailSP->FieldByName(u"PrimaryTenant").AsBoolean())
    related = TenantDetailSP->FieldByName(u"RelationshipID").AsLargeInt();
  else if (GetRelationshipSP->Active() && !GetRelationshipSP->IsEmpty())
    related = GetRelationshipSP->FieldByName(u"TenantID").AsLargeInt();
  if (related > 0)
    OpenRecordFormOnRecord(kTenantFormName, related);
}

void TALTenantFrm::ApprovedByClick() {
  // MainDM is tested first because the right is read through it. A user without the right to open
  // company details gets no response from the button.
  if (!MainDM || !MainDM->HasMainFrmRight(S("OpenCompanyDetailsAction")) || !HasRecord())
    return;
  const qint64 approver = TenantDetailSP->FieldByName(u"ApprovedByID").AsLargeInt();
  if (approver <= 0)
    return;
  // The approver is a contact of the company, not a record with a form of its own. The company
  // form is therefore opened on the company named in the program settings, and Goto then leads to
  // the contact.
  const qint64 company = MainDM->GetProgramSetting(S("CompanyID")).trimmed().toLongLong();
  OpenRecordFormOnRecord(S("TCompanyDetailsFrm"), company).Goto(S("Contact"), approver);
}

// Has to run before either form is opened by name. The site property form enables its Open Tenant
// action only if the tenant form is found registered. Each creator makes a new form without a
// parent.
void RegisterTenantForms() {
  RegisterFormClass(kTenantFormName, [] { return new TALTenantFrm; });
  RegisterFormClass(S("TALSitePropertyFrm"), [] { return new TALSitePropertyFrm; });
}
