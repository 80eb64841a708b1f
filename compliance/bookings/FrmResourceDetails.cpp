/*
 * Edits one bookable resource, a room or an asset, with its setups, services, available times,
 * dependencies, approval groups and documents. The constructor declares the data sets, child lists
 * and actions first, then builds the header and pages that bind to them, and only then lets the
 * template create the form. Opening a record sets the room or asset tabs from IsAsset and
 * refreshes the pictures, time mode and account code, which data set events then keep up to date.
 * Setups, services, groups and approvers are edited as rows through child lists, while times and
 * dependencies are changed by stored procedures and read again afterwards. The m_loading flag is
 * shared between the code that shows a record and the code that answers a click on the kind
 * buttons.
 */
#include "FrmResourceDetails.h"

#include "ADODataSet.h"
#include "BookingForms.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "PictureFile.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// One constant serves both the form's declaration in the constructor and its registration at the
// end of the file, so the two names cannot drift apart.
const QString kResourceFormName = QStringLiteral("TResourceDetailsFrm");
// Delphi layout: a caption, a bar, its pattern, a bar, the next caption. The captions repeat their
// patterns in brackets, and ResourcePictureFilter relies on that because it drops the separate
// patterns.
const QString kPictureFilter =
    QStringLiteral("Bitmap Files (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                   "All (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg");

// The Delphi-style filter as Qt's file dialog takes it: "Name (*.x);;...".
QString ResourcePictureFilter(const QString &filter) {
  // The parts alternate between caption and pattern, so the loop takes the even ones. The filter
  // above gives eight parts; those at 0, 2, 4 and 6 are kept, and the result starts "Bitmap Files
  // (*.bmp);;JPEG Image File (*.jpg)". The test on i + 1 leaves out a last caption that has no
  // pattern after it, and an empty filter gives an empty string.
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i];
  return out.join(QStringLiteral(";;"));
}

// Grid widths are given in characters of the grid's font.
constexpr int kResourceGridChar = 8;

} // namespace

// The order of the steps matters. The header and pages take data sets, child lists and actions by
// pointer, so declareData must have filled those members before buildHeader and buildPages run,
// and FormCreate comes once the controls exist.
TResourceDetailsFrm::TResourceDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  DeclareBookingForm(*this, {kResourceFormName, "Resource Details", "Resource",
                             "ResourceID", "Resource", "ResourceName", "Resource"});
  // A second name for the form's own connection, not a connection of its own.
  ResouceConnection = FormConnection;

  declareData();
  buildHeader();
  buildPages();
  FormCreate();
  // When creation has failed the form is left as it is; the steps below would work on a form that
  // was not fully set up.
  if (CreationFailed())
    return;
  // The account row is put in its display state before the code is worked out, because
  // showAccountCode returns at once while its label is hidden.
  AccountRow.ShowAsOptionSays();
  showAccountCode();
  // The Asset page is added before Location, so the starting page is chosen here by name and not
  // left to the order of the tabs.
  DetailsPageControl->setCurrentWidget(LocationTS);
}

TResourceDetailsFrm::~TResourceDetailsFrm() = default;

