/*
 * Shows and edits a delivery docket: its header fields, a grid of stock lines, and pages for
 * documents and comments. The constructor declares the data sets first, then the line list and the
 * actions, then the pages, since each step takes pointers the earlier ones set. While a line is
 * edited, quantity, unit cost and tax code give its total, and a typed total gives back the unit
 * cost; one flag keeps the two calculations from setting each other off. A line is accepted once
 * both the server's problem list and the table's rules raise nothing against it.
 */
#include "FrmDeliveryDocketDetails.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DlgMemo.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridStrip.h"
#include "Money.h"
#include "ProcCall.h"
#include "Utf8.h"
#include "ValidityRules.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>

#include <cmath>

using namespace FormBuilder;

namespace {

// Serves both as the object name and as the key the form is registered under, so the two cannot
// drift apart.
const QString kDocketFormName = QStringLiteral("TDeliveryDocketDetailsFrm");
// The table whose defaults, key numbers and rules a docket line takes: the
// line is a stock line.
const QString kLineTable = QStringLiteral("StorePositionInventory");

} // namespace

// The names and captions are set before FormCreate runs. The declare calls come between them
// because FormCreate is the step that can fail, and by then the data sets, actions and pages are
// in place.
TDeliveryDocketDetailsFrm::TDeliveryDocketDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kDocketFormName);
  FormCaption = S("Delivery Docket Details");
  WindowCaption = S("Delivery Docket");
  FormPrimaryField = S("DeliveryDocketID");
  TableName = S("DeliveryDocket");
  CaptionField = S("DeliveryDocketID");
  ConnectionName = S("Delivery Docket");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeclareActionNoun(S("DeliveryDocket"));
  // Must be set before declareData, which hands this connection to LineProblemsSP.
  DeliveryDocketConnection = FormConnection;

  declareData();
  declareLines();
  // The three link actions take their key from the line data set, so declareData has to have made
  // it. They also have to exist before buildPages, which puts them in the grid's menu.
  OpenInventoryAction = DeclareLinkAction(
      {.Name = S("OpenInventoryAction"), .Text = S("Open Inventory"), .Category = S("DeliveryDocketLineGrid")},
      {.Form = S("TInventoryDetailsFrm"), .KeyField = S("InventoryID"), .Right = S("OpenInventoryDetailsAction"),
       .Source = DeliveryDocketLineSP});
  OpenPurchaseOrderAction = DeclareLinkAction(
      {.Name = S("OpenPurchaseOrderAction"), .Text = S("Open Purchase Order"),
       .Category = S("DeliveryDocketLineGrid")},
      {.Form = S("TPurchaseOrderDetailsFrm"), .KeyField = S("PurchaseOrderID"),
       .Right = S("OpenPurchaseOrderDetailsAction"), .Source = DeliveryDocketLineSP});
  OpenJobAction = DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("DeliveryDocketLineGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = DeliveryDocketLineSP});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  // Made before buildPages, which asks it for the comments page.
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  buildPages();
  FormCreate();
  // After a failed creation the constructor stops here, without choosing a page.
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(DetailsTS);
}

TDeliveryDocketDetailsFrm::~TDeliveryDocketDetailsFrm() = default;

