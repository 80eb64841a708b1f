/*
 * Builds a side pane of seven tree pages and a documents page, with a blinking news notice above
 * them, and fills it from stored procedures. A tree asks for the children of a node through its
 * LoadLevel callback, which runs a procedure by way of OpenLevel or OpenPage, turns the rows into
 * node records and hands them to AddChildren. Each node record carries the keys that the next
 * level down needs, so a level is loaded from its parent's record alone. The procedure objects are
 * cached by name and shared between the trees, so rows are copied out before the same procedure is
 * opened again. Two timers lead to one handler, which re-reads the active tree or, while the
 * server is away, tries to connect again.
 */
#include "TaskPane.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DataSetModel.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "TemplateFrmChild.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QtDebug>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The button and caption texts are used when the pages are created. ApplyPageRights later looks up
// the right to decide whether the page shows, and replaces the caption with the program setting
// named by captionOption.
struct PageDef {
  const char *button;
  const char *caption;
  const char *right;
  const char *captionOption;
};

// The seven pages with a right and a caption option, in page order; the
// documents page follows them.
constexpr PageDef kPages[] = {
    {"JobsByViewShapeBtn", "Jobs", "ViewJobBarAction", "TaskPaneJobLabel"},
    {"ControllersBarBtn", "Controllers", "ViewControllerBarAction", "TaskPaneControllerLabel"},
    {"ClientsBarBtn", "Clients", "ViewClientBarAction", "TaskPaneClientLabel"},
    {"SuppliersBarBtn", "Service Providers", "ViewServiceProviderBarAction", "TaskPaneServiceProviderLabel"},
    {"SalesInvoiceBarBtn", "Sales Invoices", "ViewSaleInvoiceBarAction", "TaskPaneSalesInvoiceLabel"},
    {"PurchaseOrderBarBtn", "Purchase Orders", "ViewPurchaseOrderBarAction", "TaskPanePurchaseOrderLabel"},
    {"PurchaseInvoiceBarBtn", "Purchase Invoices", "ViewPurchaseInvoiceBarAction", "TaskPanePurchaseInvoiceLabel"},
};

// A job node whose form opens on double-click, by tree.
constexpr int kJobsJobLevel = 2;
// Levels count from 0 at the top: controller 0, view 1, status 2, job 3. The number has to agree
// with LastParentLevel and the branches of LoadLevel in setupJobTrees, or a double-click would
// treat another kind of node as a job.
constexpr int kControllersJobLevel = 3;
// Client 0, site 1, building 2, status 3, job 4.
constexpr int kClientsJobLevel = 4;
// Provider 0, status 1, job 2.
constexpr int kSuppliersJobLevel = 2;

// The hourglass for a command; restored on every way out.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore; that is also why
  // copying is forbidden, as a copy would restore a second time.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// A colour of the palette as the database would deliver it.
int ColorValue(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// A name of "Open" with a count of 12 gives "Open (12)".
QString CountCaption(const TDataSet &ds, QStringView name, QStringView count) {
  return ds.FieldByName(name).AsString() + QStringLiteral(" (") + ds.FieldByName(count).AsString() +
         QStringLiteral(")");
}

// For status, view and controller keys and for colours; job, client, site, building, provider and
// record keys go through TaskKeyOf.
int IntOf(const TDataSet &ds, QStringView field) { return ds.FieldByName(field).AsInteger(); }

// A record key: keys outgrow an int.
qint64 TaskKeyOf(const TDataSet &ds, QStringView field) { return ds.FieldByName(field).AsLargeInt(); }

// An invalid variant, passed for the filters a tree does not narrow by. The procedure objects are
// shared between trees, so a call names these filters too instead of relying on what another tree
// set before.
QVariant Null() { return QVariant(); }

// Bit flags, so a tree can ask for a choice of lines. AllLines is 1+2+4+8+16+32 = 63; a further
// line would take 64 and raise AllLines to 127.
enum DetailLine : unsigned {
  Caller = 1,
  Client = 2,
  Site = 4,
  Location = 8,
  IssuedTo = 16,
  Technician = 32,
  AllLines = 63
};

// The detail lines of a job that apply, each a leaf copying the job's key,
// status and colours and nothing else.
template <class T> std::vector<TTaskChild> DetailLines(const TDataSet &ds, const TJobTreeNodeData &job, unsigned lines) {
  // Reads only the row the data set stands on after opening, so the procedure is expected to give
  // one row per job.
  std::vector<TTaskChild> out;
  // Without a row there are no fields to read, and the job simply gets no detail lines.
  if (ds.IsEmpty())
    return out;
  auto add = [&](const QString &caption) {
    auto d = std::make_unique<T>();
    d->Caption = caption;
    d->JobID = job.JobID;
    d->JobStatusID = job.JobStatusID;
    d->FontColor = job.FontColor;
    d->BackgroundColor = job.BackgroundColor;
    out.push_back({std::move(d), false});
  };
  // A caller or client of "-" stands for none.
  auto named = [&](QStringView field) {
    // The text is trimmed before the comparison, so " - " counts as none as well.
    const TField &f = ds.FieldByName(field);
    return !f.IsNull() && f.AsString().trimmed() != QLatin1String("-");
  };
  auto nonEmpty = [&](QStringView field) {
    // Null and empty text both drop the line; nothing is trimmed here, so text made of blanks
    // still counts.
    const TField &f = ds.FieldByName(field);
    return !f.IsNull() && !f.AsString().isEmpty();
  };
  // Only null drops the line; the text itself is not looked at.
  auto notNull = [&](QStringView field) { return !ds.FieldByName(field).IsNull(); };
  auto text = [&](QStringView field) { return ds.FieldByName(field).AsString(); };
  // The order of these tests is the order of the lines in the tree. A line needs both its bit in
  // the mask and a usable field: the clients tree passes 1+8+16+32 = 57, so the tests for Client
  // (2) and Site (4) fail whatever the row holds.
  if ((lines & Caller) && named(u"CallerName"))
    add(QStringLiteral("Caller: ") + text(u"CallerName"));
  if ((lines & Client) && named(u"CompanyName"))
    add(QStringLiteral("Client: ") + text(u"CompanyName"));
  if ((lines & Site) && nonEmpty(u"SiteName"))
    add(QStringLiteral("Site: ") + text(u"SiteName"));
  if ((lines & Location) && nonEmpty(u"CallerLocation"))
    add(QStringLiteral("Location: ") + text(u"CallerLocation"));
  if ((lines & IssuedTo) && notNull(u"SupplierCompanyName"))
    add(QStringLiteral("Issued To: ") + text(u"SupplierCompanyName"));
  if ((lines & Technician) && notNull(u"Technician"))
    add(QStringLiteral("Technician: ") + text(u"Technician"));
  return out;
}

} // namespace

