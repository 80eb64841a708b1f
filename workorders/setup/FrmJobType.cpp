/*
 * Builds the maintenance form for one LU_JobType row together with its attributes, their values
 * and its contacts. The constructor names the table and key, declares the data sets and the lists
 * over them, then lays out header, pages and status panel from those before handing over to
 * FormCreate. What can be changed follows the form state: rules registered while building enable
 * pages, check boxes and actions for editing, and switch the memo and contact grid between reading
 * and typing. The overrides run the base class first and then only add defaults. One name constant
 * ties together the object name, the rights check and the registration.
 */
#include "FrmJobType.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgJobTypeField.h"
#include "AttributeDefinitions.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Used for the object name, for the rights lookup on contacts and as the registered class name, so
// a change here affects all three.
const QString kFormName = QStringLiteral("TJobTypeFrm");


} // namespace

// The order matters: the lists take data sets made by declareData, and the pages take both the
// lists' actions and AddTemplateFieldAction. A step moved ahead of the one it depends on would
// pick up null pointers, as the members start as nullptr.
TJobTypeFrm::TJobTypeFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Job Type");
  WindowCaption = S("Job Type");
  FormPrimaryField = S("JobTypeID");
  TableName = S("LU_JobType");
  CaptionField = S("JobTypeDesc");
  ConnectionName = S("Job Type");
  DeclareActionNoun(S("JobType"));
  // The same connection object under a second name, not another connection.
  JobTypeConnection = FormConnection;

  declareData();
  declareLists();
  // Made before buildPages, which puts a button for it above the template memo.
  AddTemplateFieldAction = DeclareAction({.Name = S("AddTemplateFieldAction"),
                                          .Text = S("Insert Field"),
                                          .Run =
                                              [this] {
                                                // The dialog lives on the stack and exec blocks
                                                // until it closes, so FieldText is read while the
                                                // dialog still exists. Any result other than
                                                // Accepted leaves the template untouched.
                                                TJobTypeFieldDlg dialog(this);
                                                if (dialog.exec() == QDialog::Accepted)
                                                  InsertTemplateField(dialog.FieldText);
                                              },
                                          .EnabledIn = InEditing});
  buildHeader();
  buildPages();
  buildStatusPanel();
  // Runs after all data sets, actions and pages are in place. When creation fails the constructor
  // stops here, without choosing a page.
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(DetailsTS);
}

TJobTypeFrm::~TJobTypeFrm() = default;

// Passes an existing list straight through. For a null one it builds an open memory table with no
// rows, so callers get a usable data set either way. The table is owned by the form and is deleted
// with it.
TDataSet *TJobTypeFrm::listOrEmpty(TADOStoredProc *list, const char *key, const char *text, const char *name) {
  if (list)
    return list;
  // A register not installed yet: nothing to choose, and stored keys keep
  // their value.
  auto *empty = new TMemTable(this);
  empty->setObjectName(S(name));
  // The key and text names come from the caller and must match those the lookups in buildPages ask
  // for, such as AssetStatusID and AssetStatusDesc.
  empty->AddField(S(key), TFieldType::ftInteger);
  empty->AddField(S(text), TFieldType::ftString, 100);
  empty->AddField(S("InActive"), TFieldType::ftBoolean);
  empty->Open();
  return empty;
}

