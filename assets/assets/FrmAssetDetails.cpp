/*
 * Shows and edits one asset with its components, certificates, depreciation rates and other detail
 * pages. The constructor declares the data sets, builds pages bound to them, and then declares the
 * save steps, field reactions and state rights that refer to both. SetPrimaryID moves the form to
 * another asset and refreshes what no field binding covers: attributes, child assets, purchase
 * order, system group and parent filter. While editing, a changed field triggers its declared
 * reaction, which may write other fields; m_ownerGuard keeps owner and owner contact from undoing
 * each other. Choosing an asset type posts the row at once.
 */
#include "FrmAssetDetails.h"

#include "ADODataSet.h"
#include "AssetInfoPages.h"
#include "AssetPicturePage.h"
#include "AssetReadingsPage.h"
#include "AssetTestTagPage.h"
#include "AttributeInspector.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DlgSelectAssetType.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

// Serves as the object name and as the name the form is registered under. The parent asset link in
// buildDetail1 spells the same name out, so the two have to stay equal.
const QString kFormName = QStringLiteral("TAssetDetailsFrm");
// Company types of the parties.
constexpr int kServiceProviderType = 2;
constexpr int kSupplierType = 3;
constexpr int kOwnerType = 6;
constexpr int kManufacturerType = 24;
constexpr int kInstallerType = 25;


// The asset type's combo: its drop-down is the asset type picker, which
// needs the site first.
class TAssetTypeCombo : public TLookupComboBox {
public:
  TAssetTypeCombo(QWidget *parent, std::function<void()> pick) : TLookupComboBox(parent), m_pick(std::move(pick)) {}
  // The base class is deliberately not called, so the combo's own list never drops down; the pick
  // callback takes its place. A read-only combo does nothing.
  void showPopup() override {
    if (!IsReadOnly())
      RunGuarded(window(), m_pick);
  }

private:
  std::function<void()> m_pick;
};

// A caption that opens a record: the form, the main-window right it needs,
// the field of the asset row (or of the contract list) with its key, and a
// part of the record to go to. It is enabled only while it can be followed.
TLinkDecl AssetLink(const char *form, const char *right, const char *keyField, const char *part = nullptr,
                    const char *partField = nullptr) {
  // Arguments left null become empty strings in the declaration. A link without a part leads to
  // the record as a whole.
  return {.Form = S(form),
          .KeyField = S(keyField),
          .Right = right ? S(right) : QString(),
          .Part = part ? S(part) : QString(),
          .PartKeyField = partField ? S(partField) : QString(),
          .EnabledWhen = TLinkEnabling::WithKey};
}

// Party captions share one form and one right, and differ in the key field. With a part, the link
// goes on to one contact within the company.
TLinkDecl CompanyLink(const char *keyField, const char *part = nullptr, const char *partField = nullptr) {
  return AssetLink("TCompanyDetailsFrm", "OpenCompanyDetailsAction", keyField, part, partField);
}

} // namespace

// The order of the calls carries the dependencies: data sets come first because lists and pages
// bind to them, and the rules come after the pages because they name their widgets. The opening
// page is chosen last, and only if creation succeeded.
TAssetDetailsFrm::TAssetDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Asset Details");
  WindowCaption = S("Asset");
  FormPrimaryField = S("AssetID");
  TableName = S("Asset");
  CaptionField = S("AssetName");
  ConnectionName = S("Asset");
  LookupOpenRefusal = tr("Local lookup table can not Open.");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeletedRecordRefusal = tr("Can not edit record. Record has being deleted.");
  DeclareActionNoun(S("Asset"));
  ReadListsWhenShown();
  AssetConnection = FormConnection;

  // declareLists wraps data sets that declareData creates, so the two can't change places.
  declareData();
  declareLists();
  CopyAssetAction = DeclareAction({.Name = S("CopyAssetAction"),
                                   .Text = S("Copy"),
                                   .Run = [this] { CopyAssetActionExecute(); },
                                   .ShownIn = ShownAsButton,
                                   .EnabledIn = InBrowse,
                                   .Category = S("ActionButton")});
  MapAction = DeclareAction({.Name = S("MapAction"),
                             .Text = S("Map"),
                             .Run =
                                 [this] {
                                   MainDM->OpenMapLink(AssetSP->FieldByName(u"SiteID").AsInteger(),
                                                       AssetSP->FieldByName(u"SiteBuildingID").AsInteger(),
                                                       AssetSP->FieldByName(u"SiteBuildingLevelRoomID").AsInteger());
                                 },
                             .ShownIn = ShownAsButton,
                             .Category = S("ActionButton"),
                             .NeedsRecord = true});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  buildHeader();
  buildDetail1();
  Picture = new TAssetPicture(this);
  buildDetail2();
  buildAttributePage();
  buildComponentPage();
  buildChildAssetPage();
  ReadingsPage = new TAssetReadingsPage(this);
  InformationPage = new TAssetInformationPage(this);
  buildDepreciationPages();
  ServicesPage = new TAssetServicesPage(this);
  buildOtherPages();
  buildTestTagPages();
  declareSaveSteps();
  declareFieldChanges();
  // The system group is a plain label, not a bound field, so it has to be refreshed whenever the
  // current row changes.
  connect(AssetSP, &TDataSet::currentChanged, this, [this](int) { showSystemGroup(); });
  declareStateRights();
  // The inspector isn't bound to the asset row's fields, so it is locked by following the form's
  // state: read only while browsing, open otherwise.
  StateRules->Follow([this](int state) { AdditionalFieldInsp->SetReadOnly(state == fsBrowse); });
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(AssetTS);
}

TAssetDetailsFrm::~TAssetDetailsFrm() = default;

// --- data -----------------------------------------------------------------------------