// ---------------------------------------------------------------- creation

TTaskPane::TTaskPane(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TaskPane"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  NewsFeedPnl = new QFrame(this);
  NewsFeedPnl->setObjectName(QStringLiteral("NewsFeedPnl"));
  auto *newsLayout = new QVBoxLayout(NewsFeedPnl);
  newsLayout->setContentsMargins(4, 4, 4, 4);
  NewsFeedLbl = new QLabel(QStringLiteral("New unread news feed"), NewsFeedPnl);
  NewsFeedLbl->setObjectName(QStringLiteral("NewsFeedLbl"));
  NewsFeedLbl->setAlignment(Qt::AlignCenter);
  NewsFeedLbl->setCursor(Qt::PointingHandCursor);
  // A label has no clicked signal, so eventFilter turns the release of the mouse button on it into
  // newsFeedClicked.
  NewsFeedLbl->installEventFilter(this);
  newsLayout->addWidget(NewsFeedLbl);
  // Watched for its show and hide events, which start and stop the blinking; whoever shows the
  // panel need not know about the timer.
  NewsFeedPnl->installEventFilter(this);
  NewsFeedPnl->hide();
  layout->addWidget(NewsFeedPnl);
  m_blinkTimer = new QTimer(this);
  m_blinkTimer->setInterval(500);
  // Each tick flips the text between visible and transparent, so a full blink takes two ticks of
  // 500 ms, one second. Changing the colour and not the visibility keeps the label's size, so the
  // layout below does not jump.
  connect(m_blinkTimer, &QTimer::timeout, this, [this] {
    m_blinkOn = !m_blinkOn;
    QPalette p = NewsFeedLbl->palette();
    p.setColor(QPalette::WindowText, m_blinkOn ? palette().color(QPalette::WindowText) : Qt::transparent);
    NewsFeedLbl->setPalette(p);
  });

  StatsBar = new TOutlookBar(this);
  StatsBar->setObjectName(QStringLiteral("StatsBar"));
  layout->addWidget(StatsBar, 1);

  auto makeTree = [this](const char *name) {
    auto *tree = new TTaskTreeView;
    tree->setObjectName(QLatin1String(name));
    return tree;
  };
  JobsByStatusTV = makeTree("JobsByStatusTV");
  ControllersTV = makeTree("ControllersTV");
  ClientsTV = makeTree("ClientsTV");
  SuppliersTV = makeTree("SuppliersTV");
  SaleInvoiceTV = makeTree("SaleInvoiceTV");
  PurchaseOrderTV = makeTree("PurchaseOrderTV");
  PurchaseInvoiceTV = makeTree("PurchaseInvoiceTV");
  // Same order as kPages, since the loop pairs them by index: index 4 joins SaleInvoiceTV with
  // "Sales Invoices". The loop runs over the size of kPages, so a row added there needs a tree
  // added here, or the loop reads past the end of this array.
  TTaskTreeView *trees[] = {JobsByStatusTV, ControllersTV, ClientsTV, SuppliersTV,
                            SaleInvoiceTV, PurchaseOrderTV, PurchaseInvoiceTV};
  for (size_t i = 0; i < std::size(kPages); ++i)
    StatsBar->AddPage(trees[i], QLatin1String(kPages[i].button), QLatin1String(kPages[i].caption));
  // On these seven pages the page widget is the tree itself, which is what lets treeOfPage get the
  // tree by a cast.
  JobsPage = JobsByStatusTV;
  ControllersPage = ControllersTV;
  ClientsPage = ClientsTV;
  SuppliersPage = SuppliersTV;
  SaleInvoicePage = SaleInvoiceTV;
  PurchaseOrderPage = PurchaseOrderTV;
  PurchaseInvoicePage = PurchaseInvoiceTV;

  // Added after the loop, so it takes index 7. The loops over kPages cover 0 to 6 and therefore
  // leave the documents page out of rights, captions and the choice of the first page.
  createDocumentPage();
  StatsBar->AddPage(DocumentPage, QStringLiteral("DocumentBarBtn"), QStringLiteral("Documents"));

  // The set-up methods and the menu write to the tree pointers, so they run only after all trees
  // have been created.
  setupJobTrees();
  setupRecordTrees();
  createJobPaneMenu();

  TaskPaneRefreshTimer = new QTimer(this);
  TaskPaneRefreshTimer->setObjectName(QStringLiteral("TaskPaneRefreshTimer"));
  // One minute, but the timer is not started here. startRefreshTimer puts m_refreshIntervalMs in
  // its place before each start.
  TaskPaneRefreshTimer->setInterval(60000);
  connect(TaskPaneRefreshTimer, &QTimer::timeout, this, &TTaskPane::TaskPaneRefreshTimerTimer);
  // Fires once, at the moment the connection says a new try is due, and runs the same handler as
  // the regular timer. A reconnection thus need not wait for the next regular tick.
  ReopenTimer = new QTimer(this);
  ReopenTimer->setObjectName(QStringLiteral("ReopenTimer"));
  ReopenTimer->setSingleShot(true);
  // Qt's coarse timers may fire up to 5 percent early; the handler would then find the try not yet
  // due and would have to arm the timer again.
  ReopenTimer->setTimerType(Qt::PreciseTimer);
  connect(ReopenTimer, &QTimer::timeout, this, &TTaskPane::TaskPaneRefreshTimerTimer);

  // Connected last, so a page change signalled while the pages are being added does not start a
  // refresh. The page comes from the signal and not from ActivePage, because the change is still
  // under way.
  connect(StatsBar, &TOutlookBar::PageChanging, this, [this](QWidget *page) { RefreshTaskPanePage(page); });
}

TTaskPane::~TTaskPane() = default;

