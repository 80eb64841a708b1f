/*
 * Shows and edits one stock item on tabs: its fields, its movement history, its level at each
 * store position, its documents and its comments. The constructor first declares the datasets,
 * then the actions and links that read them, then the pages that place both, and calls FormCreate
 * last. The record and its history are declared through the form, while the store levels are read
 * on the main connection and have to be read again by RefreshStoreLevels when the item or its
 * stock changes. Moves and adjustments are handed to the shared dialog routines with a callback
 * that reads levels and history again.
 */
#include "FrmInventoryDetails.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DMMain.h"
#include "DlgInventory.h"
#include "DlgMoveInventory.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

// One constant gives both the object name and the name the form is registered under, so the two
// cannot drift apart.
const QString kFormName = QStringLiteral("TInventoryDetailsFrm");


} // namespace

// The order of the steps is fixed by pointers: links and grids take the datasets made in
// declareData, and grids and buttons take the actions, so a step moved up would pass on a null
// pointer.
TInventoryDetailsFrm::TInventoryDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Inventory Details");
  WindowCaption = S("Inventory");
  FormPrimaryField = S("InventoryID");
  TableName = S("Inventory");
  CaptionField = S("InventoryDesc");
  ConnectionName = S("Inventory");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeclareActionNoun(S("Inventory"));
  // A second name for the inherited connection, not a connection of its own.
  InventoryConnection = FormConnection;

  declareData();
  CopyInventoryAction = DeclareAction({.Name = S("CopyInventoryAction"),
                                       .Text = S("Copy"),
                                       .Run = [this] { CopyInventoryActionExecute(); },
                                       .ShownIn = ShownInMenu,
                                       .EnabledIn = InBrowse,
                                       .Category = S("ActionButton")});
  AdjustInventoryAction = DeclareAction({.Name = S("AdjustInventoryAction"),
                                         .Text = S("Adjust Inventory"),
                                         .Run = [this] { AdjustInventoryActionExecute(); },
                                         .ShownIn = ShownInMenu,
                                         .EnabledIn = InBrowse,
                                         .Category = S("ActionButton")});
  // Copy and Adjust need an item, and no edit in progress.
  const auto loaded = [this] {
    // The number alone does not prove there is an item, since one that is not found leaves an open
    // but empty dataset. The test is run later, whenever the rights are worked out, so it reads
    // the state of that moment.
    return PrimaryID > 0 && InventoryDetailsSP->Active() && !InventoryDetailsSP->IsEmpty();
  };
  DeclareStateRights()->Add({{.Target = CopyInventoryAction, .In = InBrowse, .Also = loaded},
                             {.Target = AdjustInventoryAction, .In = InBrowse, .Also = loaded}});
  // Moves are kept at once, whatever the form's state.
  MoveInventoryAction = DeclareAction({.Name = S("MoveInventoryAction"),
                                       .Text = S("Move Inventory"),
                                       .Run = [this] { MoveInventoryActionExecute(); },
                                       .Category = S("StoreGrid")});
  // The history row's job, order or docket, opened from its grid.
  Links->Declare(S("HistoryJob"),
                 {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Source = StorePositionInventorySP});
  // The names given to these links are the ones OpenLink is called with in the actions below. The
  // key is read from the current row of the history, so the grid's selection decides what opens.
  Links->Declare(S("HistoryPurchaseOrder"), {.Form = S("TPurchaseOrderDetailsFrm"), .KeyField = S("PurchaseOrderID"),
                                             .Source = StorePositionInventorySP});
  Links->Declare(S("HistoryDeliveryDocket"), {.Form = S("TDeliveryDocketDetailsFrm"), .KeyField = S("DeliveryDocketID"),
                                              .Source = StorePositionInventorySP});
  // Right names something other than the action itself, here and in the two actions that follow,
  // so renaming an action leaves its right as it was.
  OpenJobAction = DeclareAction({.Name = S("OpenJobAction"), .Text = S("Open Job"),
                                 .Run = [this] { OpenLink(S("HistoryJob")); },
                                 .Category = S("HistoryGrid"),
                                 .Right = S("OpenJobDetailsAction")});
  OpenPurchaseOrderAction = DeclareAction({.Name = S("OpenPurchaseOrderAction"), .Text = S("Open Purchase Order"),
                                           .Run = [this] { OpenLink(S("HistoryPurchaseOrder")); },
                                           .Category = S("HistoryGrid"),
                                           .Right = S("OpenPurchaseOrderDetailsAction")});
  OpenDeliveryDocketAction = DeclareAction({.Name = S("OpenDeliveryDocketAction"), .Text = S("Open Delivery Docket"),
                                            .Run = [this] { OpenLink(S("HistoryDeliveryDocket")); },
                                            .Category = S("HistoryGrid"),
                                            .Right = S("OpenDeliveryDocketDetailsAction")});
  // Document is still null at this line; buildPages creates it.
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  // Made before buildPages, which asks it for the comment page.
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  buildPages();
  FormCreate();
  // A failed creation ends the constructor normally, without an exception, so the object exists
  // and CreationFailed is what tells the two outcomes apart.
  if (CreationFailed())
    return;
  // The tab is chosen by its widget, not by a number, so the pages can be added in another order
  // without changing this.
  DetailsPageControl->setCurrentWidget(InventoryDetailsTS);
}

