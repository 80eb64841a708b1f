// The sale invoice form's commands: those of the invoice, run in browse and
// kept at once (a note made from the invoice is a new invoice, saved by the
// save road), and those of its lines, run inside the invoice's edit.

#include "FrmSaleInvoice.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DlgCreateInvoice.h"
#include "DlgCreateInvoiceItem.h"
#include "DlgCreateSaleInvoiceItem.h"
#include "DlgSaleTransaction.h"
#include "DlgTransmission.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "SaleInvoiceLine.h"
#include "StatementTimeout.h"
#include "SubsystemHooks.h"
#include "TransmissionLog.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLocale>
#include <QScopeGuard>
#include <QTableView>

namespace {

// Only mrYes passes, so a No and a box closed in some other way both leave the command undone.
bool answeredYes(const QString &question, QWidget *owner) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, owner) == mrYes;
}

} // namespace

// --- the invoice -----------------------------------------------------------------------

void TSaleInvoiceFrm::setStatus(int status) {
  // The status goes straight to the server instead of through the dataset, which leaves the record
  // on the form out of date. Setting the same PrimaryID again reloads it. This suits browse only,
  // since inside an open edit the reload would fall in the middle of it.
  Call(*InvoiceConnection, S("SaleInvoice_SetStatus"), {{S("SaleInvoiceID"), key()}, {S("StatusID"), status}});
  SetPrimaryID(PrimaryID);
  RefreshSearchResultRow();
}

// Checks the minimum amounts, brings the arrears up to date, then approves by one of two roads:
// the status is set here, or a transmission leaves that to the accounting package's side.
// ReturnInvoiceActionExecute triggers this command for the note it has just saved, so the same
// checks and questions apply to that note.
void TSaleInvoiceFrm::ApproveInvoiceActionExecute() {
  if (FormState != fsBrowse || !HasRecord())
    return;
  const qint64 id = PrimaryID;
  // The question is reached only when the server answers Warning as true; otherwise approval goes
  // on without a prompt.
  if (Call(*InvoiceConnection, S("SaleInvoice_CheckForMinValue_BySaleInvoiceID"), {{S("SaleInvoiceID"), key()}})
          .Value(S("Warning"))
          .toBool() &&
      !answeredYes(S("One or more items on this invoice are below the minimum warning amount\r\nDo you still want to "
                     "approve this Invoice?"),
                   this))
    return;
  // Comes after the question, so answering No leaves the arrears as they were.
  Call(*InvoiceConnection, S("SaleInvoice_UpdateArrear"), {{S("SaleInvoiceID"), key()}});
  const int package = MainDM->GetAccountingPackage();
  // Without a package, or with package 4, 5 or 6, nothing is transmitted. Every other package
  // number takes the transmission branch, so a package that should be approved locally has to be
  // added to this test.
  if (!MainDM->HasAccountingPackage() || package == 4 || package == 5 || package == 6) {
    setStatus(sisApproved);
  } else {
    // The package's side approves it: the transmission sets the status.
    const bool credit = InvoiceType() == sitCreditNote;
    // When the service check fails nothing is sent, yet the reload below still runs, so the form
    // shows whatever status the server holds.
    if (MainDM->CheckWebServiceStatus(FormCaption, credit ? TransmissionLog::kCreateSalesCredit : TransmissionLog::kCreateSalesInvoice, id)) {
      TTransmissionDlg transmission(this);
      transmission.Prepare(FormCaption, credit ? 3 : 1, id);
      transmission.exec();
    }
    SetPrimaryID(id);
    RefreshSearchResultRow();
  }
  // Runs after both branches. It relies on the status having been reloaded: an invoice still New
  // because the transmission did not go through is not offered for printing.
  offerPrint();
  SetFormState(fsBrowse);
}

void TSaleInvoiceFrm::offerPrint() {
  // Only an invoice that has just left New is worth printing.
  bool numbered = false;
  // An empty or non-numeric setting leaves numbered false, which switches the offer off. The
  // question stands last in the condition, so credit and debit notes do not prompt.
  const qint64 report = MainDM->GetProgramSetting(S("SalesInvoiceReportID")).toLongLong(&numbered);
  if (!numbered || InvoiceType() != sitInvoice || InvoiceStatus() == sisNew ||
      !answeredYes(S("Do you want to print this invoice?"), this))
    return;
  // The printer is a hook that may be unset, so it is tested before the call. For invoice 41 the
  // text passed is "PrimaryID=41".
  if (const auto &print = SubsystemHooks::ReportPrinter())
    print(report, S("PrimaryID=%1").arg(PrimaryID));
}