// Builds the page with the keyword box above the grid. The procedure gets no connection here and
// no rows are read; RefreshDocumentList does both.
void TTaskPane::createDocumentPage() {
  DocumentPage = new QWidget;
  DocumentPage->setObjectName(QStringLiteral("DocumentPage"));
  auto *layout = new QVBoxLayout(DocumentPage);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *filterRow = new QHBoxLayout;
  auto *label = new QLabel(QStringLiteral("Filter"), DocumentPage);
  label->setObjectName(QStringLiteral("Label1"));
  DocumentKeywordEdit = new QLineEdit(DocumentPage);
  DocumentKeywordEdit->setObjectName(QStringLiteral("DocumentKeywordEdit"));
  // eventFilter reads the list again each time a key is released in the box.
  DocumentKeywordEdit->installEventFilter(this);
  filterRow->addWidget(label);
  filterRow->addWidget(DocumentKeywordEdit, 1);
  layout->addLayout(filterRow);

  TaskPaneDocumentListSP = new TADOStoredProc(this);
  TaskPaneDocumentListSP->setObjectName(QStringLiteral("TaskPaneDocumentListSP"));
  TaskPaneDocumentListSP->SetProcedureName(QStringLiteral("StatusBar_Document_List"));
  m_documentModel = new TDataSetModel(TaskPaneDocumentListSP, this);
  m_documentModel->SetColumns({{QStringLiteral("DocumentName"), 0, QStringLiteral("Document Name"), true}});

  DocumentBarGrid = new QTableView(DocumentPage);
  DocumentBarGrid->setObjectName(QStringLiteral("DocumentBarGrid"));
  DocumentBarGrid->setModel(m_documentModel);
  DocumentBarGrid->horizontalHeader()->hide();
  DocumentBarGrid->horizontalHeader()->setStretchLastSection(true);
  DocumentBarGrid->verticalHeader()->hide();
  DocumentBarGrid->setShowGrid(false);
  DocumentBarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DocumentBarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DocumentBarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // White cells with black text: the current row does not stand out.
  QPalette p = DocumentBarGrid->palette();
  // Highlight equals Base in both groups. With only the active group set, the selected row would
  // show up as soon as the window lost the focus.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Base, Qt::white);
    p.setColor(group, QPalette::Text, Qt::black);
    p.setColor(group, QPalette::Highlight, Qt::white);
    p.setColor(group, QPalette::HighlightedText, Qt::black);
  }
  DocumentBarGrid->setPalette(p);
  connect(DocumentBarGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
    if (!index.isValid())
      return;
    // The key is read from the clicked row by its index, not from the data set's current record,
    // which a click in the grid need not have moved. The column is looked up by name, so the order
    // of the procedure's columns does not matter.
    const int column = TaskPaneDocumentListSP->FieldByName(u"DocumentID").Index();
    MainDM->OpenDocument(TaskPaneDocumentListSP->ValueAt(index.row(), column).toLongLong(), false);
  });
  layout->addWidget(DocumentBarGrid, 1);
}

void TTaskPane::createJobPaneMenu() {
  JobPaneMenu = new QMenu(this);
  JobPaneMenu->setObjectName(QStringLiteral("JobPaneMenu"));
  SearchJobStatusAction = new QAction(QStringLiteral("Search Job Status"), this);
  SearchJobStatusAction->setObjectName(QStringLiteral("SearchJobStatusAction"));
  UpdateJobStatusAction = new QAction(QStringLiteral("Update Job Status"), this);
  UpdateJobStatusAction->setObjectName(QStringLiteral("UpdateJobStatusAction"));
  JobPaneMenu->addAction(SearchJobStatusAction);
  JobPaneMenu->addAction(UpdateJobStatusAction);
  connect(SearchJobStatusAction, &QAction::triggered, this, &TTaskPane::SearchJobStatusActionExecute);
  connect(UpdateJobStatusAction, &QAction::triggered, this, &TTaskPane::UpdateJobStatusActionExecute);
  // The enabled state of both actions is worked out just before each showing, as it depends on the
  // node that is current then.
  connect(JobPaneMenu, &QMenu::aboutToShow, this, &TTaskPane::JobPaneMenuPopup);
  JobsByStatusTV->setContextMenuPolicy(Qt::CustomContextMenu);
  // Qt gives this position in the coordinates of the viewport and not of the tree widget, so it
  // must be mapped from the viewport. The call popup returns at once; the actions arrive later
  // through their triggered signals.
  connect(JobsByStatusTV, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { JobPaneMenu->popup(JobsByStatusTV->viewport()->mapToGlobal(pos)); });
}

// ---------------------------------------------------------------- rights

void TTaskPane::ApplyPageRights() {
  // The rights belong to actions of the main form, so they are asked for under its class name and
  // not under the pane's.
  const QString form = QStringLiteral("TMainFrm");
  for (int i = 0; i < int(std::size(kPages)); ++i) {
    StatsBar->SetPageVisible(i, MainDM->HasActionRight(QLatin1String(kPages[i].right), form, MainDM->UserID));
    // From here on the button shows the setting's text; the caption from kPages was only the first
    // value.
    StatsBar->PageButton(i)->setText(MainDM->GetProgramSetting(QLatin1String(kPages[i].captionOption)));
  }
  // A second pass, so that every page's visibility is settled before one is chosen. With Jobs
  // hidden and Controllers visible, index 1 becomes active; with all seven hidden the active page
  // is left as it was.
  for (int i = 0; i < int(std::size(kPages)); ++i)
    if (StatsBar->IsPageVisible(i)) {
      StatsBar->SetActivePage(StatsBar->Page(i));
      break;
    }
}

// Only the seven pages with a right count. The documents page is not looked at, so the result can
// be false while that page exists.
bool TTaskPane::AnyPageVisible() const {
  for (int i = 0; i < int(std::size(kPages)); ++i)
    if (StatsBar->IsPageVisible(i))
      return true;
  return false;
}

QWidget *TTaskPane::ActivePage() const { return StatsBar->ActivePage(); }

// ---------------------------------------------------------------- refresh

TTaskTreeView *TTaskPane::treeOfPage(QWidget *page) const {
  // Gives null for a page the bar does not know (a negative index) and for the documents page,
  // which is a plain widget, so the cast fails. Callers tell trees from the documents page by this
  // null.
  const int i = StatsBar->IndexOf(page);
  return i >= 0 ? qobject_cast<TTaskTreeView *>(StatsBar->Page(i)) : nullptr;
}