// Declares the data and the actions without touching a control. Several handlers chained here
// refresh labels that buildPages creates later, which is why showSetupPicture and showTimeMode
// test their labels for null.
void TResourceDetailsFrm::declareData() {
  ResourceDetailsSP = DeclareMainDataSet("ResourceDetailsSP", "Resource_Details_ByResourceID");
  ResourceSetupDetailsSP = DeclareRecordDataSet("ResourceSetupDetailsSP", "Resource_SetupDetails_ByResourceID");
  ResourceServiceSP = DeclareRecordDataSet("ResourceServiceSP", "Resource_ServiceDetails_ByResourceID");
  ResourceBookingTimeSP = DeclareRecordDataSet("ResourceBookingTimeSP", "Resource_BookingTime_ByResourceID");
  ResourceDependSP = DeclareRecordDataSet("ResourceDependSP", "Resource_DependDetails_ByResourceID");
  ApprovalGroupSP = DeclareRecordDataSet("ApprovalGroupSP", "Resource_ApprovalGroupDetails_ByResourceID");
  // The approvers hang on the approval group in view, not on the resource: they are fetched by the
  // current ResourceApprovalGroupID, so moving to another group changes this list.
  ResourceApprovalSP = DeclareDetailDataSet("ResourceApprovalSP", "Resource_ApprovalDetails_ByApprovalGroupID",
                                            ApprovalGroupSP, "ResourceApprovalGroupID");

  // The location cascade: a site clears its building, a building its
  // level, a level its room; a list of one row fills its field, and that
  // fill goes on down the same way.
  const auto follow = [this](const char *name, const char *procedure, const char *field, const char *clears,
                             const char *key) {
    // The field followed is the parent's key. The field cleared and the field filled from a single
    // candidate are the same one, a step further down, which is why the calls below pass the same
    // name twice.
    return DeclareDependentList(name, procedure,
                                {.Name = S(name),
                                 .Source = ResourceDetailsSP,
                                 .SourceField = S(field),
                                 .FollowsField = true,
                                 .ClearOnChange = {S(clears)},
                                 .FillOnlyCandidate = S(key),
                                 .CandidateKey = S(key)});
  };
  // Worked through: choosing a new SiteID clears SiteBuildingID and lists that site's buildings.
  // If there is just one, its key goes into SiteBuildingID, which is the field SiteBuildingLevelSP
  // follows, so the levels are listed in turn, and a single level does the same for the rooms.
  // With two or more buildings the field stays empty until the user picks one.
  SiteBuildingSP = follow("SiteBuildingSP", "SiteBuilding_List_BySiteID", "SiteID", "SiteBuildingID", "SiteBuildingID");
  SiteBuildingLevelSP = follow("SiteBuildingLevelSP", "SiteBuildingLevel_List_BySiteBuildingID", "SiteBuildingID",
                               "SiteBuildingLevelID", "SiteBuildingLevelID");
  SiteBuildingLevelRoomSP = follow("SiteBuildingLevelRoomSP", "SiteBuildingLevelRoom_List_BySiteBuildingLevelID",
                                   "SiteBuildingLevelID", "SiteBuildingLevelRoomID", "SiteBuildingLevelRoomID");

  // These lists take no key from the record. Several are shared, for example ListAccountSP,
  // ListSupplierSP and ListServiceTypeSP, which serve both the header fields and the columns of
  // the setup grid.
  ListResourceTypeSP = DeclareLookup("ListResourceTypeSP", "LU_ResourceType_All");
  ListSiteSP = DeclareLookup("ListSiteSP", "Site_List_All");
  ListAssetSP = DeclareLookup("ListAssetSP", "Asset_List_All");
  ListResourceSetupSP = DeclareLookup("ListResourceSetupSP", "LU_ResourceSetup_All");
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListAccountSP = DeclareLookup("ListAccountSP", "Account_GetAccountDesc_All");
  ListServiceTypeSP = DeclareLookup("ListServiceTypeSP", "LU_ServiceType_All");
  ListBookingServiceSP = DeclareLookup("ListBookingServiceSP", "LU_BookingService_List_All");
  ListBookingDaySP = DeclareLookup("ListBookingDaySP", "LU_BookingDay_All");
  ListResourceSP = DeclareLookup("ListResourceSP", "LU_Resource_All");
  ListApprovalGroupSP = DeclareLookup("ListApprovalGroupSP", "LU_ApprovalGroup_All");
  ListApproverSP = DeclareLookup("ListApproverSP", "Resource_ApproverList_All");

  Setups = new TChildList(
      Session, ResourceSetupDetailsSP,
      {.TableName = S("ResourceSetup"),
       .KeyField = S("ResourceSetupID"),
       .ParentField = S("ResourceID"),
       .Noun = S("Setup"),
       .NewText = S("Add"),
       .DeleteText = S("Remove"),
       .DeleteQuestion = S("Are you sure you want to remove this setup?"),
       .DeleteRefusal =
           S("Can not delete this setup.\r\n\r\nBecause the record is associated with other data that cannot be deleted."),
       .InitRow = [](TDataSet &row) {
         // Only flags that are still null are set, so a value the new row already carries is kept.
         // A row that arrives with Default true and InActive null ends with true and false.
         for (const char16_t *flag : {u"InActive", u"Default"})
           if (row.FieldByName(flag).IsNull())
             row.FieldByName(flag).SetValue(false);
       }});
  // The list owns the making of its two actions; the form keeps pointers to them so that the setup
  // grid can use the same action to append a row.
  NewSetupAction = Setups->NewAction;
  DeleteSetupAction = Setups->DeleteAction;
  // The setup picture belongs to the current row, so it has to be redrawn on each move between
  // rows, and after opening as well, when the first row becomes current or the list proves empty.
  ChainEvent(ResourceSetupDetailsSP->AfterScroll, [this](TDataSet &) { showSetupPicture(); });
  ChainEvent(ResourceSetupDetailsSP->AfterOpen, [this](TDataSet &) { showSetupPicture(); });

  Services = new TChildList(Session, ResourceServiceSP,
                            {.TableName = S("ResourceService"),
                             .KeyField = S("ResourceServiceID"),
                             .ParentField = S("ResourceID"),
                             .Noun = S("Service"),
                             .NewActionName = S("AddServiceAction"),
                             .DeleteActionName = S("RemoveServiceAction"),
                             .NewText = S("Add"),
                             .DeleteText = S("Remove"),
                             .DeleteQuestion = S("Are you sure you want to remove this service?")});
  AddServiceAction = Services->NewAction;
  RemoveServiceAction = Services->DeleteAction;

  // Deleting a group goes through removeApprovalGroup, which first refuses a group that still has
  // approvers and then asks its own question, so no question is given here.
  ApprovalGroups = new TChildList(Session, ApprovalGroupSP,
                                  {.TableName = S("ResourceApprovalGroup"),
                                   .KeyField = S("ResourceApprovalGroupID"),
                                   .ParentField = S("ResourceID"),
                                   .Noun = S("ApprovalGroup"),
                                   .NewActionName = S("AddApprovalGroupAction"),
                                   .DeleteActionName = S("RemoveApprovalGroupAction"),
                                   .NewText = S("Add"),
                                   .DeleteText = S("Remove"),
                                   .Validated = false,
                                   .DeleteWith = [this](TDataSet &groups) { removeApprovalGroup(groups); }});
  AddApprovalGroupAction = ApprovalGroups->NewAction;
  RemoveApprovalGroupAction = ApprovalGroups->DeleteAction;

  // An approver belongs to the group in view; without one there is nothing
  // to add to.
  Approvers = new TChildList(Session, ResourceApprovalSP,
                             {.TableName = S("ResourceApproval"),
                              .KeyField = S("ResourceApprovalID"),
                              .ParentField = S("ResourceApprovalGroupID"),
                              .Noun = S("Approver"),
                              .NewActionName = S("AddApproverAction"),
                              .DeleteActionName = S("RemoveApproverAction"),
                              .NewText = S("Add"),
                              .DeleteText = S("Remove"),
                              .DeleteQuestion = S("Delete selected approver?"),
                              .Validated = false,
                              .InitRow =
                                  [this](TDataSet &row) {
                                    // Ties the new approver to the group in view. AddRows has
                                    // already made sure that there is such a group by the time
                                    // this is read.
                                    row.FieldByName(u"ResourceApprovalGroupID")
                                        .SetValue(ApprovalGroupSP->FieldByName(u"ResourceApprovalGroupID").Value());
                                  },
                              .AddRows =
                                  [this] {
                                    // Settles a group row that is still being typed in before an
                                    // approver refers to it. It must come before the test for an
                                    // empty list, because settling an untouched new row can take
                                    // that row away again.
                                    if (ApprovalGroupSP->Active())
                                      ApprovalGroupSP->CheckBrowseMode();
                                    if (!ApprovalGroupSP->Active() || ApprovalGroupSP->IsEmpty()) {
                                      MessageDlg(S("Can not add approver, add a group, then try again."),
                                                 TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                                      // Leaves without appending, so no approver row is started
                                      // that would lack a group key.
                                      return;
                                    }
                                    ResourceApprovalSP->Append();
                                  }});
  AddApproverAction = Approvers->NewAction;
  RemoveApproverAction = Approvers->DeleteAction;

  // Runs a stored procedure on the resource and not a row edit, so it is a plain action and not
  // part of a child list. The same holds for clearing the times and for the dependencies.
  CustomTimeAction = DeclareAction({.Name = S("CustomTimeAction"),
                                    .Text = S("Customise Available Time"),
                                    .Run = [this] { CustomiseAvailableTime(); },
                                    .EnabledIn = InEditing,
                                    .NeedsRecord = true});
  ClearTimeAction = DeclareAction({.Name = S("ClearTimeAction"),
                                   .Text = S("Clear"),
                                   .Run = [this] { ClearAvailableTime(); },
                                   .EnabledIn = InEditing,
                                   .NeedsRecord = true});
  // Closing counts as well as opening: showTimeMode treats a closed list like an empty one, so the
  // caption and buttons must be brought back to the default then too.
  ChainEvent(ResourceBookingTimeSP->AfterOpen, [this](TDataSet &) { showTimeMode(); });
  ChainEvent(ResourceBookingTimeSP->AfterClose, [this](TDataSet &) { showTimeMode(); });
  AddDependAction = DeclareAction({.Name = S("AddDependAction"),
                                   .Text = S("Add"),
                                   .Run = [this] { AddDependencies(); },
                                   .EnabledIn = InEditing,
                                   .ToolTip = S("Add Resource Dependency"),
                                   .NeedsRecord = true});
  RemoveDependAction = DeclareAction({.Name = S("RemoveDependAction"),
                                      .Text = S("Remove"),
                                      .Run = [this] { RemoveDependency(); },
                                      .EnabledIn = InEditing,
                                      .ToolTip = S("Remove Resource Dependency"),
                                      .NeedsRecord = true});
  OpenResourcePictureAction = DeclareAction(
      {.Name = S("OpenResourcePictureAction"), .Text = S("Load..."), .Run = [this] {
         // The dialog gives back an empty name when the user cancels, and the picture then stays
         // as it was.
         const QString file = QFileDialog::getOpenFileName(this, {}, {}, ResourcePictureFilter(kPictureFilter));
         if (!file.isEmpty())
           LoadResourcePicture(file);
       },
       .EnabledIn = InEditing, .NeedsRecord = true});
  ClearResourcePictureAction = DeclareAction(
      {.Name = S("ClearResourcePictureAction"), .Text = S("Clear"), .Run = [this] {
         askClearPicture(S("Are you sure you would like to remove the picture from this resource?"),
                         *ResourceDetailsSP, "ResourceImage", ResourcePicture);
       },
       .EnabledIn = InEditing, .NeedsRecord = true});
  AddSetupPhotoAction = DeclareAction(
      {.Name = S("AddSetupPhotoAction"), .Text = S("Load..."), .Run = [this] {
         const QString file = QFileDialog::getOpenFileName(this, {}, {}, ResourcePictureFilter(kPictureFilter));
         if (!file.isEmpty())
           LoadSetupPicture(file);
       },
       .EnabledIn = InEditing, .NeedsRecord = true});
  ClearSetupPhotoAction = DeclareAction(
      {.Name = S("ClearSetupPhotoAction"), .Text = S("Clear"), .Run = [this] {
         // A resource may have no setups, so there must be a current row before the question is
         // asked; otherwise the user would be confirming the removal of a picture that has no row.
         if (ResourceSetupDetailsSP->Active() && !ResourceSetupDetailsSP->IsEmpty())
           askClearPicture(S("Are you sure you would like to remove the picture from this setup?"),
                           *ResourceSetupDetailsSP, "SetupImage", SetupPicture);
       },
       .EnabledIn = InEditing, .NeedsRecord = true});
  // Each action's object name doubles as the name of the right it needs. Renaming one of these
  // actions therefore also changes the right it is checked against.
  for (QAction *action : {CustomTimeAction, ClearTimeAction, AddDependAction, RemoveDependAction,
                          OpenResourcePictureAction, ClearResourcePictureAction, AddSetupPhotoAction,
                          ClearSetupPhotoAction})
    DeclareStateRights()->Add({.Target = action, .In = InEditing, .Rights = {action->objectName()}});

  // These are the three fields showAccountCode passes to the calculation. A further input there
  // needs its field added here, or the label would go stale while the user edits.
  DeclareFieldChange({S("ServiceTypeID"), S("SiteID"), S("SupplierID")}, [this] { showAccountCode(); });
  // Moving to another record changes the same inputs without an edit to any of the fields, so the
  // code is worked out again here too.
  ChainEvent(ResourceDetailsSP->AfterScroll, [this](TDataSet &) { showAccountCode(); });
}

// Builds the band above the tabs: the record's main fields, the amounts and the picture. The kind
// buttons are made by hand because they do more than fill a field; they also decide which tabs are
// shown.
void TResourceDetailsFrm::buildHeader() {
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  TFormFields f(*Fields, this);
  ResourcePicture = new QLabel(this);
  // Object names are given by hand to the widgets made directly here; the bound fields get theirs
  // through the last argument of each call.
  ResourcePicture->setObjectName(S("ResourcePicture"));
  ResourcePicture->setFixedSize(160, 120);
  ResourcePicture->setFrameShape(QFrame::Box);
  // The label is a fixed 160 by 120 box and does not stretch what it is given, so a picture of
  // other proportions is not distorted by it.
  ResourcePicture->setScaledContents(false);
  ResourcePicture->setAlignment(Qt::AlignCenter);
  TPageParts parts = Parts();

  auto *kind = new QWidget(this);
  kind->setObjectName(S("RzRadioGroup1"));
  auto *kindRow = new QHBoxLayout(kind);
  kindRow->setContentsMargins(0, 0, 0, 0);
  RoomRB = new QRadioButton(S("Room"), kind);
  RoomRB->setObjectName(S("RoomRB"));
  AssetRB = new QRadioButton(S("Asset"), kind);
  AssetRB->setObjectName(S("AssetRB"));
  kindRow->addWidget(RoomRB);
  kindRow->addWidget(AssetRB);
  kindRow->addStretch();
  // The group is exclusive by default, so checking one button unchecks the other. showKind relies
  // on this and only ever checks the button it wants.
  auto *kinds = new QButtonGroup(kind);
  kinds->addButton(RoomRB);
  kinds->addButton(AssetRB);
  StateRules->Enable(RoomRB, InEditing);
  StateRules->Enable(AssetRB, InEditing);
  // Listens to clicked and not to toggled. Qt sends clicked for the user's action but not for
  // setChecked, so showKind can set the buttons without calling ChooseAsset back and writing to
  // the record.
  connect(RoomRB, &QRadioButton::clicked, this, [this] { ChooseAsset(false); });
  connect(AssetRB, &QRadioButton::clicked, this, [this] { ChooseAsset(true); });

  const TBoundField serviceType = f.Lookup(S("ServiceTypeID"), S("Service Type"), ListServiceTypeSP,
                                           S("ServiceTypeID"), {S("ServiceTypeDesc")}, S("wwDBLookupCombo6"));
  const TBoundField account = f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"),
                                       {S("AccountCode"), S("AccountDescription")}, S("AccountLuCmb"))
                                  .PickWith(S("PickAccountBtn"), {.ClassName = S("TAccountSelectDlg")});
  // The account field is wrapped in a row that also holds a panel for the calculated code. Its
  // caption and row are placed in the form below, and AccountCodeLbl is the panel showAccountCode
  // writes to.
  AccountRow = TAccountCodeRow::Build(this, account);
  AccountCodeLbl = AccountRow.CodePanel;

  // The groups side by side while they fit, under one another on a narrow
  // window, so that the amounts keep boxes they can be read in.
  HeaderPnl =
      Flow{FormBuilder::Form{f.Text(S("ResourceName"), S("Name"), S("ResourceNameEdit")), br,
                            f.Lookup(S("ResourceTypeID"), S("Type"), ListResourceTypeSP, S("ResourceTypeID"),
                                     {S("ResourceTypeDesc")}, S("ResourceTypeLuCmb")),
                            br, S(""), kind, br, AccountRow.Caption, AccountRow.Row, br, serviceType, br,
                            f.Lookup(S("SupplierID"), S("Supplier"), ListSupplierSP, S("CompanyID"),
                                     {S("CompanyName")}, S("SupplierLuCmb"))},
          FormBuilder::Form{f.Money(S("BookingFee"), S("Booking Fee (Ex Tax)"), S("BookingFeeEdit")), br,
                            f.Money(S("BookingRate"), S("Hourly Rate (Ex Tax)"), S("BookingRateEdit")), br,
                            f.Number(S("NoticeDays"), S("Notice Days"), S("NoticeDaysEdit")), br,
                            f.Text(S("EmailAddress"), S("Email"), S("EmailAddressEdit"))},
          Column{S("Picture"), ResourcePicture,
                 Row{parts.Button(OpenResourcePictureAction, S("OpenPictureBtn")),
                     parts.Button(ClearResourcePictureAction, S("ClearPictureBtn"))},
                 st}}
          .Page(S("HeaderPnl"), TemplateDetailsPanel);
  StateRules->Enable(HeaderPnl, InEditing);
  // Position 0 puts the header above whatever the template's panel already holds. If that panel's
  // layout is not a box layout the cast gives null and nothing is inserted.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, HeaderPnl);
  // This check box sits in the status panel, outside HeaderPnl, so the rule set on the header does
  // not reach it and it is given its own.
  AddToStatusPanel(f.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor, InEditing);
}