// Deleting an invoice is a change of status from New to Deleted, not the removal of a row, which
// is what lets UndeleteInvoiceActionExecute bring it back.
void TSaleInvoiceFrm::DeleteInvoiceActionExecute() {
  if (!answeredYes(S("Are you sure you want to delete this invoice?"), this) || InvoiceStatus() != sisNew)
    return;
  setStatus(sisDeleted);
  SetFormState(fsBrowse);
}

// Only a Deleted invoice comes back, and it comes back as New, the one status
// DeleteInvoiceActionExecute accepts.
void TSaleInvoiceFrm::UndeleteInvoiceActionExecute() {
  if (InvoiceStatus() != sisDeleted)
    return;
  setStatus(sisNew);
  SetFormState(fsBrowse);
}

void TSaleInvoiceFrm::RegenerateSaleInvoiceActionExecute() {
  if (FormState != fsBrowse || !HasRecord() || InvoiceStatus() != sisNew ||
      !answeredYes(S("Are you sure you want to delete this invoice and regenerate a new one?"), this))
    return;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even when the server call throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Deleting, freeing the lines and billing the month again are one write.
    WithStatementTimeout(*InvoiceConnection, MonthlyRunTimeoutMs,
                         [&] { Call(*InvoiceConnection, S("SaleInvoice_Regenerate"), {{S("SaleInvoiceID"), key()}}); });
  }
  // Reached only when the call succeeded. The server has changed the invoice and its lines behind
  // the datasets, so both are read again along with the search row.
  SetPrimaryID(PrimaryID);
  RefreshSearchResultRow();
  InvoiceItemSP->Requery();
  SetFormState(fsBrowse);
}

bool TSaleInvoiceFrm::beginNote(int type, const QString &number, bool creditLines) {
  // These values must be read before NewActionExecute, which moves the form to the new record.
  // From then on PrimaryID, key() and the fields belong to the note.
  const qint64 source = PrimaryID;
  const QVariant tenant = InvoiceDetailSP->FieldByName(u"CompanyTenantID").Value();
  const QVariant company = InvoiceDetailSP->FieldByName(u"CompanyID").Value();
  const QString sourceNumber = InvoiceDetailSP->FieldByName(u"InvoiceNo").AsString();
  NewActionExecute();
  // If no new record was begun, false tells the caller to stop before anything is written for the
  // note.
  if (FormState != fsInsert)
    return false;
  InvoiceDetailSP->Edit();
  InvoiceDetailSP->FieldByName(u"SaleInvoiceTypeID").SetValue(type);
  InvoiceDetailSP->FieldByName(u"CompanyTenantID").SetValue(tenant);
  InvoiceDetailSP->FieldByName(u"CompanyID").SetValue(company);
  InvoiceDetailSP->FieldByName(u"Reference").SetValue(sourceNumber);
  InvoiceDetailSP->FieldByName(u"ParentID").SetValue(source);
  // A credit note's number is made from its own key.
  InvoiceDetailSP->FieldByName(u"InvoiceNo")
      .SetValue(number.isEmpty() ? SaleInvoiceNumber(S("C"), S("6"), PrimaryID) : number);
  // The header is posted before the lines are copied, so that ToID names a row already carrying
  // its type and customer. The server writes the copies, hence the requery. The note stays open in
  // its edit, and saving it is left to the caller or the user.
  InvoiceDetailSP->Post();
  Session->Call(S("SaleInvoice_CopyLineItem"),
                {{S("FromID"), source}, {S("ToID"), key()}, {S("CreditNote"), creditLines}});
  InvoiceItemSP->Requery();
  return true;
}

void TSaleInvoiceFrm::CreateCreditNoteActionExecute() {
  if (FormState != fsBrowse || !HasRecord())
    return;
  // The empty number makes beginNote derive one from the note's key. Nothing is saved here: the
  // user can still change or abandon the note.
  beginNote(sitCreditNote, QString(), true);
}