void TTaskPane::RefreshTaskPane(QWidget *page) {
  // No page means all of them, documents included. This way goes through RefreshRoot, while the
  // timed and page-change refresh uses RefreshKeepingState.
  if (!page) {
    for (TTaskTreeView *tree : {JobsByStatusTV, ControllersTV, ClientsTV, SuppliersTV, SaleInvoiceTV,
                                PurchaseOrderTV, PurchaseInvoiceTV})
      tree->RefreshRoot();
    RefreshDocumentList();
    return;
  }
  // A page that is neither a tree nor the documents page is passed over without an error.
  if (TTaskTreeView *tree = treeOfPage(page))
    tree->RefreshRoot();
  else if (StatsBar->IndexOf(page) == StatsBar->IndexOf(DocumentPage))
    RefreshDocumentList();
}

void TTaskPane::RefreshTaskPanePage(QWidget *page) {
  // The timer stands still while the page is being read and starts afresh afterwards, so the
  // interval counts from the end of a refresh and slow refreshes do not follow each other without
  // a pause.
  TaskPaneRefreshTimer->stop();
  // Restarted in every case, so a failed refresh does not stop the ticks.
  struct Restart {
    TTaskPane &pane;
    ~Restart() { pane.startRefreshTimer(); }
  } restart{*this};
  // For the documents page there is no tree and nothing is read here, only the timer restarts. Its
  // list changes through the keyword box and RefreshTaskPane.
  if (TTaskTreeView *tree = treeOfPage(page))
    tree->RefreshKeepingState();
}

void TTaskPane::SetRefreshInterval(double seconds) {
  TaskPaneRefreshTimer->stop();
  // The sign is dropped and the value rounded to whole milliseconds: 1.5 gives 1500, -30 gives
  // 30000, and 0.0004 rounds to 0, which switches the timed refresh off.
  m_refreshIntervalMs = int(std::lround(std::fabs(seconds) * 1000.0));
  startRefreshTimer();
}

// Both the change of interval and the restart after a refresh come through here, so a refresh by
// hand cannot start the timer again when timed refresh is off.
void TTaskPane::startRefreshTimer() {
  // A zero interval would tick without pause; it means no timed refresh.
  if (m_refreshIntervalMs <= 0) {
    TaskPaneRefreshTimer->stop();
    return;
  }
  TaskPaneRefreshTimer->setInterval(m_refreshIntervalMs);
  TaskPaneRefreshTimer->start();
}

void TTaskPane::TaskPaneRefreshTimerTimer() {
  // While the server is away the timed refresh stays quiet: it tries to
  // connect again when the connection says (a random while after the loss,
  // then further apart after each failed try), and what the user does tells
  // them what it meets.
  TsaADOConnection *main = MainDM ? MainDM->ADOConnection : nullptr;
  // Entered only for a connection that is set to reopen and is not alive now. Without a data
  // module the pointer is null and the whole block is skipped.
  if (main && main->ReopensWhenLost() && !main->IsAlive()) {
    // Nothing is armed on this way out; a later tick looks again.
    if (MessageService::ConnectionTroubleShown())
      return;
    if (!main->ReopenDue()) {
      // Waits just the time that is left. Starting a running timer restarts it, so several regular
      // ticks in this state still leave one pending try.
      ReopenTimer->start(main->ReopenDueInMs());
      return;
    }
    try {
      // When this succeeds, the same tick goes on to the refresh below.
      main->Reopen();
    } catch (const std::exception &e) {
      qWarning().noquote() << "The timed refresh could not reach the server:" << e.what();
      // Asked again after the failure, because the failed try has moved the next due time.
      ReopenTimer->start(main->ReopenDueInMs());
      return;
    }
  }
  try {
    // An optional hook of the owner. It runs inside the try block, so a lost server met by the
    // hook is handled like one met by the refresh itself.
    if (BeforeTimedRefresh)
      BeforeTimedRefresh();
    RefreshTaskPanePage(ActivePage());
  } catch (const EDatabaseError &e) {
    // Only the loss of the server is kept quiet; any other database error goes on to the caller.
    if (!e.IsConnectionFailure())
      throw;
    qWarning().noquote() << "The timed refresh lost the server:" << e.Message();
    // Armed only if the connection counts as lost and reopens by itself. Otherwise the next try is
    // left to the regular timer.
    if (main && main->ReopensWhenLost() && main->Lost())
      ReopenTimer->start(main->ReopenDueInMs());
  }
}

void TTaskPane::RefreshDocumentList() {
  // Set before each opening, as createDocumentPage leaves the procedure without a connection.
  // MainDM must exist by now.
  TaskPaneDocumentListSP->SetConnection(MainDM->ADOConnection);
  OpenWith(*TaskPaneDocumentListSP, {{"Keyword", DocumentKeywordEdit->text()}});
}