// Builds the tabs in the order they appear. The Asset, Location and Setup tabs are added whatever
// the kind of resource; showKind later hides the ones that do not apply, so nothing is built or
// destroyed when the kind changes.
void TResourceDetailsFrm::buildPages() {
  TFormFields f(*Fields, this);
  TPageParts parts = Parts();

  AssetTS = FormBuilder::Form{f.Lookup(S("AssetID"), S("Asset"), ListAssetSP, S("AssetID"), {S("AssetName")},
                                       S("AssetLuCmb")),
                              br, f.Check(S("IsVehicle"), S("Asset is a vehicle"), S("IsVehicleCB"))}
                .Page(S("AssetTS"));
  StateRules->Enable(AssetTS, InEditing);
  // The Asset and Location pages edit fields of the resource itself, so they are added without a
  // data set; the pages built on lists below name theirs.
  AddDetailsPage(AssetTS, S("Asset"));

  // The four fields are made before the page so that their combo boxes can also be kept as
  // members. Building, level and room draw on the lists that declareData chained together, so each
  // offers only what fits the choice above it.
  const TBoundField site =
      f.Lookup(S("SiteID"), S("Site"), ListSiteSP, S("SiteID"), {S("SiteName")}, S("SiteLuCmb"));
  const TBoundField building = f.Lookup(S("SiteBuildingID"), S("Building"), SiteBuildingSP, S("SiteBuildingID"),
                                        {S("BuildingName")}, S("BuildingLuCmb"));
  const TBoundField level = f.Lookup(S("SiteBuildingLevelID"), S("Level"), SiteBuildingLevelSP,
                                     S("SiteBuildingLevelID"), {S("CombinedDesc")}, S("LevelLuCmb"));
  const TBoundField room = f.Lookup(S("SiteBuildingLevelRoomID"), S("Room"), SiteBuildingLevelRoomSP,
                                    S("SiteBuildingLevelRoomID"), {S("RoomDesc")}, S("RoomLuCmb"));
  SiteLuCmb = site.As<TLookupComboBox>();
  BuildingLuCmb = building.As<TLookupComboBox>();
  LevelLuCmb = level.As<TLookupComboBox>();
  RoomLuCmb = room.As<TLookupComboBox>();
  LocationTS = FormBuilder::Form{site, br, building, br, level, br, room}.Page(S("LocationTS"));
  StateRules->Enable(LocationTS, InEditing);
  AddDetailsPage(LocationTS, S("Location"));

  // Turns a width in characters into the grid's units: chars(9) is 9 * 8 = 72.
  const auto chars = [](int n) { return n * kResourceGridChar; };
  // The columns with a LookupList store a key but show the text found for it in that list.
  // ControlledBy, for instance, holds a CompanyContactID and shows FullName, while AccountID shows
  // the code with the description as a further column.
  SetupGrid = parts.Grid({.Name = S("SetupGrid"),
                          .DataSet = ResourceSetupDetailsSP,
                          .Columns = {{.FieldName = S("LUResourceSetupID"),
                                       .Width = chars(9),
                                       .Caption = S("Setup"),
                                       .LookupList = ListResourceSetupSP,
                                       .LookupKey = S("LUResourceSetupID"),
                                       .LookupText = S("LUResourceSetupDesc")},
                                      {S("Cost"), chars(4), S("Cost (Ex Tax)")},
                                      {S("Description"), chars(9), S("Description")},
                                      {S("NumberOfUser"), chars(4), S("Number of People")},
                                      {.FieldName = S("ControlledBy"),
                                       .Width = chars(11),
                                       .Caption = S("Controller"),
                                       .LookupList = ListControllerSP,
                                       .LookupKey = S("CompanyContactID"),
                                       .LookupText = S("FullName")},
                                      {.FieldName = S("AccountID"),
                                       .Width = chars(10),
                                       .Caption = S("Account Name"),
                                       .LookupList = ListAccountSP,
                                       .LookupKey = S("AccountID"),
                                       .LookupText = S("AccountCode"),
                                       .LookupMore = {S("AccountDescription")}},
                                      {.FieldName = S("ServiceTypeID"),
                                       .Width = chars(11),
                                       .Caption = S("Service Type"),
                                       .LookupList = ListServiceTypeSP,
                                       .LookupKey = S("ServiceTypeID"),
                                       .LookupText = S("ServiceTypeDesc")},
                                      {.FieldName = S("SupplierID"),
                                       .Width = chars(11),
                                       .Caption = S("Supplier"),
                                       .LookupList = ListSupplierSP,
                                       .LookupKey = S("CompanyID"),
                                       .LookupText = S("CompanyName")},
                                      {S("SetupTime"), chars(11), S("Setup Time (Minute)")},
                                      {S("TakeDownTime"), chars(11), S("Take Down Time (Minute)")},
                                      {S("Default"), chars(5), S("Default")},
                                      {S("InActive"), chars(5), S("Inactive")}},
                          .EditableIn = InEditing,
                          .AppendRow = NewSetupAction,
                          .FocusesNewRow = true});
  // From here on showSetupPicture has something to draw on; until this label exists it returns
  // without doing anything.
  SetupPicture = new QLabel(this);
  SetupPicture->setObjectName(S("SetupPicture"));
  SetupPicture->setFixedSize(160, 120);
  SetupPicture->setFrameShape(QFrame::Box);
  SetupPicture->setAlignment(Qt::AlignCenter);
  SetupTS = Row{Column{parts.ListButtons(*Setups), SetupGrid},
                Column{SetupPicture,
                       Row{parts.Button(AddSetupPhotoAction, S("AddSetupPhotoBtn")),
                           parts.Button(ClearSetupPhotoAction, S("ClearSetupPhotoBtn"))},
                       st}}
                .Page(S("SetupTS"));
  AddDetailsPage(SetupTS, S("Setup"), ResourceSetupDetailsSP);

  ServiceGrid = parts.Grid({.Name = S("ServiceGrid"),
                            .DataSet = ResourceServiceSP,
                            .Columns = {{.FieldName = S("LUBookingServiceID"),
                                         .Width = 300,
                                         .Caption = S("Service"),
                                         .LookupList = ListBookingServiceSP,
                                         .LookupKey = S("LUBookingServiceID"),
                                         .LookupText = S("BookingServiceDesc")}},
                            .EditableIn = InEditing,
                            .AppendRow = AddServiceAction,
                            .FocusesNewRow = true});
  ServiceTS = Column{parts.ListButtons(*Services), ServiceGrid}.Page(S("ServiceTS"));
  AddDetailsPage(ServiceTS, S("Service"), ResourceServiceSP);

  // This grid has no append action and the page has no add and remove buttons. The rows come from
  // CustomiseAvailableTime and go with ClearAvailableTime; in between the user can edit them here.
  BookingTimeGrid = parts.Grid({.Name = S("BookingTimeGrid"),
                                .DataSet = ResourceBookingTimeSP,
                                .Columns = {{.FieldName = S("BookingDayID"),
                                             .Width = 120,
                                             .Caption = S("Week Day"),
                                             .LookupList = ListBookingDaySP,
                                             .LookupKey = S("BookingDayID"),
                                             .LookupText = S("WeekDayDesc")},
                                            {S("StartTime"), 140, S("Start Time")},
                                            {S("EndTime"), 140, S("End Time")}},
                                .EditableIn = InEditing});
  // The caption given here is that of the empty list. showTimeMode changes it and shows just one
  // of the two buttons beside it.
  TimeModeLbl = parts.Label(S("TimeModeLbl"), S("Use Default"));
  CustomTimeBtn = parts.Button(CustomTimeAction, S("CustomTimeBtn"));
  ResetBtn = parts.Button(ClearTimeAction, S("ResetBtn"));
  AvailableTimeTS = Column{Row{TimeModeLbl, CustomTimeBtn, ResetBtn, st}, BookingTimeGrid}.Page(S("AvailableTimeTS"));
  AddDetailsPage(AvailableTimeTS, S("Available Times"), ResourceBookingTimeSP);

  // No EditableIn is given, unlike the other grids: a dependency is not edited in place but added
  // through the picker and removed by the button, both by way of stored procedures.
  ResourceDependGrid = parts.Grid({.Name = S("ResourceDependGrid"),
                                   .DataSet = ResourceDependSP,
                                   .Columns = {{.FieldName = S("DependID"),
                                                .Width = 300,
                                                .Caption = S("Resource"),
                                                .LookupList = ListResourceSP,
                                                .LookupKey = S("ResourceID"),
                                                .LookupText = S("ResourceName")}}});
  DependTS = Column{parts.ListButtons(AddDependAction, RemoveDependAction), ResourceDependGrid}.Page(S("DependTS"));
  AddDetailsPage(DependTS, S("Dependencies"), ResourceDependSP);

  ApprovalGroupGrid = parts.Grid({.Name = S("ApprovalGroupGrid"),
                                  .DataSet = ApprovalGroupSP,
                                  .Columns = {{.FieldName = S("ApprovalGroupID"),
                                               .Width = 250,
                                               .Caption = S("Group"),
                                               .LookupList = ListApprovalGroupSP,
                                               .LookupKey = S("ApprovalGroupID"),
                                               .LookupText = S("ApprovalGroupDesc")}},
                                  .EditableIn = InEditing,
                                  .FocusesNewRow = true});
  // Shows the approvers of the group selected in the grid beside it. The ApproverID column holds a
  // CompanyContactID and shows the name from ListApproverSP.
  ApprovalGrid = parts.Grid({.Name = S("ApprovalGrid"),
                             .DataSet = ResourceApprovalSP,
                             .Columns = {{.FieldName = S("ApproverID"),
                                          .Width = 250,
                                          .Caption = S("Approver"),
                                          .LookupList = ListApproverSP,
                                          .LookupKey = S("CompanyContactID"),
                                          .LookupText = S("FullName")}},
                             .EditableIn = InEditing,
                             .FocusesNewRow = true});
  ApprovalTS = Row{Column{parts.ListButtons(*ApprovalGroups), ApprovalGroupGrid},
                   Column{parts.ListButtons(*Approvers), ApprovalGrid}}
                   .Page(S("ApprovalTS"));
  AddDetailsPage(ApprovalTS, S("Approval"), ApprovalGroupSP);

  // The Documents tab comes after the record's own pages.
  Document = new TDocument(this, {.Kind = ResourceDocumentKind});
  DocumentTS = Document->Page();
}

