#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TGridStrip;

// "Transaction Details": a customer's receivables documents as the
// accounting package reports them, newest first, with the charges, the
// payments and the balance between them, and the reports about them. A
// customer may have a hundred thousand documents: the first page shows at
// once and the rest as the grid scrolls, while the totals and the balance
// are the server's over all of them.
class TSaleTransactionDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSaleTransactionDlg(QWidget *parent = nullptr);

  // Reads the documents of one customer (committed, main connection).
  void LoadTenant(int CompanyTenantID);

  // Documents read at a time.
  static constexpr int TransactionPageSize = 200;

  TADOStoredProc *SalesTransactionSP = nullptr;
  QLabel *TenantLbl = nullptr;
  QLabel *BalanceLbl = nullptr;
  QTableView *TransactionGrid = nullptr;
  TGridStrip *TransactionFooter = nullptr;
  TColumnTotals *TransactionTotals = nullptr;
  // The reports listed for this dialog, run for the customer shown.
  QPushButton *ReportBtn = nullptr;
  QMenu *ReportMenu = nullptr;

private:
  void showBalance();

  int m_tenant = 0;
  // The charges and payments of all the customer's documents, by field.
  QVariant m_charges, m_payments;
};
