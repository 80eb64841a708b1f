/*
 * Edits one asset type with its frequencies, attributes, risk rows, depreciation schedules,
 * documents and comments, keyed by PrimaryID. The constructor sets the order: datasets, then the
 * child lists using them, then the pages showing both, then save steps and state rules, and
 * FormCreate after these. The current frequency, attribute or depreciation schedule decides which
 * rows its dependent lists hold. Posting a new frequency can lead to the schedule dialog; saving
 * first looks for frequencies without checks and, after the post, gives the assets the attributes.
 * Form state and the record's System flag together govern the description and dating.
 */
#include "FrmAssetTypeDetails.h"

#include "ADODataSet.h"
#include "AttributeDefinitions.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgAssetTypeFrequencyUpdateSchedule.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// This text is both the object name and the key under which the form is registered. The schedule
// dialog spells the same text in its DeclareEnabling call, so a rename has to reach both places.
const QString kFormName = QStringLiteral("TAssetTypeDetailsFrm");
// Documents of asset types.
constexpr int AssetTypeDocumentKind = 9;


// True only when the result equals the value passed as yes, so the caller must match it to its
// buttons: mrYes goes with Yes and No, mrOk with OK and Cancel. Leaving the message in another way
// counts as a refusal.
bool Asked(QWidget *owner, const QString &question, TMsgDlgButtons buttons, int yes) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, buttons, owner) == yes;
}

// A list of fixed rows for a lookup column: key and caption.
TMemTable *FixedList(QObject *owner, const char *name, const QStringList &values) {
  auto *list = new TMemTable(owner);
  list->setObjectName(S(name));
  // One column serves as key and caption alike, and the lookups in buildHiddenPages name Value for
  // both. The longest entry used, NOT LIKE, takes 8 of the 20 characters.
  list->AddField(S("Value"), TFieldType::ftString, 20);
  list->Open();
  for (const QString &value : values) {
    list->Append();
    list->FieldByName(u"Value").SetValue(value);
    list->Post();
  }
  return list;
}

} // namespace

// The order of the calls below matters. Datasets must exist before the lists and pages that take
// their pointers, actions before the buttons and menus that show them, and controls before the
// state rules that name them as targets. FormCreate follows once these are in place. Being called
// from a constructor, it runs this class's version even if a further class overrides it.
TAssetTypeDetailsFrm::TAssetTypeDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Asset Type Details");
  WindowCaption = S("Asset Policy");
  FormPrimaryField = S("AssetTypeID");
  TableName = S("LU_AssetType");
  CaptionField = S("AssetTypeDesc");
  ConnectionName = S("Asset Policy");
  LookupOpenRefusal = tr("Local lookup table can not Open.");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeletedRecordRefusal = tr("Can not edit record. Record has being deleted.");
  DeclareActionNoun(S("AssetType"));
  // The type's twelve lists are read when their page shows.
  ReadListsWhenShown();
  AssetTypeConnection = FormConnection;

  declareData();
  declareLists();
  OpenAssetAction = DeclareAction({.Name = S("OpenAssetAction"), .Text = S("Open Asset"),
                                   .Run = [this] {
                                     // The test keeps a double click on an unread or empty list
                                     // from reading AssetID where there is no row.
                                     if (AssetSP->Active() && !AssetSP->IsEmpty())
                                       OpenRecordFormOnRecord(S("TAssetDetailsFrm"),
                                                              AssetSP->FieldByName(u"AssetID").AsLargeInt());
                                   },
                                   .Category = S("AssetGrid"),
                                   .Right = S("OpenAssetDetailsAction")});
  // The document link itself is created later, in buildOtherPages; the action is declared here
  // with the other actions of the form.
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  buildTop();
  buildFrequencyPage();
  NoteTS = new QWidget;
  NoteTS->setObjectName(S("NoteTS"));
  AddDetailsPage(NoteTS, S("Note"));
  {
    // The note has a page to itself, so just the editor of the bound field is placed and its
    // caption goes unused; the tab already carries the word.
    TFormFields f(*Fields, this);
    const TBoundField note = f.Memo(S("Note"), S("Note"), S("NoteMemo"));
    NoteMemo = note.As<QPlainTextEdit>();
    Column{note.Editor}.AttachTo(NoteTS);
  }
  // The attribute page is built by Definitions, made in declareLists. The two controls below are
  // its own, kept in form fields for direct access.
  AttributesTS = Definitions->AddPage();
  PossibleValuesGrid = Definitions->ValuesGrid;
  LookupTableLuCmb = Definitions->LookupTableCmb;
  // This call creates the depreciation, deficiency and import pages without adding them as tabs.
  // buildDefectPage and buildOtherPages add them, so both have to come after it.
  buildHiddenPages();
  buildDefectPage();
  buildOtherPages();
  declareSaveSteps();
  declareStateRights();
  // The read-only state of the description is set apart from the enabling rules, so it has to
  // follow state changes as well. The handler is attached before FormCreate so that changes made
  // from there on reach it.
  StateRules->Follow([this](int) { lockSystemFields(); });
  FormCreate();
  if (CreationFailed())
    return;
  // The height is measured once the pages are filled, and 360 is the floor: a measured 300 gives
  // 360, a measured 410 stays 410.
  SetDetailsPanelHeight(std::max(360, detailsHeight()));
  DetailsPageControl->setCurrentWidget(FrequencyTS);
}

TAssetTypeDetailsFrm::~TAssetTypeDetailsFrm() = default;

// Adds up the height the details panel needs so that its tallest visible page fits. It starts from
// the frequency page, raises that figure for any taller page, then adds the header and the tab
// bar. It reads size hints of built controls, so it must run after the pages and AssetTypePnl
// exist.
int TAssetTypeDetailsFrm::detailsHeight() const {
  // Five rows of frequencies below their buttons, with the page's margins.
  const QTableView *grid = AssetTypeFrequencyGrid;
  // Column header, five rows, a horizontal scroll bar and the frame on both sides. With a header
  // of 40, rows of 24, a scroll bar of 16 and a frame of 1 this is 40 + 120 + 16 + 2 = 178 pixels.
  const int listRows = grid->horizontalHeader()->sizeHint().height() + 5 * grid->verticalHeader()->defaultSectionSize() +
                       grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth();
  // The button is found by the object name that buildFrequencyPage hands to ListButtons, so the
  // two names must change together. Continuing the numbers above, a button of 26 gives 26 + 178 +
  // 22 = 226 as the starting height.
  int tallest = findChild<QPushButton *>(S("AddAssetTypeFrequencyBtn"))->sizeHint().height() + listRows + 22;
  // Every other page whole: its fields, or its list's buttons and a few rows.
  for (int i = 0; i < DetailsPageControl->count(); ++i) {
    // Pages whose tabs are hidden must not stretch the form, since the user does not get to see
    // them.
    if (!DetailsPageControl->isTabVisible(i))
      continue;
    const QWidget *page = DetailsPageControl->widget(i);
    // A scroll area reports a small minimum of its own whatever it holds, so the widget inside is
    // measured instead. Only direct children are searched; otherwise a scroll area nested deeper
    // in the page could be measured in place of the page.
    const auto *scroller = page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    tallest = std::max(tallest, scroller && scroller->widget() ? scroller->widget()->minimumSizeHint().height()
                                                               : page->minimumSizeHint().height());
  }
  // The header above the pages, their tabs and frame.
  return AssetTypePnl->sizeHint().height() + DetailsPageControl->tabBar()->sizeHint().height() + 8 + tallest;
}