// The template reads the record first, since everything after it depends on its fields. Without a
// record the form falls back to the look of a room, with empty pictures.
void TResourceDetailsFrm::OpenRecord(qint64 key) {
  TProjectTemplateMaintenanceFrm::OpenRecord(key);
  m_loading = true;
  try {
    showKind(HasRecord() && ResourceDetailsSP->FieldByName(u"IsAsset").AsBoolean());
  } catch (...) {
    // While m_loading is set ChooseAsset skips its check for browsing, so the flag has to come
    // down on the error path as well before the exception goes on.
    m_loading = false;
    throw;
  }
  m_loading = false;
  // The resource's picture is not tied to a scroll event as the setup's is, so it is loaded here
  // for each record opened and cleared when there is none.
  if (HasRecord())
    MainDM->LoadImageFromBlob(ResourceDetailsSP->FieldByName(u"ResourceImage"), ResourcePicture);
  else
    ResourcePicture->clear();
  // Called directly and not left to the data set events alone, so that the labels of the record
  // shown before are replaced even when a list is empty or not open.
  showSetupPicture();
  showTimeMode();
  showAccountCode();
}

// Runs after the template's own defaults. The three flags are set in any case, while NoticeDays
// becomes 0 only if it is still null, so a value given earlier survives.
void TResourceDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  for (const char16_t *flag : {u"IsAsset", u"InActive", u"IsVehicle"})
    DataSet.FieldByName(flag).SetValue(false);
  if (DataSet.FieldByName(u"NoticeDays").IsNull())
    DataSet.FieldByName(u"NoticeDays").SetValue(0);
}

