/*
 * Builds the building permit form and keeps its derived values in step with the permit row. The
 * constructor declares data and actions first, then the pages that use them, then lets the base
 * finish with FormCreate. Field changes and SetPrimaryID both lead to the same three refreshers:
 * the calculated dates, the place text and the certificate captions. The calculated plan start is
 * kept in PlanStartDate, and a change in it reopens the plan. The end of the code registers the
 * form and an asset picker by class name.
 */
#include "FrmBuildingPermit.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "PermitRules.h"
#include "RecordPicker.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
// Used both as the form's object name and as the name it is registered under, so the two stay the
// same.
const QString kPermitFormName = QStringLiteral("TBuildingPermitFrm");
const QString kPermitCaption = QStringLiteral("Building Permit Details");
} // namespace

// The order matters: declareData creates the data sets that Contacts and the field handlers use,
// and the actions must exist before buildPages puts them on buttons and grids. FormCreate comes
// after all declarations. If creation failed, the constructor stops before it touches the page
// control.
TBuildingPermitFrm::TBuildingPermitFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kPermitFormName);
  setProperty("HelpContext", HelpContext);
  FormCaption = kPermitCaption;
  WindowCaption = S("Permits / Certificates");
  FormPrimaryField = S("BuildingPermitID");
  TableName = S("BuildingPermit");
  CaptionField = S("PermitNo");
  ConnectionName = S("Building Permit");
  RemembersLastID = true;
  DefaultDetailsPanelHeight = 400;
  DeclareActionNoun(S("BuildingPermit"));
  BuildingPermitConnection = FormConnection;

  declareData();
  Contacts = new TChildList(Session, BuildingPermitContactSP,
                            {.TableName = S("BuildingPermitContact"),
                             .KeyField = S("BuildingPermitContactID"),
                             .ParentField = S("BuildingPermitID"),
                             .NewActionName = S("AddContactAction"),
                             .DeleteActionName = S("RemoveContactAction"),
                             .NewText = S("Add"),
                             .DeleteText = S("Remove"),
                             .DeleteQuestion = S("Are you sure you would like to remove the current contact?")});
  // Kept as members because buildPages hands AddContactAction to the contact grid as the action
  // that appends a row.
  AddContactAction = Contacts->NewAction;
  RemoveContactAction = Contacts->DeleteAction;
  declareSystems();
  // The place: site, building, level and room in one picker.
  SetSiteBuildingLevelRoomAction = DeclareAction(
      {.Name = S("SetSiteBuildingLevelRoomAction"),
       .Text = S("..."),
       .Run =
           [this] {
             // The pick writes all four place keys together: SiteID as the main key, the other
             // three through Fills. Each of them is watched in declareData, so the location text
             // follows the pick.
             PickInto(this, *BuildingPermitSP, S("SiteID"),
                      {.ClassName = S("TSelectSiteBuildingLevelRoomDlg"),
                       .Fills = {{S("SiteBuildingID"), S("SiteBuildingID")},
                                 {S("SiteBuildingLevelID"), S("SiteBuildingLevelID")},
                                 {S("SiteBuildingLevelRoomID"), S("SiteBuildingLevelRoomID")}}});
           },
       .EnabledIn = InEditing,
       .NeedsRecord = true});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  // The contact list is handed over before buildPages calls AddPage on this object.
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  Comments->Contacts = DeclareLookup("ListCompanyContactSP", "Job_ListContact_All");
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(DetailsTS);
}

TBuildingPermitFrm::~TBuildingPermitFrm() = default;

