#include "FrmSiteDetails.h"

#include "ADODataSet.h"
#include "AddressFields.h"
#include "SiteAttributes.h"
#include "ChildList.h"
#include "DesktopOpen.h"
#include "DMMain.h"
#include "DlgEditBuildingLevelRoom.h"
#include "DMSetting.h"
#include "DlgMerge.h"
#include "DlgPostCodeSelect.h"
#include "DlgSelectSpace.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "KeyTreeModel.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "PictureFile.h"
#include "ProcCall.h"
#include "SiteLocksPage.h"
#include "SiteBudgetPage.h"
#include "SiteLeasePage.h"
#include "SiteContactsPage.h"
#include "SiteTenancyPage.h"
#include "SiteAuthorisationPage.h"
#include "SiteSchedulePage.h"
#include "SQLini.h"
#include "StateRightsTable.h"
#include "SubsystemHooks.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTableView>
#include <QTreeView>
#include <QUrl>

using namespace FormBuilder;

namespace {

const QString kFormName = QStringLiteral("TSiteDetailsFrm");
const QString kCompanyForm = QStringLiteral("TCompanyDetailsFrm");

// Company types of the site's company fields.
constexpr int kOwnerType = 6;
constexpr int kPropertyManagerType = 21;
constexpr int kUtilityType = 22;
constexpr int kLocalGovernmentType = 23;
// The building tree's key fields, by node kind.
const char *const kNodeKeyFields[] = {"SiteBuildingID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID"};
// A node's key in the building tree: "b1", "l2", "r3" by its kind.
QString treeKey(int kind, qint64 id) { return QChar(u"blr"[kind]) + QString::number(id); }

// An empty place of the form another part of the program fills.
QWidget *host(const char *name) {
  auto *widget = new QWidget;
  widget->setObjectName(S(name));
  return widget;
}

} // namespace

TSiteDetailsFrm::TSiteDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Site Details");
  LookupOpenRefusal = tr("Local lookup table can not open");
  WindowCaption = S("Site");
  FormPrimaryField = S("SiteID");
  TableName = S("Site");
  CaptionField = S("SiteName");
  ConnectionName = S("Site");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeletedRecordRefusal = tr("Can not edit record. Record has being deleted.");
  DeclareActionNoun(S("Site"));
  SiteConnection = FormConnection;

  declareData();
  // Made before the pages, which declare their rules on it too.
  StateRights = DeclareStateRights();
  // Merge and Map are listed in the form's Actions menu.
  MergeAction = DeclareAction({.Name = S("MergeAction"), .Text = S("Merge"), .Run = [this] { MergeActionExecute(); },
                               .ShownIn = ShownInMenu, .EnabledIn = InBrowse});
  MapAction = DeclareAction(
      {.Name = S("MapAction"), .Text = S("Map"), .Run = [this] { MapActionExecute(); }, .ShownIn = ShownInMenu});
  EditBuildingAction = DeclareAction({.Name = S("EditBuildingAction"), .Text = S("Edit Buildings"),
                                      .Run = [this] { EditBuildingActionExecute(); }, .EnabledIn = InEditing});
  ChangeBuildingPhotoAction = DeclareAction({.Name = S("ChangeBuildingPhotoAction"), .Text = S("Change"),
                                             .Run = [this] { ChangeBuildingPhotoActionExecute(); },
                                             .EnabledIn = InEditing});
  ClearBuildingPhotoAction = DeclareAction({.Name = S("ClearBuildingPhotoAction"), .Text = S("Clear"),
                                            .Run = [this] { ClearBuildingPhotoActionExecute(); },
                                            .EnabledIn = InEditing});
  OpenTenantCompanyAction = DeclareAction({.Name = S("OpenTenantCompanyAction"), .Text = S("Open Tenant Company"),
                                           .Run = [this] { OpenTenantCompanyActionExecute(); },
                                           .Category = S("TenantsGrid"),
                                           .Right = S("OpenCompanyDetailsAction")});
  OpenTenantCompanyContactAction = DeclareAction({.Name = S("OpenTenantCompanyContactAction"),
                                                  .Text = S("Open Tenant Contact"),
                                                  .Run = [this] { OpenTenantCompanyContactActionExecute(); },
                                                  .Category = S("TenantsGrid"),
                                                  .Right = S("OpenCompanyDetailsAction")});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  OpenBuildingDocumentAction = DeclareAction({.Name = S("OpenBuildingDocumentAction"),
                                              .Text = S("Open Document"),
                                              .Run = [this] { BuildingDocument->OpenDocumentDetails(); },
                                              .Category = S("BuildingDocumentGrid")});

  // Tenants belong to the building in focus, not to the site.
  Tenants = new TChildList(Session, SiteBuildingCompanySP,
                           {.TableName = S("SiteBuildingCompany"),
                            .KeyField = S("SiteBuildingCompanyID"),
                            .ParentField = S("SiteBuildingID"),
                            .Noun = S("SiteBuildingCompany"),
                            .DeleteQuestion = S("Are you sure you would like to delete the selected tenant?"),
                            .Master = SiteBuildingDetailsSP,
                            .MasterKey = S("SiteBuildingID")});
  SiteDetailsSP->AfterOpen = [this](TDataSet &ds) {
    reopenContacts(ListOwnerCompanyContactSP, ds.IsEmpty() ? QVariant() : ds.FieldByName(u"OwnerCompanyID").Value());
    reopenContacts(ListPMCompanyContactSP, ds.IsEmpty() ? QVariant() : ds.FieldByName(u"PMCompanyID").Value());
  };
  ListBuildingSP->AfterOpen = [this](TDataSet &) { ShowCoverage(); };
  ChainEvent(SiteBuildingDetailsSP->AfterOpen, [this](TDataSet &) { loadBuilding(); });
  // A room's attributes are those of its type: a new type shows its own.
  SiteBuildingLevelRoomSP->AfterOpen = [this](TDataSet &) { loadRoomAttributes(); };
  connect(SiteBuildingLevelRoomSP, &TDataSet::fieldChanged, this, [this](int field) {
    if (SiteBuildingLevelRoomSP->Fields(field).FieldName() == u"RoomTypeID")
      RunGuarded(this, [this] { loadRoomAttributes(); });
  });
  connect(SiteDetailsSP, &TDataSet::fieldChanged, this, &TSiteDetailsFrm::siteFieldChanged);
  connect(SiteBuildingDetailsSP, &TDataSet::fieldChanged, this, [this] { showTotalArea(); });

  buildSitePane();
  buildDetailPage();
  buildMoreDetailPage();
  SiteFieldInsp = new TAttributeInspector(SiteAttributes());
  BuildingFieldInsp = new TAttributeInspector(BuildingAttributes());
  AdditionalFieldInsp = new TAttributeInspector(RoomAttributes());
  for (TAttributeInspector *inspector : {SiteFieldInsp, BuildingFieldInsp, AdditionalFieldInsp})
    inspector->SetConnection(FormConnection);
  AttributeTS = Column{SiteFieldInsp}.Page(S("AttributeTS"));
  AddDetailsPage(AttributeTS, S("Attributes"));
  buildBuildingsPage();
  // Thousands of rooms are read and made nodes only for those who look; the
  // other pages' lists likewise wait for their page.
  ReadListsWhenShown();
  // The details page shows the buildings' coverage of the site.
  ReadAtOnce(ListBuildingSP);
  WhenPageShown(BuildingTS, [this] { BuildBuildingTree(); });
  addLaterPages();
  LocksPage = new TSiteLocksPage(this);
  BudgetPage = new TSiteBudgetPage(this);
  LeasePage = new TSiteLeasePage(this, BudgetPage);
  TenancyPage = new TSiteTenancyPage(this);
  ContactsPage = new TSiteContactsPage(this);
  CostsPage = new TSiteCostsPage(this);
  CommentsPage = new TSiteCommentsPage(this);
  hideSpaceFields();
  AuthorisationPage = new TSiteAuthorisationPage(this);
  SchedulePage = new TSiteSchedulePage(this);
  NotificationPage = DeclareNotificationsPage(this,
                                              {.Name = S("SiteNotificationPage"),
                                               .ListProcedure = S("JobNotification_List_BySiteID"),
                                               .CountProcedure = S("JobNotification_Count_BySiteID"),
                                               .KeyParam = S("SiteID")},
                                              {.Into = S("NotificationTS")});
  declareSaveSteps();
  StateRules->Follow([this](int state) {
    const bool editing = state != fsBrowse;
    AlarmCodeEdit->setReadOnly(!editing);
    for (TAttributeInspector *inspector : {SiteFieldInsp, BuildingFieldInsp, AdditionalFieldInsp})
      inspector->SetReadOnly(!editing);
  });
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(SiteDetailTS);
}