// The tabs are set before the template changes state. InitNewRecord writes false to IsAsset, so
// showing a room here agrees with the new record; without it the tabs of the asset viewed before
// could remain.
void TResourceDetailsFrm::SetFormState(int State) {
  if (State == fsInsert) {
    // A new resource is a room, shown from the first page.
    m_loading = true;
    showKind(false);
    m_loading = false;
  }
  TProjectTemplateMaintenanceFrm::SetFormState(State);
}

// Only changes what is shown: it checks the button and sets the tabs, and never writes to the
// record. Rooms have Location and Setup, assets have Asset, and the other tabs stay in both cases.
void TResourceDetailsFrm::showKind(bool asset) {
  QTabWidget *pages = DetailsPageControl;
  // Read before any tab is hidden, because Qt moves to another tab by itself when the current one
  // disappears and the page the user was on would then be lost.
  QWidget *was = pages->currentWidget();
  (asset ? AssetRB : RoomRB)->setChecked(true);
  pages->setTabVisible(pages->indexOf(AssetTS), asset);
  pages->setTabVisible(pages->indexOf(LocationTS), !asset);
  pages->setTabVisible(pages->indexOf(SetupTS), !asset);
  // Moves only a user whose page has just gone. From Setup, a change to asset leads to the Asset
  // page; from Services, which both kinds have, the page stays.
  if (asset && (was == LocationTS || was == SetupTS))
    pages->setCurrentWidget(AssetTS);
  else if (!asset && was == AssetTS)
    pages->setCurrentWidget(LocationTS);
}

