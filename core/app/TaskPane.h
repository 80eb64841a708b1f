#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPair>
#include <QVariant>
#include <QList>
#include <QString>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TADOStoredProc;
class TDataSet;
class TDataSetModel;

// --- node records ------------------------------------------------------
// One record per tree node. Identifiers and colours are as the database
// delivers them (colours: low byte red, then green, then blue); a field a
// level does not set stays 0.
struct TTaskNodeData {
  virtual ~TTaskNodeData() = default;
  QString Caption;
  int Level = 0;
  int FontColor = 0;
  int BackgroundColor = 0;
  // The identifier fields in the order of the tree's path key.
  virtual QList<qint64> KeyFields() const = 0;
  virtual std::unique_ptr<TTaskNodeData> Clone() const = 0;
};

// What the four job trees have in common.
struct TJobTreeNodeData : TTaskNodeData {
  qint64 JobID = 0;
  int JobStatusID = 0;
};

struct TJobNodeData : TJobTreeNodeData {
  int JobViewID = 0;
  QList<qint64> KeyFields() const override { return {JobViewID, JobStatusID, JobID}; }
  std::unique_ptr<TTaskNodeData> Clone() const override { return std::make_unique<TJobNodeData>(*this); }
};

struct TControllerNodeData : TJobTreeNodeData {
  int ControllerID = 0;
  int JobViewID = 0;
  QList<qint64> KeyFields() const override { return {ControllerID, JobViewID, JobStatusID, JobID}; }
  std::unique_ptr<TTaskNodeData> Clone() const override { return std::make_unique<TControllerNodeData>(*this); }
};

struct TClientNodeData : TJobTreeNodeData {
  qint64 ClientID = 0;
  qint64 SiteID = 0;
  qint64 SiteBuildingID = 0;
  QList<qint64> KeyFields() const override { return {ClientID, SiteID, SiteBuildingID, JobStatusID, JobID}; }
  std::unique_ptr<TTaskNodeData> Clone() const override { return std::make_unique<TClientNodeData>(*this); }
};

struct TSupplierNodeData : TJobTreeNodeData {
  qint64 SupplierID = 0;
  QList<qint64> KeyFields() const override { return {SupplierID, JobStatusID, JobID}; }
  std::unique_ptr<TTaskNodeData> Clone() const override { return std::make_unique<TSupplierNodeData>(*this); }
};

// Sale invoices, purchase orders and purchase invoices.
struct TRecordNodeData : TTaskNodeData {
  qint64 RecordID = 0;
  int StatusID = 0;
  QList<qint64> KeyFields() const override { return {StatusID, RecordID}; }
  std::unique_ptr<TTaskNodeData> Clone() const override { return std::make_unique<TRecordNodeData>(*this); }
};
using TSaleInvoiceNodeData = TRecordNodeData;
using TPONodeData = TRecordNodeData;
using TPurchaseInvoiceNodeData = TRecordNodeData;

// --- the lazy tree -----------------------------------------------------
// A node to add: its record and whether it shows an expand button.
struct TTaskChild {
  std::unique_ptr<TTaskNodeData> data;
  bool hasChildren = false;
};

// Which rows of a level to read: all of them (Limit null), or at most Limit
// rows whose record key follows After (null: from the first).
struct TTaskPage {
  QVariant After;
  QVariant Limit;
};

// A single-column model whose nodes own their records. Children are read
// by the tree (TTaskTreeView) when a node is expanded, every time. A level
// read in pages ends in a "More..." row while rows are left; that row has
// no record.
class TTaskTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TTaskTreeModel(QObject *parent = nullptr);
  ~TTaskTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  bool hasChildren(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // Null for an invalid index and for the "More..." row.
  const TTaskNodeData *NodeData(const QModelIndex &index) const;
  bool IsMoreRow(const QModelIndex &index) const;
  // The parent's children that are records (all but the "More..." row).
  int RecordRows(const QModelIndex &parent) const;
  void Clear();
  void RemoveChildren(const QModelIndex &parent);
  // Appends children in one insertion, before the "More..." row if there is
  // one; their Level is the parent's + 1.
  void AddChildren(const QModelIndex &parent, std::vector<TTaskChild> children);
  // Adds or removes the parent's "More..." row, last of its children.
  void SetMoreRow(const QModelIndex &parent, bool more);
  // The nodes painted in their record's colours (status nodes, invoice and
  // order rows); others keep the tree's own.
  std::function<bool(const TTaskNodeData &)> PaintsColours;

private:
  struct Node;
  Node *nodeOf(const QModelIndex &index) const;
  std::unique_ptr<Node> m_root;
};

