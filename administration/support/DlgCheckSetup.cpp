/*
 * Edits the reference lists behind periodic asset checks in grids on five tabs, with the edited
 * lists sharing one database transaction. The constructor builds the datasets first, then the
 * grids that show them, opens the lists, and arms the session so that a first change begins an
 * edit. Save posts and commits, Cancel rolls back and rereads, and both arm the session again. The
 * checks list follows the current row of the frequencies list through a timer that scrolling
 * restarts. m_grids ties each view to its dataset, which is how the key filter and the row
 * commands find what to work on.
 */
#include "DlgCheckSetup.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "Field.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {

bool Editing(const TDataSet &rows) {
  return rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit;
}

// Without a caption the field's own name heads the column: Plain("System", 60) is titled "System",
// while BudgetTimePerItem is given the shorter "TimePerItem".
TGridColumn Plain(const char *field, int width = 80, const char *caption = nullptr) {
  return {.FieldName = S(field), .Width = width, .Caption = S(caption ? caption : field)};
}

// A key shown as a text of another list, chosen in a drop-down; titled by
// the text's field.
TGridColumn Lookup(const char *field, int width, TDataSet *list, const char *key, const char *text,
                   QStringList more = {}) {
  return {.FieldName = S(field),
          .Width = width,
          .Caption = S(text),
          .LookupList = list,
          .LookupKey = S(key),
          .LookupText = S(text),
          .LookupMore = std::move(more)};
}

} // namespace

TCheckSetupDlg::TCheckSetupDlg(QWidget *parent) : TProjectTemplateChildFrm(parent) {
  setObjectName(S("CheckSetupDlg"));
  setWindowTitle(S("CheckSetupDlg"));
  resize(1000, 600);

  // Every grid is read and written on this connection, so that one
  // transaction holds what was typed until Save; it takes a server session
  // of the login's only from the first change.
  SetupConnection = new TsaADOConnection(this);
  SetupConnection->setObjectName(S("SetupConnection"));
  SetupConnection->SetSessionLender(MainDM->FormSessionLender());
  Session = new TEditSession(this);
  Session->SetConnection(SetupConnection);

  // A QTimer repeats unless told otherwise, so CheckTimerTimer has to stop it first; otherwise the
  // checks would be read again every 300 ms.
  CheckTimer = new QTimer(this);
  CheckTimer->setObjectName(S("CheckTimer"));
  CheckTimer->setInterval(CheckDelayMs);
  connect(CheckTimer, &QTimer::timeout, this, [this] { RunGuarded(this, [this] { CheckTimerTimer(); }); });

  // The datasets must exist before the pages, because each grid and each drop-down column takes a
  // dataset pointer when it is built.
  buildData();
  buildPages();
  FormCreate();
  if (SwitchBar)
    SetModal(false);
  RunGuarded(this, [this] { openLists(); });
  Session->BeginOnWrite();
  // The first reading of the checks comes from this start: openLists leaves them out, as they need
  // a frequency row to be current.
  CheckTimer->start();
}

// Whatever is still open is undone with the window.
TCheckSetupDlg::~TCheckSetupDlg() { Session->Discard(); }