// Answers a click on Room or Asset. Returns true when the choice has been written to IsAsset and
// false when it was refused because the form is browsing or has no record.
bool TResourceDetailsFrm::ChooseAsset(bool asset) {
  if (!m_loading && (FormState == fsBrowse || !HasRecord())) {
    // Browse keeps what the record says.
    showKind(HasRecord() && ResourceDetailsSP->FieldByName(u"IsAsset").AsBoolean());
    return false;
  }
  TDataSet &resource = *ResourceDetailsSP;
  // Edit is called only from browse; a record already being edited or inserted goes on in the
  // state it has.
  if (resource.State() == TDataSetState::dsBrowse)
    resource.Edit();
  resource.FieldByName(u"IsAsset").SetValue(asset);
  showKind(asset);
  // Goes to the page of the chosen kind from whichever tab is open, where showKind alone would
  // leave a page that is still visible in place.
  DetailsPageControl->setCurrentWidget(asset ? AssetTS : LocationTS);
  return true;
}

// Shared by the resource and the setup pictures. The file is read and converted before the row is
// put into edit, so an exception from either step leaves the row untouched.
void TResourceDetailsFrm::storePicture(TDataSet &row, const char *field, QLabel *picture, const QString &fileName) {
  // The file's own checks (size, that it is a picture) come first; the
  // row holds the JPEG the program makes of it.
  const QImage image = LoadPictureFile(fileName);
  const QByteArray jpeg = MainDM->ImageToJpegStream(image);
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  row.FieldByName(QString::fromLatin1(field)).SetValue(jpeg);
  row.Post();
  // The label is filled from the stored field and not from the file, so the user sees the JPEG
  // that the row now holds.
  MainDM->LoadImageFromBlob(row.FieldByName(QString::fromLatin1(field)), picture);
}

