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
// payments and the balance between them, and the reports about them.
class TSaleTransactionDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSaleTransactionDlg(QWidget *parent = nullptr);

  // Reads the documents of one customer (committed, main connection).
  void LoadTenant(int CompanyTenantID);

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
};