void TCheckSetupDlg::buildData() {
  // Creates a list on the window's connection and enters it in the session in one step, so that
  // Save and Cancel cover it. The caption goes to the session with the list.
  const auto own = [this](const char *name, const char *procedure, const char *caption) {
    TADOStoredProc *rows = NewStoredProc(this, name, procedure, SetupConnection);
    Session->Own(rows, S(caption));
    return rows;
  };
  // Saved in this order: what a row refers to is written before the row.
  StandardSP = own("StandardSP", "LU_Standard_All", "Standards");
  FrequencySP = own("FrequencySP", "LU_Frequency_All", "Frequency");
  AssetSystemSP = own("AssetSystemSP", "LU_AssetSystem_All", "Asset Systems");
  AssetTypeSP = own("AssetTypeSP", "LU_AssetType_All", "Asset Types");
  AssetTypeFrequencyQry = own("AssetTypeFrequencyQry", "AssetTypeFrequency_List_ByAssetTypeDesc", "Frequencies");
  AssetTypeFrequencyCheckSP =
      own("AssetTypeFrequencyCheckSP", "AssetTypeFrequencyCheck_Details_ByAssetTypeFrequencyID", "Checks");
  // The intervals are only chosen from, in the Frequency grid's drop-down. They are read on the
  // main connection and not entered in the session, so neither Save nor Cancel touches them.
  IntervalSP = NewStoredProc(this, "IntervalSP", "LU_Interval_List_All", MainDM->ADOConnection);

  // Keys are counted per table, the same counter the tables' other forms
  // take theirs from.
  struct TKey {
    TDataSet *List;
    const char *Field;
    const char *Table;
  };
  for (const TKey &k : {TKey{StandardSP, "StandardID", "LU_Standard"}, TKey{FrequencySP, "FrequencyID", "LU_Frequency"},
                        TKey{AssetSystemSP, "AssetSystemID", "LU_AssetSystem"},
                        TKey{AssetTypeSP, "AssetTypeID", "LU_AssetType"},
                        TKey{AssetTypeFrequencyQry, "AssetTypeFrequencyID", "AssetTypeFrequency"},
                        TKey{AssetTypeFrequencyCheckSP, "AssetTypeFrequencyCheckID", "AssetTypeFrequencyCheck"}}) {
    // The handlers below run long after this loop has ended, so they capture these strings by
    // value and not the loop's temporary TKey.
    const QString field = S(k.Field);
    const QString table = S(k.Table);
    ChainEvent(k.List->AfterOpen, [field](TDataSet &ds) { ds.FieldByName(field).ReadOnly = true; });
    // The key is the server's, never typed: read-only but for this.
    ChainEvent(k.List->AfterInsert, [field, table](TDataSet &ds) {
      TField &key = ds.FieldByName(field);
      key.ReadOnly = false;
      key.SetValue(MainDM->GetNextID(table));
      key.ReadOnly = true;
    });
  }

  // The checks follow the frequency row the cursor rests on, not each row
  // it passes: the timer is held while the cursor moves.
  ChainEvent(AssetTypeFrequencyQry->BeforeScroll, [this](TDataSet &) { CheckTimer->stop(); });
  // Each move restarts the full delay: passing ten rows at 100 ms apiece leads to one reading of
  // the checks, 300 ms after the last move, instead of ten.
  ChainEvent(AssetTypeFrequencyQry->AfterScroll, [this](TDataSet &) { CheckTimer->start(); });
  // A new check belongs to the frequency row current at that moment, which
  // is written first so that the check can refer to it.
  ChainEvent(AssetTypeFrequencyCheckSP->BeforeInsert, [this](TDataSet &) {
    AssetTypeFrequencyQry->CheckBrowseMode();
    // With no frequency row there is nothing the check could refer to, so the insert is called off
    // before a row appears.
    if (AssetTypeFrequencyQry->IsEmpty())
      Abort();
  });
  // Fills the link to the parent row; the check's own ID comes from the key handler chained in the
  // loop above. The link is fixed at insertion, so later moves of the frequency cursor do not
  // change it.
  ChainEvent(AssetTypeFrequencyCheckSP->AfterInsert, [this](TDataSet &ds) {
    ds.FieldByName(u"AssetTypeFrequencyID").SetValue(AssetTypeFrequencyQry->FieldByName(u"AssetTypeFrequencyID").Value());
  });
}