TInventoryDetailsFrm::~TInventoryDetailsFrm() = default;

// Creates the datasets before any page or link takes their pointers. The main dataset comes first
// because the list of sub-items is given it as its source.
void TInventoryDetailsFrm::declareData() {
  InventoryDetailsSP = DeclareMainDataSet("InventoryDetailsSP", "Inventory_Details_ByInventoryID");
  StorePositionInventorySP =
      DeclareRecordDataSet("StorePositionInventorySP", "StorePositionInventory_List_ByInventoryID");
  // Levels come from the main connection: committed stock only, moves
  // included the moment they are made.
  StoreLevelSP = NewStoredProc(this, "StoreLevelSP", "Inventory_GetStoreLevel_ByInventory", MainDM->ADOConnection);
  LU_InventoryTypeSP = DeclareLookup("LU_InventoryTypeSP", "LU_InventoryType_All");
  LU_InventoryItemSP = DeclareLookup("LU_InventoryItemSP", "LU_InventoryItem_List_All");
  // The sub-items of the item chosen; the only one is filled in.
  LU_InventorySubItemSP = Session->DeclareDependentList(S("LU_InventorySubItem_List_ByInventoryItemID"),
                                                        {.Name = S("LU_InventorySubItemSP"),
                                                         .Source = InventoryDetailsSP,
                                                         .SourceField = S("InventoryItemID"),
                                                         .FollowsField = true,
                                                         .ClearOnChange = {S("InventorySubItemID")},
                                                         .FillOnlyCandidate = S("InventorySubItemID"),
                                                         .CandidateKey = S("InventorySubItemID")});
  // Service types and accounts belong to purchasing, which may not be installed.
  LU_ServiceTypeSP = DeclareLookupIfInstalled("LU_ServiceTypeSP", "LU_ServiceType_All");
  // Both pointers may stay null, and the rest of the form tests for that: the lookup helper builds
  // a plain label, the computed account code is empty and the pick buttons are not shown.
  LU_AccountSP = DeclareLookupIfInstalled("LU_AccountSP", "LU_Account_All");
}