void TJobTypeFrm::declareData() {
  JobTypeDetailSP = DeclareMainDataSet("JobTypeDetailSP", "JobType_Detail_ByJobTypeID");
  JobTypeFieldSP = DeclareRecordDataSet("JobTypeFieldSP", "JobType_FieldDetail_ByJobTypeID");
  // Hangs below the attributes by JobTypeFieldID, so JobTypeFieldSP has to be declared first.
  JobTypeFieldValueSP = DeclareDetailDataSet("JobTypeFieldValueSP", "JobType_FieldValueDetail_ByJobTypeFieldID",
                                             JobTypeFieldSP, "JobTypeFieldID");
  JobTypeContactSP = DeclareRecordDataSet("JobTypeContactSP", "JobType_ContactDetail_ByJobTypeID");

  LU_AssetStatusSP = listOrEmpty(DeclareLookupIfInstalled("LU_AssetStatusSP", "LU_AssetStatus_All"),
                                 "AssetStatusID", "AssetStatusDesc", "LU_AssetStatusSP");
  ListSafetyCheckSP = listOrEmpty(DeclareLookupIfInstalled("ListSafetyCheckSP", "LU_SafetyCheck_All"),
                                  "SafetyCheckID", "SafetyCheckName", "ListSafetyCheckSP");
  LU_FunctionSP = DeclareLookup("LU_FunctionSP", "LU_Function_All");
  LU_BudgetCategorySP = DeclareLookup("LU_BudgetCategorySP", "LU_BudgetCategory_All");
  LU_AssetSystemSP = DeclareLookup("LU_AssetSystemSP", "LU_AssetSystem_All");
  ListLookupTableSP = DeclareLookup("ListLookupTableSP", "sa_Lookup_List");
  LU_SiteSP = DeclareLookup("LU_SiteSP", "Site_List_All");
  ListCompanyContactSP = DeclareLookup("ListCompanyContactSP", "CompanyContact_List");
}

void TJobTypeFrm::declareLists() {
  // Two levels: attributes belong to the job type through JobTypeID, and values belong to one
  // attribute. Both lists and the lookup tables come from declareData. The refresh mode is read
  // once, here, so a changed setting affects only forms made later.
  Definitions = new TAttributeDefinitions(
      this, {.Definitions = {.List = JobTypeFieldSP,
                             .TableName = S("LU_JobTypeField"),
                             .KeyField = S("JobTypeFieldID"),
                             .Noun = S("JobTypeField"),
                             .NewName = S("AddJobTypeFieldAction"),
                             .DeleteName = S("RemoveJobTypeFieldAction"),
                             .NewText = S("Add Attribute"),
                             .DeleteText = S("Delete Attribute")},
             .Values = {.List = JobTypeFieldValueSP,
                        .TableName = S("LU_JobTypeFieldValue"),
                        .KeyField = S("JobTypeFieldValueID"),
                        .Noun = S("JobTypeFieldValue"),
                        .NewName = S("AddJobTypeFieldValueAction"),
                        .DeleteName = S("RemoveJobTypeFieldValueAction"),
                        .NewText = S("Add Attribute Value"),
                        .DeleteText = S("Remove Attribute Value")},
             .OwnerKey = S("JobTypeID"),
             .LookupTables = ListLookupTableSP,
             .LookupRefresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1")
                                  ? TLookupComboBox::rmOnDropDown
                                  : TLookupComboBox::rmNone,
             .PanelName = S("AttributePnl"),
             .OrderName = S("FieldOrderSpinEdit"),
             .InactiveName = S("AssetTypeFieldInactiveCB"),
             .CategoryLast = true});
  // These four are the actions owned by the definitions object, repeated as members of the form;
  // no second set is made.
  AddJobTypeFieldAction = Definitions->Attributes->NewAction;
  RemoveJobTypeFieldAction = Definitions->Attributes->DeleteAction;
  AddJobTypeFieldValueAction = Definitions->PossibleValues->NewAction;
  RemoveJobTypeFieldValueAction = Definitions->PossibleValues->DeleteAction;

  // Contact rows have their own key, JobTypeContactID, and point to the job type through
  // JobTypeID.
  Contacts = new TChildList(Session, JobTypeContactSP,
                            {.TableName = S("LU_JobTypeContact"),
                             .KeyField = S("JobTypeContactID"),
                             .ParentField = S("JobTypeID"),
                             .Noun = S("Contact"),
                             .NewActionName = S("AddContactAction"),
                             .DeleteActionName = S("RemoveContactAction"),
                             .NewText = S("Add Contact"),
                             .DeleteText = S("Remove Contact"),
                             .DeleteQuestion = S("Are you sure you would like to remove the current contact?")});
  AddContactAction = Contacts->NewAction;
  RemoveContactAction = Contacts->DeleteAction;
}

// --- the layout ------------------------------------------------------------------------