// One page's tree: fills its root level and loads a node's children when it
// is expanded. A database error restores the cursor and propagates; what was
// added before it stays.
class TTaskTreeView : public QTreeView {
  Q_OBJECT
public:
  // Reads the rows of the level below a node (null: the root level) that the
  // page asks for and appends them through AddChildren.
  using TLevelLoader = std::function<void(TTaskTreeView &, const QModelIndex &parent,
                                          const TTaskNodeData *parentData, const TTaskPage &page)>;

  explicit TTaskTreeView(QWidget *parent = nullptr);
  ~TTaskTreeView() override;
  TTaskTreeModel *TreeModel() const { return m_model; }

  TLevelLoader LoadLevel;
  // The deepest level that has children (levels below it are leaves).
  int LastParentLevel = 0;
  // Nodes at these levels are expanded as soon as they are added.
  QList<int> AutoExpandLevels;
  // Nodes at these levels show their children PageSize at a time, in the
  // order of their record's key (the last of their key fields), with a
  // "More..." row that reads the next page when activated.
  QList<int> PagedLevels;
  int PageSize = 500;

  // Clears the tree and reads its root level.
  void RefreshRoot();
  // Reads the node's children again and shows them expanded.
  void ExpandNode(const QModelIndex &index);
  // Adds the children, then expands those at AutoExpandLevels. While a page
  // is read, rows beyond it are dropped and noted as more to come.
  void AddChildren(const QModelIndex &parent, std::vector<TTaskChild> children);
  // Reads the page after the rows shown in place of the "More..." row, and
  // moves the focus from that row to the first row read.
  void LoadNextPage(const QModelIndex &moreRow);

  // Level followed by the identifiers, root first, joined by ':'.
  QString NodePathKey(const QModelIndex &index) const;
  // Re-reads the root level, then re-expands, refocuses and scrolls to the
  // nodes that were so before (matched by path key).
  void RefreshKeepingState();

  // Double-click on the focused node (opens its record, if any).
  std::function<void(const TTaskNodeData &)> NodeDoubleClicked;

private:
  struct Update;
  struct PageFill;
  // Reads the node's children afresh: at least `rows` of a paged level.
  void loadChildren(const QModelIndex &index, int rows = 0);
  void readLevel(const QModelIndex &parent, const TTaskNodeData &parentData, const QVariant &after, int rows);
  void expandNode(const QModelIndex &index, int rows);
  void onExpanded(const QModelIndex &index);
  void onActivated(const QModelIndex &index);
  TTaskTreeModel *m_model = nullptr;
  PageFill *m_fill = nullptr;
  bool m_expanding = false;
  int m_updateDepth = 0;
};

// --- the outlook bar ---------------------------------------------------
// A column of page buttons with the active page shown below its button;
// buttons can be hidden, which QToolBox cannot do.
class TOutlookBar : public QWidget {
  Q_OBJECT
public:
  explicit TOutlookBar(QWidget *parent = nullptr);
  int AddPage(QWidget *page, const QString &buttonName, const QString &caption);
  int Count() const { return int(m_pages.size()); }
  QWidget *Page(int i) const;
  QToolButton *PageButton(int i) const;
  int IndexOf(const QWidget *pageOrButton) const;
  void SetPageVisible(int i, bool visible);
  bool IsPageVisible(int i) const;
  QWidget *ActivePage() const;
  void SetActivePage(QWidget *page);

Q_SIGNALS:
  // Before a page the user chose is shown.
  void PageChanging(QWidget *page);

private:
  struct Entry {
    QToolButton *button;
    QWidget *page;
    bool visible = true;
  };
  void layoutPages();
  std::vector<Entry> m_pages;
  QVBoxLayout *m_layout = nullptr;
  int m_active = -1;
};

// --- the task pane -----------------------------------------------------
// The eight statistics pages of the main window. The window puts it in its
// dock, connects its menu items to the slots below and runs ApplyPageRights
// and RefreshTaskPane() after login. The jobs tree's menu owns its two
// actions (SearchJobStatusAction, UpdateJobStatusAction).
class TTaskPane : public QWidget {
  Q_OBJECT
public:
  explicit TTaskPane(QWidget *parent = nullptr);
  ~TTaskPane() override;