void TAssetDetailsFrm::declareData() {
  // The main row is read by AssetID, and the record sets below hold rows that belong to the same
  // asset.
  AssetSP = DeclareMainDataSet("AssetSP", "Asset_Details_ByAssetID");
  AssetComponentSP = DeclareRecordDataSet("AssetComponentSP", "AssetComponent_Details_ByAssetID");
  AssetCertificateSP = DeclareRecordDataSet("AssetCertificateSP", "Asset_Certificate_ByAssetID");
  AssetDeprRateSP = DeclareRecordDataSet("AssetDeprRateSP", "AssetDeprRate_Details_ByAssetID");
  DeprSP = DeclareRecordDataSet("DeprSP", "Asset_Depr_ByAssetID");
  ContractScheduleSP = DeclareRecordDataSet("ContractScheduleSP", "Asset_ListContractSchedule_ByAssetID");
  GetChildAssetSP = NewStoredProc(this, "GetChildAssetSP", "Asset_GetChildAsset_ByParentID", FormConnection);

  // The lists that follow the asset's place, parties and type.
  const auto follow = [this](const char *name, const char *procedure, const char *field, TDependentDecl decl) {
    // Fills in what these lists have in common, namely that they follow a field of the asset row;
    // the caller's declaration adds only what differs.
    decl.Source = AssetSP;
    decl.SourceField = S(field);
    decl.FollowsField = true;
    return DeclareDependentList(name, procedure, std::move(decl));
  };
  // Site, building, level and room form a chain. A new site clears the three below it, a new
  // building clears level and room, and a new level clears only the room, so no place is left
  // pointing into another building. FillOnlyCandidate names the field to fill when the list offers
  // a single row.
  ListBuilding_BySiteSP =
      follow("ListBuilding_BySiteSP", "SiteBuilding_List_BySiteID", "SiteID",
             {.ClearOnChange = {S("SiteBuildingID"), S("SiteBuildingLevelID"), S("SiteBuildingLevelRoomID")},
              .FillOnlyCandidate = S("SiteBuildingID"),
              .CandidateKey = S("SiteBuildingID")});
  ListSiteBuildingLevelSP =
      follow("ListSiteBuildingLevelSP", "SiteBuildingLevel_List_BySiteBuildingID", "SiteBuildingID",
             {.ClearOnChange = {S("SiteBuildingLevelID"), S("SiteBuildingLevelRoomID")},
              .FillOnlyCandidate = S("SiteBuildingLevelID"),
              .CandidateKey = S("SiteBuildingLevelID")});
  ListSiteBuildingLevelRoomSP =
      follow("ListSiteBuildingLevelRoomSP", "SiteBuildingLevelRoom_List_BySiteBuildingLevelID", "SiteBuildingLevelID",
             {.ClearOnChange = {S("SiteBuildingLevelRoomID")},
              .FillOnlyCandidate = S("SiteBuildingLevelRoomID"),
              .CandidateKey = S("SiteBuildingLevelRoomID")});
  // The parameter is named outright because the asset's field is called ServiceProviderCompanyID
  // while the procedure takes a company. For the same reason the candidate's key,
  // CompanyContactID, differs from the field it fills.
  ListServiceContact_ByServiceProviderSP =
      follow("ListServiceContact_ByServiceProviderSP", "CompanyContact_List_ByCompanyID", "ServiceProviderCompanyID",
             {.Param = S("@CompanyID"),
              .ClearOnChange = {S("ServiceProviderContactID")},
              .FillOnlyCandidate = S("ServiceProviderContactID"),
              .CandidateKey = S("CompanyContactID")});
  // These two lists follow their field but declare nothing to clear, so a chosen standard or
  // parent asset is not emptied by this declaration when the type or site changes.
  LU_AssetTypeStandardSP =
      follow("LU_AssetTypeStandardSP", "AssetType_ListStandard_ByAssetTypeID", "AssetTypeID", {});
  ListAssetBySiteSP = follow("ListAssetBySiteSP", "Asset_List_BySiteID", "SiteID", {});
  // The owner and its contact fill each other (see ownerChanged); without
  // an owner every owner's contact is offered.
  ListOwnerContactSP = DeclareList("ListOwnerContactSP", "CompanyContact_List_ByOwnerCompanyID",
                                   {{.Param = S("CompanyID"), .Source = AssetSP, .SourceField = S("OwnerCompanyID")}});

  ListSiteSP = DeclareLookup("ListSiteSP", "Site_List_All");
  // Every asset type, for the text of the asset's; the picker offers those
  // of the asset's system and site.
  LU_AssetTypeSP = DeclareLookup("LU_AssetTypeSP", "LU_AssetType_ByAssetSystemID");
  LU_AssetSystemSP = DeclareLookup("LU_AssetSystemSP", "LU_AssetSystem_All");
  LU_AssetConditionSP = DeclareLookup("LU_AssetConditionSP", "LU_AssetCondition_All");
  LU_AssetStatusSP = DeclareLookup("LU_AssetStatusSP", "LU_AssetStatus_All");
  LU_RiskSP = DeclareLookup("LU_RiskSP", "LU_Risk_All");
  // Tax codes belong to purchasing, which may not be installed.
  LU_TaxCodeSP = DeclareLookupIfInstalled("LU_TaxCodeSP", "LU_TaxCode_All");
  LU_VBISTagSP = DeclareLookup("LU_VBISTagSP", "LU_VBISTag_All");
  ListMonthSP = DeclareLookup("ListMonthSP", "LU_Month_All");
  ListComponentTypeSP = DeclareLookup("ListComponentTypeSP", "LU_ComponentType_List_All");
  LU_CertificateSP = DeclareLookup("LU_CertificateSP", "LU_Certificate_List_All");

  // Runs after each opening of the asset row. The validation rule and the read-only marks sit on
  // the field objects, so they are put on again here rather than once in the constructor.
  ChainEvent(AssetSP->AfterOpen, [this](TDataSet &ds) {
    // A newly opened record starts with the owner guard down, so the first change of owner or
    // contact is acted on.
    m_ownerGuard = false;
    ds.FieldByName(u"DeprStartDate").OnValidate = [this](TField &field) { checkDeprStartDate(field); };
    // The type's expected life and system come with the type, the
    // book value and the disposal figures from the server.
    for (const char16_t *name : {u"DepreciatedPrice", u"DeprClaim", u"DeprRefund", u"DeprCapital"})
      ds.FieldByName(name).ReadOnly = true;
    updateParentFilter();
  });
}