// Declares the permit row, its contacts and the certificate type list, and ties field changes to
// the refreshers. The handlers only run later, so they may use widgets that buildPages has yet to
// create.
void TBuildingPermitFrm::declareData() {
  BuildingPermitSP = DeclareMainDataSet("BuildingPermitSP", "BuildingPermit_Details_ByBuildingPermitID");
  BuildingPermitContactSP =
      DeclareRecordDataSet("BuildingPermitContactSP", "BuildingPermit_Contact_ByBuildingPermitID");
  ListCertificateTypeSP = DeclareLookup("ListCertificateTypeSP", "LU_CertificateType_All");
  // The worked-out values follow the fields they come from.
  DeclareFieldChange({S("AESMRDueDate"), S("PermitDate")}, [this] { ApplyCalculatedFields(QDate::currentDate()); });
  // The four keys share one handler because the location text is always rebuilt as a whole from
  // all of them.
  DeclareFieldChange({S("SiteID"), S("SiteBuildingID"), S("SiteBuildingLevelID"), S("SiteBuildingLevelRoomID")},
                     [this] { showPlace(); });
  DeclareFieldChange({S("CertificateTypeID")}, [this] { ApplyCertificateType(); });
}

// The base goes first so that a certificate type it has already filled in is kept. Only a null
// type becomes 1; a row that arrives with 2 keeps 2.
void TBuildingPermitFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"CertificateTypeID").IsNull())
    DataSet.FieldByName(u"CertificateTypeID").SetValue(1);
}