// Creates the data sets that the rest of the form points to. declareLines, the link actions and
// the grid columns copy these pointers, so a data set declared later than its user would be handed
// over unset.
void TDeliveryDocketDetailsFrm::declareData() {
  DeliveryDocketDetailsSP = DeclareMainDataSet("DeliveryDocketDetailsSP", "DeliveryDocket_Details_ByDeliveryDocketID");
  DeliveryDocketLineSP =
      DeclareRecordDataSet("DeliveryDocketLineSP", "DeliveryDocket_StorePositionInventory_ByDeliveryDocketID");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  // Inactive suppliers too, so that a docket of one still names it; the
  // combo offers active ones only.
  ListSupplierSP->BeforeOpen = [this](TDataSet &) { SetInputs(*ListSupplierSP, {{S("InActive"), true}}); };
  ListCompanyContactSP = DeclareLookup("ListCompanyContactSP", "CompanyContact_List");
  ListInventorySP = DeclareLookup("ListInventorySP", "Inventory_List_All");
  ListTaxCodeSP = DeclareLookup("ListTaxCodeSP", "LU_TaxCode_All");
  ListStoresSP = DeclareLookup("ListStoresSP", "LU_StorePositions_All");
  // Read on the form's connection, so that what the edit changed counts.
  ListPurchaseOrderBySupplierSP = DeclareDependentList(
      "ListPurchaseOrderBySupplierSP", "PurchaseOrder_List_BySupplierID",
      {.Source = DeliveryDocketDetailsSP, .SourceField = S("SupplierCompanyID"), .FollowsField = true});
  // Follows the order number of the line, as the list above follows the docket's supplier: picking
  // a supplier narrows the orders, and picking an order narrows the items offered.
  ListPurchaseOrderInventorySP = DeclareDependentList(
      "ListPurchaseOrderInventorySP", "PurchaseOrder_List_Inventory",
      {.Source = DeliveryDocketLineSP, .SourceField = S("PurchaseOrderID"), .FollowsField = true});
  // Opened and closed again by CheckLine for each line it checks.
  LineProblemsSP = NewStoredProc(this, "LineProblemsSP", "DeliveryDocket_LineProblems", DeliveryDocketConnection);
}

// Ties the line data set to its add and remove actions, its check, its starting values and the two
// cost calculations. The handlers run later, on user input, so they may use members that
// buildPages sets afterwards.
void TDeliveryDocketDetailsFrm::declareLines() {
  Lines = new TChildList(Session, DeliveryDocketLineSP,
                         {.TableName = kLineTable,
                          .KeyField = S("StorePositionInventoryID"),
                          .ParentField = S("DeliveryDocketID"),
                          .Noun = S("DeliveryDocketLine"),
                          .NewActionName = S("AddDeliveryDocketLineAction"),
                          .DeleteActionName = S("RemoveDeliveryDocketLineAction"),
                          .NewText = S("Add"),
                          .DeleteText = S("Remove"),
                          .DeleteQuestion = S("Are you sure you would like to remove the current item?"),
                          // The line's own checks list the table's rules with theirs.
                          .Validated = false,
                          .CheckRow = [this](TDataSet &line) { return CheckLine(line); },
                          .InitRow = [this](TDataSet &line) { initLine(line); }});
  AddDeliveryDocketLineAction = Lines->NewAction;
  RemoveDeliveryDocketLineAction = Lines->DeleteAction;
  ChainEvent(DeliveryDocketLineSP->AfterInsert, [this](TDataSet &) {
    // The grid is made later, in buildPages, so the handler tests for it before giving it the
    // focus.
    if (DeliveryDocketLineGrid)
      DeliveryDocketLineGrid->setFocus();
  });
  // The two declarations mirror each other: each handler writes a field that the other one
  // watches. m_computing, tested at the start of both handlers, is what stops a change from going
  // round in a circle.
  DeclareFieldChange(DeliveryDocketLineSP, {S("C_TotalCost")}, [this] { TotalCostTyped(); }, InEditing);
  DeclareFieldChange(DeliveryDocketLineSP, {S("QtyOnHand"), S("CostPerItem"), S("TaxCodeID")},
                     [this] { ComputeTotalCost(); }, InEditing);
}

