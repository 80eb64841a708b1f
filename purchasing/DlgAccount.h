#pragma once

#include "DataSet.h"
#include "DataSetModel.h"
#include "TemplateFrmMenuBase.h"

#include <QVector>

class QDate;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;
class TADOStoredProc;
class TDataSet;
class TGridLink;
class TKeyTreeModel;
class TMemTable;
class TsaADOConnection;

// Maintains the chart of accounts: segments and their values, accounts and
// their budgets, a read-only budget tree, and the service types. Its session
// runs on a connection of its own: every change waits in one transaction,
// committed by OK (after the sites and leases are updated) and rolled back
// by Cancel; a statement the database refuses leaves the rest as it was.
class TAccountDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TAccountDlg(QWidget *parent = nullptr);
  ~TAccountDlg() override;

  // Milliseconds the service types' update of sites and leases may take.
  int PopulateTimeoutMs = 60000;

  TsaADOConnection *AccountConnection = nullptr;
  QTabWidget *AccountPC = nullptr;
  QWidget *SegmentTab = nullptr;
  QWidget *AccountTab = nullptr;
  QWidget *BudgetTab = nullptr;
  QWidget *ServiceTypeTab = nullptr;

  TADOStoredProc *SegmentSP = nullptr;
  TADOStoredProc *SegmentValueSP = nullptr;
  TADOStoredProc *AccountSP = nullptr;
  TADOStoredProc *AccountBudgetSP = nullptr;
  TADOStoredProc *ServiceTypeSP = nullptr;
  TADOStoredProc *FinancialYearSP = nullptr;
  TADOStoredProc *TaxCodeSP = nullptr;
  TADOStoredProc *AccountListSP = nullptr;
  TADOStoredProc *WorkTypeSP = nullptr;
  TADOStoredProc *FunctionSP = nullptr;
  TADOStoredProc *SyncDepartmentSP = nullptr;
  TADOStoredProc *SyncDebtorSP = nullptr;
  TADOStoredProc *PopulateSP = nullptr;
  TADOStoredProc *BudgetYearSP = nullptr;

  QTableView *SegmentGrid = nullptr;
  QTableView *SegmentValueGrid = nullptr;
  QTableView *AccountGrid = nullptr;
  QTableView *AccountBudgetGrid = nullptr;
  QTableView *ServiceTypeGrid = nullptr;
  TGridLink *AccountGridLink = nullptr;
  // The budget tree's nodes: years, then a year's accounts rolled up
  // segment value by segment value, each node keyed by its path of keys.
  TMemTable *BudgetNodesMT = nullptr;
  TKeyTreeModel *BudgetTree = nullptr;
  QTreeView *BudgetTV = nullptr;
  QPushButton *SyncDepartmentBtn = nullptr;
  QPushButton *SyncDebtorBtn = nullptr;

  // The commands of the grids' add and delete buttons.
  void AddSegment();
  void DeleteSegment();
  void AddSegmentValue();
  void DeleteSegmentValue();
  void AddAccount();
  void DeleteAccount();
  void AddAccountBudget();
  void DeleteAccountBudget();
  void AddServiceType();
  void DeleteServiceType();
  void SyncDepartment();
  void SyncDebtor();
  // Rebuilds the account grid's segment columns and reads the accounts again.
  void ReopenAccounts();
  // Fills the budget tree with the financial years.
  void FillBudgetTree();

private:
  void buildData();
  void buildPages();
  QWidget *gridPanel(QTableView *grid, const char *addName, std::function<void()> add, const char *deleteName,
                     std::function<void()> remove, QWidget *extra = nullptr);
  void wireSegments();
  void wireAccounts();
  void wireServiceTypes();
  void segmentChanged();
  void accountSegmentChanged();
  void buildBudgetTree();
  // Reads the roll-up of the next segment below the node of this path.
  void readBudgetChildren(const QVariant &path);
  void addBudgetNode(const QString &path, const QString &caption, const TDataSet &amounts, const QDate &yearStart);
  // The service types' rows of sites and leases; false when the user gives up.
  bool populate();
  void setTabCaption(QWidget *tab, const QString &name, int count);

  int m_package = 0;
  int m_departmentSegment = 0;
  int m_debtorSegment = 0;
  // The account grid's segment columns: segment number, its value list and
  // its column ("code - description" of the value).
  struct SegmentColumn {
    int segment;
    TADOStoredProc *values;
    TGridColumn column;
  };
  QVector<SegmentColumn> m_segmentColumns;
};