bool TTaskPane::eventFilter(QObject *watched, QEvent *event) {
  // On release the typed character is already in the box, so the query sees the new text; on press
  // it would still see the old one. Keys that change nothing, such as the arrows, query again too.
  if (watched == DocumentKeywordEdit && event->type() == QEvent::KeyRelease)
    RefreshDocumentList();
  else if (watched == NewsFeedLbl && event->type() == QEvent::MouseButtonRelease)
    Q_EMIT newsFeedClicked();
  else if (watched == NewsFeedPnl && event->type() == QEvent::Show)
    m_blinkTimer->start();
  else if (watched == NewsFeedPnl && event->type() == QEvent::Hide)
    m_blinkTimer->stop();
  // The filter only listens: the event is passed on, so the box, the label and the panel still
  // handle it themselves.
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- levels

TDataSet &TTaskPane::OpenLevel(const QString &procedure, const QList<QPair<QString, QVariant>> &params) {
  // A reference to the cache entry, so the object created below is stored by the assignment. There
  // is one object per procedure name, owned by the pane and kept for later calls. A second call
  // with the same name therefore closes the rows of the first, and callers must have copied what
  // they need by then.
  TADOStoredProc *&sp = m_procs[procedure];
  if (!sp) {
    sp = new TADOStoredProc(this);
    sp->setObjectName(procedure);
    sp->SetProcedureName(procedure);
  }
  sp->SetConnection(MainDM->ADOConnection);
  // Every level is asked for on behalf of the logged-in user, so callers do not pass this
  // parameter themselves.
  SetInputs(*sp, {{"UserID", MainDM->UserID}});
  for (const auto &p : params)
    SetInputs(*sp, {{p.first, p.second}});
  // Closed first, so that the opening runs the procedure again with the new inputs even if an
  // earlier caller left it open.
  sp->Close();
  sp->Open();
  return *sp;
}

TDataSet &TTaskPane::OpenPage(const QString &procedure, QList<QPair<QString, QVariant>> params,
                              const TTaskPage &page) {
  // Asks for at most Limit rows that follow the key After, so a long level arrives in portions.
  // The list was taken by value, so the caller's own list does not grow.
  params.append({QStringLiteral("@AfterID"), page.After});
  params.append({QStringLiteral("@MaxRows"), page.Limit});
  return OpenLevel(procedure, params);
}

namespace {

// Reads every row of an open level into children; the procedure is closed
// afterwards, also when a row fails.
template <class Make> std::vector<TTaskChild> Rows(TDataSet &ds, Make make) {
  struct Closer {
    TDataSet &ds;
    ~Closer() { ds.Close(); }
  } closer{ds};
  std::vector<TTaskChild> out;
  out.reserve(size_t(ds.RecordCount()));
  // The callback gets no argument; it reads the current record of the same data set. It must not
  // move that data set or open its procedure again, or rows would be skipped or lost.
  for (ds.First(); !ds.Eof(); ds.Next())
    out.push_back(make());
  return out;
}

} // namespace

namespace {

// Wraps one child for AddChildren. A child owns its record through a unique pointer and cannot be
// copied, which rules out a braced list, as that copies its elements.
std::vector<TTaskChild> One(TTaskChild child) {
  std::vector<TTaskChild> v;
  v.push_back(std::move(child));
  return v;
}

// A status row of the in-progress and view lists: caption, key and colours.
template <class T> void FillStatus(T &d, const TDataSet &ds, QStringView countField) {
  // The count column is a parameter because the procedures name it differently: JobStatusCount in
  // the lists by view, JobCount in the in-progress list. The keys of the levels above are not
  // filled in here; the caller copies them from the parent.
  d.Caption = CountCaption(ds, u"JobStatusDescription", countField);
  d.JobStatusID = IntOf(ds, u"JobStatusID");
  d.FontColor = IntOf(ds, u"FontColor");
  d.BackgroundColor = IntOf(ds, u"BackgroundColor");
}

// A job row below a status: the status's record with the job's key.
template <class T> TTaskChild JobRow(const T &status, const TDataSet &ds) {
  // Starting from a copy of the status brings along its colours and the keys of all levels above,
  // whatever the tree's record type holds; only the job's key and caption are replaced. Job 4711
  // is shown as just "4711".
  auto d = std::make_unique<T>(status);
  d->JobID = TaskKeyOf(ds, u"JobID");
  d->Caption = QString::number(d->JobID);
  return {std::move(d), true};
}

} // namespace

// The type parameter is the record type of the calling tree, so its callback can cast every node
// alike. The details are copied into nodes before the procedure is closed.
template <class T> std::vector<TTaskChild> TTaskPane::jobDetails(const TJobTreeNodeData &job, unsigned lines) {
  TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_JobDetails_ForJobID"), {{QStringLiteral("@JobID"), job.JobID}});
  std::vector<TTaskChild> out = DetailLines<T>(ds, job, lines);
  ds.Close();
  return out;
}

void TTaskPane::setupJobTrees() {
  // Jobs: views, statuses, jobs, details.
  JobsByStatusTV->LastParentLevel = 2;
  JobsByStatusTV->AutoExpandLevels = {0};
  JobsByStatusTV->PagedLevels = {1};
  // True for status rows only. Job and detail nodes carry the same colour values but are not
  // picked.
  JobsByStatusTV->TreeModel()->PaintsColours = [](const TTaskNodeData &d) { return d.Level == 1; };
  // The callback gets the parent's record, null for the top, and loads the level below it: a
  // parent of level 1 leads to jobs. Only the paged branch uses the page argument. The other trees
  // follow the same pattern.
  JobsByStatusTV->LoadLevel = [this](TTaskTreeView &tree, const QModelIndex &parent, const TTaskNodeData *p,
                                     const TTaskPage &page) {
    // The cast holds because every branch of this callback creates nodes of this one type; a
    // branch that added another type would break it.
    const auto *up = static_cast<const TJobNodeData *>(p);
    if (!up) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Jobs_ByView"), {});
      // All views are read and the procedure closed before the first one is added, since adding a
      // view already loads its statuses while the loop is still running.
      std::vector<TTaskChild> rows = Rows(ds, [&] {
        auto d = std::make_unique<TJobNodeData>();
        d->Caption = CountCaption(ds, u"JobViewDescription", u"JobViewCount");
        d->JobViewID = IntOf(ds, u"JobViewID");
        return TTaskChild{std::move(d), true};
      });
      // One view at a time, each expanded right after it is added.
      for (TTaskChild &row : rows)
        tree.AddChildren(parent, One(std::move(row)));
    } else if (up->Level == 0) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Status_ForJobViewID"),
                               {{QStringLiteral("@JobViewID"), up->JobViewID}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TJobNodeData>();
                         FillStatus(*d, ds, u"JobStatusCount");
                         d->JobViewID = up->JobViewID;
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 1) {
      // Jobs are asked for by status alone; the view above is not part of the question.
      TDataSet &ds = OpenPage(QStringLiteral("StatusBar_Jobs_ForJobStatusID"),
                              {{QStringLiteral("@JobStatusID"), up->JobStatusID}}, page);
      tree.AddChildren(parent, Rows(ds, [&] { return JobRow(*up, ds); }));
    } else {
      tree.AddChildren(parent, jobDetails<TJobNodeData>(*up, AllLines));
    }
  };

  // Controllers: controllers, their views (expanded at once), statuses,
  // jobs, details.
  ControllersTV->LastParentLevel = 3;
  // Views are level 1 here, below the controllers, so opening a controller shows its views and
  // their statuses in one step.
  ControllersTV->AutoExpandLevels = {1};
  ControllersTV->PagedLevels = {2};
  ControllersTV->TreeModel()->PaintsColours = [](const TTaskNodeData &d) { return d.Level == 2; };
  ControllersTV->LoadLevel = [this](TTaskTreeView &tree, const QModelIndex &parent, const TTaskNodeData *p,
                                    const TTaskPage &page) {
    const auto *up = static_cast<const TControllerNodeData *>(p);
    if (!up) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Controller_List"), {});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TControllerNodeData>();
                         d->Caption = CountCaption(ds, u"ControllerName", u"JobCount");
                         d->ControllerID = IntOf(ds, u"ControllerID");
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 0) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Jobs_ByViewByController"),
                               {{QStringLiteral("@ControllerID"), up->ControllerID}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TControllerNodeData>();
                         d->Caption = CountCaption(ds, u"JobViewDescription", u"JobViewCount");
                         d->ControllerID = up->ControllerID;
                         d->JobViewID = IntOf(ds, u"JobViewID");
                         // Views have no colours of their own in this list, so they get black on
                         // white.
                         d->FontColor = 0;
                         d->BackgroundColor = 0xFFFFFF;
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 1) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Status_ForJobViewIDForControllerID"),
                               {{QStringLiteral("@JobViewID"), up->JobViewID},
                                {QStringLiteral("@ControllerID"), up->ControllerID}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TControllerNodeData>();
                         FillStatus(*d, ds, u"JobStatusCount");
                         // The controller is passed on but the view is not, as the jobs call below
                         // takes only the controller and the status.
                         d->ControllerID = up->ControllerID;
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 2) {
      // This procedure also serves the clients and service providers trees. Each of them names the
      // same seven filters, gives values for its own keys and null for the rest, then adds the
      // page limits.
      TDataSet &ds = OpenPage(QStringLiteral("StatusBar_Job_InProgress"),
                              {{QStringLiteral("@ControllerID"), up->ControllerID},
                               {QStringLiteral("@JobStatusID"), up->JobStatusID},
                               {QStringLiteral("@ClientID"), Null()},
                               {QStringLiteral("@SiteID"), Null()},
                               {QStringLiteral("@SiteBuildingID"), Null()},
                               {QStringLiteral("@SupplierID"), Null()},
                               {QStringLiteral("@SupplierContactID"), Null()}}, page);
      tree.AddChildren(parent, Rows(ds, [&] { return JobRow(*up, ds); }));
    } else {
      tree.AddChildren(parent, jobDetails<TControllerNodeData>(*up, AllLines));
    }
  };

  // Clients: clients, sites, buildings, statuses, jobs, details.
  ClientsTV->LastParentLevel = 4;
  // Two levels deeper than the jobs tree: statuses are level 3 and jobs level 4.
  ClientsTV->PagedLevels = {3};
  ClientsTV->TreeModel()->PaintsColours = [](const TTaskNodeData &d) { return d.Level == 3; };
  ClientsTV->LoadLevel = [this](TTaskTreeView &tree, const QModelIndex &parent, const TTaskNodeData *p,
                                const TTaskPage &page) {
    const auto *up = static_cast<const TClientNodeData *>(p);
    if (!up) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Client_List"), {});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TClientNodeData>();
                         d->Caption = CountCaption(ds, u"ClientName", u"JobCount");
                         d->ClientID = TaskKeyOf(ds, u"ClientID");
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 0) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Site_ByClientID"),
                               {{QStringLiteral("@ClientID"), up->ClientID}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TClientNodeData>();
                         d->Caption = CountCaption(ds, u"SiteName", u"JobCount");
                         // Each level copies the keys of all levels above it, because the next
                         // load sees only the parent's record and does not walk up the tree.
                         d->ClientID = up->ClientID;
                         d->SiteID = TaskKeyOf(ds, u"SiteID");
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 1) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_SiteBuilding_ByClientIDSiteID"),
                               {{QStringLiteral("@ClientID"), up->ClientID}, {QStringLiteral("@SiteID"), up->SiteID}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TClientNodeData>();
                         d->Caption = CountCaption(ds, u"BuildingName", u"JobCount");
                         d->ClientID = up->ClientID;
                         d->SiteID = up->SiteID;
                         d->SiteBuildingID = TaskKeyOf(ds, u"SiteBuildingID");
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 2) {
      // Shared with the service providers tree in the same manner: here client, site and building
      // narrow the list, there the provider does.
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_JobStatus_InProgress"),
                               {{QStringLiteral("@ClientID"), up->ClientID},
                                {QStringLiteral("@SiteID"), up->SiteID},
                                {QStringLiteral("@SiteBuildingID"), up->SiteBuildingID},
                                {QStringLiteral("@ControllerID"), Null()},
                                {QStringLiteral("@SupplierID"), Null()},
                                {QStringLiteral("@SupplierContactID"), Null()},
                                {QStringLiteral("@JobViewID"), Null()}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TClientNodeData>();
                         FillStatus(*d, ds, u"JobCount");
                         d->ClientID = up->ClientID;
                         d->SiteID = up->SiteID;
                         d->SiteBuildingID = up->SiteBuildingID;
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 3) {
      TDataSet &ds = OpenPage(QStringLiteral("StatusBar_Job_InProgress"),
                              {{QStringLiteral("@ClientID"), up->ClientID},
                               {QStringLiteral("@SiteID"), up->SiteID},
                               {QStringLiteral("@SiteBuildingID"), up->SiteBuildingID},
                               {QStringLiteral("@JobStatusID"), up->JobStatusID},
                               {QStringLiteral("@ControllerID"), Null()},
                               {QStringLiteral("@SupplierID"), Null()},
                               {QStringLiteral("@SupplierContactID"), Null()}}, page);
      tree.AddChildren(parent, Rows(ds, [&] { return JobRow(*up, ds); }));
    } else {
      // Client and site are left out, as the nodes above the job already show them.
      tree.AddChildren(parent, jobDetails<TClientNodeData>(*up, Caller | Location | IssuedTo | Technician));
    }
  };

  // Service providers: providers, statuses, jobs, details.
  SuppliersTV->LastParentLevel = 2;
  SuppliersTV->PagedLevels = {1};
  SuppliersTV->TreeModel()->PaintsColours = [](const TTaskNodeData &d) { return d.Level == 1; };
  SuppliersTV->LoadLevel = [this](TTaskTreeView &tree, const QModelIndex &parent, const TTaskNodeData *p,
                                  const TTaskPage &page) {
    const auto *up = static_cast<const TSupplierNodeData *>(p);
    if (!up) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_Supplier_List"), {});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TSupplierNodeData>();
                         d->Caption = CountCaption(ds, u"SupplierName", u"JobCount");
                         d->SupplierID = TaskKeyOf(ds, u"SupplierID");
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 0) {
      TDataSet &ds = OpenLevel(QStringLiteral("StatusBar_JobStatus_InProgress"),
                               {{QStringLiteral("@SupplierID"), up->SupplierID},
                                {QStringLiteral("@ControllerID"), Null()},
                                {QStringLiteral("@ClientID"), Null()},
                                {QStringLiteral("@SiteID"), Null()},
                                {QStringLiteral("@SiteBuildingID"), Null()},
                                {QStringLiteral("@SupplierContactID"), Null()},
                                {QStringLiteral("@JobViewID"), Null()}});
      tree.AddChildren(parent, Rows(ds, [&] {
                         auto d = std::make_unique<TSupplierNodeData>();
                         FillStatus(*d, ds, u"JobCount");
                         d->SupplierID = up->SupplierID;
                         return TTaskChild{std::move(d), true};
                       }));
    } else if (up->Level == 1) {
      TDataSet &ds = OpenPage(QStringLiteral("StatusBar_Job_InProgress"),
                              {{QStringLiteral("@SupplierID"), up->SupplierID},
                               {QStringLiteral("@JobStatusID"), up->JobStatusID},
                               {QStringLiteral("@ControllerID"), Null()},
                               {QStringLiteral("@ClientID"), Null()},
                               {QStringLiteral("@SiteID"), Null()},
                               {QStringLiteral("@SiteBuildingID"), Null()},
                               {QStringLiteral("@SupplierContactID"), Null()}}, page);
      tree.AddChildren(parent, Rows(ds, [&] { return JobRow(*up, ds); }));
    } else {
      // "Issued To" is left out, since the provider is the top node of this branch: 63 - 16 = 47.
      tree.AddChildren(parent, jobDetails<TSupplierNodeData>(*up, Caller | Client | Site | Location | Technician));
    }
  };

  JobsByStatusTV->NodeDoubleClicked = [this](const TTaskNodeData &d) {
    // A status row opens the job form with a search for that status, provided the search is set
    // up. Views and detail lines do nothing.
    if (d.Level == 1)
      searchJobStatus(d, true);
    else if (d.Level == kJobsJobLevel)
      openJob(d);
  };
  ControllersTV->NodeDoubleClicked = [this](const TTaskNodeData &d) {
    // Detail lines also carry the job's key but are one level deeper, so a double-click on them
    // opens nothing. A controller is a company contact, so its company has to be looked up first.
    if (d.Level == kControllersJobLevel)
      openJob(d);
    else if (d.Level == 0)
      openContactCompany(static_cast<const TControllerNodeData &>(d).ControllerID);
  };
  ClientsTV->NodeDoubleClicked = [this](const TTaskNodeData &d) {
    if (d.Level == kClientsJobLevel)
      openJob(d);
    else if (d.Level == 0)
      openCompany(static_cast<const TClientNodeData &>(d).ClientID);
  };
  SuppliersTV->NodeDoubleClicked = [this](const TTaskNodeData &d) {
    if (d.Level == kSuppliersJobLevel)
      openJob(d);
    else if (d.Level == 0)
      openCompany(static_cast<const TSupplierNodeData &>(d).SupplierID);
  };
}