void TJobTypeFrm::buildHeader() {
  TFormFields f(*Fields, this);
  const TBoundField name = f.Text(S("JobTypeDesc"), S("Job Type"), S("JobTypeEdit"));
  JobTypeEdit = name.As<QLineEdit>();
  HeaderPnl = FormBuilder::Header{name, st}.Page(S("HeaderPnl"), TemplateDetailsPanel);
  Parts().EnabledIn(HeaderPnl, InEditing);
  // Index 0 puts the header ahead of whatever the panel already holds. The cast gives null when
  // the panel has no box layout, and then nothing is inserted.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, HeaderPnl);
}

void TJobTypeFrm::buildPages() {
  TPageParts parts = Parts();
  // Only the exact text "1" turns refreshing on; "true" or "01" would count as off. The contact
  // grid's two lookup columns use this flag.
  const bool refresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
  TFormFields f(*Fields, this);
  // Both status fields draw on the same list: AssetStatusID and CompletedAssetStatusID each hold
  // an AssetStatusID key from it.
  DetailsTS =
      FormBuilder::Form{
          f.Lookup(S("AssetStatusID"), S("Asset Status"), LU_AssetStatusSP, S("AssetStatusID"),
                   {S("AssetStatusDesc")}, S("AssetStatusLuCmb")),
          br,
          f.Lookup(S("CompletedAssetStatusID"), S("Completed Asset Status"), LU_AssetStatusSP, S("AssetStatusID"),
                   {S("AssetStatusDesc")}, S("CompletedAssetStatusLuCmb")),
          br,
          f.Lookup(S("SafetyCheckID"), S("Safety Check"), ListSafetyCheckSP, S("SafetyCheckID"),
                   {S("SafetyCheckName")}, S("SafetyCheckLuCmb")),
          br,
          f.Lookup(S("FunctionID"), S("Function"), LU_FunctionSP, S("FunctionID"), {S("FunctionDesc")},
                   S("FunctionLuCmb")),
          br,
          f.Lookup(S("BudgetCategoryID"), S("Budget Category"), LU_BudgetCategorySP, S("BudgetCategoryID"),
                   {S("BudgetCategoryDesc")}, S("BudgetCategoryLuCmb")),
          br,
          f.Lookup(S("AssetSystemID"), S("Asset System"), LU_AssetSystemSP, S("AssetSystemID"),
                   {S("AssetSystemDesc")}, S("AssetSystemLuCmb")),
          br, st}
          .Page(S("DetailsTS"));
  StateRules->Enable(DetailsTS, InEditing);
  AddDetailsPage(DetailsTS, S("Details"));

  const TBoundField memo = f.Memo(S("Template"), QString(), S("TemplateMemo"));
  TemplateMemo = memo.As<QPlainTextEdit>();
  // The memo is made read-only while browsing rather than disabled, so its text can still be
  // scrolled and selected.
  StateRules->Follow([this](int state) { TemplateMemo->setReadOnly(state == fsBrowse); });
  TemplateTS = Column{Row{parts.Button(AddTemplateFieldAction, S("AddTemplateFieldBtn")), st}, memo.Editor}
                   .Page(S("TemplateTS"));
  AddDetailsPage(TemplateTS, S("Template"));

  // Attributes, with the values offered for the current one.
  AttributesTS = Definitions->AddPage();
  // Taken after AddPage has returned, as these are one-time copies of the pointers the definitions
  // object holds at that moment.
  FieldGrid = Definitions->Grid;
  PossibleValuesGrid = Definitions->ValuesGrid;
  CategoryCmb = Definitions->CategoryCmb;
  LookupTableLuCmb = Definitions->LookupTableCmb;

  // A contact to involve per site.
  ContactGrid = parts.Grid({.Name = S("ContactGrid"),
                            .DataSet = JobTypeContactSP,
                            .Columns = {{.FieldName = S("SiteID"),
                                         .Width = 220,
                                         .Caption = S("Site"),
                                         .LookupList = LU_SiteSP,
                                         .LookupKey = S("SiteID"),
                                         .LookupText = S("SiteName"),
                                         .LookupRefresh = refresh},
                                        {.FieldName = S("CompanyContactID"),
                                         .Width = 320,
                                         .Caption = S("Contact"),
                                         .LookupList = ListCompanyContactSP,
                                         .LookupKey = S("CompanyContactID"),
                                         .LookupText = S("ContactName"),
                                         .LookupMore = {S("CompanyName")},
                                         .LookupRefresh = refresh}}},
                           &ContactLink);
  // Contacts are typed in while editing by those who may add them.
  StateRules->Follow([this](int state) {
    // The right is asked for only outside browse, as the && stops early, and again at each state
    // change. A user without it who edits the job type still gets a grid of whole rows that can't
    // be typed in.
    const bool on = state != fsBrowse && MainDM->HasActionRight(S("AddContactAction"), kFormName, MainDM->UserID);
    ContactLink->Model()->SetEditable(on);
    // Single cells are selected while typing, whole rows otherwise. Model, selection and triggers
    // switch together on the same flag, so the grid never offers an editor the model refuses.
    ContactGrid->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    ContactGrid->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  });
  ContactsTS =
      Column{parts.ListButtons(AddContactAction, RemoveContactAction, S("AddContactBtn"), S("RemoveContactBtn")),
             ContactGrid}
          .Page(S("ContactsTS"));
  AddDetailsPage(ContactsTS, S("Contacts"), JobTypeContactSP);
}