// Builds the tabs in the order they are added and fills the widget members. The lookup helper
// captures the locals parts and f by reference, so it may be called only inside this method;
// callbacks kept by the form capture this or plain values instead.
void TInventoryDetailsFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  // Service types and accounts are searched by code or description in
  // their pickers (the chart of accounts is too rich for one line).
  // Without purchasing there is nothing to show or pick.
  const auto lookup = [&](const char *field, const char *label, TDataSet *list, const char *text, const char *name,
                          const char *picker, const char *pickerClass) {
    // The one field name serves twice, as the record's column and as the key of the list:
    // AccountID of the item is matched with AccountID in the account list.
    if (list)
      return f.Lookup(S(field), S(label), list, S(field), {S(text)}, S(name))
          .PickWith(S(picker), {.ClassName = S(pickerClass)});
    // Without a list, an empty label and a button with no handler take the usual object names. The
    // layout and the rights rules can then use Editor and Picker without testing for null.
    TBoundField none;
    none.Editor = new QLabel(this);
    none.Editor->setObjectName(S(name));
    none.Picker = parts.Button(S(picker), S("..."), {}, InEditing);
    return none;
  };
  const TBoundField account =
      lookup("AccountID", "Account", LU_AccountSP, "AccCombined", "AccountLUCmb", "PickAccountBtn", "TAccountSelectDlg");
  // Kept in members because the rights rules further down show and hide them.
  AccountLUCmb = account.Editor;
  PickAccountBtn = account.Picker;
  // Where the account is not picked, the one the service type gives shows.
  AccountCodeLbl = f.Computed(S("AccountCodeLbl"), [this](const TDataSet &item) {
    const TField &serviceType = item.FieldByName(u"ServiceTypeID");
    // Null is tested before the number is read, so an item with no service type shows an empty
    // label and no account is calculated.
    return serviceType.IsNull() || !LU_ServiceTypeSP ? QString()
                                                     : MainDM->CalculateAccountCode(serviceType.AsInteger(), 0, 0, 0);
  });
  const TBoundField serviceType = lookup("ServiceTypeID", "Service Type", LU_ServiceTypeSP, "ServiceTypeDesc",
                                         "ServiceTypeLuCmb", "PickServiceTypeBtn", "TServiceTypeSelectDlg");
  PickServiceTypeBtn = serviceType.Picker;
  // The service type and account cells were made beforehand because editor, button and computed
  // code are placed one by one, with captions written by hand. The other fields bring their own
  // captions.
  QWidget *details =
      FormBuilder::Form{
          f.Lookup(S("InventoryTypeID"), S("Inventory Type"), LU_InventoryTypeSP, S("InventoryTypeID"),
                   {S("InventoryTypeName")}, S("InventoryTypeLuCmb")),
          f.Text(S("InventoryNo"), S("Inventory Nº"), S("InventoryNoEdit")),
          br,
          f.Lookup(S("InventoryItemID"), S("Item"), LU_InventoryItemSP, S("InventoryItemID"),
                   {S("InventoryItemDesc")}, S("InventoryItemLuCmb")),
          f.Lookup(S("InventorySubItemID"), S("Sub Item"), LU_InventorySubItemSP, S("InventorySubItemID"),
                   {S("InventorySubItemDesc")}, S("InventorySubItemLuCmb")),
          br,
          f.Number(S("MinQty"), S("Min Qty"), S("MinQtyEdit")),
          f.Number(S("ReorderQty"), S("Reorder Qty"), S("ReorderQtyEdit")),
          br,
          f.Memo(S("InventoryDesc"), S("Description"), S("InventoryDescMemo")),
          br,
          S("Service Type"),
          serviceType.Editor,
          PickServiceTypeBtn,
          S("Account"),
          AccountLUCmb,
          PickAccountBtn,
          AccountCodeLbl,
          br,
          f.Money(S("CostPerItem"), S("Cost Per Item (Ex Tax)"), S("CostPerItemEdit")),
          f.Money(S("ChargePerItem"), S("Charge Per Item (Ex Tax)"), S("ChargePerItemEdit")),
          br,
          st}
          .Page(S("InventoryDetailsPnl"));
  InventoryDetailsTS = Column{details}.Page(S("InventoryDetailsTS"));
  // Disabling a widget in Qt disables its children too, so this one rule covers every editor on
  // the panel.
  StateRules->Enable(details, InEditing);
  AddDetailsPage(InventoryDetailsTS, S("Inventory Details"));
  // The check box sits on the status panel, outside the details panel, and so needs its own
  // editing rule.
  AddToStatusPanel(f.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor, InEditing);
  // The account is picked where the option says so; without purchasing
  // there is nothing to pick.
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  // The option was read once and is copied into these rules, so a change to it reaches only forms
  // made afterwards. With the option on and purchasing installed, the account editor and its
  // button show and the code label hides. With it on but no purchasing, the button goes too and
  // the editor is the empty label. With it off, only the code label shows.
  DeclareStateRights()->Add(
      {{.Target = AccountLUCmb, .Also = [editAccount] { return editAccount; }, .Shows = true},
       {.Target = PickAccountBtn, .Also = [this, editAccount] { return editAccount && LU_AccountSP; }, .Shows = true},
       {.Target = AccountCodeLbl, .Also = [editAccount] { return !editAccount; }, .Shows = true},
       {.Target = PickServiceTypeBtn, .Also = [this] { return LU_ServiceTypeSP != nullptr; }, .Shows = true}});

  // The menu takes the action pointers as they are now, which is why the three open actions are
  // declared before the pages are built.
  HistoryGrid = parts.Grid({.Name = S("HistoryGrid"),
                            .DataSet = StorePositionInventorySP,
                            .Columns = {{S("DateCreated"), 120, S("Date")},
                                        {S("JobID"), 70, S("Job No")},
                                        {S("PurchaseOrderNo"), 90, S("Purchase\nOrder No")},
                                        {S("DeliveryDocketID"), 80, S("Delivery\nDocket No")},
                                        {S("CostPerItem"), 90, S("$ Per Item\n(Ex Tax)")},
                                        {S("PositionName"), 140, S("Store Position")},
                                        {S("QtyRequested"), 80, S("Requested")},
                                        {S("QtyOnHand"), 80, S("On Hand")},
                                        {S("QtyOrdered"), 80, S("Ordered")},
                                        {S("ContactName"), 160, S("Contact Name")},
                                        {S("Notes"), 260, S("Notes")}},
                            .Menu = {OpenJobAction, OpenPurchaseOrderAction, OpenDeliveryDocketAction}});
  InventoryHistoryTS = Column{HistoryGrid}.Page(S("InventoryHistoryTS"));
  AddDetailsPage(InventoryHistoryTS, S("Inventory History"), StorePositionInventorySP);

  // The current row is where a move starts from. StorePositionID is read from it as well, though
  // no column shows it, so the procedure has to return that field. Double click, menu and button
  // share one action and so one handler.
  StoreGrid = parts.Grid({.Name = S("StoreGrid"),
                          .DataSet = StoreLevelSP,
                          .Columns = {{S("StoreDesc"), 200, S("Store")},
                                      {S("PositionName"), 200, S("Position")},
                                      {S("QtyOnHand"), 100, S("Qty On Hand")}},
                          .DoubleClick = MoveInventoryAction,
                          .Menu = {MoveInventoryAction}});
  StoreLevelTS = Column{Row{parts.Button(MoveInventoryAction, S("MoveInventoryBtn")), st}, StoreGrid}
                     .Page(S("StoreLevelTS"));
  AddDetailsPage(StoreLevelTS, S("Store Level"), StoreLevelSP);

  // Kind marks these documents as belonging to stock items; the store form passes a constant of
  // its own.
  Document = new TDocument(this, {.Kind = InventoryDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
}

// --- the record ----------------------------------------------------------------------

void TInventoryDetailsFrm::SetPrimaryID(qint64 Value) {
  // The base call comes first because RefreshStoreLevels works from PrimaryID.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  RefreshStoreLevels();
}

void TInventoryDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // Only a null is filled in, so a value the base method has already put there is kept.
  if (DataSet.FieldByName(u"InActive").IsNull())
    DataSet.FieldByName(u"InActive").SetValue(false);
}