// Checks the state itself and does not count on the action being disabled, because it can be
// called with a file name without going through the dialog.
void TResourceDetailsFrm::LoadResourcePicture(const QString &fileName) {
  if (FormState == fsBrowse || !HasRecord())
    return;
  storePicture(*ResourceDetailsSP, "ResourceImage", ResourcePicture, fileName);
}

// The picture goes to the current setup row, so besides an edit there must be an open list with at
// least one row.
void TResourceDetailsFrm::LoadSetupPicture(const QString &fileName) {
  if (FormState == fsBrowse || !ResourceSetupDetailsSP->Active() || ResourceSetupDetailsSP->IsEmpty())
    return;
  storePicture(*ResourceSetupDetailsSP, "SetupImage", SetupPicture, fileName);
}

// Any answer but Yes leaves the row alone. Unlike storePicture this does not post: the field is
// emptied in the edit under way and is stored when the row itself is posted.
void TResourceDetailsFrm::askClearPicture(const QString &question, TDataSet &row, const char *field,
                                          QLabel *picture) {
  if (MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  row.FieldByName(QString::fromLatin1(field)).Clear();
  picture->clear();
}

// Called from data set events as well as from OpenRecord, so it must cope with a label not yet
// made and with a list that is closed or empty; in the latter cases the old picture is wiped.
void TResourceDetailsFrm::showSetupPicture() {
  if (!SetupPicture)
    return;
  if (ResourceSetupDetailsSP->Active() && !ResourceSetupDetailsSP->IsEmpty())
    MainDM->LoadImageFromBlob(ResourceSetupDetailsSP->FieldByName(u"SetupImage"), SetupPicture);
  else
    SetupPicture->clear();
}

void TResourceDetailsFrm::showTimeMode() {
  if (!TimeModeLbl)
    return;
  // The mode is not a stored field: a resource with booking times of its own is Custom, and one
  // without rows uses the default. Exactly one of the buttons is offered, to customise when there
  // are no rows and to reset when there are some.
  const bool custom = ResourceBookingTimeSP->Active() && !ResourceBookingTimeSP->IsEmpty();
  TimeModeLbl->setText(custom ? S("Custom") : S("Use Default"));
  CustomTimeBtn->setVisible(!custom);
  ResetBtn->setVisible(custom);
}

// Shows the code calculated from the service type, site and supplier of the record in its present
// state, including edits not yet posted. It writes only to the label, never to the record, and
// skips the calculation while the label is hidden.
void TResourceDetailsFrm::showAccountCode() {
  if (!AccountCodeLbl || AccountCodeLbl->isHidden())
    return;
  TDataSet &r = *ResourceDetailsSP;
  AccountCodeLbl->setText(HasRecord() ? MainDM->CalculateAccountCode(r.FieldByName(u"ServiceTypeID").AsInteger(),
                                                                     r.FieldByName(u"SiteID").AsInteger(),
                                                                     r.FieldByName(u"SupplierID").AsInteger(), 0)
                                      : QString());
}

// Gives the resource rows of its own by calling a procedure, after which they can be edited in the
// grid. Nothing happens while browsing or when the record has no key of at least 1.
void TResourceDetailsFrm::CustomiseAvailableTime() {
  if (FormState == fsBrowse || PrimaryID < 1)
    return;
  ReadNow(ResourceBookingTimeSP);
  // A row still being edited is settled before the procedure works on the same data; the Requery
  // below would otherwise meet an unfinished edit.
  ResourceBookingTimeSP->CheckBrowseMode();
  Session->Call(S("Resource_PopulateBookingTime_ByResourceID"), {{S("ResourceID"), PrimaryID}});
  // The procedure works in the database, behind the grid, so its rows show only after reading
  // again. showTimeMode then finds a list that is not empty and offers the reset button.
  ResourceBookingTimeSP->Requery();
  showTimeMode();
}

// The counterpart of CustomiseAvailableTime, with the same order of steps: settle the row, call
// the procedure, read again. Once the rows are gone the caption returns to Use Default.
void TResourceDetailsFrm::ClearAvailableTime() {
  if (FormState == fsBrowse || PrimaryID < 1)
    return;
  ReadNow(ResourceBookingTimeSP);
  ResourceBookingTimeSP->CheckBrowseMode();
  Session->Call(S("Resource_ClearBookingTime_ByResourceID"), {{S("ResourceID"), PrimaryID}});
  ResourceBookingTimeSP->Requery();
  showTimeMode();
}

void TResourceDetailsFrm::AddDependencies() {
  if (FormState == fsBrowse || PrimaryID < 1)
    return;
  // The candidates are read inside the edit, so that dependencies added
  // in it are not offered again.
  const std::unique_ptr<TADOStoredProc> candidates(
      NewStoredProc(nullptr, "DependListSP", "Resource_Depend_ListResource", Session->Connection()));
  OpenWith(*candidates, {{S("ResourceID"), PrimaryID}});
  // The width is worked out in whole numbers, 100 * 8 / 3 = 266, which fits in the dialog's width
  // of 360. The user may pick several resources, and the key of each comes back as picked.Key.
  TPickerDlg dialog({.ObjectName = S("DependDlg"),
                     .Title = S("Resource Dependencies"),
                     .GridName = S("DependGrid"),
                     .KeyField = S("ResourceID"),
                     .Columns = {{S("ResourceName"), 100 * kResourceGridChar / 3, S("Resource")}},
                     .PicksSeveral = true,
                     .Size = {360, 280}},
                    *candidates, this);
  // Nothing has been written up to this point, so cancelling needs no undoing.
  if (dialog.exec() != QDialog::Accepted)
    return;
  for (const TPickedRecord &picked : dialog.PickedRecords())
    Session->Call(S("Resource_AddDependency"), {{S("ResourceID"), PrimaryID}, {S("DependID"), picked.Key}});
  // The grid shows a dependency by looking up its DependID in this list. The candidates were read
  // just now while this list may be older, so it is refreshed first; otherwise a newly made
  // resource could appear without its name.
  ListResourceSP->Requery();
  ReadNow(ResourceDependSP);
  ResourceDependSP->Requery();
}

// Needs a current dependency row. The list is read before it is tested for being empty, so the
// test is made on the real rows.
void TResourceDetailsFrm::RemoveDependency() {
  if (FormState == fsBrowse || !ReadNow(ResourceDependSP) || ResourceDependSP->IsEmpty())
    return;
  if (MessageDlg(S("Are you sure you want to remove this resource dependency?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // Both keys come from the selected row, which names the pair to be removed. The row disappears
  // from the grid through the Requery, not through a Delete on the data set.
  Session->Call(S("Resource_RemoveDependency"),
                {{S("ResourceID"), ResourceDependSP->FieldByName(u"ResourceID").Value()},
                 {S("DependID"), ResourceDependSP->FieldByName(u"DependID").Value()}});
  ResourceDependSP->Requery();
}

// Called by the approval group list in place of a plain delete. The approvers are read first,
// because a list not yet read would look empty and let a group go that still has some.
void TResourceDetailsFrm::removeApprovalGroup(TDataSet &groups) {
  ReadNow(ResourceApprovalSP);
  if (ResourceApprovalSP->Active() && !ResourceApprovalSP->IsEmpty()) {
    MessageDlg(S("Can not delete selected group. Remove all approver from selected group, then try again."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // This box offers OK and Cancel, so the answer is compared with mrOk, where the other questions
  // in this form offer Yes and No and compare with mrYes.
  if (MessageDlg(S("Delete selected approval group?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk)
    return;
  groups.Delete();
}

// Makes the form known by its class name. Only the function that creates it is stored, so no form
// is built until one is asked for, and this has to run before the first such request.
void RegisterResourceForms() {
  RegisterFormClass(kResourceFormName, [] { return new TResourceDetailsFrm; });
}
