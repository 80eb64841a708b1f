#pragma once

// The purchase invoices paying for the contract's jobs in the chosen
// financial year ("Purchase Invoices") with their totals, and the lines of
// the current one.

#include "ContractInvoicePage.h"

class TContractPurchaseInvoicesPage : public TContractInvoicePage {
  Q_OBJECT
public:
  explicit TContractPurchaseInvoicesPage(QWidget *parent = nullptr);

  void Reload() override;

  TADOStoredProc *PurchaseInvoiceSP = nullptr;
  TADOStoredProc *PurchaseInvoiceItemSP = nullptr;
  QTableView *PurchaseInvoiceGrid = nullptr;
  QTableView *PurchaseInvoiceItemGrid = nullptr;
  TColumnTotals *InvoiceTotals = nullptr;
};