// Creates the lookups, bound editors and tabs. The tabs appear in the order they are added here.
// It runs once, from the constructor, after the actions and child lists it places have been
// declared.
void TBuildingPermitFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  TADOStoredProc *clients = DeclareLookup("ListClientSP", "Company_List_Client");
  TADOStoredProc *builders = DeclareLookup("ListBuilderSP", "Company_List_Builder");
  TADOStoredProc *surveyors = DeclareLookup("ListSurveyorSP", "Company_List_BuildingSurveyor");
  TADOStoredProc *classes = DeclareLookup("ListBuildingClassificationSP", "LU_BuildingClassification_List_All");
  TADOStoredProc *divisions = DeclareLookup("ListDivisionTypeSP", "LU_DivisionType_All");
  TADOStoredProc *sites = DeclareLookup("ListSiteSP", "Site_List_All");
  TADOStoredProc *people = DeclareLookup("ListContactSP", "CompanyContact_List");

  // These two editors are not bound to a field, since they show derived values:
  // ApplyCalculatedFields fills the date and showPlace fills the location. They are read-only so
  // that nobody types a value that would never be stored.
  NextAESMRDueDateEdit = new QLineEdit(this);
  NextAESMRDueDateEdit->setObjectName(S("NextAESMRDueDateEdit"));
  NextAESMRDueDateEdit->setReadOnly(true);
  SiteBuildingLevelRoomMemo = new QPlainTextEdit(this);
  SiteBuildingLevelRoomMemo->setObjectName(S("SiteBuildingLevelRoomMemo"));
  SiteBuildingLevelRoomMemo->setReadOnly(true);
  SiteBuildingLevelRoomMemo->setMaximumHeight(80);

  // The site lookup is disabled even while editing. The site is changed through the picker button
  // beside it, which sets building, level and room along with it; changing the site alone would
  // leave keys that belong to the former site.
  QWidget *header = Row{FormBuilder::Form{
                            f.Text(S("PermitNo"), S("Building Permit No"), S("PermitNoEdit")),
                            f.Date(S("PermitDate"), S("Date"), S("PermitDateEdit")), br,
                            f.Lookup(S("IssuedToCompanyID"), S("Permit Issued To"), clients, S("CompanyID"),
                                     {S("CompanyName")}, S("IssuedToLuCmb"))
                                .NarrowedTo(S("InActive = 0 or InActive = null")),
                            br,
                            f.Lookup(S("BuliderCompanyID"), S("Builder"), builders, S("CompanyID"),
                                     {S("CompanyName")}, S("BuilderLuCmb"))
                                .NarrowedTo(S("InActive = 0 or InActive = null")),
                            br,
                            f.Lookup(S("SurveyorCompanyID"), S("Building Surveyor"), surveyors, S("CompanyID"),
                                     {S("CompanyName")}, S("SurveyorLuCmb"))
                                .NarrowedTo(S("InActive = 0 or InActive = null")),
                            br,
                            f.Text(S("PlanningPermitNo"), S("Planning Permit No"), S("PlanningPermitNoEdit")),
                            f.Date(S("PlanningPermitDate"), S("Planning Permit Date"), S("PlanningPermitDateEdit")),
                            br,
                            f.Lookup(S("BuildingClassificationID"), S("Building Classification"), classes,
                                     S("BuildingClassificationID"), {S("BuildingClassificationDesc")},
                                     S("BuildingClassificationLuCmb"))
                                .NarrowedTo(S("InActive = 0 or InActive = null")),
                            f.Lookup(S("DivisionTypeID"), S("Division Type"), divisions, S("DivisionTypeID"),
                                     {S("DivisionTypeDesc")}, S("DivisionTypeLuCmb"))
                                .NarrowedTo(S("InActive = 0 or InActive = null")),
                            br,
                            f.Date(S("AESMRDueDate"), S("First AESMAR Due  Date"), S("AESMRDueDateEdit")),
                            S("Next AESMAR Due Date"), NextAESMRDueDateEdit},
                        FormBuilder::Form{
                            f.Lookup(S("SiteID"), S("Site"), sites, S("SiteID"), {S("SiteName")}, S("SiteLuCmb"))
                                .Disabled()
                                .LinksTo(S("SiteLbl"), {.Form = S("TSiteDetailsFrm"),
                                                        .KeyField = S("SiteID"),
                                                        .Right = S("OpenSiteDetailsAction")}),
                            parts.Button(SetSiteBuildingLevelRoomAction, S("SetSiteBuildingLevelRoomBtn")), br,
                            S("Location"), SiteBuildingLevelRoomMemo}}
                        .Page(S("HeaderPnl"));
  StateRules->Enable(header, InEditing);

  QWidget *area = Column{f.Memo(S("AreaCoveredByPermit"), {}, S("AreaCoveredByPermitMemo"))}.Page(S("AreaTS"));
  QWidget *works = Column{f.Memo(S("NatureOfWorks"), {}, S("NatureOfWorksMemo"))}.Page(S("NatureOfWorksTS"));
  auto *texts = new QTabWidget(this);
  texts->setObjectName(S("DetailsPC"));
  texts->addTab(area, S("Area of building covered by permit"));
  texts->addTab(works, S("Nature of building works"));
  // The rule is put on the two pages and not on the tab widget around them, because disabling a
  // QTabWidget disables its tab bar too. This way the user can still switch between the texts in
  // browse.
  StateRules->Enable(area, InEditing);
  StateRules->Enable(works, InEditing);
  DetailsTS = Column{header, texts}.Page(S("DetailsTS"));
  AddDetailsPage(DetailsTS, S("Details"));

  // These two fields are built ahead of the form layout so their caption labels can be fetched
  // from them afterwards. ApplyCertificateType rewrites both labels to suit the document type.
  const TBoundField number = f.Text(S("CertificateNo"), S("Permit No."), S("CertificateNoEdit"));
  const TBoundField display = f.Memo(S("DisplayOfCertificate"), S("Display of permit"), S("DisplayOfCertificateMemo"));
  CertificateTS = FormBuilder::Form{
      f.Lookup(S("CertificateTypeID"), S("Document Type"), ListCertificateTypeSP, S("CertificateTypeID"),
               {S("CertificateTypeDesc")}, S("CertificateTypeLuCmb"))
          .NarrowedTo(S("InActive = 0 or InActive = null")),
      br, number, f.Date(S("CertificateDate"), S("Issued Date"), S("CertificateDateEdit")), br,
      f.Number(S("FloorLoading"), S("Allowable floor loading (KPA's)"), S("FloorLoadingEdit")), br,
      f.Number(S("PeopleAccomodated"), S("No of people deemed accomodated"), S("PeopleAccomodatedEdit")), br,
      display}
                      .Page(S("CertificateTS"));
  // Caption may give no label, so both pointers are checked here and again wherever the text is
  // set.
  CertificateNoLbl = number.Caption();
  DisplayOfCertificateLbl = display.Caption();
  if (CertificateNoLbl)
    CertificateNoLbl->setObjectName(S("CertificateNoLbl"));
  if (DisplayOfCertificateLbl)
    DisplayOfCertificateLbl->setObjectName(S("DisplayOfCertificateLbl"));
  StateRules->Enable(CertificateTS, InEditing);
  AddDetailsPage(CertificateTS, S("Certificate"));

  buildSystemPage();
  // Finds the date editors by the object names given to them above, so renaming one there must be
  // repeated here. A name that is not found is skipped without notice.
  for (const char16_t *picker : {u"PermitDateEdit", u"PlanningPermitDateEdit"})
    if (QWidget *date = findChild<QWidget *>(QString::fromUtf16(picker)))
      date->setProperty("HelpContext", DateHelpContext);

  // The row stores CompanyContactID while the cell shows ContactName from the lookup list.
  // RefreshesDropDowns is asked once, while the grid is built, so a later change of that setting
  // does not reach a form that is already open.
  ContactGrid = parts.Grid({.Name = S("ContactGrid"),
                            .DataSet = BuildingPermitContactSP,
                            .Columns = {{.FieldName = S("CompanyContactID"),
                                         .Width = 300,
                                         .Caption = S("Contact"),
                                         .LookupList = people,
                                         .LookupKey = S("CompanyContactID"),
                                         .LookupText = S("ContactName"),
                                         .LookupRefresh = RefreshesDropDowns()}},
                            .EditableIn = InEditing,
                            .AppendRow = AddContactAction,
                            .FocusesNewRow = true});
  ContactTS = Column{parts.ListButtons(*Contacts), ContactGrid}.Page(S("ContactTS"));
  AddDetailsPage(ContactTS, S("Contacts"), BuildingPermitContactSP);

  // Document is assigned here, after the constructor has declared the action that opens a
  // document's details.
  Document = new TDocument(this, {.Kind = BuildingPermitDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();

  // Sits on the status panel and not on one of the pages, so it needs its own InEditing rule.
  const TBoundField inactive = f.Check(S("InActive"), S("Inactive"), S("InActiveCB"));
  AddToStatusPanel(inactive.Editor, InEditing);
}

// The base call comes first because the steps after it read the current permit.
// ApplyCalculatedFields reopens the plan only when the start date moves; two permits may share a
// start date, so the last call opens the plan for the new permit in any case.
void TBuildingPermitFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  ApplyCalculatedFields(QDate::currentDate());
  showPlace();
  ApplyCertificateType();
  OpenPlan();
}

