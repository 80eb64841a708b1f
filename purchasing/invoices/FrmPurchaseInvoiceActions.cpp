// The purchase invoice form's commands: the hand-over of an approval after
// the save, rejection and deletion in browse, credit and debit notes, and
// cost disbursement.

#include "FrmPurchaseInvoice.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DlgTransmission.h"
#include "Exceptions.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "TransmissionLog.h"
#include "Utf8.h"


namespace {

bool answeredYes(const QString &question, QWidget *owner) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, owner) == mrYes;
}

// Packages that take purchase invoice approvals.
bool TakesApprovals(int package) { return package == 1 || package == 2; }

} // namespace

// Only a committed save reaches here: an approval the server recorded is
// handed over, or its withdrawal; a refusal by the package is undone by
// the transmission's own follow-up.
void TPurchaseInvoiceFrm::AfterCommit(qint64 key) {
  TProjectTemplateMaintenanceFrm::AfterCommit(key);
  if (!MainDM->HasAccountingPackage() || !TakesApprovals(MainDM->GetAccountingPackage()) ||
      InvoiceStatus() == kRejectedStatus)
    return;
  const bool asks = MainDM->CheckWebServiceStatus(FormCaption, TransmissionLog::kApprovePurchaseInvoice, key);
  int operation = -1;
  if (Approved() && asks)
    operation = toApprovePurchaseInvoice;
  else if (!Approved() && !asks)
    operation = toUnapprovePurchaseInvoice;
  if (operation < 0)
    return;
  TTransmissionDlg transmission(this);
  transmission.Prepare(FormCaption, operation, key);
  transmission.ApprovedBy = m_approvedByAtLoad;
  transmission.exec();
  SetPrimaryID(key);
}

// The orders the invoice paid for are open again once it no longer does.
void TPurchaseInvoiceFrm::reopenOrders() {
  Call(*PurchaseInvoiceConnection, S("PurchaseInvoice_ChangePOStatusToUnpaid"),
       {{S("PurchaseInvoiceID"), QVariant(PrimaryID)}});
}

void TPurchaseInvoiceFrm::setStatus(int status) {
  Call(*PurchaseInvoiceConnection, S("PurchaseInvoice_SetStatus"),
       {{S("PurchaseInvoiceID"), QVariant(PrimaryID)}, {S("StatusID"), status}});
  SetPrimaryID(PrimaryID);
  RefreshSearchResultRow();
}

void TPurchaseInvoiceFrm::RejectInvoiceActionExecute() {
  if (FormState != fsBrowse || !HasRecord() ||
      !answeredYes(S("Are you sure you want to reject this purchase invoice?"), this))
    return;
  const qint64 key = PrimaryID;
  if (MainDM->HasAccountingPackage() && MainDM->GetAccountingPackage() == 1)
    reopenOrders();
  if (MainDM->HasAccountingPackage()) {
    if (!MainDM->CheckWebServiceStatus(FormCaption, TransmissionLog::kRejectPurchaseInvoice, key)) {
      SetFormState(fsBrowse);
      return;
    }
    if (MainDM->GetAccountingPackage() == 1) {
      // The package's side rejects it: its success withdraws the approval.
      TTransmissionDlg transmission(this);
      transmission.Prepare(FormCaption, toRejectPurchaseInvoice, key);
      transmission.exec();
      SetPrimaryID(key);
    } else {
      // Another package is handed a reversing note, approved and saved
      // with the rejection's log; a save that stops keeps it in insert for
      // the user to complete or cancel.
      const bool begun = beginNote([this, key](qint64 note) {
        Session->Call(S("PurchaseInvoice_Reverse"), {{S("FromID"), QVariant(key)}, {S("ToID"), QVariant(note)}});
      });
      if (begun)
        SaveActionExecute();
      return;
    }
  } else {
    setStatus(kRejectedStatus);
  }
  SetFormState(fsBrowse);
}

void TPurchaseInvoiceFrm::DeleteInvoiceActionExecute() {
  if (FormState != fsBrowse || !HasRecord() ||
      !answeredYes(S("Are you sure you want to delete this purchase invoice?"), this))
    return;
  reopenOrders();
  setStatus(kDeletedStatus);
  SetFormState(fsBrowse);
}