// Makes one tab, stores it in the caller's member through the reference and returns it too. A
// single grid fills the tab; several are stacked in a splitter. PageControl must already exist.
QWidget *TCheckSetupDlg::page(QWidget *&tab, const char *name, const char *caption,
                              const std::vector<QWidget *> &grids) {
  tab = new QWidget;
  tab->setObjectName(S(name));
  auto *layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  if (grids.size() == 1) {
    layout->addWidget(grids.front());
  } else {
    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(S(name) + S("Splitter"));
    for (QWidget *grid : grids)
      split->addWidget(grid);
    // The upper grid takes 49 % of the height.
    split->setSizes({49, 51});
    // setSizes gives the starting split; the stretch factors keep about the same ratio when the
    // window is resized.
    split->setStretchFactor(0, 49);
    split->setStretchFactor(1, 51);
    layout->addWidget(split);
  }
  PageControl->addTab(tab, S(caption));
  return tab;
}

void TCheckSetupDlg::buildPages() {
  TPageParts parts(this, nullptr);
  // Every grid goes through this helper, so all six get the same editing triggers, key filter and
  // entry in m_grids. The list passed here is the one its rows are appended to and deleted from.
  const auto grid = [&](const char *name, TDataSet *list, std::vector<TGridColumn> columns) {
    TGridLink *link = nullptr;
    auto *append = new QAction(this);
    QTableView *view =
        parts.Grid({.Name = S(name), .DataSet = list, .Columns = std::move(columns), .AppendRow = append}, &link);
    connect(append, &QAction::triggered, this, [this, view] { AppendRow(view); });
    link->Model()->SetEditable(true);
    // Cells are selected singly rather than whole rows, which suits editing in place: typing goes
    // into the current cell.
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setTabKeyNavigation(true);
    // The row indicator.
    view->verticalHeader()->setVisible(true);
    view->installEventFilter(this);
    // Without this entry ListOf returns null for the view, and Insert and Ctrl+Delete would do
    // nothing in it.
    m_grids.push_back({view, list});
    return view;
  };

  StandardGrid = grid("StandardGrid", StandardSP,
                      {Plain("StandardID", 70), Plain("StandardCode", 100), Plain("StandardDesc", 300),
                       Plain("InActive", 60), Plain("System", 60)});
  FrequencyGrid = grid("FrequencyGrid", FrequencySP,
                       {Plain("FrequencyID", 70), Plain("FrequencyName", 200), Plain("Interval", 70),
                        Lookup("IntervalID", 100, IntervalSP, "IntervalID", "IntervalDesc"), Plain("DateBased", 70),
                        Plain("InActive", 60)});
  AssetSystemGrid = grid("AssetSystemGrid", AssetSystemSP,
                         {Plain("AssetSystemID", 80), Plain("AssetSystemDesc", 300), Plain("InActive", 60)});
  // The drop-down reads AssetSystemSP itself, the same dataset the Asset Systems tab edits, not a
  // second copy of the list. The lookups in the two grids below share their lists in the same way.
  AssetTypeGrid = grid("AssetTypeGrid", AssetTypeSP,
                       {Plain("AssetTypeID", 70), Plain("AssetTypeDesc", 250),
                        Lookup("AssetSystemID", 180, AssetSystemSP, "AssetSystemID", "AssetSystemDesc"),
                        Plain("DateBased", 70), Plain("InActive", 60), Plain("RecordLockedBy", 100),
                        Plain("System", 60)});
  // AssetTypeID appears twice on purpose of display: once as the bare key and once as a drop-down
  // of descriptions. Both columns stand on the same field.
  AssetTypeFrequencyGrid =
      grid("AssetTypeFrequencyGrid", AssetTypeFrequencyQry,
           {Plain("AssetTypeFrequencyID", 70), Plain("AssetTypeID", 70),
            Lookup("AssetTypeID", 200, AssetTypeSP, "AssetTypeID", "AssetTypeDesc"),
            Lookup("FrequencyID", 150, FrequencySP, "FrequencyID", "FrequencyName"), Plain("Description", 200),
            Plain("BudgetTimePerItem", 80, "TimePerItem"), Plain("BudgetCostPerItem", 80, "CostPerItem"),
            Plain("TaxCodeID", 70), Plain("Regulatory", 70)});
  AssetTypeFrequencyCheckGrid =
      grid("AssetTypeFrequencyCheckGrid", AssetTypeFrequencyCheckSP,
           {Plain("AssetTypeFrequencyCheckID", 70), Plain("AssetTypeFrequencyID", 70), Plain("Item", 150),
            Plain("Description", 300),
            Lookup("StandardID", 200, StandardSP, "StandardID", "StandardCode", {S("StandardDesc")})});

  // Created ahead of the page calls, since each of them adds its tab here. The order of the calls
  // is the order of the tabs.
  PageControl = new QTabWidget;
  PageControl->setObjectName(S("PageControl"));
  page(StandardsTS, "StandardsTS", "Standards", {StandardGrid});
  page(FrequencyTS, "FrequencyTS", "Frequency", {FrequencyGrid});
  page(AssetSystemsTS, "AssetSystemsTS", "Asset Systems", {AssetSystemGrid});
  page(AssetTypesTS, "AssetTypesTS", "Asset Types", {AssetTypeGrid});
  page(FrequenciesTS, "FrequenciesTS", "Frequencies", {AssetTypeFrequencyGrid, AssetTypeFrequencyCheckGrid});
  PageControl->setCurrentWidget(StandardsTS);

  SaveAction = MakeDeclaredAction(this, {.Name = S("SaveAction"), .Text = S("&Save"), .Run = [this] { Save(); }});
  CancelAction =
      MakeDeclaredAction(this, {.Name = S("CancelAction"), .Text = S("&Cancel"), .Run = [this] { Cancel(); }});
  SaveBtn = parts.Button(SaveAction);
  CancelBtn = parts.Button(CancelAction);
  CloseBtn = new QPushButton(S("C&lose"));
  CloseBtn->setObjectName(S("CloseBtn"));
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseForm(); });
  auto *buttons = new QWidget;
  buttons->setObjectName(S("ButtonPnl"));
  auto *row = new QHBoxLayout(buttons);
  row->setContentsMargins(4, 4, 4, 4);
  row->addStretch();
  for (QPushButton *b : {SaveBtn, CancelBtn, CloseBtn}) {
    // The grid being typed in keeps the focus.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(PageControl, 1);
  layout->addWidget(buttons);
}