// Clears the flag on every change of state, before the plan is reopened, so that nothing marked as
// read in the former state carries over. PlanGrid is checked because the state can be set while
// there is no grid yet.
void TBuildingPermitFrm::SetFormState(int State) {
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  m_standardsRead = false;
  if (PlanGrid)
    OpenPlan();
}

// Takes the day as a parameter, so the result depends only on the permit's due date and the day
// given. With no record, or with a null due date, an invalid date goes into AesmrDates.
void TBuildingPermitFrm::ApplyCalculatedFields(QDate today) {
  QDate due;
  if (HasRecord())
    due = BuildingPermitSP->FieldByName(u"AESMRDueDate").Value().toDate();
  const TAesmrDates dates = AesmrDates(due, today);
  // Compared before PlanStartDate is overwritten on the next line; the other way round, the start
  // would never seem to have moved.
  const bool startMoved = dates.PlanStart != PlanStartDate;
  PlanStartDate = dates.PlanStart;
  // An invalid next date shows as an empty edit, which also clears the value of the permit shown
  // before.
  NextAESMRDueDateEdit->setText(dates.NextDue.isValid() ? dates.NextDue.toString(S("dd/MM/yyyy")) : QString());
  // An edit that leaves the start where it was does not reload the plan.
  if (startMoved && PlanGrid && HasRecord())
    OpenPlan();
}