void TAssetDetailsFrm::declareLists() {
  // Each child list ties a detail set to its table, its key and the AssetID that makes a row
  // belong to this asset, and it supplies the add and delete actions that the form keeps in
  // members of its own.
  Components = new TChildList(Session, AssetComponentSP,
                              {.TableName = S("AssetComponent"),
                               .KeyField = S("AssetComponentID"),
                               .ParentField = S("AssetID"),
                               .Noun = S("Component"),
                               .NewActionName = S("AddComponentAction"),
                               .DeleteActionName = S("DeleteComponentAction"),
                               .NewText = S("Add"),
                               .DeleteText = S("Delete"),
                               .DeleteQuestion = S("Are you sure you want to remove this component?")});
  AddComponentAction = Components->NewAction;
  DeleteComponentAction = Components->DeleteAction;
  Certificates = new TChildList(Session, AssetCertificateSP,
                                {.TableName = S("AssetCertificate"),
                                 .KeyField = S("AssetCertificateID"),
                                 .ParentField = S("AssetID"),
                                 .Noun = S("Certificate"),
                                 .NewActionName = S("AddCertificationAction"),
                                 .DeleteActionName = S("DeleteCertificateAction"),
                                 .NewText = S("Add"),
                                 .DeleteText = S("Delete"),
                                 .DeleteQuestion = S("Are you sure you want to delete this certificate?")});
  AddCertificationAction = Certificates->NewAction;
  DeleteCertificateAction = Certificates->DeleteAction;
  // A new rate takes the next year number from the row count: with two rates already there, the
  // count including the new row is 3 and YearNo becomes 3. A year or cumulative flag that is
  // already set is kept.
  DeprRates = new TChildList(Session, AssetDeprRateSP,
                             {.TableName = S("AssetDeprRate"),
                              .KeyField = S("AssetDeprRateID"),
                              .ParentField = S("AssetID"),
                              .Noun = S("DeprRate"),
                              .NewText = S("Add"),
                              .DeleteText = S("Delete"),
                              .InitRow = [](TDataSet &ds) {
                                // The new row is counted already.
                                if (ds.FieldByName(u"YearNo").IsNull())
                                  ds.FieldByName(u"YearNo").SetValue(ds.RecordCount());
                                // The flag starts as false rather than null, so a new rate has a
                                // definite value.
                                if (ds.FieldByName(u"Cumulative").IsNull())
                                  ds.FieldByName(u"Cumulative").SetValue(false);
                              }});
  // Posting, cancelling and deleting can each change which rates stand or what they hold, so the
  // figures are worked out again after all three.
  for (auto *event : {&AssetDeprRateSP->AfterPost, &AssetDeprRateSP->AfterCancel, &AssetDeprRateSP->AfterDelete})
    ChainEvent(*event, [this](TDataSet &) { RecalculateDeprRates(); });
  // The accumulated depreciation is derived from these rows, so it is refreshed each time they are
  // read.
  ChainEvent(DeprSP->AfterOpen, [this](TDataSet &) { showAccumulatedDepreciation(); });
  // The contract and schedule panes are unbound labels, so they are filled again whenever the
  // schedule list is opened.
  ChainEvent(ContractScheduleSP->AfterOpen, [this](TDataSet &) { showContractSchedule(); });

  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
}

// --- the header and the detail pages --------------------------------------------------

void TAssetDetailsFrm::buildHeader() {
  TFormFields f(*Fields, this);
  // A label filled by showSystemGroup from the chosen system; the asset row's bindings don't touch
  // it.
  SystemGroupLbl = Parts().Label(S("SystemGroupLbl"));
  SystemGroupLbl->setMinimumWidth(120);
  // Kept in a variable because the combo itself is needed later: declareStateRights ties it to the
  // state and to the schedules.
  const TBoundField system = f.Lookup(S("AssetSystemID"), S("System"), LU_AssetSystemSP, S("AssetSystemID"),
                                      {S("AssetSystemDesc")}, S("AssetSystemIDcmb"));
  AssetSystemIDcmb = system.As<TLookupComboBox>();
  // This combo is made by hand, since its drop-down is the picker dialog. It is then bound to
  // AssetTypeID like an ordinary lookup, so the type's caption still shows in it.
  AssetTypeLuCmb = new TAssetTypeCombo(this, [this] { PickAssetType(); });
  AssetTypeLuCmb->setObjectName(S("AssetTypeLuCmb"));
  TFieldBinding *typeBinding =
      &Fields->Lookup(AssetTypeLuCmb, S("AssetTypeID"), LU_AssetTypeSP, S("AssetTypeID"), {S("Caption")});
  const TBoundField assetType = TBoundField{S("Asset Policy"), AssetTypeLuCmb, typeBinding}.LinksTo(
      S("AssetPolicyLbl"), AssetLink("TAssetTypeDetailsFrm", "OpenAssetTypeDetailAction", "AssetTypeID"));
  // The tax code shows where purchasing is installed.
  const TBoundField taxCode = LU_TaxCodeSP ? f.Lookup(S("TaxCodeID"), S("Tax Code"), LU_TaxCodeSP, S("TaxCodeID"),
                                                      {S("Description")}, S("TaxCodeLuCmb"))
                                           : TBoundField{QString(), new QWidget(this)};
  // Without purchasing, the tax code is an empty widget with no caption, so the same header layout
  // serves both installations.
  AssetPanel = FormBuilder::Header{f.Text(S("AssetNo"), S("Asset Nº"), S("AssetNoEdit")),
                      f.Text(S("AssetName"), S("Name"), S("AssetNameEdit")),
                      f.Number(S("Quantity"), S("Qty"), S("QuantityEdit")),
                      br,
                      system,
                      S("System Group"),
                      SystemGroupLbl,
                      assetType,
                      br,
                      f.Lookup(S("AssetConditionID"), S("Condition"), LU_AssetConditionSP, S("AssetConditionID"),
                               {S("AssetConditionDesc")}, S("AssetConditionIDcmb")),
                      f.Lookup(S("RiskID"), S("Risk"), LU_RiskSP, S("RiskID"), {S("RiskDesc")}, S("RiskLuCmb")),
                      f.Lookup(S("ElecTestTag"), S("Test && Tag"), ListMonthSP, S("MonthID"), {S("MonthName")},
                               S("ElecTestTagCmb")),
                      br,
                      f.Text(S("FinancialAssetID"), S("Financial ID"), S("FinancialAssetIDEdit")),
                      taxCode}
                   .Page(S("AssetPanel"), TemplateDetailsPanel);
  // One rule for the whole panel: its editors are open only while the record is being edited or
  // inserted.
  Parts().EnabledIn(AssetPanel, InEditing);
  // Position 0 puts the header above whatever the details panel already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, AssetPanel);
  // The requisition box and the status sit outside AssetPanel, so the panel's rule doesn't reach
  // them. The box gets its own rule here; the status gets one in declareStateRights, because it
  // also needs a right.
  auto *status = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout());
  const TBoundField requisition = f.Check(S("Requisition"), S("Capital Requisition"), S("RequisitionCB"));
  const TBoundField assetStatus = f.Lookup(S("AssetStatusID"), S("Status"), LU_AssetStatusSP, S("AssetStatusID"),
                                           {S("AssetStatusDesc")}, S("AssetStatusIDcmb"));
  AssetStatusIDcmb = assetStatus.As<TLookupComboBox>();
  Parts().EnabledIn(requisition.Editor, InEditing);
  if (status) {
    status->addWidget(requisition.Editor);
    auto *caption = new QLabel(S("Status"), this);
    status->addWidget(caption);
    status->addWidget(AssetStatusIDcmb);
  }
}

