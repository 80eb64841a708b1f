// The job lines a purchase order carries: service and material lines,
// stock lines and labour lines, edited in the job's and the stock's own
// dialogs on the order's connection, so they are kept or undone with the
// order's edit.

#include "FrmPurchaseOrderDetails.h"

#include "ADODataSet.h"
#include "FormActions.h"
#include "LineDialogRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <algorithm>

namespace {

// A list that is null, closed or empty counts as having no rows, so the callers can go on to read
// fields of the current row once this returns true.
bool ListHasRows(const TDataSet *list) { return list && list->Active() && !list->IsEmpty(); }

} // namespace

// Declares the add, remove and view actions of the three line grids and the pop-up links from a
// line to the records it names. Every button action goes through the one local helper, so all of
// them need a record. Adding and removing are limited to the editing states, while the "..."
// actions stay on in any state because the dialogs are also used for viewing. Labour has only a
// view action.
void TPurchaseOrderDetailsFrm::declareLineActions() {
  const auto declare = [this](const char *name, const char *text, std::function<void()> run, TStateSet in) {
    return DeclareAction({.Name = S(name), .Text = S(text), .Run = std::move(run), .EnabledIn = in, .NeedsRecord = true});
  };
  AddPurchaseOrderService =
      declare("AddPurchaseOrderService", "Add", [this] { RunServiceDialog(true); }, InEditing);
  RemovePurchaseOrderService =
      declare("RemovePurchaseOrderService", "Remove", [this] { RemoveLine(PurchaseOrderServiceSP); }, InEditing);
  ViewPurchaseOrderServiceAction =
      declare("ViewPurchaseOrderServiceAction", "...", [this] { RunServiceDialog(false); }, InAnyState);
  AddPurchaseOrderLineAction =
      declare("AddPurchaseOrderLineAction", "Add", [this] { RunInventoryDialog(true); }, InEditing);
  RemovePurchaseOrderLineAction =
      declare("RemovePurchaseOrderLineAction", "Remove", [this] { RemoveLine(PurchaseOrderLineSP); }, InEditing);
  ViewPurchaseOrderLineAction =
      declare("ViewPurchaseOrderLineAction", "...", [this] { RunInventoryDialog(false); }, InAnyState);
  ViewLabourAction = declare("ViewLabourAction", "...", [this] { RunLabourDialog(); }, InAnyState);

  // What a line names, opened from its grid's pop-up menu.
  OpenInventoryAction = DeclareLinkAction(
      {.Name = S("OpenInventoryAction"), .Text = S("Open Inventory"), .Category = S("InventoryGrid")},
      {.Form = S("TInventoryDetailsFrm"), .KeyField = S("InventoryID"), .Right = S("OpenInventoryDetailsAction"),
       .Source = PurchaseOrderLineSP});
  // The job opened is the one in the service line's own JobID, which can differ from the JobID on
  // the order's header.
  OpenServiceJobAction = DeclareLinkAction(
      {.Name = S("OpenServiceJobAction"), .Text = S("Open Job"), .Category = S("ServiceGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = PurchaseOrderServiceSP});
  OpenServiceInvoiceAction = DeclareLinkAction(
      {.Name = S("OpenServiceInvoiceAction"), .Text = S("Open Purchase Invoice"), .Category = S("ServiceGrid")},
      {.Form = S("TPurchaseInvoiceFrm"), .KeyField = S("PurchaseInvoiceID"),
       .Right = S("OpenPurchaseInvoiceAction"), .Source = PurchaseOrderServiceSP});
}

// Adds the conditions the actions' own states cannot express: a current row in the right list for
// remove and view, and an order that has not been transmitted for add and remove. The view actions
// carry neither a state nor the transmitted condition, so the lines of a sent order can still be
// opened.
void TPurchaseOrderDetailsFrm::declareLineRights(TStateRightsTable &rights) {
  // What the package has received keeps its service and stock lines.
  const auto unsent = [this] { return !m_transmitted; };
  // The condition reads m_transmitted through the form each time it is evaluated, not once when
  // the rights are declared.
  rights.Add({{.Target = AddPurchaseOrderService, .In = InEditing, .Also = unsent},
              {.Target = RemovePurchaseOrderService, .In = InEditing, .RowOf = PurchaseOrderServiceSP, .Also = unsent},
              {.Target = ViewPurchaseOrderServiceAction, .RowOf = PurchaseOrderServiceSP},
              {.Target = AddPurchaseOrderLineAction, .In = InEditing, .Also = unsent},
              {.Target = RemovePurchaseOrderLineAction, .In = InEditing, .RowOf = PurchaseOrderLineSP, .Also = unsent},
              {.Target = ViewPurchaseOrderLineAction, .RowOf = PurchaseOrderLineSP},
              {.Target = ViewLabourAction, .RowOf = PurchaseOrderLabourSP}});
}

// Called before each line dialog opens. A header already in browse has nothing pending and is left
// alone.
void TPurchaseOrderDetailsFrm::postOrder() {
  if (PurchaseOrderDetailsSP->State() != TDataSetState::dsBrowse)
    PurchaseOrderDetailsSP->Post();
}

// Closing and opening loses the cursor, so callers work out the row beforehand. With 3 lines, an
// added one asks for row 4: if the list comes back with 4 rows it stands on the fourth, and if it
// still has 3 the clamp gives row 3.
void TPurchaseOrderDetailsFrm::requeryLines(TADOStoredProc *list, int row) {
  list->Close();
  list->Open();
  // An empty list has no row to stand on, and std::clamp needs its upper bound to be at least 1.
  if (!list->IsEmpty())
    list->SetRecNo(std::clamp(row, 1, list->RecordCount()));
}

// Adding needs a stored order, a form that is not in browse and an order that was not transmitted;
// opening an existing line needs only the order and a current row. The guard repeats the action
// rights, so a direct call to this public method keeps to them too.
void TPurchaseOrderDetailsFrm::RunServiceDialog(bool newLine) {
  if (PrimaryID <= 0 || (newLine && (FormState == fsBrowse || m_transmitted)) ||
      (!newLine && !ListHasRows(PurchaseOrderServiceSP)))
    return;
  postOrder();
  TLineDialogCall call{.Connection = PurchaseOrderConnection,
                       .CallerState = FormState,
                       .SupplierCompanyID = PurchaseOrderDetailsSP->FieldByName(u"SupplierCompanyID").AsLargeInt(),
                       .PurchaseOrderID = PrimaryID};
  // Taken before the dialog runs: one past the last row for a new line, the current row for an
  // existing one.
  const int row = newLine ? PurchaseOrderServiceSP->RecordCount() + 1 : PurchaseOrderServiceSP->RecNo();
  if (newLine) {
    // The job of the order's lines as they stand in this edit, else the
    // order's own.
    call.JobID = Call(*PurchaseOrderConnection, S("PurchaseOrder_CheckItemJobID_ByPurchaseOrderID"),
                      {{S("PurchaseOrderID"), PrimaryID}})
                     .Out<qint64>(S("JobID"));
    // No job came back from the lines, so the header's JobID is used. For example, a result of 0
    // on an order for job 512 opens the dialog on job 512.
    if (call.JobID <= 0)
      call.JobID = PurchaseOrderDetailsSP->FieldByName(u"JobID").AsLargeInt();
  } else {
    // An existing line keeps its own job, whatever the header says.
    call.JobID = PurchaseOrderServiceSP->FieldByName(u"JobID").AsLargeInt();
    call.LineID = PurchaseOrderServiceSP->FieldByName(u"JobAdditionalCostID").AsLargeInt();
  }
  if (RunLineDialog(S("TJobAdditionalCostDlg"), this, call))
    requeryLines(PurchaseOrderServiceSP, row);
}

// Follows the same guard and order of steps as the service dialog, but passes no job or supplier,
// and an existing line also hands over its CreditNote flag.
void TPurchaseOrderDetailsFrm::RunInventoryDialog(bool newLine) {
  if (PrimaryID <= 0 || (newLine && (FormState == fsBrowse || m_transmitted)) ||
      (!newLine && !ListHasRows(PurchaseOrderLineSP)))
    return;
  postOrder();
  TLineDialogCall call{.Connection = PurchaseOrderConnection, .CallerState = FormState, .PurchaseOrderID = PrimaryID};
  const int row = newLine ? PurchaseOrderLineSP->RecordCount() + 1 : PurchaseOrderLineSP->RecNo();
  if (!newLine) {
    call.LineID = PurchaseOrderLineSP->FieldByName(u"StorePositionInventoryID").AsLargeInt();
    call.CreditNote = PurchaseOrderLineSP->FieldByName(u"CreditNote").AsBoolean();
  }
  if (RunLineDialog(S("TInventoryDlg"), this, call))
    requeryLines(PurchaseOrderLineSP, row);
}

void TPurchaseOrderDetailsFrm::RunLabourDialog() {
  if (PrimaryID <= 0 || !ListHasRows(PurchaseOrderLabourSP))
    return;
  postOrder();
  const TLineDialogCall call{
      .Connection = PurchaseOrderConnection,
      .CallerState = FormState,
      .LineID = PurchaseOrderLabourSP->FieldByName(u"JobLabourID").AsLargeInt(),
      .JobID = PurchaseOrderLabourSP->FieldByName(u"JobID").AsLargeInt(),
      .SupplierCompanyID = PurchaseOrderDetailsSP->FieldByName(u"SupplierCompanyID").AsLargeInt()};
  // The list is reread only when the dialog reports success. RecNo is evaluated before
  // requeryLines closes the list, so the cursor returns to the same row.
  if (RunLineDialog(S("TJobLabourDlg"), this, call))
    requeryLines(PurchaseOrderLabourSP, PurchaseOrderLabourSP->RecNo());
}

// Serves both the service and the stock list; the state, transmitted and row checks come before
// the question, so the user is not asked about a removal that cannot happen.
void TPurchaseOrderDetailsFrm::RemoveLine(TADOStoredProc *list) {
  if (FormState == fsBrowse || m_transmitted || !ListHasRows(list))
    return;
  if (MessageDlg(S("Are you sure you would like to remove the current item?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // Inside the order's edit: its Cancel brings the line back.
  list->Delete();
}

void TPurchaseOrderDetailsFrm::SupplierChanged() {
  const QVariant supplier = PurchaseOrderDetailsSP->FieldByName(u"SupplierCompanyID").Value();
  // Clearing the supplier leaves the lines with the one they had.
  if (supplier.isNull() || !ListHasRows(PurchaseOrderServiceSP))
    return;
  const int row = PurchaseOrderServiceSP->RecNo();
  // Lines that already carry the supplier are skipped and not posted. With line suppliers 5, 7 and
  // 5 and a new supplier 7, only the first and third are edited.
  for (PurchaseOrderServiceSP->First(); !PurchaseOrderServiceSP->Eof(); PurchaseOrderServiceSP->Next()) {
    TField &lineSupplier = PurchaseOrderServiceSP->FieldByName(u"SupplierCompanyID");
    if (lineSupplier.Value() == supplier)
      continue;
    PurchaseOrderServiceSP->Edit();
    lineSupplier.SetValue(supplier);
    PurchaseOrderServiceSP->Post();
  }
  // The walk leaves the cursor at the end, so the row the user stood on is restored.
  PurchaseOrderServiceSP->SetRecNo(row);
}