// Rebuilds the location text from the four keys in the row. Without a record the memo is cleared,
// so the place of the former permit does not linger.
void TBuildingPermitFrm::showPlace() {
  if (!HasRecord()) {
    SiteBuildingLevelRoomMemo->clear();
    return;
  }
  TDataSet &permit = *BuildingPermitSP;
  const QVariant site = permit.FieldByName(u"SiteID").Value();
  const QVariant building = permit.FieldByName(u"SiteBuildingID").Value();
  const QVariant level = permit.FieldByName(u"SiteBuildingLevelID").Value();
  const QVariant room = permit.FieldByName(u"SiteBuildingLevelRoomID").Value();
  // One call fetches all four names. Keys that are null are passed as they are, and their names
  // are ignored below.
  const TProcCall names = Session->Call(S("BuildingPermit_PlaceNames"), {{S("SiteID"), site},
                                                                          {S("SiteBuildingID"), building},
                                                                          {S("SiteBuildingLevelID"), level},
                                                                          {S("SiteBuildingLevelRoomID"), room}});
  // A key that is set shows its name, empty when the name is.
  const auto shown = [&names](const QVariant &key, const char *name) {
    // A null result means that no key is set, while an empty string means the key is set but has
    // no name, so PermitLocationText can tell the two apart. With a site named Depot, a building
    // without a name and no level or room, it receives "Depot", "", null and null.
    if (key.isNull())
      return QVariant();
    return QVariant(names.Value(S(name)).toString());
  };
  SiteBuildingLevelRoomMemo->setPlainText(PermitLocationText(shown(site, "SiteName"), shown(building, "BuildingName"),
                                                             shown(level, "LevelDescription"),
                                                             shown(room, "RoomDescription")));
}

// Words the two certificate captions after the chosen document type. A type described as
// "Certificate" gives "Certificate No." and "Display of Certificate". Without a record the
// captions go back to the permit wording that buildPages gave them.
void TBuildingPermitFrm::ApplyCertificateType() {
  QString number = S("Permit No.");
  QString display = S("Display of permit");
  if (HasRecord()) {
    const QVariant type = BuildingPermitSP->FieldByName(u"CertificateTypeID").Value();
    const QString text =
        type.isNull() ? QString()
                      : ListCertificateTypeSP->Lookup(S("CertificateTypeID"), {type}, S("CertificateTypeDesc")).toString();
    number = text + S(" No.");
    display = S("Display of ") + text;
  }
  if (CertificateNoLbl)
    CertificateNoLbl->setText(number);
  if (DisplayOfCertificateLbl)
    DisplayOfCertificateLbl->setText(display);
}

// True only when the setting is exactly "1"; any other text, or a missing main data module, gives
// false.
bool TBuildingPermitFrm::RefreshesDropDowns() {
  return MainDM && MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
}

// Must run before anything asks for the form or the asset picker by class name. The form is
// created without a parent. The picker is described by data alone: its procedure, key, columns and
// the choice of several assets at once.
void RegisterBuildingPermitForm() {
  RegisterFormClass(kPermitFormName, [] { return new TBuildingPermitFrm; });
  RegisterPicker({.ClassName = S("TBuildingPermitAssetSelectDlg"),
                  .ObjectName = S("BuildingPermitAssetSelectDlg"),
                  .Title = S("Add Asset to Building Permit..."),
                  .Procedure = S("Asset_List_BySiteBuildingAssetSystemType"),
                  .ListName = S("AssetListSP"),
                  .GridName = S("AssetGrid"),
                  .KeyField = S("AssetID"),
                  .Columns = {{.FieldName = S("AssetNo"), .Width = 120, .Caption = S("Asset No")},
                              {.FieldName = S("AssetName"), .Width = 250, .Caption = S("Asset Name")},
                              {.FieldName = S("RoomDetail"), .Width = 250, .Caption = S("Location")}},
                  .PicksSeveral = true,
                  .HelpContext = TBuildingPermitFrm::AddAssetHelpContext});
}