void TAssetDetailsFrm::buildDetail1() {
  TFormFields f(*Fields, this);
  // Parties are searched by name within one company type, on the main connection, instead of being
  // loaded as a full list. The field serves twice: as the bound column and as the key of the
  // company that the caption opens.
  const auto company = [&](const char *field, const char *label, int compType, const char *name, const char *link) {
    return f
        .Search(S(field), S(label),
                TListSearch{.Connection = MainDM->ADOConnection,
                            .Procedure = S("Company_Search_ByName"),
                            .KeyParam = S("HeldCompanyID"),
                            .Arguments = {{S("CompTypeID"), compType}}},
                S("CompanyID"), {S("CompanyName")}, S(name))
        .LinksTo(S(link), CompanyLink(field));
  };
  // Turns the plain literals of this page into the strings that the field builder takes.
  const auto lookup = [&](const char *field, const char *label, TDataSet *list, const char *key,
                          QStringList texts, const char *name) {
    return f.Lookup(S(field), S(label), list, S(key), texts, S(name));
  };
  const TBoundField site = lookup("SiteID", "Site", ListSiteSP, "SiteID", {S("SiteName")}, "SiteIDcmb")
                               .LinksTo(S("SiteLbl"), AssetLink("TSiteDetailsFrm", "OpenSiteDetailsAction", "SiteID"));
  // The caption opens the site's form, as the building is a part of its site: SiteID finds the
  // record and SiteBuildingID the building within it.
  const TBoundField building = lookup("SiteBuildingID", "Building", ListBuilding_BySiteSP, "SiteBuildingID",
                                      {S("BuildingName")}, "BuildingSiteIDcmb")
                                   .LinksTo(S("BuildingLbl"), AssetLink("TSiteDetailsFrm", "OpenSiteDetailsAction",
                                                                        "SiteID", "Building", "SiteBuildingID"));
  const TBoundField level = lookup("SiteBuildingLevelID", "Level", ListSiteBuildingLevelSP, "SiteBuildingLevelID",
                                   {S("CombinedDesc")}, "LevelLuCmb");
  const TBoundField room = lookup("SiteBuildingLevelRoomID", "Room", ListSiteBuildingLevelRoomSP,
                                  "SiteBuildingLevelRoomID", {S("RoomDesc")}, "RoomLuCmb");
  // The parent opens in this same form, and it is the one link here that names no right.
  const TBoundField parent = lookup("ParentID", "Parent Asset", ListAssetBySiteSP, "AssetID",
                                    {S("AssetName"), S("AssetNo")}, "ParentAssetLuCmb")
                                 .LinksTo(S("ParentAssetLbl"), AssetLink("TAssetDetailsFrm", nullptr, "ParentID"));
  const TBoundField owner = company("OwnerCompanyID", "Owner", kOwnerType, "OwnerCompanyIDcmb", "OwnerLbl");
  // The company name stands beside the contact because, with no owner set, the list offers
  // contacts of every owner. The caption leads to the owner company and on to this contact.
  const TBoundField ownerContact =
      lookup("OwnerContactID", "Owner Contact", ListOwnerContactSP, "CompanyContactID",
             {S("FullName"), S("CompanyName")}, "OwnerContactIDcmb")
          .LinksTo(S("OwnerContactLbl"), CompanyLink("OwnerCompanyID", "Contact", "OwnerContactID"));
  // Kept apart from the other parties because showContractSchedule hides this combo when a
  // schedule decides the provider.
  const TBoundField provider =
      company("ServiceProviderCompanyID", "Service Provider", kServiceProviderType, "ServiceProvidercmb",
              "ServiceProviderLbl");
  SiteIDcmb = site.As<TLookupComboBox>();
  BuildingSiteIDcmb = building.As<TLookupComboBox>();
  LevelLuCmb = level.As<TLookupComboBox>();
  RoomLuCmb = room.As<TLookupComboBox>();
  ParentAssetLuCmb = parent.As<TLookupComboBox>();
  OwnerCompanyIDcmb = owner.As<TLookupComboBox>();
  OwnerContactIDcmb = ownerContact.As<TLookupComboBox>();
  ServiceProvidercmb = provider.As<TLookupComboBox>();
  TPageParts parts = Parts();
  // Starts hidden and takes the place of the provider combo only for an asset on a schedule.
  ServiceProviderPane = parts.Label(S("ServiceProviderPane"));
  ServiceProviderPane->hide();
  ContractPane = parts.Label(S("ContractPane"));
  SchedulePane = parts.Label(S("SchedulePane"));
  // The contract and schedule are those of the schedule list's row.
  TLinkDecl contractLink = AssetLink("TContractDetailFrm", "OpenContractDetailAction", "ContractID");
  // Links read their key from the asset row unless told otherwise; the contract and schedule keys
  // are in the schedule list, so both links are pointed there.
  contractLink.Source = ContractScheduleSP;
  TLinkDecl scheduleLink = AssetLink("TScheduleDetailsFrm", "OpenScheduleDetailsAction", "ScheduleID");
  scheduleLink.Source = ContractScheduleSP;
  // No binding goes with the pane, because showContractSchedule writes its text.
  const TBoundField contract =
      TBoundField{S("Contract"), ContractPane, nullptr}.LinksTo(S("ContractLbl"), contractLink);
  const TBoundField schedule =
      TBoundField{S("Schedule"), SchedulePane, nullptr}.LinksTo(S("ScheduleLbl"), scheduleLink);
  // An asset on a schedule shows the schedule's provider, read only.
  const TBoundField scheduledProvider{S("Scheduled Provider"), ServiceProviderPane, nullptr};
  AssetTS =
      FormBuilder::Form{
          site,
          building,
          br,
          level,
          room,
          br,
          f.Text(S("Location"), S("Location"), S("LocationEdit")),
          f.Text(S("Barcode"), S("Barcode"), S("BarcodeEdit")),
          br,
          parent,
          lookup("VBISTagID", "VBIS Tag", LU_VBISTagSP, "VBISTagID", {S("VBISTagCode"), S("VBISTagDesc")},
                 "VBISTagLuCmb"),
          br,
          owner,
          ownerContact,
          br,
          company("SupplierCompanyID", "Supplier", kSupplierType, "SupplierCompanyIDcmb", "SupplierLbl"),
          company("ManufacturerCompanyID", "Manufacturer", kManufacturerType, "ManufactureCompanyIDcmb",
                  "ManufacturerLbl"),
          br,
          company("InstallerCompanyID", "Installer", kInstallerType, "InstallerCompanyIDcmb", "InstallerLbl"),
          provider,
          br,
          lookup("ServiceProviderContactID", "Service Provider Contact", ListServiceContact_ByServiceProviderSP,
                 "CompanyContactID", {S("FullName")}, "ServiceProviderContactcmb")
              .LinksTo(S("ServiceProviderContactLbl"),
                       CompanyLink("ServiceProviderCompanyID", "Contact", "ServiceProviderContactID")),
          br,
          lookup("MaintenanceStandardID", "Maintenance Standard", LU_AssetTypeStandardSP, "StandardID",
                 {S("StandardDesc")}, "MaintenanceStandardLuCmb"),
          lookup("InstallationStandardID", "Installation Standard", LU_AssetTypeStandardSP, "StandardID",
                 {S("StandardDesc")}, "InstalationStandardLuCmb"),
          br,
          contract,
          schedule,
          br,
          scheduledProvider,
          br,
          st}
          .Page(S("AssetTS"));
  // As with the header, a single rule opens the whole page for editing.
  Parts().EnabledIn(AssetTS, InEditing);
  AddDetailsPage(AssetTS, S("Detail 1"));
  // The caption is fetched once the page has been built, and it is shown and hidden together with
  // its pane.
  m_scheduledProviderCaption = scheduledProvider.Caption();
  if (m_scheduledProviderCaption)
    m_scheduledProviderCaption->hide();
  // Choosing a site can fill in its only building without the user touching the building combo, so
  // the site's choice runs the same step as the building's.
  connect(SiteIDcmb, &TLookupComboBox::keyValueChosen, this, [this] { RunGuarded(this, [this] { buildingChosen(); }); });
  connect(BuildingSiteIDcmb, &TLookupComboBox::keyValueChosen, this,
          [this] { RunGuarded(this, [this] { buildingChosen(); }); });
  connect(OwnerCompanyIDcmb, &TLookupComboBox::keyValueChosen, this, [this] {
    // The list must hold exactly one row and an owner must be set; without an owner the list isn't
    // limited to one company, and a lone contact would prove nothing. The value is read from row 0
    // directly. Writing it doesn't change the owner, since ownerContactChanged fills only an empty
    // one.
    RunGuarded(this, [this] {
      // An owner with exactly one contact gets it.
      if (InInsertOrEditState() && ListOwnerContactSP->Active() && ListOwnerContactSP->RecordCount() == 1 &&
          !AssetSP->FieldByName(u"OwnerCompanyID").IsNull())
        AssetSP->FieldByName(u"OwnerContactID").SetValue(ListOwnerContactSP->ValueAt(
            0, ListOwnerContactSP->FieldByName(u"CompanyContactID").Index()));
    });
  });
}

