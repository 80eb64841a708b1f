#pragma once

// The contract form's Financial tab: the year's matrix of months against
// budgets and actuals, whose columns the database names, in a banded grid
// with sums; for a purchase contract also the year's one-off allocation.
// The hosting form hands it its connection, the contract and the year of
// its Financial selector, and rebuilds it when the tab is shown or the year
// changes.

#include <QWidget>

class QLabel;
class QWidget;
class TADOConnection;
class TADOStoredProc;
class TBandedGrid;
class TMemTable;

class TContractFinancialPage : public QWidget {
  Q_OBJECT
public:
  explicit TContractFinancialPage(QWidget *parent = nullptr);

  void SetConnection(TADOConnection *connection);
  void SetContract(qint64 contractID, bool salesContract);
  void SetFinancialYear(qint64 financialYearID);
  // Reads the year's status, the one-off allocation and the matrix again
  // and lays the grid out for them.
  void Rebuild();
  int YearStatus() const { return m_yearStatus; }

  TADOStoredProc *ContractFinancialMatrixSP;
  // The matrix turned into a row per month.
  TMemTable *FinancialMatrix;
  TBandedGrid *FinancialGrid;
  QWidget *OneOffPanel;
  QLabel *SiteBudgetLbl;
  QLabel *BudgetLbl;
  QLabel *AllocatedLbl;
  QLabel *VarianceLbl;

private:
  void build();
  void fillMatrix();

  TADOConnection *m_connection = nullptr;
  qint64 m_contractID = 0;
  bool m_sales = false;
  qint64 m_yearID = 0;
  int m_yearStatus = 1;
};
