#pragma once

#include "GridStrip.h"
#include "Money.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TDataSet;
class TGridLink;
class TMemTable;
class TPivotTable;
class TSiteDetailsFrm;

// The financial years of the site form's year selectors: each item shows
// the year's caption and holds its key.
namespace SiteYears {
// The key of the chosen year; null when none is chosen.
QVariant YearOf(const QComboBox *selector);
// "July" to "June", holding 7..12 and 1..6, on the current month.
void FillMonths(QComboBox *selector);
QVariant MonthOf(const QComboBox *selector);
// Up (-1) or down (+1) one year; false at either end.
bool Step(QComboBox *selector, int by);
} // namespace SiteYears

// The site form's "Budget" tab: the one-off budget and its allocation to
// budget service types under budget categories for a financial year, their
// total, and the year-to-date summary with the invoice lines behind a
// service type. It fills the year selectors of both budget tabs and gives a
// new site its budget rows. Everything it writes goes through the form's
// connection, inside the site's edit.
class TSiteBudgetPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteBudgetPage(TSiteDetailsFrm *form);

  TADOStoredProc *LU_FinancialYearSP = nullptr;
  TADOStoredProc *BudgetYearSP = nullptr;
  TADOStoredProc *BudgetServiceTypeSP = nullptr;
  TADOStoredProc *ListBudgetCategorySP = nullptr;
  TADOStoredProc *ListBudgetServiceTypeSP = nullptr;
  TADOStoredProc *BudgetSummarySP = nullptr;
  TADOStoredProc *BudgetSummaryInvoiceSP = nullptr;
  // The allocation rows as a grid: a service type a row, a category a
  // column; a typed cell goes to its allocation row.
  TPivotTable *BudgetAllocation = nullptr;
  TMemTable *BudgetMemTable = nullptr;
  // The summary's (service type, band, column, value) rows as a grid.
  TPivotTable *BudgetSummary = nullptr;
  TMemTable *BudgetSummaryMemTable = nullptr;

  QWidget *BudgetTS = nullptr;
  QTabWidget *BudgetPageCtrl = nullptr;
  QWidget *AllocationTS = nullptr;
  QWidget *SummaryTS = nullptr;
  QWidget *SiteBudgetPnl = nullptr;
  QLabel *SiteBudgetLbl = nullptr;
  QLineEdit *OneoffBudgetEdit = nullptr;
  QLabel *SiteTotalBudget = nullptr;
  QComboBox *BudgetServiceTypeYearCmb = nullptr;
  QComboBox *BudgetSummaryYearCmb = nullptr;
  QComboBox *BudgetSummaryMonthCmb = nullptr;
  QTableView *BudgetServiceTypeGridDBTableView1 = nullptr;
  QTableView *BudgetSummaryGridDBBandedTableView1 = nullptr;
  TGridStrip *BudgetSummaryBands = nullptr;
  TGridStrip *BudgetSummaryFooter = nullptr;
  QTableView *BudgetSummaryInvoiceGrid = nullptr;

  // Selectors of the lease tab filled from the same years.
  void AddYearSelector(QComboBox *selector);
  // The year the lease budget and a new site's rows are for.
  QComboBox *NewSiteYearSelector = nullptr;
  // Runs after a new site's rows are made (the lease budget reloads).
  std::function<void()> AfterPopulate;
  // Writes what the lease tab holds; run first by Store.
  std::function<void()> StoreLease;

  void LoadBudgetAllocation();
  void StoreBudgetAllocation();
  void LoadBudgetSummary();
  void PopulateSiteBudget();
  // The site's Save: the lease budget, the one-off budget and the grid.
  void Store();
  // True when the form is in insert or edit and the user may change budgets.
  bool MayEdit() const;

private:
  void buildPage();
  void fillYearSelectors();
  void buildAllocationGrid();
  void loadSummaryInvoices();
  void postOneOffBudget();
  void reopenOneOffBudget(const QVariant &year);
  void applyState(int state);
  void recordLoaded();

  TSiteDetailsFrm *m_form;
  TGridLink *m_allocationLink = nullptr;
  TGridLink *m_summaryLink = nullptr;
  QPointer<TColumnTotals> m_summaryTotals;
  std::vector<QComboBox *> m_yearSelectors;
  // The year the allocation rows and the grid were read for.
  QVariant m_allocationYear;
  int m_state = 0;
  bool m_mayEditBudget = false;
  bool m_summaryLoading = false;
};