TSiteDetailsFrm::~TSiteDetailsFrm() = default;

void TSiteDetailsFrm::declareData() {
  SiteDetailsSP = DeclareMainDataSet("SiteDetailsSP", "Site_Details_BySiteID");
  // The buildings as the site's edit has them, uncommitted ones too.
  ListBuildingSP = DeclareRecordDataSet("ListBuildingSP", "Site_ListBuilding_BySiteID");
  BuildingLevelRoomListSP =
      NewStoredProc(this, "BuildingLevelRoomListSP", "Site_BuildingTreeList_BySiteID", FormConnection);
  SiteBuildingDetailsSP =
      NewStoredProc(this, "SiteBuildingDetailsSP", "SiteBuilding_Details_BySiteBuildingID", FormConnection);
  SiteBuildingLevelSP =
      NewStoredProc(this, "SiteBuildingLevelSP", "SiteBuildingLevel_Details_BySiteBuildingLevelID", FormConnection);
  SiteBuildingLevelRoomSP = NewStoredProc(this, "SiteBuildingLevelRoomSP",
                                          "SiteBuildingLevelRoom_Details_BySiteBuildingLevelRoomID", FormConnection);
  // The tenants follow the building in focus, and the contact list the
  // tenant's company: a new company clears the contact, or chooses the only
  // one it has.
  SiteBuildingCompanySP = Session->DeclareDependentList(
      S("SiteBuildingCompany_Details_BySiteBuildingID"),
      {.Source = SiteBuildingDetailsSP, .SourceField = S("SiteBuildingID")});
  SiteBuildingCompanySP->setObjectName(S("SiteBuildingCompanySP"));
  ListOwnerCompanyContactSP =
      NewStoredProc(this, "ListOwnerCompanyContactSP", "CompanyContact_List_ByCompanyID", MainDM->ADOConnection);
  ListPMCompanyContactSP =
      NewStoredProc(this, "ListPMCompanyContactSP", "CompanyContact_List_ByCompanyID", MainDM->ADOConnection);
  ListCompanyContactSP = Session->DeclareDependentList(S("CompanyContact_List_ByCompanyID"),
                                                      {.Source = SiteBuildingCompanySP,
                                                       .SourceField = S("CompanyID"),
                                                       .FollowsField = true,
                                                       .ClearOnChange = {S("CompanyContactID")},
                                                       .FillOnlyCandidate = S("CompanyContactID"),
                                                       .CandidateKey = S("CompanyContactID")});
  ListCompanyContactSP->setObjectName(S("ListCompanyContactSP"));

  ListCompanySP = DeclareLookup("ListCompanySP", "Company_List_All");
  ListTenantCompanySP = DeclareLookup("ListTenantCompanySP", "Company_List_Tenant");
  LU_RegionSP = DeclareLookup("LU_RegionSP", "LU_Region_All");
  ListStateSP = DeclareLookup("ListStateSP", "LU_State_All");
  LU_BuildingClassSP = DeclareLookup("LU_BuildingClassSP", "LU_BuildingClass_All");
  LU_RoomTypeSP = DeclareLookup("LU_RoomTypeSP", "LU_RoomType_All");
  LU_RoomUseSP = DeclareLookup("LU_RoomUseSP", "LU_RoomUse_All");
}

// --- pages ---------------------------------------------------------------------------

void TSiteDetailsFrm::buildSitePane() {
  TFormFields f(*Fields, this);
  QWidget *pane = FormBuilder::Header{f.Text(S("SiteName"), S("Site Name"), S("SiteNameEdit"))}.Page(S("SitePnl"),
                                                                                                 TemplateDetailsPanel);
  Parts().EnabledIn(pane, InEditing);
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, pane);
  auto *status = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout());
  for (const TBoundField &box : {f.Check(S("InActive"), S("Inactive"), S("InActiveCB")),
                                 f.Check(S("Brano"), S("Brano"), S("BranoCB")),
                                 f.Check(S("CertificateOfTitle"), S("Certificate of Title"), S("CertificateOfTitleCB"))}) {
    Parts().EnabledIn(box.Editor, InEditing);
    if (status)
      status->addWidget(box.Editor);
  }
}