namespace {

// The names that tell the three record trees apart. The first four describe the status level, the
// next five the records below it, with number, party and date forming the caption; the last is the
// form that a double-click opens.
struct RecordTreeDef {
  const char *statusProc;
  const char *statusCaption;
  const char *countField;
  const char *statusKey;
  const char *detailProc;
  const char *number;
  const char *party;
  const char *date;
  const char *recordKey;
  const char *formClass;
};

} // namespace

void TTaskPane::setupRecordTrees() {
  // Static, because the callbacks below keep references to these rows and run long after this
  // method has returned.
  static const RecordTreeDef defs[] = {
      {"StatusBar_SaleInvoice_ByStatus", "SaleInvoiceStatusDesc", "InvoiceCount", "SaleInvoiceStatusID",
       "StatusBar_SaleInvoice_InvoiceDetail", "InvoiceNo", "CompanyTenant", "InvoiceDate", "SaleInvoiceID",
       "TSaleInvoiceFrm"},
      {"StatusBar_PurchaseOrder_ByStatus", "PurchaseOrderStatus", "POCount", "PurchaseOrderStatusID",
       "StatusBar_PurchaseOrder_Detail", "PurchaseOrderNo", "Supplier", "DateCreated", "PurchaseOrderID",
       "TPurchaseOrderDetailsFrm"},
      {"StatusBar_PurchaseInvoice_ByStatus", "PurchaseInvoiceStatusDesc", "PICount", "PurchaseInvoiceStatusID",
       "StatusBar_PurchaseInvoice_Detail", "InvoiceNo", "Supplier", "InvoiceDate", "PurchaseInvoiceID",
       "TPurchaseInvoiceFrm"},
  };
  // In the order of defs, as the two are paired by index.
  TTaskTreeView *trees[] = {SaleInvoiceTV, PurchaseOrderTV, PurchaseInvoiceTV};
  for (size_t i = 0; i < std::size(defs); ++i) {
    const RecordTreeDef &def = defs[i];
    TTaskTreeView *tree = trees[i];
    // Only two levels: statuses are the sole parents and records are leaves, so the paged level is
    // 0.
    tree->LastParentLevel = 0;
    tree->PagedLevels = {0};
    // Here the records are picked and not the statuses, the reverse of the job trees, where the
    // status rows have colours from the database.
    tree->TreeModel()->PaintsColours = [](const TTaskNodeData &d) { return d.Level == 1; };
    tree->LoadLevel = [this, &def](TTaskTreeView &t, const QModelIndex &parent, const TTaskNodeData *p,
                                   const TTaskPage &page) {
      const auto *up = static_cast<const TRecordNodeData *>(p);
      if (!up) {
        // Made into strings once per load, because the field lookup takes a UTF-16 view and the
        // table holds plain characters.
        const QString caption = QLatin1String(def.statusCaption), count = QLatin1String(def.countField),
                      key = QLatin1String(def.statusKey);
        TDataSet &ds = OpenLevel(QLatin1String(def.statusProc), {});
        t.AddChildren(parent, Rows(ds, [&] {
                        auto d = std::make_unique<TRecordNodeData>();
                        d->Caption = CountCaption(ds, caption, count);
                        d->StatusID = IntOf(ds, key);
                        return TTaskChild{std::move(d), true};
                      }));
        return;
      }
      const QString number = QLatin1String(def.number), party = QLatin1String(def.party),
                    dateField = QLatin1String(def.date), key = QLatin1String(def.recordKey);
      TDataSet &ds = OpenPage(QLatin1String(def.detailProc), {{QStringLiteral("@StatusID"), up->StatusID}}, page);
      const QLocale locale;
      const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
      // ColorValue puts red in the lowest byte: red 200, green 100 and blue 50 give 200 + 100*256
      // + 50*65536 = 3302600. The palette is read at loading time, so a changed palette shows in
      // records loaded afterwards.
      const int fontColor = ColorValue(t.palette().color(QPalette::WindowText));
      const int backgroundColor = ColorValue(t.palette().color(QPalette::Window));
      t.AddChildren(parent, Rows(ds, [&] {
                      auto d = std::make_unique<TRecordNodeData>();
                      const TField &date = ds.FieldByName(dateField);
                      // A null date leaves its place empty: number 1042 and party North Yard give
                      // "1042 (North Yard - )".
                      const QString dateText =
                          date.IsNull() ? QString() : locale.toString(date.AsDate(), dateFormat);
                      d->Caption = ds.FieldByName(number).AsString() + QStringLiteral(" (") +
                                   ds.FieldByName(party).AsString() + QStringLiteral(" - ") + dateText +
                                   QStringLiteral(")");
                      d->RecordID = TaskKeyOf(ds, key);
                      d->StatusID = up->StatusID;
                      d->FontColor = fontColor;
                      d->BackgroundColor = backgroundColor;
                      return TTaskChild{std::move(d), false};
                    }));
    };
    tree->NodeDoubleClicked = [&def](const TTaskNodeData &d) {
      // Status rows have no record key, so only the rows below them open a form.
      if (d.Level == 1)
        OpenRecordFormOnRecord(QLatin1String(def.formClass), static_cast<const TRecordNodeData &>(d).RecordID);
    };
  }
}