void TAssetTypeDetailsFrm::declareData() {
  // Each detail dataset below receives the pointer of its master, so a master has to be assigned
  // before the details that name it. The later build steps take these pointers by value as well,
  // which is why this method runs before them.
  AssetTypeSP = DeclareMainDataSet("AssetTypeSP", "LU_AssetType_Details_ByAssetTypeID");
  AssetTypeFrequencySP = DeclareRecordDataSet("AssetTypeFrequencySP", "AssetTypeFrequency_Details_ByAssetTypeID");
  AssetTypeFrequencyCheckSP =
      DeclareDetailDataSet("AssetTypeFrequencyCheckSP", "AssetTypeFrequencyCheck_Details_ByAssetTypeFrequencyID",
                           AssetTypeFrequencySP, "AssetTypeFrequencyID");
  AssetTypeFieldSP = DeclareRecordDataSet("AssetTypeFieldSP", "LU_AssetTypeField_Details_ByAssetTypeID");
  AssetTypeFieldValueSP =
      DeclareDetailDataSet("AssetTypeFieldValueSP", "LU_AssetTypeFieldValue_Details_ByAssetTypeFieldID",
                           AssetTypeFieldSP, "AssetTypeFieldID");
  AssetTypeDeprScheduleSP =
      DeclareRecordDataSet("AssetTypeDeprScheduleSP", "AssetTypeDeprSchedule_Details_ByAssetTypeID");
  AssetTypeDeprScheduleRateSP =
      DeclareDetailDataSet("AssetTypeDeprScheduleRateSP", "AssetTypeDeprScheduleRate_Details_ByAssetTypeDeprScheduleID",
                           AssetTypeDeprScheduleSP, "AssetTypeDeprScheduleID");
  // The shortened procedure name counts 30 characters for AssetTypeDeprScheduleCondition, 9 for
  // _Details_ and 24 for the rest, 63 in all. The final D of the key name would be the 64th and is
  // left off; the key field passed last keeps its full name.
  AssetTypeDeprScheduleConditionSP =
      DeclareDetailDataSet("AssetTypeDeprScheduleConditionSP",
                           // The server keeps the first 63 characters of a name.
                           "AssetTypeDeprScheduleCondition_Details_ByAssetTypeDeprScheduleI", AssetTypeDeprScheduleSP,
                           "AssetTypeDeprScheduleID");
  AssetTypeDeficiencySP = DeclareRecordDataSet("AssetTypeDeficiencySP", "AssetType_Deficiencies_ByAssetTypeID");
  AssetTypeJSASP = DeclareRecordDataSet("AssetTypeJSASP", "AssetTypeJSA_Details_ByAssetTypeID");
  AssetTypeImportSP = DeclareRecordDataSet("AssetTypeImportSP", "AssetTypeImport_Details_ByAssetTypeID");
  AssetSP = DeclareRecordDataSet("AssetSP", "AssetType_Asset_ByAssetTypeID");
  // A type may have a hundred thousand assets: counted, not listed, until
  // their page shows.
  AssetSP->SetCountProcedure(S("AssetType_Asset_GetCount"));

  // This procedure runs on the form's own connection, while the schedule list after it is read on
  // the main one. Uncommitted rows are normally visible only to the connection that wrote them, so
  // the connection given here decides what each procedure can see.
  AssetTypeFrequencyValidateCheckSP = NewStoredProc(this, "AssetTypeFrequencyValidateCheckSP",
                                                    "AssetTypeFrequency_ValidateCheck", FormConnection);
  ScheduleSP = NewStoredProc(this, "ScheduleSP", "Schedule_ByAssetTypeID", MainDM->ADOConnection);
  LU_FrequencySP = DeclareLookup("LU_FrequencySP", "LU_Frequency_All");
  // Tax codes belong to purchasing, which may not be installed.
  LU_TaxCodeSP = DeclareLookupIfInstalled("LU_TaxCodeSP", "LU_TaxCode_All");
  LU_AssetSystemSP = DeclareLookup("LU_AssetSystemSP", "LU_AssetSystem_All");
  sa_Lookup_ListSP = DeclareLookup("sa_Lookup_ListSP", "sa_Lookup_List");
  Asset_ListFieldsSP = DeclareLookup("Asset_ListFieldsSP", "Asset_ListFields");
  LU_StandardSP = DeclareLookup("LU_StandardSP", "LU_Standard_All");
  LU_ProbabilitySP = DeclareLookup("LU_ProbabilitySP", "LU_Probability_All");
  LU_ConsequenceSP = DeclareLookup("LU_ConsequenceSP", "LU_Consequence_All");
  LU_TimeFrameSP = DeclareLookup("LU_TimeFrameSP", "LU_TimeFrame_All");
  LU_ImportTypeSP = DeclareLookup("LU_ImportTypeSP", "LU_ImportType_All");
  LU_StateSP = DeclareLookup("LU_StateSP", "LU_State_All");
  LU_ApplicableStandardSP = DeclareLookup("LU_ApplicableStandardSP", "LU_ApplicableStandard_All");

  // Both lists are held in memory and offered by the condition grid. The defaults that a new
  // condition receives in declareLists, AND and =, have to stay among these entries, or the row
  // would start with a value its lookup does not know.
  LogicalOperators = FixedList(this, "LogicalOperators", {S("AND"), S("OR")});
  ValueExpressions = FixedList(this, "ValueExpressions",
                               {S("<"), S("<="), S(">"), S(">="), S("<>"), S("="), S("IS"), S("IS NOT"), S("LIKE"),
                                S("NOT LIKE")});
}