// Builds the pages from the data sets and actions already declared. The order inside matters too:
// the footer and the totals need the grid, and the details page needs the panel, the grid and the
// footer.
void TDeliveryDocketDetailsFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  // The notes beside the docket's fields, so that its lines get the height.
  DeliveryDocketDetailsPnl =
      Row{FormBuilder::Form{f.Lookup(S("SupplierCompanyID"), S("Supplier"), ListSupplierSP, S("CompanyID"),
                                     {S("CompanyName")}, S("SupplierLuCmb"))
                                .LinksTo(S("SupplierLbl"), {.Form = S("TCompanyDetailsFrm"),
                                                            .KeyField = S("SupplierCompanyID"),
                                                            .Right = S("OpenCompanyDetailsAction")}),
                            br,
                            f.Text(S("DeliveryDocketNo"), S("Delivery Docket No"), S("DeliveryDocketNoEdit")),
                            br,
                            f.Date(S("DateReceived"), S("Date Received"), S("DateReceivedEdit")),
                            br,
                            f.Lookup(S("ReceivedByContactID"), S("Received By"), ListCompanyContactSP,
                                     S("CompanyContactID"), {S("ContactName"), S("CompanyName")},
                                     S("ReceivedByLuCmb"))},
          FormBuilder::Form{f.Memo(S("Notes"), S("Notes"), S("NotesMemo"))}}
          .Page(S("DeliveryDocketDetailsPnl"));
  // The header panel follows the same InEditing condition as the grid's cells, so header and lines
  // open for typing together.
  StateRules->Enable(DeliveryDocketDetailsPnl, InEditing);

  // The item column uses two lists: ListInventorySP turns any stored key into its description,
  // while the choices come from the items of the line's purchase order. With the shorter list
  // alone, an item that is not on the order would have no text to show.
  DeliveryDocketLineGrid = parts.Grid(
      {.Name = S("DeliveryDocketLineGrid"),
       .DataSet = DeliveryDocketLineSP,
       .Columns = {{.FieldName = S("PurchaseOrderID"),
                    .Width = 90,
                    .Caption = S("Purchase\nOrder No"),
                    .LookupList = ListPurchaseOrderBySupplierSP,
                    .LookupKey = S("PurchaseOrderID"),
                    // The order as people know it: by its number.
                    .LookupText = S("PurchaseOrderNo"),
                    .LookupRefresh = true},
                   {.FieldName = S("InventoryID"),
                    .Width = 260,
                    .Caption = S("Item Description"),
                    .LookupList = ListInventorySP,
                    .LookupKey = S("InventoryID"),
                    .LookupText = S("InventoryDesc"),
                    .ChoiceList = ListPurchaseOrderInventorySP,
                    .LookupRefresh = true},
                   {.FieldName = S("StorePositionID"),
                    .Width = 120,
                    .Caption = S("Store\nPosition"),
                    .LookupList = ListStoresSP,
                    .LookupKey = S("StorePositionID"),
                    .LookupText = S("PositionName")},
                   {.FieldName = S("QtyOnHand"), .Width = 80, .Caption = S("Quantity")},
                   {.FieldName = S("CostPerItem"), .Width = 100, .Caption = S("$ Per Item\n(Ex Tax)")},
                   {.FieldName = S("TaxCodeID"),
                    .Width = 100,
                    .Caption = S("Tax Code"),
                    .LookupList = ListTaxCodeSP,
                    .LookupKey = S("TaxCodeID"),
                    .LookupText = S("Description"),
                    .LookupFilter = S("Expense = 1")},
                   {.FieldName = S("C_TotalCost"), .Width = 110, .Caption = S("Total Cost\n(Inc Tax)")},
                   {.FieldName = S("Notes"), .Width = 220, .Caption = S("Notes")}},
       .EditableIn = InEditing,
       .AppendRow = AddDeliveryDocketLineAction,
       .Menu = {OpenInventoryAction, OpenPurchaseOrderAction, OpenJobAction}});
  DeliveryDocketLineFooter = new TGridStrip(DeliveryDocketLineGrid, this);
  DeliveryDocketLineFooter->setObjectName(S("DeliveryDocketLineFooter"));
  // The totals read the grid's model rather than the data set, so the grid must exist by now.
  LineTotals = Session->DeclareTotals(DeliveryDocketLineGrid->model(), {{S("QtyOnHand")}, {S("C_TotalCost")}});
  LineTotals->ShowIn(DeliveryDocketLineFooter);

  DetailsTS = Column{DeliveryDocketDetailsPnl,
                     Row{parts.ListButtons(AddDeliveryDocketLineAction, RemoveDeliveryDocketLineAction,
                                           S("AddDeliveryDocketLineBtn"), S("RemoveDeliveryDocketLineBtn")),
                         LineNotesBtn = parts.Button(S("LineNotesBtn"), S("Notes..."), [this] { LineNotes(); })},
                     DeliveryDocketLineGrid, DeliveryDocketLineFooter}
                  .Page(S("DetailsTS"));
  AddDetailsPage(DetailsTS, S("Details"));

  Document = new TDocument(this, {.Kind = DeliveryDocketDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
}

// Shows the current line's notes in a larger window, for reading at any time and for changing
// while the docket is being inserted or edited. The new text goes into the line's field; posting
// the line is left to the usual course of the edit.
void TDeliveryDocketDetailsFrm::LineNotes() {
  TDataSet &line = *DeliveryDocketLineSP;
  if (!line.Active() || line.IsEmpty())
    return;
  const bool editing = FormState == fsInsert || FormState == fsEdit;
  TMemoDlg dialog(S("Notes"), line.FieldByName(u"Notes").AsString(), !editing, this);
  dialog.setObjectName(S("LineNotesDlg"));
  // Closing with OK but without a change leaves the line untouched, so that merely looking at the
  // notes does not put it into edit.
  if (dialog.exec() != QDialog::Accepted || !editing || dialog.Text() == line.FieldByName(u"Notes").AsString())
    return;
  // A line already being inserted or edited stays in that state and keeps its other pending
  // values.
  if (line.State() == TDataSetState::dsBrowse)
    line.Edit();
  line.FieldByName(u"Notes").SetValue(dialog.Text());
}

// Gives a new line its creation time and tax code. Both are set just where the field is still
// null, so a value that is already there is kept.
void TDeliveryDocketDetailsFrm::initLine(TDataSet &line) {
  if (line.FieldByName(u"DateCreated").IsNull())
    line.FieldByName(u"DateCreated").SetValue(QDateTime::currentDateTime());
  // The first default code of the whole list, whether in use or an expense
  // code or not.
  TField &taxCode = line.FieldByName(u"TaxCodeID");
  // With the tax code list closed the code stays null, and taxRate then counts it as 0 percent.
  if (!taxCode.IsNull() || !ListTaxCodeSP->Active())
    return;
  // The column positions are looked up once, and the rows are read by number, which needs no move
  // of the list's current row.
  const int isDefault = ListTaxCodeSP->FieldByName(u"Default").Index();
  const int key = ListTaxCodeSP->FieldByName(u"TaxCodeID").Index();
  for (int row = 0; row < ListTaxCodeSP->RecordCount(); ++row)
    if (ListTaxCodeSP->ValueAt(row, isDefault).toBool()) {
      taxCode.SetValue(ListTaxCodeSP->ValueAt(row, key));
      return;
    }
}

// Answers whether the line may be accepted. Earlier messages are cleared first, then the server's
// problems and the table's rules are both collected, so the user sees all of them in one go
// instead of one per attempt.
bool TDeliveryDocketDetailsFrm::CheckLine(TDataSet &line) {
  ClearValidationMessages();
  // The values are sent from the line itself rather than looked up by its key, so what was just
  // typed is what gets judged.
  OpenWith(*LineProblemsSP, {{S("PurchaseOrderID"), line.FieldByName(u"PurchaseOrderID").Value()},
                             {S("QtyOnHand"), line.FieldByName(u"QtyOnHand").Value()},
                             {S("StorePositionID"), line.FieldByName(u"StorePositionID").Value()},
                             {S("CostPerItem"), line.FieldByName(u"CostPerItem").Value()}});
  // No rows means no problems. Otherwise the first three columns of each row are handed on by
  // position, so their order in the procedure's result must stay as it is.
  const bool complete = LineProblemsSP->IsEmpty();
  if (!complete) {
    const int tableId = Validation->GetDataTableID(kLineTable);
    for (int row = 0; row < LineProblemsSP->RecordCount(); ++row)
      Validation->AddValidationMessage(LineProblemsSP->ValueAt(row, 0).toString(),
                                       LineProblemsSP->ValueAt(row, 1).toString(),
                                       LineProblemsSP->ValueAt(row, 2).toString(), kLineTable,
                                       DeliveryDocketLineSP->objectName(), tableId);
  }
  LineProblemsSP->Close();
  // The table's rules run whatever the checks found, their messages joining.
  const bool rulesPass = ValidateDataSet(line, kLineTable, true);
  // Either source of messages is enough to refuse the line, and the validation page is brought up
  // to show why.
  if (!complete || !rulesPass) {
    Validation->ShowValidationPage();
    return false;
  }
  RowChecked();
  return true;
}

// Answers the rate as a percentage, 10 for ten percent. A null code, a closed list or a code that
// is not in the list gives 0, so the total then equals the cost without tax.
double TDeliveryDocketDetailsFrm::taxRate(const QVariant &taxCodeId) const {
  if (taxCodeId.isNull() || !ListTaxCodeSP->Active())
    return 0;
  const int key = ListTaxCodeSP->FieldByName(u"TaxCodeID").Index();
  const int rate = ListTaxCodeSP->FieldByName(u"Rate").Index();
  for (int row = 0; row < ListTaxCodeSP->RecordCount(); ++row)
    if (ListTaxCodeSP->ValueAt(row, key) == taxCodeId) {
      const QVariant value = ListTaxCodeSP->ValueAt(row, rate);
      return value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToDouble() : value.toDouble();
    }
  return 0;
}

// Works out the total including tax after a change of quantity, unit cost or tax code. It returns
// at once when the change comes from TotalCostTyped, so a total the user typed is not overwritten
// by one recalculated from a rounded unit cost.
void TDeliveryDocketDetailsFrm::ComputeTotalCost() {
  if (m_computing)
    return;
  TDataSet &line = *DeliveryDocketLineSP;
  m_computing = true;
  // For example, 3 items at 10.00 with a rate of 10 give 3 * 10 * (10 / 100 + 1) = 33.
  const double total = line.FieldByName(u"QtyOnHand").AsFloat() * line.FieldByName(u"CostPerItem").AsFloat() *
                       (taxRate(line.FieldByName(u"TaxCodeID").Value()) / 100 + 1);
  // A product too large for a double becomes infinite; the line then keeps the total it had.
  if (std::isfinite(total))
    line.FieldByName(u"C_TotalCost").SetAsFloat(total);
  m_computing = false;
}

// The way back from a typed total to the unit cost. Say 100 is typed for 3 untaxed items and the
// server answers 33.33: the total stays 100 and does not become 99.99, because m_computing holds
// ComputeTotalCost off while the cost is written.
void TDeliveryDocketDetailsFrm::TotalCostTyped() {
  if (m_computing)
    return;
  TDataSet &line = *DeliveryDocketLineSP;
  m_computing = true;
  // Rounded once, on the server.
  const QVariant cost = Session
                            ->Call(S("DeliveryDocket_CostPerItem"),
                                   {{S("Total"), line.FieldByName(u"C_TotalCost").Value()},
                                    {S("QtyOnHand"), line.FieldByName(u"QtyOnHand").Value()},
                                    {S("TaxCodeID"), line.FieldByName(u"TaxCodeID").Value()}})
                            .Value(S("CostPerItem"));
  line.FieldByName(u"CostPerItem").SetValue(cost);
  m_computing = false;
}

// Has to run before the form can be opened by its name. The function registered makes a new form
// without a parent on each call.
void RegisterDeliveryDocketForms() {
  RegisterFormClass(kDocketFormName, [] { return new TDeliveryDocketDetailsFrm; });
}