void TSiteDetailsFrm::buildDetailPage() {
  TFormFields f(*Fields, this);
  const auto lookup = [&](const char *field, const char *label, TADOStoredProc *list, const char *key,
                          const char *text, const char *name) {
    return f.Lookup(S(field), S(label), list, S(key), {S(text)}, S(name));
  };
  // Companies of one type, searched on the server as the user types.
  const auto company = [&](const char *field, const char *label, int compType, const char *name) {
    return f.Search(S(field), S(label),
                    TListSearch{.Connection = MainDM->ADOConnection,
                                .Procedure = S("Company_Search_ByName"),
                                .KeyParam = S("HeldCompanyID"),
                                .Arguments = {{S("CompTypeID"), compType}}},
                    S("CompanyID"), {S("CompanyName")}, S(name));
  };
  // Captions that open the company (and contact) their field holds.
  const auto link = [](const TBoundField &field, const char *caption, const char16_t *company,
                       const char16_t *contact = nullptr) {
    return field.LinksTo(S(caption), {.Form = kCompanyForm,
                                      .KeyField = QString::fromUtf16(company),
                                      .Right = S("OpenCompanyDetailsAction"),
                                      .Part = contact ? S("Contact") : QString(),
                                      .PartKeyField = contact ? QString::fromUtf16(contact) : QString()});
  };
  const TBoundField owner = link(company("OwnerCompanyID", "Owner Company", kOwnerType, "OwnerCompanyIDcmb"),
                                 "OwnerCompanyLbl", u"OwnerCompanyID");
  const TBoundField pmCompany = link(company("PMCompanyID", "PM Company", kPropertyManagerType, "PMCompanyLookup"),
                                     "PMCompanyLbl", u"PMCompanyID");
  const TBoundField pmContact = link(
      lookup("PMContactID", "PM Contact", ListPMCompanyContactSP, "CompanyContactID", "FullName", "PMContactLookup"),
      "PMContactLbl", u"PMCompanyID", u"PMContactID");
  const TBoundField address = f.Memo(S("Address"), S("Address"), S("AddressEdit"));
  const TBoundField qjSite = f.Text(S("SiteID_QJ"), S("QJ Site"), S("SiteID_QJEdit"));
  const TBoundField propertyNumber = f.Text(S("PropertyNumber"), S("Property Number"), S("PropertyNumberEdit"));
  PropertyNumberEdit = propertyNumber.Editor;
  SiteCoverageEdit = new QLineEdit(this);
  SiteCoverageEdit->setObjectName(S("SiteCoverageEdit"));
  SiteCoverageEdit->setReadOnly(true);
  // The site's state is a key of the state list: its code filters the lists.
  auto *addressFields = new TAddressFields(this, *Fields, MainDM->ADOConnection,
                                     {.StateField = QString(),
                                      .SuburbName = S("SuburbLuCmb"),
                                      .PostcodeName = S("PostCodeLuCmb"),
                                      .StateCode = [this] {
                                        const TField *state = SiteDetailsSP->FindField(u"StateID");
                                        if (!state || state->IsNull() || !ListStateSP->Active())
                                          return QString();
                                        return ListStateSP->Lookup(S("StateID"), {state->Value()}, S("StateCode"))
                                            .toString();
                                      }});
  QWidget *panel =
      FormBuilder::Form{
          address,
          br,
          addressFields->Suburb,
          addressFields->Postcode.WithPicker(S("PickSitePostcodeBtn"), [this] { PickSitePostcode(); }),
          br,
          f.Lookup(S("StateID"), S("State"), ListStateSP, S("StateID"), {S("StateDesc")}, S("StateLuCmb"))
              .RenamedBy(S("StateLabel")),
          f.Text(S("Country"), S("Country"), S("CountryEdit")),
          br,
          lookup("RegionID", "Region", LU_RegionSP, "RegionID", "RegionDesc", "RegionLuCmb"),
          f.Text(S("CIM"), S("Site Code"), S("wwDBEdit3")),
          br,
          f.Text(S("ZoningRequirement"), S("Zoning Requirement"), S("ZoningRequirementEdit"))
              .RenamedBy(S("ZoningLabel")),
          f.Text(S("FolioNo"), S("Folio Number"), S("FolioNoEdit")).RenamedBy(S("FolioLabel")),
          br,
          f.Text(S("Volume"), S("Volume"), S("VolumeEdit")).RenamedBy(S("VolumeLabel")),
          f.Text(S("SiteSize"), S("Site Size"), S("SiteSizeEdit")).RenamedBy(S("SiteSizeLabel")),
          br,
          f.Number(S("SiteSQM"), S("Site SQM"), S("SiteSQMEdit")),
          S("Site Coverage (%)"),
          SiteCoverageEdit,
          br,
          owner,
          link(lookup("OwnerContactID", "Owner Contact", ListOwnerCompanyContactSP, "CompanyContactID", "FullName",
                      "OwnerContactIDcmb"),
               "OwnerContactLbl", u"OwnerCompanyID", u"OwnerContactID"),
          br,
          pmCompany,
          pmContact,
          br,
          link(company("ElectricityCompanyID", "Electricity Company", kUtilityType, "ElectricityCompanyIDcmb"),
               "ElectricityCompanyLbl", u"ElectricityCompanyID"),
          link(company("GasCompanyID", "Gas Company", kUtilityType, "GasCompanyIDcmb"), "GasCompanyLbl",
               u"GasCompanyID"),
          br,
          link(company("WaterCompanyID", "Water Company", kUtilityType, "WaterCompanyIDcmb"), "WaterCompanyLbl",
               u"WaterCompanyID"),
          link(company("LocalGovernmentAuthorityID", "Local Government", kLocalGovernmentType,
                       "LocalGovernmentAuthorityLuCmb"),
               "LocalGovernmentAuthorityLbl", u"LocalGovernmentAuthorityID"),
          br,
          propertyNumber,
          qjSite,
          br,
          spaceField(f, SiteDetailsSP, "VQNSiteSpaceDlg", "VQNSiteLbl"),
          br,
          st}
          .Page(S("SiteDetailPnl"));
  // Its two pairs a line stack on a small screen.
  TReflowGridLayout::Replace(panel);
  StateRights->Add({{.Target = qjSite.Editor, .In = InNoState},
                    {.Target = PropertyNumberEdit, .In = InEditing, .Rights = {S("EditPropertyNumber")}}});
  address.Editor->setMaximumHeight(60);
  connect(owner.As<TLookupComboBox>(), &TLookupComboBox::keyValueChosen, this,
          [this] { RunGuarded(this, [this] { ownerChosen(); }); });
  connect(pmCompany.As<TLookupComboBox>(), &TLookupComboBox::keyValueChosen, this,
          [this] { RunGuarded(this, [this] { pmCompanyChosen(); }); });
  // A contact the user chose, not one the PM company brought along.
  connect(pmContact.As<TLookupComboBox>(), &TLookupComboBox::keyValueChosen, this,
          [this] { m_pmContactChanged = FormState != fsBrowse; });
  SiteDetailTS = Column{Parts().EnabledIn(panel, InEditing)}.Page(S("SiteDetailTS"));
  AddDetailsPage(SiteDetailTS, S("Detail"));
}

void TSiteDetailsFrm::buildMoreDetailPage() {
  TFormFields f(*Fields, this);
  QWidget *panel =
      FormBuilder::Form{f.Text(S("PreviousOwner"), S("Previous Owner")), f.Text(S("SoldToCompany"), S("Sold To Company")),
           br, f.Money(S("PurchasePrice"), S("Purchase Price")), f.Date(S("PurchaseDate"), S("Purchase Date")), br,
           f.Money(S("DisposalPrice"), S("Disposal Price")), f.Date(S("DisposalDate"), S("Disposal Date")), br,
           f.Money(S("WrittenDownValue"), S("Written Down Value")),
           f.Date(S("DisposalSettlementDate"), S("Settlement Date")), br,
           f.Money(S("PurchaseNettPassRent"), S("Purchase Net Pass Rent")),
           f.Money(S("SaleNettPassRent"), S("Sales Net Pass Rent")), br,
           f.Money(S("PurchaseYield"), S("Purchase Yield")), f.Money(S("SaleYield"), S("Sales Yield")), br,
           f.Time(S("NormalHourStartTime"), S("Normal Hours Start")),
           f.Time(S("NormalHourEndTime"), S("Normal Hours End")), br,
           Group{S("Site Instructions"), {f.Memo(S("Instruction"), QString(), S("SiteInstructionMemo"))}}}
          .Page(S("MoreDetailPnl"));
  MoreDetailTS = Column{Parts().EnabledIn(panel, InEditing)}.Page(S("MoreDetailTS"));
  AddDetailsPage(MoreDetailTS, S("Detail 2"));
}

void TSiteDetailsFrm::buildBuildingsPage() {
  BuildingNodesMT = new TMemTable(this);
  BuildingNodesMT->setObjectName(S("BuildingNodesMT"));
  BuildingNodesMT->AddField(S("NodeKey"), TFieldType::ftString, 24);
  BuildingNodesMT->AddField(S("ParentKey"), TFieldType::ftString, 24);
  BuildingNodesMT->AddField(S("Kind"), TFieldType::ftInteger);
  for (const char *field : kNodeKeyFields)
    BuildingNodesMT->AddField(S(field), TFieldType::ftInteger);
  BuildingNodesMT->AddField(S("Caption"), TFieldType::ftString, 1024);
  BuildingNodesMT->Open();
  BuildingTree = Session->DeclareTree({.List = BuildingNodesMT,
                                       .KeyField = S("NodeKey"),
                                       .ParentField = S("ParentKey"),
                                       .TextFields = {S("Caption")},
                                       .TipField = S("Caption")});
  BuildingTV = new QTreeView(this);
  BuildingTV->setObjectName(S("BuildingTV"));
  BuildingTV->setHeaderHidden(true);
  BuildingTV->setMinimumWidth(220);
  BuildingTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BuildingTree->ShowIn(BuildingTV);
  BuildingPageCtrl = new QStackedWidget(this);
  BuildingPageCtrl->setObjectName(S("BuildingPageCtrl"));
  BuildingPanelTS = buildBuildingPage();
  LevelTS = buildLevelPage();
  RoomTS = buildRoomPage();
  for (QWidget *page : {BuildingPanelTS, LevelTS, RoomTS})
    BuildingPageCtrl->addWidget(page);
  connect(BuildingTV->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { treeFocusChanged(current); });
  // The tree above the pages on a narrow window.
  BuildingTS = Column{Row{Parts().Button(EditBuildingAction, S("EditBuildingBtn")), st},
                      Flow{BuildingTV, BuildingPageCtrl}}
                   .Page(S("BuildingTS"));
  AddDetailsPage(BuildingTS, S("Buildings"), ListBuildingSP);
}