void TAssetTypeDetailsFrm::declareLists() {
  // --- frequencies and their checks
  Frequencies = new TChildList(
      Session, AssetTypeFrequencySP,
      {.TableName = S("AssetTypeFrequency"),
       .KeyField = S("AssetTypeFrequencyID"),
       .ParentField = S("AssetTypeID"),
       .Noun = S("AssetTypeFrequency"),
       .NewActionName = S("AddAssetTypeFrequencyAction"),
       .DeleteActionName = S("RemoveAssetTypeFrequencyAction"),
       .NewText = S("Add"),
       .DeleteText = S("Remove"),
       .DeleteQuestion = S("Removing the current frequency will also remove any associated checks, as well as update "
                           "any schedules that use this frequency.\r\n\r\nAre you sure you would like to remove the "
                           "current frequency?"),
       .CheckRow =
           [this](TDataSet &ds) {
             // A type holds each frequency once (asked again here: the field
             // may have been set before the row had its key).
             if (!ds.FieldByName(u"FrequencyID").IsNull() &&
                 Session->Call(S("AssetTypeFrequency_FrequencyExists"),
                               {{S("AssetTypeFrequencyID"), ds.FieldByName(u"AssetTypeFrequencyID").Value()},
                                {S("AssetTypeID"), PrimaryID},
                                {S("FrequencyID"), ds.FieldByName(u"FrequencyID").Value()}})
                     .Out<bool>(S("Exists"))) {
               // The user is told here because the row itself is refused: returning false ends the
               // check before the flag below is touched, so a rejected row cannot set off the
               // schedule offer.
               MessageDlg(tr("The frequency entered already exists for the current Asset Policy."),
                          TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
               return false;
             }
             // Whether the row is new is noted before the post, because the dataset has left its
             // insert state by the time AfterPost runs. Editing an existing frequency stores false
             // and so brings no offer.
             IsNewFrequency = ds.State() == TDataSetState::dsInsert;
             return true;
           },
       .DeleteWith = [this](TDataSet &ds) { removeFrequency(ds); }});
  AddAssetTypeFrequencyAction = Frequencies->NewAction;
  RemoveAssetTypeFrequencyAction = Frequencies->DeleteAction;
  // The grid does not exist yet when this handler is attached. It is reached through the form when
  // a row is inserted, by which time buildFrequencyPage has created it.
  ChainEvent(AssetTypeFrequencySP->AfterInsert, [this](TDataSet &) { AssetTypeFrequencyGrid->setFocus(); });
  // Works as a pair with the row check above: that one records whether the row is new, this one
  // acts on it once the frequency has been posted and can be handed to schedules.
  AssetTypeFrequencySP->AfterPost = [this](TDataSet &) {
    if (!IsNewFrequency)
      return;
    // The flag is cleared before the offer because the offer waits on dialogs and calls the
    // database. Whether it finishes, is declined or throws, the next post of an existing row does
    // not repeat it.
    IsNewFrequency = false;
    offerScheduleUpdate();
  };
  // The handler sits on the field rather than on the dataset, so it is attached after opening,
  // when FrequencyID can be found by name.
  AssetTypeFrequencySP->AfterOpen = [this](TDataSet &ds) {
    // The duplicate test runs as the frequency is chosen, and refuses it.
    ds.FieldByName(u"FrequencyID").OnValidate = [this](TField &field) {
      // Emptying the field is allowed. A null frequency cannot duplicate another, and the row
      // check skips it in the same way.
      if (field.IsNull())
        return;
      if (Session->Call(S("AssetTypeFrequency_FrequencyExists"),
                        {{S("AssetTypeFrequencyID"), AssetTypeFrequencySP->FieldByName(u"AssetTypeFrequencyID").Value()},
                         {S("AssetTypeID"), PrimaryID},
                         {S("FrequencyID"), field.Value()}})
              .Out<bool>(S("Exists"))) {
        MessageDlg(tr("The frequency entered already exists for the current Asset Policy."),
                   TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
        // Abort leaves by exception after the message has been shown, so the chosen value does not
        // go through as an accepted one.
        Abort();
      }
    };
  };
  // A check hangs on the frequency that is current in the left grid: ParentField names the column
  // in the check row and MasterKey the field of the frequency it is taken from. MasterMissing is
  // the text for the case where there is no frequency to hang it on.
  Checks = new TChildList(Session, AssetTypeFrequencyCheckSP,
                          {.TableName = S("AssetTypeFrequencyCheck"),
                           .KeyField = S("AssetTypeFrequencyCheckID"),
                           .ParentField = S("AssetTypeFrequencyID"),
                           .Noun = S("AssetTypeFrequencyCheck"),
                           .NewActionName = S("AddAssetTypeFrequencyCheckAction"),
                           .DeleteActionName = S("RemoveAssetTypeFrequencyCheckAction"),
                           .NewText = S("Add"),
                           .DeleteText = S("Remove"),
                           .DeleteQuestion = S("Are you sure you would like to remove the current check?"),
                           .Master = AssetTypeFrequencySP,
                           .MasterKey = S("AssetTypeFrequencyID"),
                           .MasterMissing = S("Please add a frequency then try again.")});
  AddAssetTypeFrequencyCheckAction = Checks->NewAction;
  RemoveAssetTypeFrequencyCheckAction = Checks->DeleteAction;
  ChainEvent(AssetTypeFrequencyCheckSP->AfterInsert, [this](TDataSet &) { AssetTypeFrequencyCheckGrid->setFocus(); });

  // --- attributes and their possible values; attributes are added to a
  // saved type only: its assets get them at Save.
  Definitions = new TAttributeDefinitions(this, {.Definitions = {.List = AssetTypeFieldSP,
                                                                 .TableName = S("LU_AssetTypeField"),
                                                                 .KeyField = S("AssetTypeFieldID"),
                                                                 .Noun = S("AssetTypeField"),
                                                                 .NewName = S("NewAssetTypeFieldAction"),
                                                                 .DeleteName = S("RemoveAssetTypeFieldAction")},
                                                 .Values = {.List = AssetTypeFieldValueSP,
                                                            .TableName = S("LU_AssetTypeFieldValue"),
                                                            .KeyField = S("AssetTypeFieldValueID"),
                                                            .Noun = S("AssetTypeFieldValue"),
                                                            .NewName = S("NewAssetTypeFieldValueAction"),
                                                            .DeleteName = S("RemoveAssetTypeFieldValueAction")},
                                                 .OwnerKey = S("AssetTypeID"),
                                                 .LookupTables = sa_Lookup_ListSP,
                                                 .DefinitionsIn = InEdit,
                                                 .GridName = S("AdditionalFieldsGrid"),
                                                 .PanelName = S("AdditionalFieldsPnl"),
                                                 .InactiveName = S("FieldInactiveCB")});
  // These four actions are created by the two lists inside Definitions. The form keeps pointers to
  // the same objects, so changing one here changes it on the attribute page too.
  NewAssetTypeFieldAction = Definitions->Attributes->NewAction;
  RemoveAssetTypeFieldAction = Definitions->Attributes->DeleteAction;
  NewAssetTypeFieldValueAction = Definitions->PossibleValues->NewAction;
  RemoveAssetTypeFieldValueAction = Definitions->PossibleValues->DeleteAction;

  // --- risk rows
  Risks = new TChildList(Session, AssetTypeJSASP,
                         {.TableName = S("AssetTypeJSA"),
                          .KeyField = S("AssetTypeJSAID"),
                          .ParentField = S("AssetTypeID"),
                          .Noun = S("JSA"),
                          .NewActionName = S("AddJSAAction"),
                          .DeleteActionName = S("RemoveJSAAction"),
                          .NewText = S("Add"),
                          .DeleteText = S("Remove"),
                          .Validated = false,
                          .DeleteWith = [this](TDataSet &ds) { removeRisk(ds); }});
  AddJSAAction = Risks->NewAction;
  RemoveJSAAction = Risks->DeleteAction;
  AddJSAAction->setToolTip(S("Add New JSA"));
  RemoveJSAAction->setToolTip(S("Remove JSA"));
  // The rating is worked out rather than stored in the risk row, so it has to be refreshed
  // whenever its inputs may differ: on opening the list, on moving to another row, and on a change
  // of probability or consequence.
  ChainEvent(AssetTypeJSASP->AfterOpen, [this](TDataSet &) { ShowRiskRating(); });
  ChainEvent(AssetTypeJSASP->AfterScroll, [this](TDataSet &) { ShowRiskRating(); });
  // The signal carries a field index, which is turned into a name so that edits of other columns
  // cost no database call. The rating call can throw, and an exception must not travel through
  // Qt's signal delivery, hence RunGuarded.
  connect(AssetTypeJSASP, &TDataSet::fieldChanged, this, [this](int field) {
    const QString name = AssetTypeJSASP->Fields(field).FieldName();
    if (name == QLatin1String("ProbabilityID") || name == QLatin1String("ConsequenceID"))
      RunGuarded(this, [this] { ShowRiskRating(); });
  });

  // --- depreciation schedules, their rates and conditions
  DeprSchedules = new TChildList(
      Session, AssetTypeDeprScheduleSP,
      {.TableName = S("AssetTypeDeprSchedule"),
       .KeyField = S("AssetTypeDeprScheduleID"),
       .ParentField = S("AssetTypeID"),
       .Noun = S("DepreciationSchedule"),
       .NewActionName = S("AddDepreciationScheduleAction"),
       .DeleteActionName = S("RemoveDepreciationScheduleAction"),
       .NewText = S("Add"),
       .DeleteText = S("Remove"),
       .DeleteQuestion = S("Are you sure you would like to remove the current depreciation schedule?"),
       .InitRow =
           [](TDataSet &ds) {
             // A new schedule starts at 100 percent of the value. The null test keeps a figure
             // that is already in the row.
             if (ds.FieldByName(u"InitialValuePercent").IsNull())
               ds.FieldByName(u"InitialValuePercent").SetValue(100);
           },
       .DeleteWith = [this](TDataSet &ds) { removeSchedule(ds); }});
  // Rates belong to the current depreciation schedule, not directly to the asset type, so both the
  // parent field and the master key are the schedule's key.
  DeprRates = new TChildList(
      Session, AssetTypeDeprScheduleRateSP,
      {.TableName = S("AssetTypeDeprScheduleRate"),
       .KeyField = S("AssetTypeDeprScheduleRateID"),
       .ParentField = S("AssetTypeDeprScheduleID"),
       .Noun = S("DepreciationRate"),
       .NewActionName = S("AddDepreciationRateAction"),
       .DeleteActionName = S("RemoveDepreciationRateAction"),
       .NewText = S("Add"),
       .DeleteText = S("Remove"),
       .DeleteQuestion = S("Are you sure you would like to remove the current depreciation schedule rate?"),
       .Master = AssetTypeDeprScheduleSP,
       .MasterKey = S("AssetTypeDeprScheduleID"),
       .InitRow =
           [](TDataSet &ds) {
             // YearNo is proposed from the number of rows in the list, which holds the rates of
             // the current schedule alone, so the numbering is separate for each schedule. It is a
             // starting value that the user can overwrite in the grid.
             if (ds.FieldByName(u"YearNo").IsNull())
               ds.FieldByName(u"YearNo").SetValue(ds.RecordCount());
             if (ds.FieldByName(u"Cumulative").IsNull())
               ds.FieldByName(u"Cumulative").SetValue(false);
           }});
  // Conditions hang on the same master as the rates, so one move in the schedule grid changes both
  // lists.
  DeprConditions = new TChildList(
      Session, AssetTypeDeprScheduleConditionSP,
      {.TableName = S("AssetTypeDeprScheduleCondition"),
       .KeyField = S("AssetTypeDeprScheduleConditionID"),
       .ParentField = S("AssetTypeDeprScheduleID"),
       .Noun = S("DepreciationCondition"),
       .NewActionName = S("AddDepreciationConditionAction"),
       .DeleteActionName = S("RemoveDepreciationConditionAction"),
       .NewText = S("Add"),
       .DeleteText = S("Remove"),
       .DeleteQuestion = S("Are you sure you would like to remove the current depreciation schedule condition?"),
       .Master = AssetTypeDeprScheduleSP,
       .MasterKey = S("AssetTypeDeprScheduleID"),
       .InitRow = [](TDataSet &ds) {
         // The proposals complete each other: an order from the row count, AND as the link and =
         // as the comparison, which leaves the source and the value to be filled in. Fields that
         // already have a value are left as they are.
         if (ds.FieldByName(u"ConditionOrder").IsNull())
           ds.FieldByName(u"ConditionOrder").SetValue(ds.RecordCount());
         if (ds.FieldByName(u"LogicalOperator").IsNull())
           ds.FieldByName(u"LogicalOperator").SetValue(S("AND"));
         if (ds.FieldByName(u"ValueExpr").IsNull())
           ds.FieldByName(u"ValueExpr").SetValue(S("="));
       }});

  // --- deficiencies and import keys
  Deficiencies = new TChildList(Session, AssetTypeDeficiencySP,
                                {.TableName = S("AssetTypeDeficiency"),
                                 .KeyField = S("AssetTypeDeficiencyID"),
                                 .ParentField = S("AssetTypeID"),
                                 .Noun = S("Deficiency"),
                                 .NewActionName = S("AddDeficiencyAction"),
                                 .DeleteActionName = S("RemoveDeficiencyAction"),
                                 .NewText = S("Add"),
                                 .DeleteText = S("Remove"),
                                 .DeleteQuestion = S("Are you sure you would like to remove the current Deficiency?"),
                                 .Validated = false});
  // No DeleteQuestion is given because removeImportKey asks for itself. A new row takes its type
  // from LU_ImportTypeSP only if that list is open with exactly one row; with none, or with two or
  // more, the type stays null for the user to choose.
  ImportKeys = new TChildList(Session, AssetTypeImportSP,
                              {.TableName = S("AssetTypeImport"),
                               .KeyField = S("AssetTypeImportID"),
                               .ParentField = S("AssetTypeID"),
                               .Noun = S("ImportCode"),
                               .NewActionName = S("AddImportCodeAction"),
                               .DeleteActionName = S("RemoveImportCodeAction"),
                               .NewText = S("Add"),
                               .DeleteText = S("Remove"),
                               .Validated = false,
                               .InitRow =
                                   [this](TDataSet &ds) {
                                     // The only import type needs no choosing.
                                     if (LU_ImportTypeSP->Active() && LU_ImportTypeSP->RecordCount() == 1 &&
                                         ds.FieldByName(u"ImportTypeID").IsNull())
                                       ds.FieldByName(u"ImportTypeID")
                                           .SetValue(LU_ImportTypeSP->FieldByName(u"ImportTypeID").Value());
                                   },
                               .DeleteWith = [this](TDataSet &ds) { removeImportKey(ds); }});

  // --- comments
  Comments = new TCommentLink(this);
  // The comment dataset is the one made by the comment link; the form holds a second pointer to it
  // and does not create its own.
  CommentSP = Comments->CommentSP;
}

// --- pages ---------------------------------------------------------------------------

void TAssetTypeDetailsFrm::buildTop() {
  // Builds the part above the tabs, bound to the asset type record, and puts the check boxes into
  // the status panel. Fields needed again by declareStateRights or detailsHeight are kept in
  // members here, so this step precedes both.
  TFormFields f(*Fields, this);
  const TBoundField description = f.Text(S("AssetTypeDesc"), S("Description"), S("DescriptionEdit"));
  DescriptionEdit = description.As<QLineEdit>();
  // The group is looked up from the chosen system and is not a column of the asset type, so it is
  // a plain label filled by showSystemGroup instead of a bound field.
  SystemGroupLbl = new QLabel(this);
  SystemGroupLbl->setObjectName(S("SystemGroupLbl"));
  const TBoundField system = f.Lookup(S("AssetSystemID"), S("Asset System"), LU_AssetSystemSP, S("AssetSystemID"),
                                      {S("AssetSystemDesc")}, S("AssetTypeSystemLuCmb"));
  // A few lines of regulation text: the rest of the height is the lists'.
  const TBoundField regulation = f.Memo(S("RegulationDesc"), S("Regulation"), S("RegulationMemo"));
  auto *regulationMemo = regulation.As<QPlainTextEdit>();
  // Four lines of text plus the frame and a little air: with a line spacing of 16 and a frame of 1
  // the limit is 64 + 2 + 8 = 74 pixels. Longer text scrolls inside the memo.
  regulationMemo->setMaximumHeight(regulationMemo->fontMetrics().lineSpacing() * 4 + 2 * regulationMemo->frameWidth() +
                                   8);
  // Two signals are needed. The first catches a new choice of system within the record, the second
  // a move to another record, where no field was edited.
  connect(AssetTypeSP, &TDataSet::fieldChanged, this, [this](int) { showSystemGroup(); });
  connect(AssetTypeSP, &TDataSet::currentChanged, this, [this](int) { showSystemGroup(); });
  AssetTypePnl =
      FormBuilder::Header{description,
                        br,
                        system,
                        S("System Group"),
                        SystemGroupLbl,
                        br,
                        f.Number(S("ExpectedLifeYears"), S("Expected Life Years"), S("ExpectedLifeYearsEdit")),
                        f.Lookup(S("StateID"), S("State"), LU_StateSP, S("StateID"), {S("StateDesc")}, S("StateLuCmb")),
                        br,
                        f.Lookup(S("ApplicableStandardID"), S("Applicable Standard"), LU_ApplicableStandardSP,
                                 S("ApplicableStandardID"), {S("ApplicableStandardDesc")}, S("ApplicableStandardLuCmb")),
                        br,
                        regulation}
          .Page(S("AssetTypePnl"), TemplateDetailsPanel);
  Parts().EnabledIn(AssetTypePnl, InEditing);
  // Index 0 puts the header above whatever the panel's layout already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, AssetTypePnl);
  auto *status = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout());
  // The date and system boxes are made ahead of the loop because they are needed outside it:
  // declareStateRights names both as targets. The loop still sets where they appear, since widgets
  // are added in the order of its list.
  const TBoundField dateBased = f.Check(S("DateBased"), S("Date Based"), S("DateBasedCB"));
  DateBasedCB = dateBased.Editor;
  const TBoundField system_ = f.Check(S("System"), S("System"), S("SystemCB"));
  for (const TBoundField &box : {f.Check(S("InActive"), S("Inactive"), S("InActiveCB")), dateBased,
                                 f.Check(S("OHS"), S("OH && S"), S("OHSCB")), f.Check(S("ESM"), S("ESM"), S("ESMCB")),
                                 system_}) {
    // The system box gets no editing rule here. Its sole rule, in declareStateRights, keeps it
    // disabled in every state, and one that enabled it while editing would work against that.
    if (box.Editor != system_.Editor)
      Parts().EnabledIn(box.Editor, InEditing);
    if (status)
      status->addWidget(box.Editor);
  }
  SystemCB = system_.Editor;
  // Qt takes a single ampersand in a button's text as the mark of a shortcut key. Doubled, it is
  // drawn as one, so the box reads OH & S.
  if (auto *ohs = qobject_cast<QCheckBox *>(findChild<QWidget *>(S("OHSCB"))))
    ohs->setText(S("OH && S"));
}

void TAssetTypeDetailsFrm::buildFrequencyPage() {
  TPageParts parts = Parts();
  // The setting is compared as text: exactly 1 makes the lookup columns below refresh their lists,
  // while any other value, an empty one included, leaves that off.
  const bool refresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
  // LU_TaxCodeSP is null when purchasing is not installed. The column is still described but
  // hidden, so the grid has the same set of columns either way. The filter limits the codes on
  // offer to those with both Expense and Visible equal to 1.
  TGridColumn taxCode{.FieldName = S("TaxCodeID"),
                      .Width = 150,
                      .Caption = S("Tax Code"),
                      .Visible = LU_TaxCodeSP != nullptr,
                      .LookupList = LU_TaxCodeSP,
                      .LookupKey = S("TaxCodeID"),
                      .LookupText = S("Description"),
                      .LookupMore = {S("Rate")},
                      .LookupRefresh = refresh,
                      .LookupFilter = S("Expense = 1 and Visible = 1")};
  // The frequency column is a lookup on FrequencyID, so choosing a name writes the key and
  // triggers the duplicate test attached in declareLists.
  AssetTypeFrequencyGrid = parts.Grid({.Name = S("AssetTypeFrequencyGrid"),
                                       .DataSet = AssetTypeFrequencySP,
                                       .Columns = {{.FieldName = S("FrequencyID"),
                                                    .Width = 160,
                                                    .Caption = S("Frequency"),
                                                    .LookupList = LU_FrequencySP,
                                                    .LookupKey = S("FrequencyID"),
                                                    .LookupText = S("FrequencyName"),
                                                    .LookupRefresh = refresh},
                                                   {S("BudgetTimePerItem"), 110, S("Budget Time\nPer Item")},
                                                   {S("BudgetCostPerItem"), 130, S("Budget Cost Per\nItem (Ex Tax)")},
                                                   taxCode},
                                       .EditableIn = InEditing});
  // This grid shows the checks of the current frequency alone, because its dataset is a detail of
  // the one on the left. Moving in the frequency grid is what changes its contents.
  AssetTypeFrequencyCheckGrid = parts.Grid({.Name = S("AssetTypeFrequencyCheckGrid"),
                                            .DataSet = AssetTypeFrequencyCheckSP,
                                            .Columns = {{S("Item"), 160, S("Item")},
                                                        {S("Description"), 360, S("Description")},
                                                        {.FieldName = S("StandardID"),
                                                         .Width = 260,
                                                         .Caption = S("Standard"),
                                                         .LookupList = LU_StandardSP,
                                                         .LookupKey = S("StandardID"),
                                                         .LookupText = S("StandardDesc"),
                                                         .LookupRefresh = refresh}},
                                            .EditableIn = InEditing});
  // Master on the left, details on the right, each under its own pair of buttons. The actions come
  // from the child lists, so declareLists must have run; detailsHeight later finds the first
  // button by the name given here.
  FrequencyTS = Row{Column{parts.ListButtons(AddAssetTypeFrequencyAction, RemoveAssetTypeFrequencyAction,
                                             S("AddAssetTypeFrequencyBtn"), S("RemoveAssetTypeFrequencyBtn")),
                           AssetTypeFrequencyGrid},
                    Column{parts.ListButtons(AddAssetTypeFrequencyCheckAction, RemoveAssetTypeFrequencyCheckAction,
                                             S("AddAssetTypeFrequencyCheckBtn"), S("RemoveAssetTypeFrequencyCheckBtn")),
                           AssetTypeFrequencyCheckGrid}}
                    .Page(S("FrequencyTS"));
  AddDetailsPage(FrequencyTS, S("Frequency Checks"), AssetTypeFrequencySP);
}

void TAssetTypeDetailsFrm::buildHiddenPages() {
  // The three pages made here are left without tabs until later steps add them at their places in
  // the tab order. The child lists from declareLists supply the buttons, and the fixed operator
  // lists from declareData feed two of the condition columns.
  TPageParts parts = Parts();
  // Depreciation schedules, with their rates and conditions.
  TFormFields s(*BindingsFor(AssetTypeDeprScheduleSP), this);
  // The grid is for choosing a schedule; it has no EditableIn. Description and initial value are
  // changed in the panel next to it, whose bindings are on the same dataset and so follow the
  // selected row.
  DepreciationScheduleGrid = parts.Grid({.Name = S("DepreciationScheduleGrid"),
                                         .DataSet = AssetTypeDeprScheduleSP,
                                         .Columns = {{S("ScheduleDescription"), 200, S("Description")},
                                                     {S("InitialValuePercent"), 100, S("Initial Value")}}});
  QWidget *schedulePnl =
      FormBuilder::Form{s.Text(S("ScheduleDescription"), S("Description"), S("ScheduleDescriptionEdit")), br,
                        s.Number(S("InitialValuePercent"), S("Initial Value"), S("InitialValuePercentEdit")), br, st}
          .Page(S("DepreciationSchedulePnl"));
  // The bound fields sit in a panel of their own, so one rule on the panel covers them, while the
  // editable grids carry their state in EditableIn.
  StateRules->Enable(schedulePnl, InEditing);
  DepreciationRateGrid = parts.Grid({.Name = S("DepreciationRateGrid"),
                                     .DataSet = AssetTypeDeprScheduleRateSP,
                                     .Columns = {{S("YearNo"), 70, S("Year No")},
                                                 {S("DepreciationPercent"), 130, S("Depreciation Percent")},
                                                 {S("Cumulative"), 90, S("Cumulative")}},
                                     .EditableIn = InEditing});
  // Read from left to right, a row forms one term, for example AND, a source field, >=, 10. The
  // source column stores SourceName and shows DisplayName, whereas the two operator columns store
  // the very text they show.
  DepreciationConditionGrid =
      parts.Grid({.Name = S("DepreciationConditionGrid"),
                  .DataSet = AssetTypeDeprScheduleConditionSP,
                  .Columns = {{S("ConditionOrder"), 60, S("Order")},
                              {.FieldName = S("LogicalOperator"), .Width = 80, .Caption = S("Operator"),
                               .LookupList = LogicalOperators, .LookupKey = S("Value"), .LookupText = S("Value")},
                              {.FieldName = S("ConditionSource"), .Width = 180, .Caption = S("Source"),
                               .LookupList = Asset_ListFieldsSP, .LookupKey = S("SourceName"),
                               .LookupText = S("DisplayName")},
                              {.FieldName = S("ValueExpr"), .Width = 90, .Caption = S("Expression"),
                               .LookupList = ValueExpressions, .LookupKey = S("Value"), .LookupText = S("Value")},
                              {S("Value"), 160, S("Value")}},
                  .EditableIn = InEditing});
  auto *scheduleTabs = new QTabWidget;
  scheduleTabs->setObjectName(S("DepreciationSchedulePC"));
  scheduleTabs->addTab(Column{parts.ListButtons(DeprRates->NewAction, DeprRates->DeleteAction,
                                                S("AddDepreciationRateBtn"), S("RemoveDepreciationRateBtn")),
                              DepreciationRateGrid}
                           .Page(S("DepreciationRateTS")),
                       S("Depreciation Rates"));
  scheduleTabs->addTab(Column{parts.ListButtons(DeprConditions->NewAction, DeprConditions->DeleteAction,
                                                S("AddDepreciationConditionBtn"), S("RemoveDepreciationConditionBtn")),
                              DepreciationConditionGrid}
                           .Page(S("DepreciationConditionTS")),
                       S("Conditions for Schedule"));
  // Index 1 is the conditions tab, the second one added above, so inserting a tab before it would
  // hide the wrong one. The condition rows exist all the same, and removeSchedule deletes them.
  scheduleTabs->setTabVisible(1, false);
  DepreciationTS = Row{Column{parts.ListButtons(DeprSchedules->NewAction, DeprSchedules->DeleteAction,
                                                S("AddDepreciationScheduleBtn"), S("RemoveDepreciationScheduleBtn")),
                              DepreciationScheduleGrid},
                       Column{schedulePnl, scheduleTabs}}
                       .Page(S("DepreciationTS"));
  // The cursor goes to the panel and not to the grid, because a new schedule is typed there. The
  // edit is looked up by name when the row is inserted, so the name must match the one given to
  // the field above.
  ChainEvent(AssetTypeDeprScheduleSP->AfterInsert, [this](TDataSet &) {
    if (auto *edit = findChild<QWidget *>(S("ScheduleDescriptionEdit")))
      edit->setFocus();
  });
  ChainEvent(AssetTypeDeprScheduleConditionSP->AfterInsert,
             [this](TDataSet &) { DepreciationConditionGrid->setFocus(); });

  // Deficiencies.
  TFormFields d(*BindingsFor(AssetTypeDeficiencySP), this);
  // Same division as for schedules: the grid picks the deficiency, and the panel on the right
  // holds the editable fields, including the two memos that the grid does not list.
  DeficiencyGrid = parts.Grid({.Name = S("DeficiencyGrid"),
                               .DataSet = AssetTypeDeficiencySP,
                               .Columns = {{S("DeficiencyCode"), 120, S("Deficiency Code")},
                                           {S("Item"), 220, S("Item")}}});
  QWidget *deficiencyPnl =
      FormBuilder::Form{d.Text(S("DeficiencyCode"), S("Deficiency Code"), S("DeficiencyCodeEdit")), br,
                        d.Text(S("Item"), S("Item"), S("DeficiencyItemEdit")), br,
                        d.Memo(S("Comment"), S("Comment"), S("DeficiencyCommentMemo")), br,
                        d.Memo(S("Action"), S("Action"), S("DeficiencyActionMemo"))}
          .Page(S("DeficiencyCodePnl"));
  StateRules->Enable(deficiencyPnl, InEditing);
  DeficiencyTS = Row{Column{parts.ListButtons(Deficiencies->NewAction, Deficiencies->DeleteAction,
                                              S("AddDeficiencyBtn"), S("RemoveDeficiencyBtn")),
                            DeficiencyGrid},
                     deficiencyPnl}
                     .Page(S("DeficiencyTS"));
  // A new deficiency is typed in the panel, so the focus goes to its code field, found by the
  // object name used above.
  ChainEvent(AssetTypeDeficiencySP->AfterInsert, [this](TDataSet &) {
    if (auto *edit = findChild<QWidget *>(S("DeficiencyCodeEdit")))
      edit->setFocus();
  });

  // Import keys.
  ImportCodeGrid = parts.Grid({.Name = S("ImportCodeGrid"),
                               .DataSet = AssetTypeImportSP,
                               .Columns = {{.FieldName = S("ImportTypeID"), .Width = 160, .Caption = S("Import Type"),
                                            .LookupList = LU_ImportTypeSP, .LookupKey = S("ImportTypeID"),
                                            .LookupText = S("ImportTypeDesc")},
                                           {S("ImportCode"), 160, S("Import Key")}},
                               .EditableIn = InEditing});
  ImportTS = Column{parts.ListButtons(ImportKeys->NewAction, ImportKeys->DeleteAction, S("AddImportCodeBtn"),
                                      S("RemoveImportCodeBtn")),
                    ImportCodeGrid}
                 .Page(S("ImportTS"));
}

void TAssetTypeDetailsFrm::buildDefectPage() {
  TPageParts parts = Parts();
  // The bindings are made on the risk list and not on the asset type, so these editors show and
  // change the risk row selected in the grid.
  TFormFields f(*BindingsFor(AssetTypeJSASP), this);
  JSAGrid = parts.Grid(
      {.Name = S("JSAGrid"), .DataSet = AssetTypeJSASP, .Columns = {{S("Name"), 220, S("Name")}}, .EditableIn = InEditing});
  RiskLbl = new QLabel(this);
  RiskLbl->setObjectName(S("RiskLbl"));
  // ShowRiskRating colours the label through its palette. A label does not paint its background by
  // default, so without this setting the background colour of the rating would not appear.
  RiskLbl->setAutoFillBackground(true);
  RiskLbl->setMinimumWidth(120);
  auto *memos = new QTabWidget;
  memos->setObjectName(S("JSAPageCtrl"));
  // The two long texts get a tab each, which leaves them the full height. Only the editors are
  // placed, as the tab titles already name them.
  const TBoundField condition = f.Memo(S("Condition"), S("Condition"), S("JSAConditionMemo"));
  const TBoundField control = f.Memo(S("Control"), S("Control"), S("JSAControlMemo"));
  memos->addTab(Column{condition.Editor}.Page(S("JSAConditionTS")), S("Condition"));
  memos->addTab(Column{control.Editor}.Page(S("JSAControlTS")), S("Control"));
  // Probability and consequence stand directly above the risk label because they are its two
  // inputs. The label has no field behind it and is filled by ShowRiskRating.
  JSADetailTS = FormBuilder::Form{f.Text(S("Name"), S("Name"), S("JSANameEdit")), br,
                                  f.Lookup(S("ProbabilityID"), S("Probability"), LU_ProbabilitySP, S("ProbabilityID"),
                                           {S("ProbabilityDesc")}, S("JSAProbabilityLuCmb")),
                                  br,
                                  f.Lookup(S("ConsequenceID"), S("Consequence"), LU_ConsequenceSP, S("ConsequenceID"),
                                           {S("ConsequenceDesc")}, S("JSAConsequenceLUCmb")),
                                  br,
                                  S("Risk"), RiskLbl, br,
                                  f.Lookup(S("TimeFrameID"), S("Time Frame"), LU_TimeFrameSP, S("TimeFrameID"),
                                           {S("TimeFrameDesc")}, S("JSATimeFrameLuCmb")),
                                  br,
                                  f.Text(S("Trade"), S("Selected Trade"), S("JSATradeEdit")), br, st}
                    .Page(S("JSADetailTS"));
  // The fields are spread over two containers, the detail form and the memo tabs, and each needs
  // its own rule; with one missing, that half would not follow the form state.
  StateRules->Enable(JSADetailTS, InEditing);
  StateRules->Enable(memos, InEditing);
  DefectTS = Row{Column{parts.ListButtons(AddJSAAction, RemoveJSAAction, S("AddJSABtn"), S("RemoveJSABtn")), JSAGrid},
                 JSADetailTS, memos}
                 .Page(S("DefectTS"));
  // The hidden lists' pages sit between Attributes and Defect, as the
  // pages of the form always have.
  AddDetailsPage(DepreciationTS, S("Depreciation Schedules"));
  AddDetailsPage(DefectTS, S("Defect"), AssetTypeJSASP);
}

void TAssetTypeDetailsFrm::buildOtherPages() {
  TPageParts parts = Parts();
  // The list is for looking and opening only: it has no EditableIn, and a double click and the
  // menu share OpenAssetAction, which the constructor has therefore declared before this step.
  AssetGrid = parts.Grid({.Name = S("AssetGrid"),
                          .DataSet = AssetSP,
                          .Columns = {{S("AssetNo"), 90, S("Asset No")},
                                      {S("AssetName"), 200, S("Asset Name")},
                                      {S("Barcode"), 90, S("Barcode")},
                                      {S("Quantity"), 50, S("Qty")},
                                      {S("InstallationDate"), 125, S("Installation Date")},
                                      {S("SiteName"), 160, S("Site")},
                                      {S("BuildingName"), 140, S("Building")},
                                      {S("Location"), 140, S("Location")},
                                      {S("ServiceProvider"), 160, S("Service Provider")}},
                          .DoubleClick = OpenAssetAction,
                          .Menu = {OpenAssetAction}});
  AssetTS = Column{AssetGrid}.Page(S("AssetTS"));
  AddDetailsPage(AssetTS, S("Assets"), AssetSP);
  AddDetailsPage(DeficiencyTS, S("Deficiencies"));
  AddDetailsPage(ImportTS, S("Import Key"), AssetTypeImportSP);
  Document = new TDocument(this, {.Kind = AssetTypeDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
  // Depreciation schedules, deficiencies and import keys are kept by other
  // parts of the program; their tabs are not offered here. Their lists
  // are read with the record all the same, so that Save posts them, and
  // the import types, so that a new key takes the only one.
  for (QWidget *page : {DepreciationTS, DeficiencyTS, ImportTS})
    DetailsPageControl->setTabVisible(DetailsPageControl->indexOf(page), false);
  // ReadListsWhenShown in the constructor puts off reading until a page is shown. The pages of
  // these lists have no visible tab, so that moment would not come; ReadAtOnce takes them out of
  // the rule.
  for (TDataSet *list : {static_cast<TDataSet *>(AssetTypeDeprScheduleSP), static_cast<TDataSet *>(AssetTypeDeficiencySP),
                         static_cast<TDataSet *>(AssetTypeImportSP), static_cast<TDataSet *>(LU_ImportTypeSP)})
    ReadAtOnce(list);
}

void TAssetTypeDetailsFrm::FormCreate() {
  TProjectTemplateMaintenanceFrm::FormCreate();
  if (CreationFailed())
    return;
}

// --- the record ----------------------------------------------------------------------

void TAssetTypeDetailsFrm::SetPrimaryID(qint64 Value) {
  // The base class goes first so that the label is worked out for the new record and not for the
  // one being left.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  showSystemGroup();
}

void TAssetTypeDetailsFrm::SetFormState(int State) {
  // The base class has to take over the new state first, since lockSystemFields decides by
  // FormState and would otherwise judge by the previous one.
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  lockSystemFields();
}

void TAssetTypeDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  // Defaults are filled in after the base class has done its part, and only where the field is
  // still null, so a value set earlier survives. A new type starts as date based and active.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"DateBased").IsNull())
    DataSet.FieldByName(u"DateBased").SetValue(true);
  if (DataSet.FieldByName(u"InActive").IsNull())
    DataSet.FieldByName(u"InActive").SetValue(false);
}

bool TAssetTypeDetailsFrm::systemType() const {
  // A closed or empty dataset counts as not being a system type, so the question can be asked at
  // any time, even before a record has been read. The tests run from left to right, and the field
  // is not touched unless there is a row.
  return AssetTypeSP->Active() && !AssetTypeSP->IsEmpty() && AssetTypeSP->FieldByName(u"System").AsBoolean();
}

void TAssetTypeDetailsFrm::declareStateRights() {
  // A type the system relies on keeps its description and its dating.
  const auto notSystem = [this] { return !systemType(); };
  // Description and dating have separate entries for edit because that state carries the extra
  // condition. An ordinary type in edit satisfies it and both can be changed; a system type in
  // edit does not. In insert the condition is not asked. The condition is passed as a function, so
  // it is answered from the record current at that moment and not from the one at construction.
  DeclareStateRights()->Add({
      {.Target = DescriptionEdit, .In = TStateSet(InBrowse | InInsert)},
      {.Target = DescriptionEdit, .In = InEdit, .Also = notSystem},
      {.Target = DateBasedCB, .In = InInsert},
      {.Target = DateBasedCB, .In = InEdit, .Also = notSystem},
      // The system flag is the database's: shown, never changed here.
      {.Target = SystemCB, .In = InNoState},
  });
}

void TAssetTypeDetailsFrm::lockSystemFields() {
  // State changes can arrive before buildTop has made the edit or before a record is loaded; there
  // is nothing to lock then, and a later call sets the state.
  if (!DescriptionEdit || !AssetTypeSP->Active() || AssetTypeSP->IsEmpty())
    return;
  // The rule table lists the description in browse too, so read-only is what stops typing there.
  // In edit it depends on the System flag, and in insert the field is writable.
  DescriptionEdit->setReadOnly(FormState == fsBrowse || (FormState == fsEdit && systemType()));
}

void TAssetTypeDetailsFrm::showSystemGroup() {
  // The label is missing until buildTop has run, and the callers do not check for it.
  if (!SystemGroupLbl)
    return;
  QString group;
  if (AssetTypeSP->Active() && !AssetTypeSP->IsEmpty() && LU_AssetSystemSP->Active()) {
    // The text stays empty unless record, lookup list and chosen system are all there. It is
    // written in either case, so the group of the previous record does not linger when the new one
    // has no system.
    const QVariant system = AssetTypeSP->FieldByName(u"AssetSystemID").Value();
    if (!system.isNull())
      group = LU_AssetSystemSP->Lookup(S("AssetSystemID"), {system}, S("GroupDesc")).toString();
  }
  SystemGroupLbl->setText(group);
}

// Two steps are hooked into the save, one on each side of the write. The first runs in the
// validation phase and stops the save by returning false; the second runs after the post, when the
// attributes it hands on have been written.
void TAssetTypeDetailsFrm::declareSaveSteps() {
  // Every frequency needs a check item; the save stops in its state.
  DeclareSaveStep({.Name = S("Check items of frequencies"),
                   .Phase = TSavePhase::Validation,
                   .Order = -2000,
                   .Run =
                       [this] {
                         // The names are fetched from the database at each save, so a check added
                         // after a refused save is taken into account at the next attempt.
                         const QStringList missing = FrequenciesWithoutChecks();
                         if (missing.isEmpty())
                           return true;
                         // All the names go into one message: with Monthly and Yearly lacking
                         // checks it begins "Frequency Monthly, Yearly is missing check item", so
                         // the user can deal with both before saving again.
                         MessageDlg(tr("Frequency ") + missing.join(S(", ")) +
                                        tr(" is missing check item, please enter at least one check item for each "
                                           "frequency and try again. "),
                                    TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                         return false;
                       },
                   .NamedInErrors = false});
  // The type's assets carry its attributes once the type is written.
  DeclareSaveStep({.Name = S("Give the assets the attributes"),
                   .Phase = TSavePhase::AfterPost,
                   .Run =
                       [this] {
                         // The call goes through the session, like the form's other changes, and
                         // needs no more than the type's key; the procedure finds the assets and
                         // attributes itself.
                         Session->Call(S("AssetType_PopulateAssetAttribute"), {{S("AssetTypeID"), PrimaryID}});
                         return true;
                       }});
}

QStringList TAssetTypeDetailsFrm::FrequenciesWithoutChecks() {
  // Every row the procedure returns is treated as a failing frequency, so an empty result means
  // that the check is passed. The dataset is reused at each save and closed after reading; the
  // names are copied out first.
  TADOStoredProc &check = *AssetTypeFrequencyValidateCheckSP;
  OpenWith(check, {{S("AssetTypeID"), PrimaryID}});
  QStringList names;
  for (check.First(); !check.Eof(); check.Next())
    names << check.FieldByName(u"FrequencyName").AsString();
  check.Close();
  return names;
}

// --- frequencies -----------------------------------------------------------------------

bool TAssetTypeDetailsFrm::RemoveFrequencyFromSchedules() {
  // Takes the current frequency out of the schedules and reports whether that worked. It reads the
  // key from the current row, so the cursor of the frequency list must not have moved since the
  // user asked for the removal.
  try {
    Session->Call(S("AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"),
                  {{S("AssetTypeFrequencyID"), AssetTypeFrequencySP->FieldByName(u"AssetTypeFrequencyID").Value()}});
    return true;
  } catch (const EAbort &) {
    // EAbort has a clause of its own ahead of the general one, so a cancelled operation travels on
    // to the caller instead of being turned into a plain false.
    throw;
  } catch (const std::exception &) {
    return false;
  }
}

void TAssetTypeDetailsFrm::removeFrequency(TDataSet &frequencies) {
  // The schedules come first. If they cannot be changed the method ends here, before a check or
  // the frequency has been deleted, so the record keeps its full set.
  if (!RemoveFrequencyFromSchedules())
    return;
  // The key is copied while the row is current; the delete at the end uses this copy and does not
  // depend on where the cursor stands by then.
  const QVariant key = frequencies.FieldByName(u"AssetTypeFrequencyID").Value();
  // Its checks go first, one by one, then the frequency itself.
  AssetTypeFrequencyCheckSP->First();
  // The detail list holds the checks of the current frequency alone, so emptying it leaves those
  // of other frequencies untouched. Each Delete takes the current row and the next one moves up:
  // three checks mean three passes, and none means that the loop is skipped.
  while (!AssetTypeFrequencyCheckSP->IsEmpty())
    AssetTypeFrequencyCheckSP->Delete();
  // The frequency is deleted by a procedure and not through the dataset, which therefore still
  // shows the row; Requery brings the list back in line.
  Session->Call(S("AssetTypeFrequency_Delete"), {{S("AssetTypeFrequencyID"), key}});
  AssetTypeFrequencySP->Requery();
}

void TAssetTypeDetailsFrm::offerScheduleUpdate() {
  // Runs after a new frequency has been posted. It reads the schedules of this asset type, asks
  // whether to go on, lets the user choose in the dialog and then makes one call for each ticked
  // schedule.
  TADOStoredProc &schedules = *ScheduleSP;
  OpenWith(schedules, {{S("AssetTypeID"), PrimaryID}});
  // The list is closed again whatever happens.
  const auto closer = qScopeGuard([&schedules] { schedules.Close(); });
  // The order of the two tests matters: with no schedules the user is not asked at all, and the
  // question is put only when there is something to choose from.
  if (schedules.IsEmpty() ||
      !Asked(this, tr("Would you like to add this frequency to Schedules that use this Asset Policy?"),
             TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, mrYes))
    return;
  TAssetTypeFrequencyUpdateScheduleDlg dialog(this);
  // The rows are copied into the dialog's own table, where the ticks are kept; the loop below
  // reads that table and not the schedules dataset.
  dialog.LoadSchedules(schedules);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The frequency just posted must still be the current row, because its key, budget figures and
  // tax code are read from it for each call.
  TDataSet &frequency = *AssetTypeFrequencySP;
  TMemTable &rows = *dialog.ScheduleMemTbl;
  // The walk starts from the first row, wherever the user left the cursor in the grid.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!rows.FieldByName(u"Checked").AsBoolean())
      continue;
    // Each call passes the values of the frequency along with the schedule's key: with five
    // schedules listed and three ticked, this runs three times. An exception ends the loop, and
    // the remaining schedules are not reached.
    Session->Call(S("AssetTypeFrequency_AddSchedule"),
                  {{S("ScheduleID"), rows.FieldByName(u"ScheduleID").Value()},
                   {S("AssetTypeFrequencyID"), frequency.FieldByName(u"AssetTypeFrequencyID").Value()},
                   {S("FrequencyID"), frequency.FieldByName(u"FrequencyID").Value()},
                   {S("BudgetTimePerItem"), frequency.FieldByName(u"BudgetTimePerItem").Value()},
                   {S("BudgetCostPerItem"), frequency.FieldByName(u"BudgetCostPerItem").Value()},
                   {S("TaxCodeID"), frequency.FieldByName(u"TaxCodeID").Value()}});
  }
}

// --- risk rows -----------------------------------------------------------------------

void TAssetTypeDetailsFrm::ShowRiskRating() {
  // The risk list can open or scroll before buildDefectPage has made the label, as its handlers
  // are attached in declareLists.
  if (!RiskLbl)
    return;
  QString text;
  QColor back, font;
  // Text and colours begin empty, and they stay so without a risk row or with one of the two
  // inputs missing. A half-filled row thus shows a blank label and costs no database call.
  if (AssetTypeJSASP->Active() && !AssetTypeJSASP->IsEmpty()) {
    const QVariant probability = AssetTypeJSASP->FieldByName(u"ProbabilityID").Value();
    const QVariant consequence = AssetTypeJSASP->FieldByName(u"ConsequenceID").Value();
    if (!probability.isNull() && !consequence.isNull()) {
      // The rating is asked of the database, so its wording and colours are not repeated in the
      // program. It needs just the two keys and not the risk row, so it can be asked before that
      // row is posted.
      const TProcCall rating = Call(*MainDM->ADOConnection, S("AssetType_GetRiskRating"),
                                    {{S("ProbabilityID"), probability}, {S("ConsequenceID"), consequence}});
      text = rating.Value(S("RiskDesc")).toString();
      back = StoredColour(rating.Value(S("BackColor")));
      font = StoredColour(rating.Value(S("FontColor")));
    }
  }
  RiskLbl->setText(text);
  // The palette starts from the form's own and not from the label's. Otherwise a colour set for
  // the previous row would remain when the new rating brings none.
  QPalette colours = palette();
  // A colour that did not convert to a valid one is passed over, which leaves the form's normal
  // colour in that role. Background and text are tested separately, so one may be set without the
  // other.
  if (back.isValid())
    colours.setColor(QPalette::Window, back);
  if (font.isValid())
    colours.setColor(QPalette::WindowText, font);
  RiskLbl->setPalette(colours);
}

void TAssetTypeDetailsFrm::removeRisk(TDataSet &risks) {
  // The question is asked here because the child list was given no DeleteQuestion; adding one
  // there would make the user answer twice.
  if (!Asked(this, tr("Delete selected JSA?"), TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, mrOk))
    return;
  try {
    risks.Delete();
  } catch (const EAbort &) {
    // Aborts are passed on, so a cancelled delete is not reported as a risk row in use.
    throw;
  } catch (const std::exception &) {
    // A check item still points at it: the row stays, and so does the edit.
    MessageDlg(tr("Can not delete selected JSA. Record is currently in use."), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
  }
}

// --- hidden lists --------------------------------------------------------------------

void TAssetTypeDetailsFrm::removeImportKey(TDataSet &keys) {
  // As with risk rows, the list has no question of its own and this one is the only one asked.
  if (!Asked(this, tr("Delete selected Import Key?"), TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, mrOk))
    return;
  try {
    keys.Delete();
  } catch (const EAbort &) {
    // An abort goes on to the caller; the message below is kept for a delete that failed.
    throw;
  } catch (const std::exception &) {
    MessageDlg(tr("Can not delete selected Import Key. Record is currently in use."), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
  }
}

void TAssetTypeDetailsFrm::removeSchedule(TDataSet &schedules) {
  // Its conditions and rates go first, then the schedule.
  for (TDataSet *rows : {static_cast<TDataSet *>(AssetTypeDeprScheduleConditionSP),
                         static_cast<TDataSet *>(AssetTypeDeprScheduleRateSP)}) {
    // Both detail lists hold the rows of the current schedule alone, so this schedule has to stay
    // current until they are empty. A schedule without rows in one of them skips that loop.
    rows->First();
    while (!rows->IsEmpty())
      rows->Delete();
  }
  // The question was put by the child list beforehand. Unlike a frequency, the schedule is deleted
  // through its own dataset, so the list needs no requery.
  schedules.Delete();
}

void RegisterAssetTypeForms() {
  // The form is created by a function without a parent when it is asked for by name, so this has
  // to run before anything opens the form that way.
  RegisterFormClass(kFormName, [] { return new TAssetTypeDetailsFrm; });
}
