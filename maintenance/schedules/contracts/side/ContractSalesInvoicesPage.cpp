/*
 * Shows a contract's sales invoices for one financial year above the lines of the current invoice,
 * with money totals under those lines. Reload opens the invoice list and its lines, and after that
 * a change of the current invoice reads the lines again and sums them. The invoice's note is the
 * one value changed here: EditNote puts it into the invoice dataset and leaves the row pending.
 * PostPending or CancelPending ends that edit later, so one of them has to run before the
 * contract's own save or cancel is finished.
 */
#include "ContractSalesInvoicesPage.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DlgMemo.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QPushButton>
#include <QSplitter>
#include <QTableView>

using namespace FormBuilder;

TContractSalesInvoicesPage::TContractSalesInvoicesPage(QWidget *parent) : TContractInvoicePage(parent) {
  setObjectName(S("ContractSalesInvoicesPage"));
  SalesInvoiceSP = NewList("SalesInvoiceSP", "Contract_GetSalesInvoice_ByLeaseID");
  SalesInvoiceItemSP = NewList("SalesInvoiceItemSP", "Lease_GetSalesInvoiceItem_BySaleInvoiceID");
  OpenSalesInvoiceAction = OpenAction("OpenSalesInvoiceAction", S("Open Invoice"), S("TSaleInvoiceFrm"),
                                      "OpenSaleInvoiceAction", SalesInvoiceSP, "SaleInvoiceID");
  TPageParts parts(this, nullptr);
  SalesInvoiceGrid = parts.Grid({.Name = S("SalesInvoiceGrid"),
                                 .DataSet = SalesInvoiceSP,
                                 .Columns = {{S("InvoiceNo"), 90, S("Invoice #")},
                                             {S("InvoiceDate"), 90, S("Invoice Date")},
                                             {S("SaleInvoiceStatusDesc"), 110, S("Status")},
                                             {S("Note"), 300, S("Note")}},
                                 .DoubleClick = OpenSalesInvoiceAction,
                                 .Menu = {OpenSalesInvoiceAction}});
  SalesInvoiceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SalesInvoiceNoteBtn = parts.Button(S("SalesInvoiceNoteBtn"), S("Note..."), [this] { EditNote(); });

  // Set by the Grid call below. The totals are built on this link's model, so the grid must exist
  // before them.
  TGridLink *itemLink = nullptr;
  SalesInvoiceItemGrid = parts.Grid({.Name = S("SalesInvoiceItemGrid"),
                                     .DataSet = SalesInvoiceItemSP,
                                     .Columns = {{S("StartDate"), 90, S("Start Date")},
                                                 {S("EndDate"), 90, S("End Date")},
                                                 {S("Description"), 260, S("Description")},
                                                 {S("ServiceTypeDesc"), 130, S("Service Type")},
                                                 {S("TotalExcGST"), 100, S("Total (Exc Tax)")},
                                                 {S("GSTAmount"), 80, S("Tax")},
                                                 {S("TotalIncGST"), 100, S("Total (Inc Tax)")}}},
                                    &itemLink);
  SalesInvoiceItemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto *footer = new TGridStrip(SalesInvoiceItemGrid, this);
  footer->setObjectName(S("SalesInvoiceItemFooter"));
  ItemTotals = new TColumnTotals(
      itemLink->Model(), {{S("TotalExcGST")}, {S("GSTAmount")}, {S("TotalIncGST")}}, this);
  SumAsMoney(*ItemTotals, SalesInvoiceItemSP);
  ItemTotals->ShowIn(footer);

  Column{YearSelectorSlot, Row{SalesInvoiceNoteBtn, st}, SalesInvoiceGrid, SalesInvoiceItemGrid, footer}.AttachTo(this);

  // The totals come after the read so that they are summed over the new invoice's lines and not
  // over those of the invoice just left.
  connect(SalesInvoiceSP, &TDataSet::currentChanged, this, [this] {
    ReadItems(*SalesInvoiceItemSP, *SalesInvoiceSP, "SaleInvoiceID");
    ItemTotals->Recalculate();
  });
  // A note is read, or written in the contract's edit, on an invoice.
  DeclareEnabling({{.Target = SalesInvoiceNoteBtn, .RowOf = SalesInvoiceSP}});
}

void TContractSalesInvoicesPage::Reload() {
  if (!Connection())
    return;
  OpenWith(*SalesInvoiceSP, {{S("ContractID"), ContractKey()}, {S("FinancialYearID"), FinancialYearID()}});
  SetCaption(S("Sales Invoices"), SalesInvoiceSP->RecordCount());
  // Done here as well as in the currentChanged handler, so that lines and totals match the list
  // without relying on that signal, for example when the year has no invoices.
  ReadItems(*SalesInvoiceItemSP, *SalesInvoiceSP, "SaleInvoiceID");
  ItemTotals->Recalculate();
}

void TContractSalesInvoicesPage::EditNote() {
  TDataSet &invoice = *SalesInvoiceSP;
  if (!invoice.Active() || invoice.IsEmpty())
    return;
  TMemoDlg dialog(S("Sales Invoice Note"), invoice.FieldByName(u"Note").AsString(), !Editable(), this);
  dialog.setObjectName(S("SalesInvoiceNoteDlg"));
  // The edit state is asked again because exec() runs its own event loop, during which the
  // contract may have left its edit. An unchanged text also ends here, so that pressing OK alone
  // does not put the invoice into edit.
  if (dialog.exec() != QDialog::Accepted || !Editable() || dialog.Text() == invoice.FieldByName(u"Note").AsString())
    return;
  // After an earlier note change the row may still be pending; it then stays in that edit and only
  // the text is replaced.
  if (invoice.State() == TDataSetState::dsBrowse)
    invoice.Edit();
  invoice.FieldByName(u"Note").SetValue(dialog.Text());
}

// Does nothing when the list is closed or no row is pending, so it can be called before a save
// whether or not a note was changed.
void TContractSalesInvoicesPage::PostPending() {
  if (SalesInvoiceSP->Active() && SalesInvoiceSP->State() != TDataSetState::dsBrowse)
    SalesInvoiceSP->Post();
}

void TContractSalesInvoicesPage::CancelPending() {
  if (SalesInvoiceSP->Active() && SalesInvoiceSP->State() != TDataSetState::dsBrowse)
    SalesInvoiceSP->Cancel();
}