void TAssetDetailsFrm::buildDetail2() {
  TFormFields f(*Fields, this);
  // Not bound to a field: SetPrimaryID looks the order number up and writes it here.
  PurchaseOrderPane = Parts().Label(S("PONumberLinkLbl"));
  const TBoundField bookValue = f.Money(S("DepreciatedPrice"), S("Current Book Value"), S("DepreciatedPriceEdit"));
  QWidget *details = FormBuilder::Form{f.Text(S("ModelNumber"), S("Model Nº"), S("ModelNumberEdit")),
                                     f.Text(S("SerialNumber"), S("Serial Nº"), S("SerialNumberEdit")), br,
                                     f.Text(S("Rating"), S("Rating"), S("RatingEdit")),
                                     f.Text(S("AssetSize"), S("Asset Size"), S("AssetSizeEdit")), br,
                                     f.Date(S("InstallationDate"), S("Installation Date"), S("InstallationDateEdit")),
                                     f.Date(S("WarrantyEndDate"), S("Warranty End Date"), S("WarrantyEndDateEdit")), br,
                                     f.Money(S("PurchasePrice"), S("Purchase Price"), S("PurchasePriceEdit")),
                                     bookValue, br,
                                     f.Money(S("ReplacementPrice"), S("Replacement Price"), S("ReplacementPriceEdit")),
                                     f.Money(S("CurrentActualPrice"), S("Current Actual Price"),
                                             S("CurrentActualPriceEdit")),
                                     br,
                                     f.Number(S("ExpectedLifeYears"), S("Expected Life Years"),
                                              S("ExpectedLifeYearsEdit")),
                                     S("Purchase Order"), PurchaseOrderPane, br,
                                     f.Text(S("RegistrationNo"), S("Registration Nº"), S("RegistrationNoEdit")),
                                     f.Date(S("RegistrationDate"), S("Registration Date"), S("RegistrationDateEdit")), br,
                                     f.Date(S("DisposalDate"), S("Disposal Date"), S("DisposalDateEdit")),
                                     f.Date(S("ObsoleteDate"), S("Obsolete Date"), S("ObsoleteDateEdit")), br, st}
                       .Emerge(this);
  // Only the fields are covered by this rule; the picture panel beside them is left out.
  Parts().EnabledIn(details, InEditing);
  // The picture stays enabled for its double-click; its buttons follow the
  // state by themselves.
  AssetDetail2TS = FormBuilder::Row{details, Picture->Panel}.Page(S("AssetDetail2TS"));
  AddDetailsPage(AssetDetail2TS, S("Detail 2"));
}