  QFrame *NewsFeedPnl = nullptr;
  QLabel *NewsFeedLbl = nullptr;
  TOutlookBar *StatsBar = nullptr;

  QWidget *JobsPage = nullptr;
  QWidget *ControllersPage = nullptr;
  QWidget *ClientsPage = nullptr;
  QWidget *SuppliersPage = nullptr;
  QWidget *SaleInvoicePage = nullptr;
  QWidget *PurchaseOrderPage = nullptr;
  QWidget *PurchaseInvoicePage = nullptr;
  QWidget *DocumentPage = nullptr;

  TTaskTreeView *JobsByStatusTV = nullptr;
  TTaskTreeView *ControllersTV = nullptr;
  TTaskTreeView *ClientsTV = nullptr;
  TTaskTreeView *SuppliersTV = nullptr;
  TTaskTreeView *SaleInvoiceTV = nullptr;
  TTaskTreeView *PurchaseOrderTV = nullptr;
  TTaskTreeView *PurchaseInvoiceTV = nullptr;

  QLineEdit *DocumentKeywordEdit = nullptr;
  QTableView *DocumentBarGrid = nullptr;
  TADOStoredProc *TaskPaneDocumentListSP = nullptr;

  QMenu *JobPaneMenu = nullptr;
  QAction *SearchJobStatusAction = nullptr;
  QAction *UpdateJobStatusAction = nullptr;

  QTimer *TaskPaneRefreshTimer = nullptr;
  // Wakes the timed refresh when the main connection's next try to reopen
  // is due, rather than at the next tick: the ticks of a site's programs
  // fall together, their tries are spread.
  QTimer *ReopenTimer = nullptr;

  // Page buttons by right ("View...BarAction" of "TMainFrm"), captions from
  // the program options, the first visible page active.
  void ApplyPageRights();
  bool AnyPageVisible() const;

  // Rebuilds the root level of every tree (null) or of one page (the page
  // or its button); the documents page re-reads its list.
  void RefreshTaskPane(QWidget *page = nullptr);
  // Refreshes one page keeping expanded, focused and top nodes; always
  // restarts the refresh timer.
  void RefreshTaskPanePage(QWidget *page);
  QWidget *ActivePage() const;
  // "Refresh Interval": negative counts as its absolute value; 0 never
  // ticks.
  void SetRefreshInterval(double seconds);
  // Run first on each tick of the refresh timer (the window's e-mail status).
  std::function<void()> BeforeTimedRefresh;

  // Re-reads the documents list with the filter's text. A click on a row
  // opens its document (MainDM->OpenDocument, without asking).
  void RefreshDocumentList();

  // The jobs-tree menu: enables both actions on a focused status node,
  // disables them on any other node and on a "More..." row.
  void JobPaneMenuPopup();
  void SearchJobStatusActionExecute();
  void UpdateJobStatusActionExecute();

Q_SIGNALS:
  void newsFeedClicked();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void createDocumentPage();
  void createJobPaneMenu();
  void setupJobTrees();
  void setupRecordTrees();
  TTaskTreeView *treeOfPage(QWidget *page) const;
  void startRefreshTimer();
  void TaskPaneRefreshTimerTimer();
  // Closes the level's procedure, sets @UserID and the parameters given,
  // opens it again.
  TDataSet &OpenLevel(const QString &procedure, const QList<QPair<QString, QVariant>> &params);
  // OpenLevel for the rows of a paged level the page asks for (@AfterID,
  // @MaxRows).
  TDataSet &OpenPage(const QString &procedure, QList<QPair<QString, QVariant>> params, const TTaskPage &page);
  template <class T> std::vector<TTaskChild> jobDetails(const TJobTreeNodeData &job, unsigned lines);
  void openJob(const TTaskNodeData &node);
  // The company form on a client or service provider, or on a controller's
  // company.
  void openCompany(qint64 companyId);
  void openContactCompany(int companyContactId);
  void searchJobStatus(const TTaskNodeData &node, bool onlyWithSearch);

  QHash<QString, TADOStoredProc *> m_procs;
  TDataSetModel *m_documentModel = nullptr;
  QTimer *m_blinkTimer = nullptr;
  bool m_blinkOn = true;
  int m_refreshIntervalMs = 60000;
};