// Opens what is not open yet and passes over the rest, so a second call rereads nothing. The
// checks are absent because their procedure needs a frequency ID, which CheckTimerTimer supplies.
void TCheckSetupDlg::openLists() {
  for (TDataSet *list : {static_cast<TDataSet *>(StandardSP), static_cast<TDataSet *>(FrequencySP),
                         static_cast<TDataSet *>(IntervalSP), static_cast<TDataSet *>(AssetSystemSP),
                         static_cast<TDataSet *>(AssetTypeSP), static_cast<TDataSet *>(AssetTypeFrequencyQry)})
    if (!list->Active())
      list->Open();
}

void TCheckSetupDlg::CheckTimerTimer() {
  CheckTimer->stop();
  // A check still being typed has to be written before the list is closed. It keeps the frequency
  // ID it got at insertion, so posting it after the cursor has moved does not attach it to another
  // frequency.
  if (Editing(*AssetTypeFrequencyCheckSP))
    AssetTypeFrequencyCheckSP->Post();
  AssetTypeFrequencyCheckSP->Close();
  // The key stays an empty variant when the frequencies are closed or have no row. The checks are
  // opened with it all the same, so their grid does not go on showing the previous row's checks.
  const QVariant key = AssetTypeFrequencyQry->Active() && !AssetTypeFrequencyQry->IsEmpty()
                           ? AssetTypeFrequencyQry->FieldByName(u"AssetTypeFrequencyID").Value()
                           : QVariant();
  AssetTypeFrequencyCheckSP->Parameters().ParamByName(u"AssetTypeFrequencyID").SetValue(key);
  AssetTypeFrequencyCheckSP->Open();
}

// Null means the view is not one of this window's grids; the callers test for it.
TDataSet *TCheckSetupDlg::ListOf(const QTableView *grid) const {
  for (const TGrid &g : m_grids)
    if (g.View == grid)
      return g.List;
  return nullptr;
}