void TJobTypeFrm::buildStatusPanel() {
  // The six flags sit in the status panel, under every page.
  TFormFields f(*Fields, this);
  // Null if the status panel has no box layout; the check boxes are then still made and given
  // their state rule, but not placed.
  auto *status = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout());
  for (const TBoundField &box :
       {f.Check(S("InActive"), S("Inactive"), S("InactiveCB")),
        f.Check(S("RequiresApproval"), S("Requires Approval"), S("RequiresApprovalCB")),
        f.Check(S("RequiresQuote"), S("Requires Quote"), S("wwCheckBox1")),
        f.Check(S("Brano"), S("Show on Brano"), S("BranoCB")),
        f.Check(S("ShowReqDateOnBrano"), S("Show Require Date on Brano"), S("RequireDateBranoCB")),
        f.Check(S("Requisition"), S("Show Requisition list on Brano"), S("RequisitionCB"))}) {
    // Runs for each flag in the order listed, which is also their order in the panel.
    Parts().EnabledIn(box.Editor, InEditing);
    if (status)
      status->addWidget(box.Editor);
  }
}

// --- the record ----------------------------------------------------------------------

void TJobTypeFrm::SetFormState(int State) {
  // Read before the base class call, which may change FormState. Afterwards three things must
  // hold: edit was asked for, the form was not in edit already, and it really arrived there. Going
  // from browse to edit applies the defaults once; asking for edit again finds before equal to
  // fsEdit and skips them, and so does a change the base class did not carry out.
  const int before = FormState;
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // A type edited now takes the defaults set since it was made, in the
  // fields still empty.
  if (State == fsEdit && before != fsEdit && FormState == fsEdit)
    RunGuarded(this, [this] { MainDM->ApplyDefaultFields(*JobTypeDetailSP, TableName); });
}

// The base class fills the record first, and only fields still null are set here, so a value it
// supplied survives.
void TJobTypeFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"JobTypeDesc").IsNull())
    DataSet.FieldByName(u"JobTypeDesc").SetValue(QString(QLatin1String("")));
  // For example, a RequiresApproval already set to true stays true, while a null one becomes
  // false.
  for (const char16_t *flag : {u"InActive", u"RequiresApproval", u"Brano"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
}

// Does nothing when there is no current record to hold the template.
void TJobTypeFrm::InsertTemplateField(const QString &fieldText) {
  if (!MainDataSet->Active() || MainDataSet->IsEmpty())
    return;
  // Only a browsing data set is put into edit; one already in edit or insert is left in that
  // state. This comes before the memo is changed, so that the new text falls within an edit of the
  // record.
  if (MainDataSet->State() == TDataSetState::dsBrowse)
    MainDataSet->Edit();
  // A line break of the memo's own (one character, as the memo keeps it).
  TemplateMemo->insertPlainText(TemplateMemo->toPlainText().isEmpty() ? fieldText : S("\n") + fieldText);
  // Comes after the insertion, so the text just added is among what the editors commit.
  Session->CommitEditors();
}

void RegisterJobTypeForms() {
  // Stores a function that makes a new form, without a parent, each time it is called; no form is
  // created at registration.
  RegisterFormClass(kFormName, [] { return new TJobTypeFrm; });
}