// The server turns a new invoice into a note of the current one; a refusal
// drops the new invoice and shows the current one again.
bool TPurchaseInvoiceFrm::beginNote(const std::function<void(qint64 note)> &make) {
  const qint64 source = PrimaryID;
  NewActionExecute();
  if (FormState != fsInsert)
    return false;
  try {
    make(PrimaryID);
  } catch (const EDatabaseError &e) {
    // Nothing to ask: the new invoice goes and the source shows again.
    ReloadAfterRollback(source);
    if (PrimaryID != source) {
      SetPrimaryID(source);
      SetFormState(fsBrowse);
    }
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  SetPrimaryID(PrimaryID);
  return true;
}

// The note copies the items under the note's own right, and waits in
// insert for the user to complete its number and date.
void TPurchaseInvoiceFrm::createNote(bool credit) {
  if (FormState != fsBrowse || !HasRecord())
    return;
  const qint64 source = PrimaryID;
  beginNote([this, source, credit](qint64 note) {
    Session->Call(S("PurchaseInvoice_CopyLineItem"),
                  {{S("FromID"), QVariant(source)}, {S("ToID"), QVariant(note)}, {S("CreditNote"), credit}});
  });
}

void TPurchaseInvoiceFrm::CreateCreditNoteActionExecute() { createNote(true); }

void TPurchaseInvoiceFrm::CreateDebitNoteActionExecute() { createNote(false); }

void TPurchaseInvoiceFrm::CreateSalesJobActionExecute() {
  if (!HasRecord())
    return;
  TMoney net;
  int serviceType = 0;
  if (PurchaseInvoiceItemSP->Active()) {
    const int netField = PurchaseInvoiceItemSP->FieldByName(u"NetCost").Index();
    for (int row = 0; row < PurchaseInvoiceItemSP->RecordCount(); ++row)
      net += PurchaseInvoiceItemSP->ValueAt(row, netField).value<TMoney>();
    if (PurchaseInvoiceItemSP->RecordCount() > 0)
      serviceType = PurchaseInvoiceItemSP->ValueAt(0, PurchaseInvoiceItemSP->FieldByName(u"ServiceTypeID").Index())
                        .toInt();
  }
  disburse(net, serviceType, false);
}

void TPurchaseInvoiceFrm::ItemCostDisbursementActionExecute() {
  if (!HasRecord() || !PurchaseInvoiceItemSP->Active() || PurchaseInvoiceItemSP->IsEmpty()) {
    MessageDlg(S("Please select an item and try again."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  disburse(PurchaseInvoiceItemSP->FieldByName(u"NetCost").AsCurrency(),
           PurchaseInvoiceItemSP->FieldByName(u"ServiceTypeID").AsInteger(), true);
}

// The split and disbursement dialogs and the job's summary belong to the
// work orders: opened through the registry by name.
void TPurchaseInvoiceFrm::SplitItemActionExecute() {
  if (FormState == fsBrowse || !PurchaseInvoiceItemSP->Active() || PurchaseInvoiceItemSP->IsEmpty())
    return;
  const std::optional<QVariantMap> split = ExecRegisteredDialog(this, S("TSplitDetailDlg"));
  if (!split)
    return;
  const QVariant line = Session
                            ->Call(S("PurchaseInvoice_SplitItem"),
                                   {{S("FromID"), PurchaseInvoiceItemSP->FieldByName(u"ID").Value()},
                                    {S("Amount"), split->value(S("Amount"))},
                                    {S("PurchaseInvoiceID"), QVariant(PrimaryID)}})
                            .Value(S("JobAdditionalCostID"));
  requeryItems(line);
}

void TPurchaseInvoiceFrm::disburse(const TMoney &amount, int serviceTypeId, bool filtered) {
  ExecRegisteredDialog(this, S("TCreateSalesJobDlg"),
                       {{S("InvoiceAmount"), QVariant::fromValue(amount)},
                        {S("PurchaseInvoiceID"), PrimaryID},
                        {S("ServiceTypeID"), serviceTypeId},
                        {S("FilterByServiceType"), filtered}});
}

void TPurchaseInvoiceFrm::JobDetailActionExecute() {
  if (!PurchaseInvoiceItemSP->Active())
    return;
  if (PurchaseInvoiceItemSP->IsEmpty()) {
    MessageDlg(S("No cost selected. Please select a cost and try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  ExecRegisteredDialog(this, S("TJobDetailsDlg"), {{S("JobID"), PurchaseInvoiceItemSP->FieldByName(u"JobID").Value()}});
}
