// The purchase invoice form's items: lines attached with the cost-item
// picker and taken off again, all inside the invoice's edit, so that its
// Save keeps them and its Cancel undoes them.

#include "FrmPurchaseInvoice.h"

#include "ADODataSet.h"
#include "ConstraintText.h"
#include "CostItemSelectDlg.h"
#include "Exceptions.h"
#include "LineDialogRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

void TPurchaseInvoiceFrm::requeryItems(const QVariant &current) {
  PurchaseInvoiceItemSP->Requery();
  if (current.isValid())
    PurchaseInvoiceItemSP->Locate(S("ID"), current);
}

void TPurchaseInvoiceFrm::AttachInvoiceItemActionExecute() {
  if (FormState == fsBrowse || !HasRecord())
    return;
  // The server attaches the lines of the supplier the invoice's row holds:
  // the one chosen on the form is written into the edit first.
  if (PurchaseInvoiceSP->State() != TDataSetState::dsBrowse) {
    try {
      PurchaseInvoiceSP->Post();
    } catch (const EAbort &) {
      return;
    } catch (const Exception &e) {
      MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      return;
    }
  }
  if (TCostItemSelectDlg::AttachItems(this, *Session, PrimaryID,
                                      PurchaseInvoiceSP->FieldByName(u"SupplierCompanyID").AsLargeInt()))
    requeryItems();
}

namespace {

struct PurchaseInvoiceItemRemoval {
  int ItemType;
  const char *Procedure;
  const char *KeyName;
  const char *Question;
};

const PurchaseInvoiceItemRemoval kPurchaseInvoiceItemRemovals[] = {
    {TCostItemSelectDlg::ctAdditionalCost, "PurchaseInvoice_RemoveCost", "JobAdditionalCostID",
     "Remove selected cost from invoice?"},
    {TCostItemSelectDlg::ctLabour, "PurchaseInvoice_RemoveLabour", "JobLabourID",
     "Remove selected labour from invoice?"},
    {TCostItemSelectDlg::ctInventory, "PurchaseInvoice_RemoveInventory", "StorePositionInventoryID",
     "Remove selected inventory from invoice?"},
};

} // namespace

void TPurchaseInvoiceFrm::DeleteCostActionExecute() {
  if (FormState == fsBrowse || !PurchaseInvoiceItemSP->Active() || PurchaseInvoiceItemSP->IsEmpty())
    return;
  const int type = PurchaseInvoiceItemSP->FieldByName(u"ItemTypeID").AsInteger();
  for (const PurchaseInvoiceItemRemoval &removal : kPurchaseInvoiceItemRemovals) {
    if (removal.ItemType != type)
      continue;
    if (MessageDlg(S(removal.Question), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) !=
        mrOk)
      return;
    Session->Call(S(removal.Procedure), {{S(removal.KeyName), PurchaseInvoiceItemSP->FieldByName(u"ID").Value()}});
    requeryItems();
    return;
  }
}

namespace {

// The job lines' own dialogs, by the item's kind: the work orders' and the
// stock's, reached by class name.
const char *PurchaseInvoiceItemDialog(int itemType) {
  switch (itemType) {
  case TCostItemSelectDlg::ctAdditionalCost:
    return "TJobAdditionalCostDlg";
  case TCostItemSelectDlg::ctLabour:
    return "TJobLabourDlg";
  case TCostItemSelectDlg::ctInventory:
    return "TInventoryDlg";
  default:
    return nullptr;
  }
}

} // namespace

// The item's own dialog on the invoice's connection: inside the edit its
// OK stays for the invoice's Save or Cancel; in browse it only shows.
void TPurchaseInvoiceFrm::EditCostActionExecute() {
  if (!HasRecord() || !PurchaseInvoiceItemSP->Active() || PurchaseInvoiceItemSP->IsEmpty())
    return;
  const int type = PurchaseInvoiceItemSP->FieldByName(u"ItemTypeID").AsInteger();
  const char *dialog = PurchaseInvoiceItemDialog(type);
  if (!dialog)
    return;
  TLineDialogCall call{.Connection = PurchaseInvoiceConnection,
                       .CallerState = FormState,
                       .LineID = PurchaseInvoiceItemSP->FieldByName(u"ID").AsLargeInt(),
                       .JobID = PurchaseInvoiceItemSP->FieldByName(u"JobID").AsLargeInt(),
                       .SupplierCompanyID = PurchaseInvoiceSP->FieldByName(u"SupplierCompanyID").AsLargeInt(),
                       .CreditNote = InvoiceType() == kCreditNoteType};
  if (type == TCostItemSelectDlg::ctLabour)
    call.SupplierCompanyID = PurchaseInvoiceItemSP->FieldByName(u"SupplierCompanyID").AsLargeInt();
  // An approved invoice's stock lines are only shown.
  if (type == TCostItemSelectDlg::ctInventory && Approved())
    call.CallerState = fsBrowse;
  const QVariant current = PurchaseInvoiceItemSP->FieldByName(u"ID").Value();
  if (RunLineDialog(S(dialog), this, call))
    requeryItems(current);
}