// ---------------------------------------------------------------- records

void TTaskPane::openJob(const TTaskNodeData &node) {
  // The node must come from one of the four job trees. The callers check the level before, because
  // the level of a job differs from tree to tree.
  OpenRecordFormOnRecord(QStringLiteral("TJobDetailsFrm"), static_cast<const TJobTreeNodeData &>(node).JobID, true);
}

void TTaskPane::openCompany(qint64 companyId) {
  // A key of zero or below stands for no company and opens nothing.
  if (companyId > 0)
    OpenRecordFormOnRecord(QStringLiteral("TCompanyDetailsFrm"), companyId, true);
}

void TTaskPane::openContactCompany(int companyContactId) {
  // Checked first, so that the database is not asked for a company no form could show.
  if (!IsFormClassRegistered(QStringLiteral("TCompanyDetailsFrm")))
    return;
  RunGuarded(this, [this, companyContactId] {
    // A local procedure and not one of the cache: it is needed for this single look-up and ends
    // with the block.
    TADOStoredProc contact;
    contact.SetConnection(MainDM->ADOConnection);
    contact.SetProcedureName(QStringLiteral("CompanyContact_Detail_ByCompanyContactID"));
    OpenWith(contact, {{"CompanyContactID", companyContactId}});
    // Exactly one row is required; with none or several, no company is opened.
    if (contact.RecordCount() == 1)
      openCompany(contact.FieldByName(u"CompanyID").AsLargeInt());
  });
}