void TInventoryDetailsFrm::RefreshStoreLevels() {
  // Closing comes before the test of the number, so the rows of the former item are gone even when
  // there is no new one. For a number of 0 or below the dataset stays closed, and a move then does
  // nothing.
  StoreLevelSP->Close();
  if (PrimaryID <= 0)
    return;
  // The tab counts the levels by itself (AddDetailsPage).
  OpenWith(*StoreLevelSP, {{S("InventoryID"), PrimaryID}});
}

// --- moves, adjustments and copies -----------------------------------------------------

void TInventoryDetailsFrm::MoveInventoryActionExecute() {
  // The action carries no state rule, so this test is what stops a move with no item or no level
  // row. Active is asked before IsEmpty.
  if (PrimaryID <= 0 || !StoreLevelSP->Active() || StoreLevelSP->IsEmpty())
    return;
  // Position and quantity are read from the current row before the dialog opens. A row with
  // position 7 and 12 on hand starts a move from 7 with 12 as the quantity on hand.
  RunInventoryMove(this, PrimaryID, StoreLevelSP->FieldByName(u"StorePositionID").AsInteger(),
                   StoreLevelSP->FieldByName(u"QtyOnHand").Value(), [this] {
                     // A move changes the levels and also adds to what the history shows, so both
                     // are read again.
                     RefreshStoreLevels();
                     StorePositionInventorySP->Requery();
                   });
}

void TInventoryDetailsFrm::AdjustInventoryActionExecute() {
  // The method is public and can be called without the action, so the browse rule is tested here
  // as well. A move has no such limit.
  if (PrimaryID <= 0 || FormState != fsBrowse)
    return;
  // Only the item is passed, because position and quantity are entered in the dialog. No level row
  // is needed, so stock can be added to an item that has none anywhere.
  RunInventoryAdjustment(this, PrimaryID, [this] {
    StorePositionInventorySP->Requery();
    RefreshStoreLevels();
  });
}

void TInventoryDetailsFrm::CopyInventoryActionExecute() { CopyRecord({S("InActive")}); }

// Registers functions that make the forms, not the forms themselves: each call of the one below
// returns a new form without a parent. The dialog for inventory lines is registered along with it.
void RegisterInventoryForms() {
  RegisterFormClass(kFormName, [] { return new TInventoryDetailsFrm; });
  RegisterInventoryLineDialog();
}