void TAssetDetailsFrm::buildAttributePage() {
  AdditionalDetailsTS = new QWidget;
  AdditionalDetailsTS->setObjectName(S("AdditionalDetailsTS"));
  // The fields offered depend on the asset type, while their values belong to the asset. That is
  // why LoadAttributes has to run both when another asset is opened and when the type changes.
  AdditionalFieldInsp =
      new TAttributeInspector({.InspectorName = S("AdditionalFieldInsp"),
                               .DefinitionsProc = S("LU_AssetTypeField_Details_ByAssetTypeID"),
                               .OwnerTypeParam = S("AssetTypeID"),
                               .DefinitionKey = S("AssetTypeFieldID"),
                               .ListValuesProc = S("LU_AssetTypeFieldValue_Details_ByAssetTypeFieldID"),
                               .ValuesProc = S("AssetAssetTypeField_Details_ByAssetID"),
                               .ValuesName = S("AssetAssetTypeFieldSP"),
                               .RecordKey = S("AssetID"),
                               .CategoryTagPrefix = S("AssetTypeFieldCategory"),
                               .LookupProcPrefix = S("AssetTypeFieldLookupProc"),
                               .EditNamePrefix = S("AssetTypeFieldEdit"),
                               .CaptionWidth = 147},
                              AdditionalDetailsTS);
  // Given before the form loads any record, because the inspector reads its definitions and values
  // over this connection.
  AdditionalFieldInsp->SetConnection(FormConnection);
  Column{AdditionalFieldInsp}.AttachTo(AdditionalDetailsTS);
  AddDetailsPage(AdditionalDetailsTS, S("Attributes"));
}

// --- the record -------------------------------------------------------------------------

void TAssetDetailsFrm::SetPrimaryID(qint64 Value) {
  // The base class goes first: it moves the form to the asset, and the steps below rely on the new
  // PrimaryID and row.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  RunGuarded(this, [this] {
    LoadAttributes();
    LoadChildAssets();
  });
  // The purchase order that bought the asset, its key kept for opening it.
  QString order;
  // Emptied before the search, so that neither a new record nor an asset without an order keeps
  // the number and key of the one shown before.
  C_PurchaseOrderID = QVariant();
  if (Value > 0 && HasRecord())
    RunGuarded(this, [this, &order] {
      // One call brings both values: the number for the label and the key for opening the order.
      const TProcCall found = Call(*MainDM->ADOConnection, S("Asset_GetPurchaseOrder"), {{S("AssetID"), PrimaryID}});
      order = found.Value(S("PurchaseOrderNo")).toString();
      C_PurchaseOrderID = found.Value(S("PurchaseOrderID"));
    });
  PurchaseOrderPane->setText(order);
  showSystemGroup();
  // The filter text contains PrimaryID, so it has to be rebuilt after the base class has changed
  // it.
  updateParentFilter();
}

void TAssetDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  // The base class sets its defaults first. The lines below fill only fields that are still null,
  // so a value it has supplied is kept.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // These flags start as false, so a new asset doesn't carry null in a yes-or-no field.
  for (const char16_t *flag : {u"InActive", u"EssSafetyMeasure", u"FixedAsset", u"DeprDV", u"Requisition"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
  if (DataSet.FieldByName(u"Quantity").IsNull())
    DataSet.FieldByName(u"Quantity").SetValue(1);
  applyDefaultStatus(DataSet);
}

void TAssetDetailsFrm::declareStateRights() {
  // A system that schedules follow changes on new assets and on assets no
  // schedule holds.
  const auto unscheduled = [this] {
    // True while the schedule list is closed or empty, or when its row names no system. Only a row
    // with an AssetSystemID holds the asset's system fixed.
    return !ContractScheduleSP->Active() || ContractScheduleSP->IsEmpty() ||
           ContractScheduleSP->FieldByName(u"AssetSystemID").IsNull();
  };
  // Has to run after every page is built, because the rules point at widgets. The computed editors
  // at the end are found by object name, so renaming one means changing its name here too.
  TStateRightsTable *rights = DeclareStateRights();
  // The system combo has two rows on purpose: a new asset may always have its system chosen, while
  // an existing one must also pass the schedule test.
  rights->Add({
      // The status changes only with its own right.
      {.Target = AssetStatusIDcmb, .In = InEditing, .Rights = {S("ChangeStatus")}},
      {.Target = AssetSystemIDcmb, .In = InInsert},
      {.Target = AssetSystemIDcmb, .In = InEdit, .Also = unscheduled},
      // Copy follows the results as well as the state.
      {.Target = CopyAssetAction, .In = InBrowse, .Rights = {S("CopyAssetAction")}, .RowOf = sa_SearchResults_DS},
      // A defect is shown in the work orders' dialog, once there is one.
      {.Target = ViewDefectBtn, .RowOf = AssetDefectSP, .Also = HasAssetDefectViewer},
      // The map opens where the installation names a map site.
      {.Target = MapAction, .Also = [] { return !(SettingDM ? SettingDM->GetStringSetting(1) : QString()).isEmpty(); },
       .Shows = true},
  });
  // The book value and the disposal figures are the server's: shown, never
  // typed.
  for (const char *computed : {"DepreciatedPriceEdit", "DeprClaimEdit", "DeprRefundEdit", "DeprCapitalEdit"})
    rights->Add({.Target = findChild<QWidget *>(S(computed)), .In = InNoState});
}

void TAssetDetailsFrm::declareSaveSteps() {
  // The value still being typed in the attributes counts.
  DeclareSaveStep({.Name = S("Store the attribute being edited"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = -2000,
                   .Run =
                       [this] {
                         // Runs before validation so that the checks see the value typed last.
                         // When the attribute tab is hidden there is nothing being edited to
                         // store. Returning true lets the save go on.
                         if (DetailsPageControl->isTabVisible(DetailsPageControl->indexOf(AdditionalDetailsTS)))
                           AdditionalFieldInsp->Flush();
                         return true;
                       }});
  DeclareSaveStep({.Name = S("Record where the asset stands"),
                   .Phase = TSavePhase::AfterPost,
                   .Run =
                       [this] {
                         // Placed after the post because the procedure gets nothing but the
                         // asset's key: the row, and for a new asset the key itself, must be
                         // stored by then.
                         Session->Call(S("Asset_UpdateRoomHistory_ByAssetID"), {{S("AssetID"), PrimaryID}});
                         return true;
                       }});
}

void TAssetDetailsFrm::CopyAssetActionExecute() {
  // The original's values are taken before CopyRecord runs, because afterwards AssetSP stands on
  // the new row and the old values can't be read from it. With a closed data set the loop collects
  // nothing.
  std::vector<std::pair<QString, QVariant>> values;
  for (int i = 0; AssetSP->Active() && i < AssetSP->FieldCount(); ++i)
    values.emplace_back(AssetSP->Fields(i).FieldName(), AssetSP->Fields(i).Value());
  // Everything but the number and what the defaults filled. The
  // depreciation start goes last, so what its rule says comes once the
  // copy is whole.
  if (!CopyRecord({S("AssetNo")}, {S("DeprStartDate")}))
    return;
  // The four computed fields are read only, so they are carried over separately. An original book
  // value of 1500 goes into the copy if the copy's field is still null; a null in the original
  // leaves the copy's field alone.
  for (const char16_t *computed : {u"DepreciatedPrice", u"DeprClaim", u"DeprRefund", u"DeprCapital"}) {
    TField &field = AssetSP->FieldByName(computed);
    const auto it = std::find_if(values.begin(), values.end(), [computed](const auto &v) {
      return v.first.compare(QStringView(computed), Qt::CaseInsensitive) == 0;
    });
    if (it != values.end() && field.IsNull() && !it->second.isNull()) {
      // The read-only mark is lifted for this one assignment and put back at once, so the field
      // can't be changed by typing afterwards.
      field.ReadOnly = false;
      field.SetValue(it->second);
      field.ReadOnly = true;
    }
  }
  // The attributes aren't part of the asset row, so the page is loaded again for the new record.
  LoadAttributes();
}

// --- what one field changes ---------------------------------------------------------------

void TAssetDetailsFrm::declareFieldChanges() {
  // Each reaction runs when its field changes, whether a user or other code changed it. That lets
  // assetTypeChosen set a system and have the group label follow.
  DeclareFieldChange(AssetSP, {S("AssetSystemID")}, [this] { showSystemGroup(); });
  DeclareFieldChange(AssetSP, {S("AssetTypeID")}, [this] { LoadAttributes(); });
  DeclareFieldChange(AssetSP, {S("OwnerCompanyID")}, [this] { ownerChanged(); });
  // Limited to editing because the reaction may write the owner into the row; ownerChanged tests
  // the state for itself instead, as it also has a combo to refresh.
  DeclareFieldChange(AssetSP, {S("OwnerContactID")}, [this] { ownerContactChanged(); }, InEditing);
  DeclareFieldChange(AssetSP, {S("SiteID")}, [this] { updateParentFilter(); });
  // A date typed again is no longer the one a job recorded.
  const auto clears = [this](const char16_t *job) {
    // Returns a handler for one job field. A field that is already empty isn't touched, so no
    // needless change is made to the row.
    return [this, job] {
      if (!AssetSP->FieldByName(job).IsNull())
        AssetSP->FieldByName(job).Clear();
    };
  };
  DeclareFieldChange(AssetSP, {S("InstallationDate")}, clears(u"WarrantyJobID"), InEditing);
  DeclareFieldChange(AssetSP, {S("RegistrationDate")}, clears(u"RegistrationJobID"), InEditing);
  // The price and the initial percentage both enter into the depreciation figures, so a change to
  // either works them out again.
  DeclareFieldChange(AssetSP, {S("PurchasePrice"), S("DeprInitialPercent")}, [this] { RecalculateDeprRates(); });
}

// A new owner makes the old contact wrong, so the contact is cleared, unless the owner was itself
// just filled in from a contact. The combo is then set from the field in either case.
void TAssetDetailsFrm::ownerChanged() {
  if (!m_ownerGuard && InInsertOrEditState()) {
    // The guard is up while the contact is cleared, so ownerContactChanged returns at once. It
    // drops back to its old value when the block is left, even by an exception.
    const QScopedValueRollback<bool> release(m_ownerGuard, true);
    AssetSP->FieldByName(u"OwnerContactID").Clear();
  }
  // The contact list follows the owner by itself (declareData).
  OwnerContactIDcmb->SetKeyValue(AssetSP->FieldByName(u"OwnerContactID").Value());
}

// The reverse direction: choosing a contact while no owner is set fills in the contact's company.
// An owner that is already there is never replaced.
void TAssetDetailsFrm::ownerContactChanged() {
  if (m_ownerGuard)
    return;
  // Raised before the owner is written; otherwise ownerChanged would clear the very contact that
  // led to it.
  const QScopedValueRollback<bool> release(m_ownerGuard, true);
  const QVariant contact = AssetSP->FieldByName(u"OwnerContactID").Value();
  if (AssetSP->FieldByName(u"OwnerCompanyID").IsNull() && !contact.isNull()) {
    // The lookup can succeed without an owner because the list then offers the contacts of every
    // owner, each with its CompanyID.
    const QVariant company = ListOwnerContactSP->Lookup(S("CompanyContactID"), {contact}, S("CompanyID"));
    if (!company.isNull())
      AssetSP->FieldByName(u"OwnerCompanyID").SetValue(company);
  }
}

// Fills an empty installation date from the chosen building's construction date. A date already
// entered is kept, and nothing is written outside editing or when no building is set.
void TAssetDetailsFrm::buildingChosen() {
  if (!InInsertOrEditState())
    return;
  // A building that was built when the asset was put in dates it.
  if (!AssetSP->FieldByName(u"InstallationDate").IsNull() || AssetSP->FieldByName(u"SiteBuildingID").IsNull())
    return;
  const QVariant built = ListBuilding_BySiteSP->Lookup(S("SiteBuildingID"),
                                                       {AssetSP->FieldByName(u"SiteBuildingID").Value()},
                                                       S("ConstructionDate"));
  // Only the day is taken, and any time of day is dropped. Setting the field also runs its
  // declared reaction, which clears a recorded warranty job.
  if (!built.isNull())
    AssetSP->FieldByName(u"InstallationDate").SetValue(built.toDateTime().date());
}

// Looks the system's group up in the list of systems. The label goes blank when there is no row,
// no system or no open list, so the group of the asset shown before can't linger.
void TAssetDetailsFrm::showSystemGroup() {
  if (!SystemGroupLbl)
    return;
  QString group;
  if (AssetSP->Active() && !AssetSP->IsEmpty() && LU_AssetSystemSP->Active()) {
    const QVariant system = AssetSP->FieldByName(u"AssetSystemID").Value();
    if (!system.isNull())
      group = LU_AssetSystemSP->Lookup(S("AssetSystemID"), {system}, S("GroupDesc")).toString();
  }
  SystemGroupLbl->setText(group);
}

void TAssetDetailsFrm::showContractSchedule() {
  // Both tests are needed: a closed list and an open one without rows each mean there is no
  // contract, and the panes are then emptied.
  const bool any = ContractScheduleSP->Active() && !ContractScheduleSP->IsEmpty();
  ContractPane->setText(any ? ContractScheduleSP->FieldByName(u"Contract").AsString() : QString());
  SchedulePane->setText(any ? ContractScheduleSP->FieldByName(u"Schedule").AsString() : QString());
  // An asset on a schedule has the schedule's provider.
  const bool scheduled = any && !ContractScheduleSP->FieldByName(u"ScheduleID").IsNull();
  // Exactly one of combo and pane is visible. A row that has a contract but no schedule leaves the
  // combo in use.
  ServiceProvidercmb->setVisible(!scheduled);
  ServiceProviderPane->setVisible(scheduled);
  if (m_scheduledProviderCaption)
    m_scheduledProviderCaption->setVisible(scheduled);
  // The hidden combo stays bound to the asset's provider, so its text is what the pane shows.
  if (scheduled)
    ServiceProviderPane->setText(ServiceProvidercmb->FaceText());
}

// For asset 42 the filter reads "AssetID <> 42". It can be called before the page with the combo
// is built, hence the test.
void TAssetDetailsFrm::updateParentFilter() {
  // An asset is never offered as its own parent.
  if (ParentAssetLuCmb)
    ParentAssetLuCmb->SetDropDownFilter(S("AssetID <> ") + QString::number(PrimaryID));
}

// --- asset type ------------------------------------------------------------------------

void TAssetDetailsFrm::PickAssetType() {
  // Called when the type combo is opened. Without a record there is no row to receive the type.
  if (!HasRecord())
    return;
  if (AssetSP->FieldByName(u"SiteID").IsNull()) {
    MessageDlg(tr("Please select a site and try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  TSelectAssetTypeDlg dialog(this);
  // The list is narrowed to the asset's site and system before the current type is marked in it.
  dialog.OpenList(AssetSP->FieldByName(u"SiteID").AsInteger(), AssetSP->FieldByName(u"AssetSystemID").AsInteger());
  if (!AssetSP->FieldByName(u"AssetTypeID").IsNull())
    dialog.SetAssetTypeID(AssetSP->FieldByName(u"AssetTypeID").AsInteger());
  // An accepted dialog without a real choice, meaning a key of zero or less, counts as a cancel
  // and leaves the row unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.GetAssetTypeID() <= 0)
    return;
  // A browsing row has to be put into edit before a field can be set; a row already being edited
  // or inserted stays in its state.
  if (AssetSP->State() == TDataSetState::dsBrowse)
    AssetSP->Edit();
  // Setting the field also loads the attributes of the new type, through the reaction declared for
  // AssetTypeID.
  AssetSP->FieldByName(u"AssetTypeID").SetValue(dialog.GetAssetTypeID());
  assetTypeChosen();
}

// Fills only what is missing: with a type life of 15 years, an asset without one gets 15, while an
// asset that says 10 keeps 10. The same holds for the system.
void TAssetDetailsFrm::assetTypeChosen() {
  const QVariant type = AssetSP->FieldByName(u"AssetTypeID").Value();
  // A system and an expected life the asset lacks come from its type.
  const QVariant system = LU_AssetTypeSP->Lookup(S("AssetTypeID"), {type}, S("AssetSystemID"));
  const QVariant life = LU_AssetTypeSP->Lookup(S("AssetTypeID"), {type}, S("ExpectedLifeYears"));
  if (AssetSP->FieldByName(u"AssetSystemID").IsNull() && !system.isNull())
    AssetSP->FieldByName(u"AssetSystemID").SetValue(system);
  if (AssetSP->FieldByName(u"ExpectedLifeYears").IsNull() && !life.isNull())
    AssetSP->FieldByName(u"ExpectedLifeYears").SetValue(life);
  // Sets the combo outright, as the type came from the picker and not from the combo's own list.
  AssetTypeLuCmb->SetKeyValue(type);
  if (InInsertOrEditState()) {
    // The post comes first, because the procedure is given only the asset's key and works from the
    // stored row. It also means that picking a type stores the other pending changes of the row.
    AssetSP->Post();
    Session->Call(S("Asset_UpdateSchedule_ByAssetID"), {{S("AssetID"), PrimaryID}});
  }
}

// Stores a way to make the form under its name; no form is created until one is asked for. Links
// that name this form, such as the parent asset's, depend on it being registered.
void RegisterAssetForms() {
  RegisterFormClass(kFormName, [] { return new TAssetDetailsFrm; });
}