// The flag separates the two ways in: a double-click passes true and does nothing when setting 17
// is 0, while the menu passes false and skips that test.
void TTaskPane::searchJobStatus(const TTaskNodeData &node, bool onlyWithSearch) {
  // The status search needs the search definition of setting 17.
  if (onlyWithSearch && (!SettingDM || SettingDM->GetIntSetting(17) == 0))
    return;
  QWidget *form = CreateRegisteredForm(QStringLiteral("TJobDetailsFrm"));
  if (!form)
    return;
  // A template child form is switched to non-modal, so the code goes on to the search below while
  // the form is open; any other form is just shown.
  if (auto *child = qobject_cast<TTemplateChildFrm *>(form))
    child->SetModal(false);
  else
    form->show();
  // A form without a record link stays open without a search.
  if (TRecordFormLink *link = RecordFormLink(form))
    link->SearchByValue(QStringLiteral("JobStatusID"), static_cast<const TJobTreeNodeData &>(node).JobStatusID);
}

// ---------------------------------------------------------------- jobs-tree menu

void TTaskPane::JobPaneMenuPopup() {
  const QModelIndex current = JobsByStatusTV->currentIndex();
  const TTaskNodeData *d = JobsByStatusTV->TreeModel()->NodeData(current);
  // Neither a node nor a "more" row is current, so the actions keep the state they had.
  if (!d && !JobsByStatusTV->TreeModel()->IsMoreRow(current))
    return;
  // The test for null is needed: a "more" row gets this far without a record, and both actions are
  // then disabled.
  SearchJobStatusAction->setEnabled(d && d->Level == 1);
  UpdateJobStatusAction->setEnabled(d && d->Level == 1);
}

void TTaskPane::SearchJobStatusActionExecute() {
  // The level is not tested again here; the action is enabled by JobPaneMenuPopup only for status
  // rows.
  const TTaskNodeData *d = JobsByStatusTV->TreeModel()->NodeData(JobsByStatusTV->currentIndex());
  if (d)
    searchJobStatus(*d, false);
}

void TTaskPane::UpdateJobStatusActionExecute() {
  const TTaskNodeData *d = JobsByStatusTV->TreeModel()->NodeData(JobsByStatusTV->currentIndex());
  if (!d)
    return;
  // Set only once there is a node to work on; it lasts to the end of the method, so the cursor is
  // restored after a failed call too.
  WaitCursor cursor;
  // Only the status key is sent. Nothing is reloaded here, so the tree shows the result with its
  // next refresh.
  CommittedCall("StatusBar_UpdateJobStatus", {{"JobStatusID", static_cast<const TJobTreeNodeData *>(d)->JobStatusID}});
}