// Takes one of three roads. Without a package only the status changes; with package 1 the
// transmission does the whole return; with another package a correcting note is made, saved and
// approved. Each road that gets past its checks starts from the id taken here, because the form
// may stand on another invoice later.
void TSaleInvoiceFrm::ReturnInvoiceActionExecute() {
  if (FormState != fsBrowse || !HasRecord() || !answeredYes(S("Are you sure you want to return this invoice?"), this))
    return;
  const qint64 id = PrimaryID;
  if (!MainDM->HasAccountingPackage()) {
    setStatus(sisReturned);
    SetFormState(fsBrowse);
    return;
  }
  if (!MainDM->CheckWebServiceStatus(FormCaption, TransmissionLog::kReturnSalesInvoice, id)) {
    SetFormState(fsBrowse);
    return;
  }
  if (MainDM->GetAccountingPackage() == 1) {
    // The package's side removes the lines and sets the status.
    TTransmissionDlg transmission(this);
    transmission.Prepare(FormCaption, 2, id);
    transmission.exec();
    SetPrimaryID(id);
    RefreshSearchResultRow();
    SetFormState(fsBrowse);
    return;
  }
  // Read now, because after beginNote InvoiceType() answers for the note. A credit note is
  // returned by a debit note with creditLines false; other types are returned by a credit note
  // with creditLines true.
  const int type = InvoiceType();
  // The note takes the source's number with an R behind it, so "1001" becomes "1001R". The length
  // is tested before beginNote, so a number that is too long stops the return with nothing begun.
  const QString number = InvoiceDetailSP->FieldByName(u"InvoiceNo").AsString() + QLatin1Char('R');
  if (number.size() > SaleInvoiceNumberLength) {
    MessageDlg(S("The invoice number %1 is longer than %2 characters.").arg(number).arg(SaleInvoiceNumberLength),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // The note and the returned status are kept together or not at all: the
  // status is written inside the note's edit, which its save commits.
  if (!beginNote(type == sitCreditNote ? sitDebitNote : sitCreditNote, number, type != sitCreditNote))
    return;
  // Passes id and not key(), since the form now stands on the note. Calling setStatus here would
  // mark the note instead and reload the form during its edit.
  Session->Call(S("SaleInvoice_SetStatus"), {{S("SaleInvoiceID"), id}, {S("StatusID"), int(sisReturned)}});
  SaveActionExecute();
  // A save that did not go through leaves the form out of browse; the approval and the service
  // status are then skipped.
  if (FormState != fsBrowse)
    return;
  // The form stands on the saved note, so this approves the note, while the service status below
  // is recorded for the returned invoice through id.
  if (ApproveInvoiceAction->isEnabled())
    ApproveInvoiceAction->trigger();
  MainDM->UpdateWebServiceStatus(FormCaption, TransmissionLog::kReturnSalesInvoice, id, 0);
  SetFormState(fsBrowse);
}

void TSaleInvoiceFrm::ChangeCustomerActionExecute() {
  if (FormState != fsBrowse || !HasRecord())
    return;
  const QVariant tenant = InvoiceDetailSP->FieldByName(u"CompanyTenantID").Value();
  // The picker is given the present customer's company, which is looked up in the customer list by
  // the invoice's CompanyTenantID.
  const QVariant company = CustomerSP->Lookup(S("CompanyTenantID"), {tenant}, S("CompanyID"));
  const std::optional<TPickedRecord> picked =
      PickRecord(this, S("TSelectCustomerDlg"), {{S("CompanyID"), company}}, {{S("CompanyTenantID"), tenant}});
  if (!picked)
    return;
  // Changed by the server at once and outside an edit, so the form has to be reloaded to show the
  // new customer.
  Call(*InvoiceConnection, S("SaleInvoice_ChangeCustomer"),
       {{S("SaleInvoiceID"), key()}, {S("CompanyTenantID"), picked->Key}});
  SetPrimaryID(PrimaryID);
}

void TSaleInvoiceFrm::OpenSaleTransactionActionExecute() {
  // Browse is not required, so the dialog can also be opened during an edit. It then loads the
  // customer the dataset holds at that moment.
  if (!HasRecord())
    return;
  TSaleTransactionDlg dialog(this);
  dialog.LoadTenant(InvoiceDetailSP->FieldByName(u"CompanyTenantID").AsInteger());
  dialog.exec();
}

// --- the lines -------------------------------------------------------------------------

QList<qint64> TSaleInvoiceFrm::selectedLines() const {
  // Keys are returned instead of row numbers because callers delete, edit and requery lines, which
  // can shift the rows; each key is found again with Locate. The list is empty when no lines are
  // loaded.
  QList<qint64> keys;
  if (!InvoiceItemSP->Active() || InvoiceItemSP->IsEmpty())
    return keys;
  const int keyField = InvoiceItemSP->FieldByName(u"SaleInvoiceItemID").Index();
  QList<int> rows;
  for (const QModelIndex &index : InvoiceItemGrid->selectionModel()->selectedRows())
    rows << index.row();
  // A selection comes in no fixed order. Picking row 5 and then row 2 still gives the key of row 2
  // first.
  std::sort(rows.begin(), rows.end());
  for (int row : rows)
    keys << InvoiceItemSP->ValueAt(row, keyField).toLongLong();
  if (keys.isEmpty())
    keys << InvoiceItemSP->FieldByName(u"SaleInvoiceItemID").AsLargeInt();
  return keys;
}

void TSaleInvoiceFrm::NewInvoiceItemActionExecute() {
  const QVariant tenant = InvoiceDetailSP->FieldByName(u"CompanyTenantID").Value();
  // The customer is a parameter of the new line, so it is required before the dialog opens and
  // anything is typed.
  if (tenant.isNull()) {
    MessageDlg(S("Please select a customer then try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  TCreateInvoiceItemDlg dialog(this);
  dialog.LoadInvoice(InvoiceDetailSP->FieldByName(u"SiteID").Value());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // A line of a lease lends the new one its lease.
  const QVariant lease = InvoiceItemSP->Active() && !InvoiceItemSP->IsEmpty()
                             ? InvoiceItemSP->FieldByName(u"LeaseID").Value()
                             : QVariant();
  // A dialog without a charge sends an amount of zero. The call goes through Session, inside the
  // invoice's edit, and the requery brings the server's new line into the grid.
  Session->Call(S("SaleInvoice_CreateNewItem"),
                {{S("SaleInvoiceID"), key()},
                 {S("ServiceTypeID"), dialog.ServiceTypeLuCmb->KeyValue()},
                 {S("TaxCodeID"), dialog.TaxCodeLuCmb->KeyValue()},
                 {S("Amount"), QVariant::fromValue(dialog.Charge().value_or(TMoney()))},
                 {S("CallerName"), dialog.CallerNameEdit->text()},
                 {S("Description"), dialog.DescriptionMemo->toPlainText()},
                 {S("ControlledBy"), dialog.ControlledByLuCmb->KeyValue()},
                 {S("IssuedToCompanyID"), dialog.IssuedToLuCmb->KeyValue()},
                 {S("LeaseID"), lease},
                 {S("CompanyTenantID"), tenant},
                 {S("SiteID"), dialog.SiteLuCmb->KeyValue()}});
  InvoiceItemSP->Requery();
}

void TSaleInvoiceFrm::CreateInvoiceActionExecute() {
  TCreateSaleInvoiceItemDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QDate date = dialog.InvoiceDateEdit->date();
  // What the run made is told: the new invoices of its date, keyed above
  // every invoice there was before it.
  TADOConnection &db = *Session->Connection();
  // An empty table gives 0. If the highest key is 812 and the run adds 813 and 814 for the chosen
  // date, the query after the run finds those two, while an older invoice of the same date stays
  // out.
  const QByteArray before =
      db.Exec(S("SELECT coalesce(max(i.\"SaleInvoiceID\"), 0) FROM public.\"SaleInvoice\" i")).Value(0, 0);
  // The user who runs it is the session's: the server takes it from there.
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The run gets its own limit, by default 240000 ms or four minutes. The enclosing block ends
    // with it, so the wait cursor is gone before the result is shown.
    WithStatementTimeout(*InvoiceConnection, MonthlyRunTimeoutMs, [&] {
      Call(*InvoiceConnection, S("SaleInvoice_CreateMonthlyItems_ByYearMonth"),
           {{S("InvoiceDate"), QDateTime(date, QTime())},
            {S("CompanyTenantIDFilter"), dialog.TenantLuCmb->KeyValue()},
            {S("SiteID"), dialog.SiteLuCmb->KeyValue()}});
    });
  }
  // Over no rows string_agg gives null, which coalesce turns into an empty text; the count is then
  // 0 and picks the first message.
  const PgResult made = db.Exec(S("SELECT count(*), coalesce(string_agg(i.\"InvoiceNo\", ', ' ORDER BY i.\"SaleInvoiceID\"), '') "
                                  "FROM public.\"SaleInvoice\" i WHERE i.\"SaleInvoiceID\" > $1::bigint "
                                  "AND i.\"InvoiceDate\" = $2::date"),
                                {SqlParam::Text(before), SqlParam::Text(date.toString(Qt::ISODate).toUtf8())});
  const int count = QByteArray(made.Value(0, 0)).toInt();
  const QString numbers = QString::fromUtf8(made.Value(0, 1));
  MessageDlg(count == 0 ? tr("No invoices were created: no charges were waiting to be billed for %1.")
                              .arg(QLocale().toString(date, QLocale::ShortFormat))
             : count == 1 ? tr("1 invoice was created: %1.").arg(numbers)
                          : tr("%1 invoices were created: %2.").arg(count).arg(numbers),
             TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
}

void TSaleInvoiceFrm::AttachInvoiceItemActionExecute() {
  TCreateInvoiceDlg dialog(InvoiceConnection, this);
  dialog.SetCustomer(InvoiceDetailSP->FieldByName(u"CompanyTenantID").Value());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // Each ticked line is attached by its own call inside the invoice's edit. Accepting with nothing
  // ticked only requeries the lines.
  for (qint64 line : dialog.TickedItems())
    Session->Call(S("SaleInvoice_AttachItem"), {{S("SaleInvoiceID"), key()}, {S("SaleInvoiceItemID"), line}});
  InvoiceItemSP->Requery();
}

void TSaleInvoiceFrm::DeleteInvoiceItemPermanentlyActionExecute() {
  // A line still being inserted is dropped without a question, as there is nothing stored to
  // delete.
  if (InvoiceItemSP->State() == TDataSetState::dsInsert) {
    InvoiceItemSP->Cancel();
    return;
  }
  if (!InvoiceItemSP->Active() || InvoiceItemSP->IsEmpty() ||
      !answeredYes(S("Are you sure you would like to delete the selected invoice line item(s) permanently?"), this))
    return;
  // For a credit note the condition stops at its first test, so its jobs are neither asked about
  // nor marked.
  const bool markJobs =
      InvoiceType() != sitCreditNote &&
      answeredYes(S("Would you like to change the status of the job for this invoice line to deleted?"), this) &&
      MainDM->GetProgramSetting(S("DeleteInvoiceJob")) == S("True");
  for (qint64 line : selectedLines()) {
    if (!InvoiceItemSP->Locate(S("SaleInvoiceItemID"), line))
      continue;
    try {
      if (markJobs && !InvoiceItemSP->FieldByName(u"JobID").IsNull())
        Session->Call(S("SaleInvoice_MarkJobDeleted"), {{S("JobID"), InvoiceItemSP->FieldByName(u"JobID").Value()}});
      // The line is edited, not removed through the dataset's Delete: its three amounts become
      // zero and InActive is set, in one post.
      InvoiceItemSP->Edit();
      for (const char *field : {"TotalExcGST", "GSTAmount", "TotalIncGST"})
        InvoiceItemSP->FieldByName(S(field)).SetAsCurrency(TMoney());
      InvoiceItemSP->FieldByName(u"InActive").SetValue(true);
      InvoiceItemSP->Post();
    } catch (const EAbort &) {
      // An abort goes up to the caller and ends the loop, instead of being reported as one failed
      // line.
      throw;
    } catch (const std::exception &) {
      // The line keeps what it had; the next one is tried.
      if (InvoiceItemSP->State() != TDataSetState::dsBrowse)
        InvoiceItemSP->Cancel();
      MessageDlg(S("Failed to delete the selected invoice line item."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
                 this);
    }
  }
}

void TSaleInvoiceFrm::DeleteInvoiceItemActionExecute() {
  if (InvoiceItemSP->State() == TDataSetState::dsInsert) {
    InvoiceItemSP->Cancel();
    return;
  }
  if (!InvoiceItemSP->Active() || InvoiceItemSP->IsEmpty() ||
      !answeredYes(S("Are you sure you would like to delete the selected invoice line item(s)?"), this))
    return;
  const bool markJobs =
      InvoiceType() != sitCreditNote &&
      answeredYes(S("Would you like to change the status of the jobs for this invoice line(s) to deleted?"), this) &&
      MainDM->GetProgramSetting(S("DeleteInvoiceJob")) == S("True");
  // A line no longer found is skipped, never looked for again.
  for (qint64 line : selectedLines()) {
    if (!InvoiceItemSP->Locate(S("SaleInvoiceItemID"), line))
      continue;
    // The job is handled before the delete, because JobID is read from the current row and Delete
    // takes that row away.
    if (markJobs && !InvoiceItemSP->FieldByName(u"JobID").IsNull())
      Session->Call(S("SaleInvoice_MarkJobDeleted"), {{S("JobID"), InvoiceItemSP->FieldByName(u"JobID").Value()}});
    InvoiceItemSP->Delete();
  }
  try {
    // One call after the loop renews the invoice's totals for all the lines deleted.
    Session->Call(S("SaleInvoice_UpdateTotals"), {{S("SaleInvoiceID"), key()}});
  } catch (const EDatabaseError &) {
    MessageDlg(S("Failed to delete the selected invoice line item."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               this);
  }
}

void TSaleInvoiceFrm::DetachInvoiceItemActionExecute() {
  if (InvoiceItemSP->State() == TDataSetState::dsInsert) {
    InvoiceItemSP->Cancel();
    return;
  }
  if (!InvoiceItemSP->Active() || InvoiceItemSP->IsEmpty())
    return;
  const int answer = MessageDlg(S("Would you like to attach these line item(s) to a different existing invoice?"),
                                TMsgDlgType::mtConfirmation,
                                TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this);
  // Yes moves the lines to another invoice and No leaves target null, so they belong to none.
  // Cancel, or closing the box, changes nothing.
  if (answer != mrYes && answer != mrNo)
    return;
  // Both are taken before the requery: the keys find the lines again, and the row number puts the
  // grid back near where it was.
  const QList<qint64> lines = selectedLines();
  const int row = InvoiceItemSP->RecNo();
  try {
    QVariant target;
    if (answer == mrYes) {
      const QVariant tenant = InvoiceDetailSP->FieldByName(u"CompanyTenantID").Value();
      std::unique_ptr<TADOStoredProc> others(
          NewStoredProc(this, "OtherInvoicesSP", "SaleInvoice_ListSaleInvoice_ByCompanyTenantID", MainDM->ADOConnection));
      OpenWith(*others, {{S("CompanyTenantID"), tenant}, {S("SaleInvoiceID"), key()}});
      if (others->IsEmpty()) {
        MessageDlg(S("There are no available Invoices to attach this Item to"), TMsgDlgType::mtError,
                   TMsgDlgBtn::mbOK, this);
        return;
      }
      // A single candidate is taken without asking; two or more open the picker. The returns in
      // this block come before any line is edited, so backing out leaves the lines where they
      // were.
      if (others->RecordCount() == 1) {
        target = others->FieldByName(u"SaleInvoiceID").Value();
      } else {
        const std::optional<TPickedRecord> picked = PickRecord(
            this, S("TSaleInvoiceDlg"), {{S("CompanyTenantID"), tenant}, {S("SaleInvoiceID"), key()}});
        if (!picked)
          return;
        target = picked->Key;
      }
    }
    for (qint64 line : lines) {
      if (!InvoiceItemSP->Locate(S("SaleInvoiceItemID"), line))
        continue;
      InvoiceItemSP->Edit();
      InvoiceItemSP->FieldByName(u"SaleInvoiceID").SetValue(target);
      InvoiceItemSP->Post();
    }
    // Only a real target has totals to renew. This invoice's own are renewed last, once the lines
    // have left it.
    if (!target.isNull())
      Session->Call(S("SaleInvoice_UpdateTotals"), {{S("SaleInvoiceID"), target}});
    InvoiceItemSP->Requery();
    // With the grid on row 4 of 4, detaching one line leaves 3 records; row 4 is then out of range
    // and the position after the requery is kept.
    if (row > 0 && row <= InvoiceItemSP->RecordCount())
      InvoiceItemSP->SetRecNo(row);
    Session->Call(S("SaleInvoice_UpdateTotals"), {{S("SaleInvoiceID"), key()}});
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &) {
    MessageDlg(S("Failed to detach the selected line item from this invoice."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
  }
}
