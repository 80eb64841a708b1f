/*
 * Shows a contract's purchase invoices for one financial year above the lines of the current
 * invoice, with money totals in a footer between the two grids. Reload reads the invoices, then
 * the caption, totals and lines that depend on them. Moving to another invoice reads the lines
 * again through the same ReadItems call, so both routes use the same key.
 */
#include "ContractPurchaseInvoicesPage.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QTableView>

using namespace FormBuilder;

TContractPurchaseInvoicesPage::TContractPurchaseInvoicesPage(QWidget *parent) : TContractInvoicePage(parent) {
  setObjectName(S("ContractPurchaseInvoicesPage"));
  PurchaseInvoiceSP = NewList("PurchaseInvoiceSP", "Contract_GetPurchaseInvoice_ByContractID");
  PurchaseInvoiceItemSP = NewList("PurchaseInvoiceItemSP", "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID");
  TPageParts parts(this, nullptr);
  // Filled in by parts.Grid below; the totals need the model behind the grid, which the link
  // provides.
  TGridLink *invoiceLink = nullptr;
  PurchaseInvoiceGrid = parts.Grid({.Name = S("PurchaseInvoiceGrid"),
                                    .DataSet = PurchaseInvoiceSP,
                                    .Columns = {{S("InvoiceNo"), 90, S("Invoice #")},
                                                {S("InvoiceDate"), 90, S("Invoice Date")},
                                                {S("Amount"), 110, S("Total (Inc Tax)")},
                                                {S("AmountPaid"), 110, S("Total Paid")}}},
                                   &invoiceLink);
  PurchaseInvoiceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto *footer = new TGridStrip(PurchaseInvoiceGrid, this);
  footer->setObjectName(S("PurchaseInvoiceFooter"));
  InvoiceTotals = new TColumnTotals(invoiceLink->Model(), {{S("Amount")}, {S("AmountPaid")}}, this);
  // Amount and AmountPaid are summed from the dataset as TMoney, so the footer does not pick up
  // floating-point rounding.
  SumAsMoney(*InvoiceTotals, PurchaseInvoiceSP);
  InvoiceTotals->ShowIn(footer);

  PurchaseInvoiceItemGrid = parts.Grid({.Name = S("PurchaseInvoiceItemGrid"),
                                        .DataSet = PurchaseInvoiceItemSP,
                                        .Columns = {{S("CostDate"), 90, S("Cost Date")},
                                                    {S("Description"), 260, S("Description")},
                                                    {S("ServiceTypeDesc"), 130, S("Service Type")},
                                                    {S("NetCost"), 100, S("Total (Ex Tax)")},
                                                    {S("CostGST"), 80, S("Tax")},
                                                    {S("GrossCost"), 100, S("Total (Inc Tax)")}}});
  PurchaseInvoiceItemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);

  Column{YearSelectorSlot, PurchaseInvoiceGrid, footer, PurchaseInvoiceItemGrid}.AttachTo(this);

  // Connected after both lists exist, and it passes only the current invoice's key, so the lower
  // grid follows the selection in the upper one.
  connect(PurchaseInvoiceSP, &TDataSet::currentChanged, this,
          [this] { ReadItems(*PurchaseInvoiceItemSP, *PurchaseInvoiceSP, "PurchaseInvoiceID"); });
}

void TContractPurchaseInvoicesPage::Reload() {
  if (!Connection())
    return;
  OpenWith(*PurchaseInvoiceSP, {{S("ContractID"), ContractKey()}, {S("FinancialYearID"), FinancialYearID()}});
  SetCaption(S("Purchase Invoices"), PurchaseInvoiceSP->RecordCount());
  // Recalculated once the new year's rows are in, so that the footer does not keep the sums of the
  // year shown before.
  InvoiceTotals->Recalculate();
  // Read here as well as on currentChanged, so the lines match the new list even if opening it
  // signals no change of row. A year without invoices closes them.
  ReadItems(*PurchaseInvoiceItemSP, *PurchaseInvoiceSP, "PurchaseInvoiceID");
}
