#pragma once

// The sale invoices billing the contract's schedules in the chosen
// financial year ("Sales Invoices"), the lines of the current one with
// their totals, its note ("Sales Invoice Note", changed in the contract's
// edit and written by its save), and "Open Invoice".

#include "ContractInvoicePage.h"

class QPushButton;

class TContractSalesInvoicesPage : public TContractInvoicePage {
  Q_OBJECT
public:
  explicit TContractSalesInvoicesPage(QWidget *parent = nullptr);

  void Reload() override;
  void PostPending() override;
  void CancelPending() override;
  // The note of the current invoice in its dialog: read only in browse.
  void EditNote();

  TADOStoredProc *SalesInvoiceSP = nullptr;
  TADOStoredProc *SalesInvoiceItemSP = nullptr;
  QTableView *SalesInvoiceGrid = nullptr;
  QTableView *SalesInvoiceItemGrid = nullptr;
  TColumnTotals *ItemTotals = nullptr;
  QAction *OpenSalesInvoiceAction = nullptr;
  QPushButton *SalesInvoiceNoteBtn = nullptr;
};
