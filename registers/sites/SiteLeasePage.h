#pragma once

#include <QObject>

class QAction;
class QComboBox;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TDataSet;
class TGridLink;
class TGridStrip;
class TMemTable;
class TSiteBudgetPage;
class TSiteDetailsFrm;

// The site form's "Lease" tab: the lease outgoings budget per service type
// for a financial year beside the figures of a last year, and the outgoings
// to date of a year up to a month with the invoice lines behind a service
// type. The budget column is edited in the site's transaction.
class TSiteLeasePage : public QObject {
  Q_OBJECT
public:
  TSiteLeasePage(TSiteDetailsFrm *form, TSiteBudgetPage *budgets);

  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *SiteBudgetSP = nullptr;
  TADOStoredProc *BudgetOutgoingSP = nullptr;
  TADOStoredProc *ListOutgoingSP = nullptr;
  TADOStoredProc *ListPurchaseItemSP = nullptr;
  // What BudgetGrid shows: the budget rows with their service type and the
  // last year's figures of the same service type; the budget written
  // through to SiteBudgetSP.
  TMemTable *LeaseBudgetMemTable = nullptr;

  QWidget *LeaseTS = nullptr;
  QTabWidget *LeasePageCtrl = nullptr;
  QComboBox *BudgetYearCmb = nullptr;
  QComboBox *BudgetOutgoingYearCmb = nullptr;
  QComboBox *YearCmb = nullptr;
  QComboBox *MonthCmb = nullptr;
  QWidget *RzSpinButtons3 = nullptr;
  QWidget *RzSpinButtons1 = nullptr;
  QTableView *BudgetGrid = nullptr;
  TGridStrip *BudgetGridBands = nullptr;
  TGridStrip *BudgetGridFooter = nullptr;
  QTableView *OutgoingGrid = nullptr;
  TGridStrip *OutgoingGridFooter = nullptr;
  QTableView *InvoiceItemGrid = nullptr;
  QAction *OpenPurchaseInvoiceAction = nullptr;

  void LoadLeaseBudget();
  void RecalcLeaseBudgetTotal();
  void LoadLastYearOutgoings();
  void LoadOutgoings();
  // The whole tab, as when it becomes active.
  void LoadAll();
  // Posts a budget row still being edited (the site's Save and reloads).
  void PostLeaseBudget();

private:
  void buildPage();
  QWidget *spinButtons(const char *name, QComboBox *years, void (TSiteLeasePage::*reload)());
  void showLeaseBudget();
  void showLastYearFigures();
  void lockLookedUp(bool locked);
  void budgetTyped(int field);
  void loadInvoiceLines();
  void applyState(int state);

  TSiteDetailsFrm *m_form;
  TSiteBudgetPage *m_budgets;
  TGridLink *m_budgetLink = nullptr;
  bool m_outgoingsLoading = false;
  bool m_showing = false;
};