void TCheckSetupDlg::AppendRow(QTableView *grid) {
  TDataSet *list = ListOf(grid);
  if (!list || !list->Active())
    return;
  RunGuarded(this, [&] {
    // A row still under edit in this list is settled first. If it is refused, Append is not
    // reached and the user stays on that row.
    list->CheckBrowseMode();
    list->Append();
  });
  // Stands outside the guarded block, so the grid gets the focus whether or not a row was added.
  grid->setFocus();
}

void TCheckSetupDlg::DeleteRow(QTableView *grid) {
  TDataSet *list = ListOf(grid);
  if (!list || !list->Active() || list->IsEmpty())
    return;
  if (MessageDlg(S("Delete record?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) !=
      mrOk)
    return;
  RunGuarded(this, [&] {
    // A row still being inserted has not been written yet, so it is dropped by cancelling; any
    // other row is deleted from the list.
    if (list->State() == TDataSetState::dsInsert)
      list->Cancel();
    else
      list->Delete();
  });
}

bool TCheckSetupDlg::Save() {
  // Set to true as the last guarded step, so it stays false when PostAll refuses a row or the
  // commit does not complete.
  bool saved = false;
  RunGuarded(this, [&] {
    if (!Session->PostAll())
      return;
    // Where no edit was begun there is nothing to commit, and the call still counts as saved.
    if (Session->Editing())
      Session->Commit();
    saved = true;
  });
  // A finished transaction needs the session armed again for the next change. After a failure the
  // current edit is left open, so the user can correct the row and save again.
  if (saved)
    Session->BeginOnWrite();
  return saved;
}

void TCheckSetupDlg::Cancel() {
  RunGuarded(this, [this] {
    // The rollback comes before the lists are read again, so that they show the stored rows and
    // not the undone ones.
    if (Session->Editing())
      Session->Rollback();
    for (TDataSet *list : {static_cast<TDataSet *>(StandardSP), static_cast<TDataSet *>(FrequencySP),
                           static_cast<TDataSet *>(AssetSystemSP), static_cast<TDataSet *>(AssetTypeSP),
                           static_cast<TDataSet *>(AssetTypeFrequencyQry)})
      list->Requery();
    // Reads the checks at once rather than after the delay. It has to follow the requeries,
    // because it takes its key from the current frequency row, and it also stops the timer if they
    // set it going.
    CheckTimerTimer();
  });
  Session->BeginOnWrite();
}

bool TCheckSetupDlg::FormCloseQuery() {
  // Rows not yet posted and changes already made in the session are separate conditions; either is
  // enough to ask.
  if (!Session->HasPendingRows() && !Session->Changed())
    return true;
  switch (MessageDlg(S("Save changes?"), TMsgDlgType::mtConfirmation,
                     TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this)) {
  case mrYes:
    // The window closes only if the save went through; a refused row keeps it open for correction.
    return Save();
  case mrNo:
    // Nothing is undone here: the destructor discards the open edit when the window goes.
    return true;
  default:
    return false;
  }
}

bool TCheckSetupDlg::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress)
    if (auto *grid = qobject_cast<QTableView *>(watched); grid && ListOf(grid)) {
      const auto *key = static_cast<QKeyEvent *>(event);
      // Modifiers are compared exactly, so Shift+Insert or a plain Delete goes on to the grid.
      // Returning true for the two handled keys keeps the view from acting on them as well.
      if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        AppendRow(grid);
        return true;
      }
      if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        DeleteRow(grid);
        return true;
      }
    }
  return TProjectTemplateChildFrm::eventFilter(watched, event);
}

// --- registration ---------------------------------------------------------------------

void RegisterCheckSetupForms() {
  // Registration creates no window; each call of the factory makes a new one without a parent.
  RegisterFormClass(S("TCheckSetupDlg"), [] { return static_cast<QWidget *>(new TCheckSetupDlg); });
}