QWidget *TSiteDetailsFrm::buildBuildingPage() {
  TPageParts parts = Parts();
  TFormFields f(*BindingsFor(SiteBuildingDetailsSP), this);
  BuildingPicture = new QLabel(this);
  BuildingPicture->setObjectName(S("BuildingPicture"));
  BuildingPicture->setFixedSize(200, 150);
  BuildingPicture->setFrameShape(QFrame::StyledPanel);
  BuildingPicture->setScaledContents(true);
  BuildingPicture->installEventFilter(this);
  BuildingTotalAreaEdit = new QLineEdit(this);
  BuildingTotalAreaEdit->setObjectName(S("BuildingTotalAreaEdit"));
  BuildingTotalAreaEdit->setReadOnly(true);
  QWidget *top = FormBuilder::Form{f.Text(S("BuildingName"), S("Building Name"), S("BuildingNameEdit")),
                      f.Check(S("InActive"), S("Inactive"), S("BuildingInActiveCB")), br,
                      f.Memo(S("Address"), S("Building Location"), S("BuildingAddressMemo"))}
                     .Page(S("BuildingDetailPnl"));
  QWidget *fields =
          FormBuilder::Form{f.Text(S("SiteBuildingID_QJ"), S("QJ Building"), S("SiteBuildingID_QJEdit")),
               spaceField(f, SiteBuildingDetailsSP, "VQNBuildingSpaceDlg", "VQNBuildingLbl"), br,
               Group{S("Lettable Area (sqm)"), {f.Number(S("NettLettableArea"), S("NLA")),
                                                f.Number(S("GrossLettableArea"), S("GLA"))}},
               Group{S("GPS"), {f.Number(S("GPSLatitude"), S("Lat")), f.Number(S("GPSLongitude"), S("Long"))}}, br,
               Group{S("Area (sqm)"), {f.Number(S("ResidentialArea"), S("Residential")),
                                       f.Number(S("RetailArea"), S("Retail")), br,
                                       f.Number(S("CommercialArea"), S("Commercial")),
                                       f.Number(S("PublicArea"), S("Public")), br, S("Total"), BuildingTotalAreaEdit}},
               Group{S("Valuation"), {f.Money(S("BuildingCost"), S("Cost")),
                                      f.Money(S("ReplacementCost"), S("Replacement"))}},
               br, f.Number(S("FootprintSQM"), S("Footprint"), S("FootprintEdit")),
               f.Check(S("Asbestos"), S("Asbestos Present")), f.Check(S("Brano"), S("Brano"), S("BuildingBranoCB")), st}
              .Emerge(this);
  fields->layout()->setContentsMargins(0, 0, 0, 0);
  // On a narrow window the fields go under the picture, and their two
  // columns stack.
  TReflowGridLayout::Replace(fields);
  QWidget *detail = Flow{Column{BuildingPicture, Row{parts.Button(ChangeBuildingPhotoAction, S("ChangeBuildingPhotoBtn")),
                                                     parts.Button(ClearBuildingPhotoAction, S("ClearBuildingPhotoBtn"))},
                                st},
                         fields}
                        .Page(S("BuildingDetailTS"));
  StateRights->Add({.Target = detail->findChild<QWidget *>(S("SiteBuildingID_QJEdit")), .In = InNoState});

  AlarmCodeEdit = new QLineEdit(this);
  AlarmCodeEdit->setObjectName(S("AlarmCodeEdit"));
  AlarmCodeEdit->setEchoMode(QLineEdit::Password);
  connect(AlarmCodeEdit, &QLineEdit::textEdited, this, [this] { m_alarmCodeChanged = true; });
  // Masked until asked for, so the code is not read over a shoulder.
  ShowAlarmCodeBtn = new QPushButton(tr("Show"), this);
  ShowAlarmCodeBtn->setObjectName(S("ShowAlarmCodeBtn"));
  ShowAlarmCodeBtn->setCheckable(true);
  connect(ShowAlarmCodeBtn, &QPushButton::toggled, this, [this](bool shown) {
    AlarmCodeEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  AlarmCodePnl = Row{S("Alarm Code"), AlarmCodeEdit, ShowAlarmCodeBtn}.Emerge();
  AlarmCodePnl->setObjectName(S("AlarmCodePnl"));
  QWidget *other =
      FormBuilder::Form{f.Number(S("FullTimeEquivalents"), S("FTE"), S("FTEEdit")),
           f.Lookup(S("BuildingClassID"), S("Class"), LU_BuildingClassSP, S("BuildingClassID"), {S("BuildingClassDesc")},
                    S("BuildingClassLuCmb")),
           br, f.Date(S("ConstructionDate"), S("Construction Date"), S("BuildingConstructionDatePicker")),
           f.Text(S("BuildingCode"), S("Building Code"), S("BuildingCodeEdit")), br,
           f.Date(S("ESMREportDate"), S("Annual ESM Rpt"), S("ESMReportDatePicker")),
           f.Number(S("PercentageLeased"), S("% Leased"), S("PercentageLeasedtEdit")), br,
           f.Number(S("NoOfCarPark"), S("Car Parks"), S("CarParkSpinEdit")), br,
           f.Check(S("AlarmPresent"), S("Alarm Present"), S("AlarmPresentCB")),
           br, f.Memo(S("OperationHours"), S("Operation Hours"), S("OperationHoursMemo")),
           f.Check(S("OwnerHoldsKey"), S("Owner Holds Key"), S("OwnerHoldKeyCB")), st}
          .Page(S("OtherDetailsPnl"));
  // Its two pairs a line stack on a small screen.
  TReflowGridLayout::Replace(other);

  TenantsGrid = parts.Grid({.Name = S("TenantsGrid"),
                            .DataSet = SiteBuildingCompanySP,
                            .Columns = {{.FieldName = S("CompanyID"),
                                         .Width = 220,
                                         .Caption = S("Company"),
                                         .LookupList = ListTenantCompanySP,
                                         .LookupKey = S("CompanyID"),
                                         .LookupText = S("CompanyName")},
                                        {.FieldName = S("CompanyContactID"),
                                         .Width = 200,
                                         .Caption = S("Contact"),
                                         .LookupList = ListCompanyContactSP,
                                         .LookupKey = S("CompanyContactID"),
                                         .LookupText = S("FullName")}},
                            .EditableIn = InEditing,
                            .Menu = {OpenTenantCompanyAction, OpenTenantCompanyContactAction}});
  BuildingTenantsTS = Column{parts.ListButtons(Tenants->NewAction, Tenants->DeleteAction,
                                               S("NewSiteBuildingCompanyBtn"), S("DeleteSiteBuildingCompanyBtn")),
                             TenantsGrid}
                          .Page(S("BuildingTenantsTS"));
  BuildingDocumentTS = new QWidget;
  BuildingDocumentTS->setObjectName(S("BuildingDocumentTS"));

  auto *inner = new QTabWidget(this);
  inner->setObjectName(S("BuildingDetailPageCtrl"));
  inner->addTab(parts.EnabledIn(detail, InEditing), S("Building Detail"));
  inner->addTab(Column{BuildingFieldInsp}.Page(S("BuildingAttributeTS")), S("Attributes"));
  inner->addTab(BuildingTenantsTS, S("Tenants (0)"));
  ShowCountOnTab(BuildingTenantsTS, S("Tenants"), SiteBuildingCompanySP);
  // The code may be revealed in browse too; it is read only there.
  inner->addTab(Column{parts.EnabledIn(other, InEditing), AlarmCodePnl}.Page(S("OtherDetailsTS")), S("Other Details"));
  inner->addTab(BuildingDocumentTS, S("Documents (0)"));
  BuildingDocument = new TDocument(this, {.Kind = BuildingDocumentKind, .Name = S("BuildingDocument"), .IsPrimary = false,
                                          .Page = BuildingDocumentTS, .Master = SiteBuildingDetailsSP,
                                          .MasterKey = S("SiteBuildingID")});
  return Column{parts.EnabledIn(top, InEditing), inner}.Page(S("BuildingPanelTS"));
}

QWidget *TSiteDetailsFrm::buildLevelPage() {
  TFormFields f(*BindingsFor(SiteBuildingLevelSP), this);
  QWidget *panel = FormBuilder::Form{f.Text(S("LevelNo"), S("Level No"), S("LevelNoEdit")),
                        f.Text(S("LevelDesc"), S("Description"), S("LevelDescEdit")), br,
                        f.Check(S("Brano"), S("Brano"), S("LevelBranoCB")), br,
                        spaceField(f, SiteBuildingLevelSP, "VQNLevelSpaceDlg", "VQNLevelLbl"), br, st}
                       .Page(S("BuildingLevelDetailsPnl"));
  return Column{Parts().EnabledIn(panel, InEditing)}.Page(S("LevelTS"));
}

QWidget *TSiteDetailsFrm::buildRoomPage() {
  TFormFields f(*BindingsFor(SiteBuildingLevelRoomSP), this);
  QWidget *panel =
      FormBuilder::Form{f.Text(S("RoomNo"), S("Room No"), S("RoomNoEdit")),
           f.Text(S("RoomDesc"), S("Description"), S("RoomDescEdit")), br,
           f.Text(S("KeyCode"), S("Key Code"), S("KeyCodeEdit")),
           f.Lookup(S("RoomTypeID"), S("Room Type"), LU_RoomTypeSP, S("RoomTypeID"), {S("RoomTypeDesc")},
                    S("RoomTypeLuCmb")),
           br,
           f.Lookup(S("RoomUseID"), S("Room Use"), LU_RoomUseSP, S("RoomUseID"), {S("RoomUseDesc")}, S("RoomUseLuCmb")),
           f.Number(S("RoomSize"), S("Room Size"), S("RoomSizeEdit")), br,
           f.Number(S("RoomHeight"), S("Room Height"), S("RoomHeightEdit")),
           f.Text(S("SiteBuildingLevelRoomID_QJ"), S("QJ Room"), S("RoomQJEdit")), br,
           f.Check(S("Brano"), S("Brano"), S("RoomBranoCB")), f.Check(S("InActive"), S("Inactive"), S("RoomInActiveCB")),
           br, spaceField(f, SiteBuildingLevelRoomSP, "VQNRoomSpaceDlg", "VQNRoomLbl")}
          .Page(S("RoomDetailPnl"));
  StateRights->Add({.Target = panel->findChild<QWidget *>(S("RoomQJEdit")), .In = InNoState});
  return Column{Parts().EnabledIn(panel, InEditing), AdditionalFieldInsp, st}.Page(S("RoomTS"));
}

// Tabs whose content other parts of the register bring: named and captioned
// in their place.
void TSiteDetailsFrm::addLaterPages() {
  struct Later {
    const char *name;
    const char *caption;
  };
  static constexpr Later pages[] = {{"SiteCostsTS", "Costs (0)"},         {"TabSheet1", "Locks"},
                                    {"ContactTS", "Contacts (0)"},        {"BudgetTS", "Budget"},
                                    {"TenancyTS", "Tenancy (0)"},         {"LeaseTS", "Lease"},
                                    {"AuthorisationTS", "Authorisation (0)"}, {"AttendanceTS", "Attendance (0)"},
                                    {"ScheduleDateTS", "Schedule Date"},  {"NotificationTS", "Notification (0)"}};
  for (const Later &later : pages) {
    QWidget *page = host(later.name);
    // Costs come before the buildings, the rest after them.
    if (QLatin1String(later.name) == QLatin1String("SiteCostsTS"))
      DetailsPageControl->insertTab(DetailsPageControl->indexOf(BuildingTS), page, S(later.caption));
    else
      AddDetailsPage(page, S(later.caption));
    if (QLatin1String(later.name) == QLatin1String("TenancyTS"))
      TenancyTS = page;
  }
  Document = new TDocument(this, {.Kind = SiteDocumentKind});
  DocumentTS = Document->Page();
  AddDetailsPage(host("CommentTS"), S("Comments (0)"));
  DetailsPageControl->setCurrentIndex(0);
}

void TSiteDetailsFrm::FormCreate() {
  TProjectTemplateMaintenanceFrm::FormCreate();
  if (CreationFailed())
    return;
  MapAction->setVisible(!(SettingDM ? SettingDM->GetStringSetting(1) : QString()).isEmpty());
  m_mayViewAlarmCode = hasRight("ViewAlarmCodeAction");
  AlarmCodePnl->setVisible(m_mayViewAlarmCode);
  loadBuilding();
}

// --- the record ----------------------------------------------------------------------

void TSiteDetailsFrm::SetPrimaryID(qint64 Value) {
  m_loading = true;
  // Rows of the building in focus belong to the site shown before.
  for (TADOStoredProc *set : {SiteBuildingCompanySP, SiteBuildingLevelRoomSP, SiteBuildingLevelSP, SiteBuildingDetailsSP})
    if (set->State() == TDataSetState::dsEdit || set->State() == TDataSetState::dsInsert)
      set->Cancel();
  m_alarmCodeChanged = false;
  // The tree is read when its page shows; another site's rows go now.
  if (Value != PrimaryID)
    clearBuildingTree();
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  // No site (a new one cancelled with no search results) is remembered as
  // such, so the next window opens on none.
  if (Value == -1 && MainDM->IniFile)
    RunGuarded(this, [this] { MainDM->IniFile->WriteInteger(FormCaption, S("LastID"), false, -1); });
  RunGuarded(this, [this] { SiteFieldInsp->Load(PrimaryID); });
  m_loading = false;
  ShowCoverage();
}

void TSiteDetailsFrm::AfterCommit(qint64 key) {
  TProjectTemplateMaintenanceFrm::AfterCommit(key);
  // Great Plains keeps its own copy of each site; it is sent once the site
  // is committed, so the transmission reads what was saved.
  if (MainDM->HasAccountingPackage() && MainDM->GetAccountingPackage() == GreatPlainsPackage)
    SubsystemHooks::RunTransmission(this, FormCaption, SiteTransmissionOperation, key);
}

void TSiteDetailsFrm::SetFormState(int State) {
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  m_pmContactChanged = false;
  loadAlarmCode();
}

void TSiteDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  TField &inactive = DataSet.FieldByName(u"InActive");
  if (inactive.IsNull())
    inactive.SetValue(false);
}

void TSiteDetailsFrm::declareSaveSteps() {
  // The rows of the node in focus and the site's name are checked before
  // anything of the save is written.
  DeclareSaveStep({.Name = S("Check building rows"), .Phase = TSavePhase::Validation, .Run = [this] {
                     for (auto [set, table] : {std::pair{SiteBuildingDetailsSP, "SiteBuilding"},
                                               {SiteBuildingLevelSP, "SiteBuildingLevel"},
                                               {SiteBuildingLevelRoomSP, "SiteBuildingLevelRoom"}}) {
                       if (!set->Active() || set->IsEmpty())
                         continue;
                       set->CheckBrowseMode();
                       if (!ValidateDataSet(*set, S(table), false, true))
                         return false;
                     }
                     return true;
                   }, .NamedInErrors = false});
  DeclareSaveStep({.Name = S("Check site name"), .Phase = TSavePhase::Validation, .Order = 1, .Run = [this] {
                     if (!SiteDetailsSP->FieldByName(u"SiteName").AsString().trimmed().isEmpty())
                       return true;
                     MessageDlg(tr("Site Name can not be blank."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                     return false;
                   }});
  DeclareSaveStep({.Name = S("Give leases to the PM contact"), .Phase = TSavePhase::BeforePost, .Run = [this] {
                     if (m_pmContactChanged) {
                       Session->Call(S("Site_UpdateLeaseController_BySiteIDPMID"),
                                     {{S("PMID"), SiteDetailsSP->FieldByName(u"PMContactID").Value()},
                                      {S("SiteID"), PrimaryID}});
                       m_pmContactChanged = false;
                     }
                     return true;
                   }, .NamedInErrors = false});
  DeclareSaveStep({.Name = S("Store alarm code"), .Phase = TSavePhase::BeforePost, .Order = 10, .Run = [this] {
                     storeAlarmCode();
                     return true;
                   }, .NamedInErrors = false});
  DeclareSaveStep({.Name = S("Store attributes"), .Phase = TSavePhase::BeforePost, .Order = 30, .Run = [this] {
                     for (TAttributeInspector *inspector : {SiteFieldInsp, BuildingFieldInsp, AdditionalFieldInsp})
                       inspector->Flush();
                     return true;
                   }, .NamedInErrors = false});
}

bool TSiteDetailsFrm::hasRight(const char *action) const {
  return MainDM->HasActionRight(S(action), kFormName, MainDM->UserID);
}

void TSiteDetailsFrm::reopen(TADOStoredProc *set, const char *param, const QVariant &key) {
  OpenWith(*set, {{S(param), key}});
}

void TSiteDetailsFrm::reopenContacts(TADOStoredProc *list, const QVariant &companyId) {
  RunGuarded(this, [&] { reopen(list, "CompanyID", companyId.isNull() ? QVariant(-1) : companyId); });
}

void TSiteDetailsFrm::siteFieldChanged(int field) {
  if (m_loading || FormState == fsBrowse || !SiteDetailsSP->Active())
    return;
  const QString name = SiteDetailsSP->Fields(field).FieldName();
  const auto is = [&name](const char *column) { return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0; };
  if (is("Address") || is("Suburb") || is("PostCode") || is("StateID")) {
    SiteDetailsSP->FieldByName(u"GPSLatitude").Clear();
    SiteDetailsSP->FieldByName(u"GPSLongitude").Clear();
  } else if (is("OwnerCompanyID")) {
    reopenContacts(ListOwnerCompanyContactSP, SiteDetailsSP->FieldByName(u"OwnerCompanyID").Value());
    SiteDetailsSP->FieldByName(u"OwnerContactID").Clear();
  } else if (is("PMCompanyID")) {
    reopenContacts(ListPMCompanyContactSP, SiteDetailsSP->FieldByName(u"PMCompanyID").Value());
    SiteDetailsSP->FieldByName(u"PMContactID").Clear();
  } else if (is("SiteSQM")) {
    ShowCoverage();
  } else if (is("InActive") && SiteDetailsSP->FieldByName(u"InActive").AsBoolean()) {
    // Asked after the change has been written, as the box shows it.
    QMetaObject::invokeMethod(this, [this] { RunGuarded(this, [this] { inactiveTicked(); }); }, Qt::QueuedConnection);
  }
}

void TSiteDetailsFrm::inactiveTicked() {
  if (FormState == fsBrowse || !SiteDetailsSP->FieldByName(u"InActive").AsBoolean())
    return;
  if (MessageDlg(tr("Marking this site inactive will also mark Leases, Contracts and Schedules attached to "
                    "inactive.\r\nAre you sure you want to mark this site as inactive?"),
                 TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk) {
    if (SiteDetailsSP->State() == TDataSetState::dsBrowse)
      SiteDetailsSP->Edit();
    SiteDetailsSP->FieldByName(u"InActive").SetValue(false);
    return;
  }
  // In the site's transaction: Save commits it, Cancel undoes it.
  Session->Call(S("Site_MarkAttachedRecordInactive"), {{S("SiteID"), PrimaryID}});
  if (SiteBuildingDetailsSP->Active() && SiteBuildingDetailsSP->State() == TDataSetState::dsBrowse)
    SiteBuildingDetailsSP->Refresh();
}

void TSiteDetailsFrm::ownerChosen() {
  if (FormState == fsBrowse)
    return;
  const QString number = Session
                             ->Call(S("Site_GetPropertyNumber_ByOwnerCompanyID"),
                                    {{S("CompanyID"), SiteDetailsSP->FieldByName(u"OwnerCompanyID").Value()}})
                             .Value(S("PropertyNumber"))
                             .toString();
  if (SiteDetailsSP->State() == TDataSetState::dsBrowse)
    SiteDetailsSP->Edit();
  SiteDetailsSP->FieldByName(u"PropertyNumber").SetValue(number);
  if (ListOwnerCompanyContactSP->Active() && ListOwnerCompanyContactSP->RecordCount() == 1)
    SiteDetailsSP->FieldByName(u"OwnerContactID")
        .SetValue(ListOwnerCompanyContactSP->FieldByName(u"CompanyContactID").Value());
}

void TSiteDetailsFrm::pmCompanyChosen() {
  if (FormState == fsBrowse || !ListPMCompanyContactSP->Active() || ListPMCompanyContactSP->RecordCount() != 1)
    return;
  if (SiteDetailsSP->State() == TDataSetState::dsBrowse)
    SiteDetailsSP->Edit();
  SiteDetailsSP->FieldByName(u"PMContactID").SetValue(ListPMCompanyContactSP->FieldByName(u"CompanyContactID").Value());
}

QString TSiteDetailsFrm::CoverageText(double footprints, double siteSquareMetres) {
  const double coverage = siteSquareMetres > 0 ? footprints / siteSquareMetres * 100.0 : 0.0;
  return QString::number(coverage, 'f', 2);
}

void TSiteDetailsFrm::ShowCoverage() {
  if (!SiteCoverageEdit)
    return;
  double footprints = 0;
  if (ListBuildingSP->Active())
    if (const TField *footprint = ListBuildingSP->FindField(u"FootprintSQM"))
      for (int row = 0; row < ListBuildingSP->RecordCount(); ++row)
        if (!ListBuildingSP->IsNullAt(row, footprint->Index()))
          footprints += ListBuildingSP->ValueAt(row, footprint->Index()).toDouble();
  const bool site = SiteDetailsSP->Active() && !SiteDetailsSP->IsEmpty();
  SiteCoverageEdit->setText(CoverageText(footprints, site ? SiteDetailsSP->FieldByName(u"SiteSQM").AsFloat() : 0.0));
}

// --- the building tree ----------------------------------------------------------------

QVariant TSiteDetailsFrm::nodeValue(const QModelIndex &node, const QString &field) const {
  const int row = BuildingTree->ListRowOf(node);
  return row < 0 ? QVariant() : BuildingNodesMT->ValueAt(row, BuildingNodesMT->FieldByName(field).Index());
}

int TSiteDetailsFrm::FocusedNodeKind() const {
  const QModelIndex node = BuildingTV->currentIndex();
  return node.isValid() ? nodeValue(node, S("Kind")).toInt() : -1;
}

int TSiteDetailsFrm::FocusedKey(int kind) const {
  return nodeValue(BuildingTV->currentIndex(), S(kNodeKeyFields[kind])).toInt();
}

QModelIndex TSiteDetailsFrm::findNode(int kind, qint64 key) const { return BuildingTree->IndexOf(treeKey(kind, key)); }

bool TSiteDetailsFrm::FocusNode(int kind, qint64 key) {
  DetailsPageControl->setCurrentWidget(BuildingTS);
  const QModelIndex node = findNode(kind, key);
  if (!node.isValid())
    return false;
  BuildingTV->setCurrentIndex(node);
  return BuildingTV->currentIndex() == node;
}

void TSiteDetailsFrm::clearBuildingTree() {
  const QSignalBlocker quiet(BuildingTV->selectionModel());
  BuildingNodesMT->EmptyTable();
  m_shownNode = QPersistentModelIndex();
  for (TADOStoredProc *set : {SiteBuildingCompanySP, SiteBuildingLevelRoomSP, SiteBuildingLevelSP, SiteBuildingDetailsSP})
    set->Close();
}

void TSiteDetailsFrm::BuildBuildingTree() {
  const int kind = FocusedNodeKind() < 0 ? nkBuilding : FocusedNodeKind();
  const int key = FocusedKey(kind);
  const bool wasLoading = m_loading;
  m_loading = true;
  QModelIndex target;
  {
    const QSignalBlocker quiet(BuildingTV->selectionModel());
    m_shownNode = QPersistentModelIndex();
    QString targetKey;
    {
      // The tree follows the rows once, when they are all in: thousands of
      // rooms told to it one by one take long.
      BuildingNodesMT->DisableControls();
      const auto resume = qScopeGuard([this] { BuildingNodesMT->EnableControls(); });
      BuildingNodesMT->EmptyTable();
      reopen(BuildingLevelRoomListSP, "SiteID", PrimaryID);
      const auto node = [this, kind, key, &targetKey](int nodeKind, const QString &caption, int b, int l, int r) {
        const int keys[] = {b, l, r};
        const QString nodeKey = treeKey(nodeKind, keys[nodeKind]);
        BuildingTree->AppendNode(
            {{S("NodeKey"), nodeKey},
             {S("ParentKey"), nodeKind == nkBuilding ? QVariant() : treeKey(nodeKind - 1, keys[nodeKind - 1])},
             {S("Kind"), nodeKind},
             {S(kNodeKeyFields[0]), b},
             {S(kNodeKeyFields[1]), l},
             {S(kNodeKeyFields[2]), r},
             {S("Caption"), caption}});
        if (kind == nodeKind && key == keys[nodeKind])
          targetKey = nodeKey;
      };
      TADOStoredProc &rows = *BuildingLevelRoomListSP;
      const TField &buildingID = rows.FieldByName(u"SiteBuildingID"), &buildingName = rows.FieldByName(u"BuildingName");
      const TField &levelID = rows.FieldByName(u"SiteBuildingLevelID"), &levelName = rows.FieldByName(u"LevelDescription");
      const TField &roomID = rows.FieldByName(u"SiteBuildingLevelRoomID"), &roomName = rows.FieldByName(u"RoomDescription");
      int buildingKey = -1, levelKey = -1, roomKey = -1;
      for (rows.First(); !rows.Eof(); rows.Next()) {
        const int b = buildingID.AsInteger();
        if (b != buildingKey) {
          node(nkBuilding, buildingName.AsString(), b, 0, 0);
          buildingKey = b;
          levelKey = -1;
        }
        if (levelID.IsNull())
          continue;
        const int l = levelID.AsInteger();
        if (l != levelKey) {
          node(nkLevel, levelName.AsString(), b, l, 0);
          levelKey = l;
          roomKey = -1;
        }
        if (roomID.IsNull())
          continue;
        const int r = roomID.AsInteger();
        if (r != roomKey) {
          node(nkRoom, roomName.AsString(), b, l, r);
          roomKey = r;
        }
      }
      rows.Close();
    }
    target = targetKey.isEmpty() ? BuildingTree->index(0, 0) : BuildingTree->IndexOf(targetKey);
    for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
      BuildingTV->expand(up);
  }
  BuildingPageCtrl->setVisible(target.isValid());
  if (target.isValid()) {
    BuildingTV->setCurrentIndex(target);
    treeFocusChanged(target);
  } else {
    BuildingPageCtrl->setCurrentWidget(BuildingPanelTS);
    reopen(SiteBuildingDetailsSP, "SiteBuildingID", QVariant());
  }
  m_loading = wasLoading;
}

// Validates the row of the node losing the focus; false keeps the focus.
bool TSiteDetailsFrm::leaveNode(const QModelIndex &node) {
  ClearValidationMessages();
  if (!node.isValid() || FormState == fsBrowse)
    return true;
  const int kind = nodeValue(node, S("Kind")).toInt();
  TADOStoredProc *set = kind == nkBuilding ? SiteBuildingDetailsSP : kind == nkLevel ? SiteBuildingLevelSP
                                                                                     : SiteBuildingLevelRoomSP;
  if (!set->Active() || set->IsEmpty())
    return true;
  TFieldBindings *bindings = BindingsFor(set);
  if (!bindings->CheckValid() || !bindings->Commit())
    return false;
  const char *table = kind == nkBuilding ? "SiteBuilding" : kind == nkLevel ? "SiteBuildingLevel"
                                                                            : "SiteBuildingLevelRoom";
  if (!ValidateDataSet(*set, S(table), false, true))
    return false;
  set->CheckBrowseMode();
  if (kind == nkBuilding)
    storeAlarmCode();
  return true;
}

void TSiteDetailsFrm::treeFocusChanged(const QModelIndex &current) {
  if (!current.isValid() || m_shownNode == current)
    return;
  bool left = true;
  RunGuarded(this, [&] { left = leaveNode(m_shownNode); });
  if (!left) {
    const QSignalBlocker quiet(BuildingTV->selectionModel());
    BuildingTV->setCurrentIndex(m_shownNode);
    return;
  }
  m_shownNode = current;
  const int kind = nodeValue(current, S("Kind")).toInt();
  RunGuarded(this, [&] {
    switch (kind) {
    case nkBuilding:
      BuildingPageCtrl->setCurrentWidget(BuildingPanelTS);
      reopen(SiteBuildingDetailsSP, "SiteBuildingID", nodeValue(current, S("SiteBuildingID")));
      break;
    case nkLevel:
      BuildingPageCtrl->setCurrentWidget(LevelTS);
      reopen(SiteBuildingLevelSP, "SiteBuildingLevelID", nodeValue(current, S("SiteBuildingLevelID")));
      break;
    default:
      BuildingPageCtrl->setCurrentWidget(RoomTS);
      reopen(SiteBuildingLevelRoomSP, "SiteBuildingLevelRoomID", nodeValue(current, S("SiteBuildingLevelRoomID")));
      break;
    }
  });
}

void TSiteDetailsFrm::loadBuilding() {
  if (!BuildingPicture)
    return;
  const bool any = SiteBuildingDetailsSP->Active() && !SiteBuildingDetailsSP->IsEmpty();
  const QVariant key = any ? SiteBuildingDetailsSP->FieldByName(u"SiteBuildingID").Value() : QVariant(-1);
  showPhoto();
  showTotalArea();
  loadAlarmCode();
  RunGuarded(this, [&] { BuildingFieldInsp->Load(any ? key : QVariant()); });
}

void TSiteDetailsFrm::loadRoomAttributes() {
  const bool any = SiteBuildingLevelRoomSP->Active() && !SiteBuildingLevelRoomSP->IsEmpty();
  if (!any) {
    AdditionalFieldInsp->Load(QVariant());
    return;
  }
  AdditionalFieldInsp->Load(SiteBuildingLevelRoomSP->FieldByName(u"SiteBuildingLevelRoomID").Value(),
                            SiteBuildingLevelRoomSP->FieldByName(u"RoomTypeID").Value());
}

void TSiteDetailsFrm::showTotalArea() {
  if (!BuildingTotalAreaEdit)
    return;
  double total = 0;
  if (SiteBuildingDetailsSP->Active() && !SiteBuildingDetailsSP->IsEmpty())
    for (const char16_t *area : {u"ResidentialArea", u"RetailArea", u"CommercialArea", u"PublicArea"})
      total += SiteBuildingDetailsSP->FieldByName(area).AsFloat();
  BuildingTotalAreaEdit->setText(QString::number(total, 'f', 2));
}

void TSiteDetailsFrm::GotoBuilding(qint64 SiteBuildingID) {
  DetailsPageControl->setCurrentWidget(BuildingTS);
  FocusNode(nkBuilding, SiteBuildingID);
}

void TSiteDetailsFrm::GotoTenancy(qint64 SiteTenancyID) {
  DetailsPageControl->setCurrentWidget(TenancyTS);
  TenancyPage->Locate(SiteTenancyID);
}

void TSiteDetailsFrm::EditBuildingActionExecute() {
  if (FormState == fsBrowse)
    return;
  for (TADOStoredProc *set : {SiteBuildingCompanySP, SiteBuildingLevelRoomSP, SiteBuildingLevelSP, SiteBuildingDetailsSP})
    if (set->Active() && BindingsFor(set)->Commit())
      set->CheckBrowseMode();
  storeAlarmCode();
  TEditBuildingLevelRoomDlg dialog(this);
  dialog.OpenSite(FormConnection, PrimaryID);
  if (dialog.exec() != QDialog::Accepted)
    return;
  ListBuildingSP->Refresh();
  BuildBuildingTree();
}

// --- photo ---------------------------------------------------------------------------

void TSiteDetailsFrm::showPhoto() {
  BuildingPicture->clear();
  if (SiteBuildingDetailsSP->Active() && !SiteBuildingDetailsSP->IsEmpty())
    MainDM->LoadImageFromBlob(SiteBuildingDetailsSP->FieldByName(u"BuildingPhoto"), BuildingPicture);
}

void TSiteDetailsFrm::ChangeBuildingPhoto(const QString &fileName) {
  if (!SiteBuildingDetailsSP->Active() || SiteBuildingDetailsSP->IsEmpty())
    return;
  const QImage image = LoadPictureFile(fileName);
  if (SiteBuildingDetailsSP->State() == TDataSetState::dsBrowse)
    SiteBuildingDetailsSP->Edit();
  SiteBuildingDetailsSP->FieldByName(u"BuildingPhoto").SetValue(MainDM->ImageToJpegStream(image));
  SiteBuildingDetailsSP->Post();
  showPhoto();
}

void TSiteDetailsFrm::ChangeBuildingPhotoActionExecute() {
  const QString file = QFileDialog::getOpenFileName(
      this, QString(), QString(),
      S("Bitmap Files (*.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;All (*.bmp *.jpg *.jpeg)"));
  if (!file.isEmpty())
    ChangeBuildingPhoto(file);
}

void TSiteDetailsFrm::ClearBuildingPhotoActionExecute() {
  if (!SiteBuildingDetailsSP->Active() || SiteBuildingDetailsSP->IsEmpty())
    return;
  if (MessageDlg(tr("Are you sure you would like to remove the picture from this building?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  if (SiteBuildingDetailsSP->State() == TDataSetState::dsBrowse)
    SiteBuildingDetailsSP->Edit();
  SiteBuildingDetailsSP->FieldByName(u"BuildingPhoto").Clear();
  BuildingPicture->clear();
}

QString TSiteDetailsFrm::OpenBuildingPhoto() {
  if (!SiteBuildingDetailsSP->Active() || SiteBuildingDetailsSP->IsEmpty() ||
      SiteBuildingDetailsSP->FieldByName(u"BuildingPhoto").IsNull())
    return {};
  // In the program's own folder, readable by this user only.
  const QString path = MainDM->GetTempFolder() + QStringLiteral("Building_%1.jpg").arg(PrimaryID);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(SiteBuildingDetailsSP->FieldByName(u"BuildingPhoto").AsBytes()) < 0)
    throw Exception(tr("The photo could not be written to ") + path);
  file.close();
  const QUrl url = QUrl::fromLocalFile(path);
  if (!(MainDM->OpenUrl ? MainDM->OpenUrl(url) : OpenOnDesktop(url)))
    throw Exception(tr("No program was found to open the photo."));
  return path;
}

bool TSiteDetailsFrm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == BuildingPicture && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded(this, [this] { OpenBuildingPhoto(); });
    return true;
  }
  return TProjectTemplateMaintenanceFrm::eventFilter(watched, event);
}

// --- alarm code ----------------------------------------------------------------------

void TSiteDetailsFrm::loadAlarmCode() {
  if (!AlarmCodeEdit)
    return;
  AlarmCodeEdit->clear();
  m_alarmCodeChanged = false;
  ShowAlarmCodeBtn->setChecked(false);
  if (!m_mayViewAlarmCode || !SiteBuildingDetailsSP->Active() || SiteBuildingDetailsSP->IsEmpty())
    return;
  RunGuarded(this, [this] {
    const QVariant code =
        Session
            ->Call(S("SiteBuilding_AlarmCode_Get"),
                   {{S("SiteBuildingID"), SiteBuildingDetailsSP->FieldByName(u"SiteBuildingID").AsInteger()}})
            .Value(S("@RETURN_VALUE"));
    if (!code.isNull())
      AlarmCodeEdit->setText(code.toString());
  });
}

void TSiteDetailsFrm::storeAlarmCode() {
  if (!m_alarmCodeChanged || FormState == fsBrowse || !SiteBuildingDetailsSP->Active() ||
      SiteBuildingDetailsSP->IsEmpty())
    return;
  Session->Call(S("SiteBuilding_AlarmCode_Set"),
                {{S("SiteBuildingID"), SiteBuildingDetailsSP->FieldByName(u"SiteBuildingID").Value()},
                 {S("AlarmCode"), AlarmCodeEdit->text()}});
  m_alarmCodeChanged = false;
}

// --- other records -------------------------------------------------------------------

void TSiteDetailsFrm::MergeActionExecute() {
  TMergeDlg dialog(this);
  dialog.SetMergeType(TMergeDlg::mtSite);
  if (PrimaryID > 0)
    dialog.SetKeys(PrimaryID, PrimaryID);
  dialog.exec();
  // A site merged into another is gone: the form shows the master.
  if (dialog.Merged())
    SetPrimaryID(dialog.Follow(PrimaryID));
}

void TSiteDetailsFrm::MapActionExecute() {
  if (!SiteDetailsSP->Active() || SiteDetailsSP->IsEmpty())
    return;
  if (DetailsPageControl->currentWidget() != BuildingTS) {
    MainDM->OpenMapLink(PrimaryID, 0, 0);
    return;
  }
  const int kind = FocusedNodeKind();
  if (kind < 0)
    return;
  MainDM->OpenMapLink(PrimaryID, FocusedKey(nkBuilding), kind == nkRoom ? FocusedKey(nkRoom) : 0);
}

void TSiteDetailsFrm::OpenTenantCompanyActionExecute() {
  if (!SiteBuildingCompanySP->Active() || SiteBuildingCompanySP->IsEmpty())
    return;
  OpenRecordFormOnRecord(kCompanyForm, SiteBuildingCompanySP->FieldByName(u"CompanyID").AsLargeInt());
}

void TSiteDetailsFrm::OpenTenantCompanyContactActionExecute() {
  if (!SiteBuildingCompanySP->Active() || SiteBuildingCompanySP->IsEmpty())
    return;
  const qint64 contact = SiteBuildingCompanySP->FieldByName(u"CompanyContactID").AsLargeInt();
  TOpenedForm form = OpenRecordFormOnRecord(kCompanyForm, SiteBuildingCompanySP->FieldByName(u"CompanyID").AsLargeInt());
  if (contact > 0)
    form.Goto(QStringLiteral("Contact"), contact);
}

void RegisterSiteForms() {
  RegisterFormClass(kFormName, [] { return new TSiteDetailsFrm; });
}

void TSiteDetailsFrm::PickSitePostcode() {
  if (FormState == fsBrowse || !SiteDetailsSP->Active() || SiteDetailsSP->IsEmpty())
    return;
  QString stateCode;
  if (!SiteDetailsSP->FieldByName(u"StateID").IsNull() &&
      ListStateSP->Locate(S("StateID"), SiteDetailsSP->FieldByName(u"StateID").Value()))
    stateCode = ListStateSP->FieldByName(u"StateCode").AsString();
  const std::optional<TPickedAddress> picked =
      PickAddress(this, {SiteDetailsSP->FieldByName(u"Suburb").AsString(),
                         SiteDetailsSP->FieldByName(u"PostCode").AsString(), stateCode});
  if (!picked)
    return;
  if (SiteDetailsSP->State() == TDataSetState::dsBrowse)
    SiteDetailsSP->Edit();
  SiteDetailsSP->FieldByName(u"Suburb").SetValue(picked->Suburb);
  SiteDetailsSP->FieldByName(u"PostCode").SetValue(picked->Postcode);
  if (!picked->State.isEmpty() && ListStateSP->Locate(S("StateCode"), picked->State))
    SiteDetailsSP->FieldByName(u"StateID").SetValue(ListStateSP->FieldByName(u"StateID").Value());
  else
    SiteDetailsSP->FieldByName(u"StateID").Clear();
}

// --- space links ----------------------------------------------------------------------

TBoundField TSiteDetailsFrm::spaceField(TFormFields &f, TDataSet *record, const char *picker, const char *label) {
  TBoundField field = f.Number(S("VQNID"), S("Mirefal Space"), S(picker));
  // Chosen from the list, never typed.
  StateRights->Add({.Target = field.Editor, .In = InNoState});
  field.Editor->setMinimumWidth(80);
  auto *button = Parts().Button(S(picker) + S("Btn"), S("..."), [this, record] { PickSpace(record); }, InEditing);
  button->setMaximumWidth(32);
  auto *editor = new QWidget(this);
  editor->setObjectName(S(picker) + S("Pnl"));
  auto *box = new QHBoxLayout(editor);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(field.Editor);
  box->addWidget(button);
  TBoundField placed{field.Label, editor, field.Binding};
  // Its caption, named for the options, is the one the layout makes.
  placed.CaptionName = S(label);
  m_spaceFields.push_back(placed);
  return placed;
}

void TSiteDetailsFrm::hideSpaceFields() {
  const bool linked = !MainDM->GetProgramSetting(S("VQNClientID")).trimmed().isEmpty();
  for (const TBoundField &field : m_spaceFields) {
    if (QLabel *caption = field.Caption())
      caption->setVisible(linked);
    field.Editor->setVisible(linked);
  }
}

void TSiteDetailsFrm::PickSpace(TDataSet *record) {
  if (FormState == fsBrowse || !record->Active() || record->IsEmpty())
    return;
  TSelectSpaceDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  if (record->State() == TDataSetState::dsBrowse)
    record->Edit();
  const int space = dialog.GetSpaceID();
  record->FieldByName(u"VQNID").SetValue(space > 0 ? QVariant(space) : QVariant());
}
