/*
 * Drives lookup pages that show a main list above a child list, using event handlers hung on two
 * stored-procedure data sets. Inserting fills keys and defaults, posting a main row first asks the
 * page for complaints, and scrolling the main list reopens the child list for the new key. The
 * window's state steers the commands: 0 is viewing, 1 a new row, 2 an edit. New and Edit begin the
 * session's transaction, and Save or Cancel ends it and returns to 0. The base handlers call
 * virtual methods of the concrete pages, so they must not fire before those are fully constructed.
 */
#include "LookupChildPages.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "Field.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {

void TellPage(QWidget *owner, const QString &text, TMsgDlgType kind) { MessageDlg(text, kind, TMsgDlgBtn::mbOK, owner); }

// True while the current row holds changes not yet posted. Callers test this first so that they
// post or cancel only when there is something pending.
bool PageRowPending(const TDataSet &rows) {
  return rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit;
}

// Builds a grid over rows and hands its link back through the link parameter, because
// SetCellEditing later needs the link rather than the view. The header is not clickable, so a
// click on it cannot be used to sort; row order comes from the data set.
QTableView *MakePageGrid(QWidget *owner, const QString &name, TDataSet *rows, std::vector<TGridColumn> columns,
                     TGridLink **link) {
  auto *grid = new QTableView(owner);
  grid->setObjectName(name);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionsClickable(false);
  *link = new TGridLink(grid, rows);
  (*link)->SetColumnLayout(std::move(columns));
  return grid;
}

// The owner is both the parent of the action and the context of the connection, so the connection
// ends with the page. The work runs through RunGuarded at trigger time, which is why run may call
// virtual methods although the action is made in the base constructor.
QAction *MakePageAction(QWidget *owner, const char *name, const char *text, std::function<void()> run) {
  auto *action = new QAction(S(text), owner);
  action->setObjectName(S(name));
  QObject::connect(action, &QAction::triggered, owner, [owner, run = std::move(run)] { RunGuarded(owner, run); });
  return action;
}

// The Condition cell shows the caption of the row's condition.
class TConditionDelegate : public QStyledItemDelegate {
public:
  // The delegate keeps a plain pointer to the page and asks it at each paint. The page must
  // outlive it, which holds because the delegate is a child of the page's grid.
  TConditionDelegate(const TToolbarActionPage *page, QObject *parent) : QStyledItemDelegate(parent), m_page(page) {}
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // This must come after the base call, which fills the text from the model and would overwrite
    // the caption. The model still holds the number, so editing and saving work on ConditionID
    // itself.
    option->text = m_page->ConditionText(index.row());
  }

private:
  const TToolbarActionPage *m_page;
};

} // namespace

// Picks the caption by position in a list chosen by the field type, ignoring case. For example,
// condition 3 is "Exact Match" for a string field but "Between" for a date field, and condition 4
// gives an empty caption for both.
QString SearchConditionCaption(const QString &fieldType, const QVariant &conditionId) {
  if (conditionId.isNull() || !conditionId.isValid() || fieldType.isEmpty())
    return {};
  const int id = conditionId.toInt();
  const QString type = fieldType.toLower();
  // An id outside the list yields an empty string instead of reading past its end. The order of
  // the captions is the meaning of the stored ids, so new captions belong at the end of a list.
  const auto pick = [id](std::initializer_list<const char *> captions) {
    return id >= 0 && id < int(captions.size()) ? S(captions.begin()[id]) : QString();
  };
  if (type == QLatin1String("string"))
    return pick({"Starts With", "Ends With", "Contains", "Exact Match"});
  if (type == QLatin1String("number") || type == QLatin1String("date") || type == QLatin1String("datetime"))
    return pick({"Equals", "Greater Than", "Less Than", "Between"});
  if (type == QLatin1String("bit") || type == QLatin1String("lookup"))
    return pick({"Is", "Is Not"});
  // Types not listed above read "Is" whatever the id, since no range check is made here.
  return S("Is");
}

// --- the common pattern ----------------------------------------------------------------

TMasterChildPage::TMasterChildPage(const TPageHost &host, TNames names, const char *mainProc, const char *childProc)
    : m_host(host), m_names(std::move(names)) {
  // Starts without rules. The derived constructors add theirs once the controls they refer to
  // exist.
  Enabling = DeclareEnabling(this, {});
  MainSP = NewStoredProc(this, (m_names.Main + S("SP")).toUtf8().constData(), mainProc, host.Connection);
  ChildSP = NewStoredProc(this, (m_names.Child + S("SP")).toUtf8().constData(), childProc, host.Connection);
  // Both data sets are registered with the same session under one page name. That session's Begin,
  // Commit and Rollback frame the edits made below.
  host.Session->Own(MainSP, m_names.Page);
  host.Session->Own(ChildSP, m_names.Page);
  const auto &a = m_names.Actions;
  // The order is fixed: New, Edit, Save, Cancel, Delete. It must match both the names in Actions
  // and what the window expects from Buttons(), since the entries are told apart by position
  // alone.
  m_buttons = {MakePageAction(this, a[0], "New", [this] { newRow(); }),
               MakePageAction(this, a[1], "Edit", [this] { editRow(); }),
               MakePageAction(this, a[2], "Save", [this] { saveRows(); }),
               MakePageAction(this, a[3], "Cancel", [this] { cancelRows(); }),
               MakePageAction(this, a[4], "Delete", [this] { deleteRow(); })};
  const auto &c = m_names.ChildActions;
  // The parent row is posted first so that it exists before a child refers to it. If the post is
  // refused by a complaint, the abort leaves this handler and no child is added. MayAddChild comes
  // after the post because it may reopen the child list for the parent's key.
  AddChildAction = MakePageAction(this, c[0], "Add", [this] {
    PostMainFirst();
    if (MainSP->IsEmpty() || !MayAddChild())
      return;
    ChildSP->Append();
    if (ChildGrid)
      ChildGrid->setFocus();
  });
  DeleteChildAction = MakePageAction(this, c[1], "Remove", [this] { RemoveChild(); });
  MoveUpChildAction = MakePageAction(this, c[2], "Move Up", [this] { MoveChild(-1); });
  MoveDownChildAction = MakePageAction(this, c[3], "Move Down", [this] { MoveChild(1); });

  // A new main row gets its key first, then the page's defaults, then its place at the end of the
  // list. With four rows present the new one makes RecordCount 5 and so gets order 5. The order is
  // set last, so it wins over an order given by MainDefaults.
  ChainEvent(MainSP->AfterInsert, [this](TDataSet &rows) {
    rows.FieldByName(m_names.MainKey).SetValue(MainDM->GetNextID(m_names.MainNextId));
    MainDefaults(rows);
    // The new row is counted already.
    if (!m_names.MainOrder.isEmpty())
      rows.FieldByName(m_names.MainOrder).SetValue(rows.RecordCount());
  });
  // Runs before each post of a main row, whether it comes from Save, from adding a child or from a
  // move. A complaint is shown and Abort then raises an exception, so the row is not written and
  // the caller's remaining steps are skipped.
  ChainEvent(MainSP->BeforePost, [this](TDataSet &rows) {
    const QString complaint = MainComplaint(rows);
    if (!complaint.isEmpty()) {
      TellPage(m_host.Owner, complaint, TMsgDlgType::mtWarning);
      Abort();
    }
  });
  // The child list follows its parent row; a pending child row is written
  // first, into the open edit.
  ChainEvent(MainSP->BeforeScroll, [this](TDataSet &) {
    if (ChildSP->Active() && PageRowPending(*ChildSP))
      ChildSP->Post();
  });
  // Keeps the child list on the current main row. While controls are disabled nothing is reloaded,
  // so passing over rows in bulk does not run the child procedure for each of them.
  ChainEvent(MainSP->AfterScroll, [this](TDataSet &rows) {
    if (rows.ControlsDisabled())
      return;
    const QVariant key = rows.IsEmpty() ? QVariant() : rows.FieldByName(m_names.MainKey).Value();
    // The child list already shows this parent, so it stays open and keeps its current row.
    // Without the test, a scroll event for the same row would run the procedure again.
    if (ChildSP->Active() && ChildSP->Parameters().ParamByName(m_names.MainKey).Value() == key && key.isValid())
      return;
    ChildSP->Close();
    // With no current main row the parameter becomes 0 rather than null, so the child set can
    // still be opened and its grid keeps its columns.
    ChildSP->Parameters().ParamByName(m_names.MainKey).SetValue(key.isValid() ? key : QVariant(0));
    ChildSP->Open();
    // The commands may depend on the row and not just on the state: an attribute of the lookup
    // kind, for instance, takes no possible values.
    UpdateControls();
  });
  // Gives a new child row its own key and the key of the current main row, which ties the two
  // together. The order is the row count including the new row. ChildDefaults runs last here,
  // unlike the main defaults, so a page may replace the order.
  ChainEvent(ChildSP->AfterInsert, [this](TDataSet &rows) {
    rows.FieldByName(m_names.ChildKey).SetValue(MainDM->GetNextID(m_names.ChildNextId));
    rows.FieldByName(m_names.MainKey).SetValue(MainSP->FieldByName(m_names.MainKey).Value());
    if (!m_names.ChildOrder.isEmpty())
      rows.FieldByName(m_names.ChildOrder).SetValue(rows.RecordCount());
    ChildDefaults(rows);
  });
}

// Closing before opening makes the procedure run again and picks up changes made elsewhere. The
// child list normally follows through the AfterScroll handler.
void TMasterChildPage::OpenPage() {
  MainSP->Close();
  MainSP->Open();
  // An empty main list has no row to scroll to, so the child set is opened here with key 0 without
  // relying on the scroll handler.
  if (MainSP->IsEmpty()) {
    ChildSP->Close();
    ChildSP->Parameters().ParamByName(m_names.MainKey).SetValue(0);
    ChildSP->Open();
  }
  SetCellEditing(m_mainLink, false);
  UpdateControls();
}

// Switches a grid between browsing whole rows and editing single cells. The model's editability
// and the view's triggers change together, because a cell editor opens only if both permit it. A
// null link is ignored.
void TMasterChildPage::SetCellEditing(TGridLink *link, bool on) {
  if (!link)
    return;
  link->Model()->SetEditable(on);
  link->View()->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  link->View()->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
}

// A complaint about the row leaves this method as an exception, so code after the call can rely on
// the main row being posted.
void TMasterChildPage::PostMainFirst() {
  if (PageRowPending(*MainSP))
    MainSP->Post();
}

// Starts a transaction before appending, so the new row and the children added to it are saved or
// undone together. Append fires the AfterInsert handler, which fills the key and the defaults.
void TMasterChildPage::newRow() {
  if (m_host.State() != 0)
    return;
  m_host.Session->Begin();
  MainSP->Append();
  if (m_mainCells)
    SetCellEditing(m_mainLink, true);
  m_host.SetState(1);
  // Needed even though scroll handling may have updated the controls during Append, because at
  // that time the state was still 0.
  UpdateControls();
}

// Opens the transaction and the cells but does not put the row itself into edit. That happens when
// a value is changed, so entering this state and saving at once posts nothing.
void TMasterChildPage::editRow() {
  if (m_host.State() != 0)
    return;
  m_host.Session->Begin();
  if (m_mainCells)
    SetCellEditing(m_mainLink, true);
  m_host.SetState(2);
  UpdateControls();
}

// Writes whatever is pending and commits. If any step throws, the method returns with the state
// unchanged, so the page stays in editing and the user can correct the row or cancel.
void TMasterChildPage::saveRows() {
  if (m_host.State() == 0)
    return;
  try {
    // Text still open in an editor must reach the data set first; otherwise the pending tests
    // below would miss it.
    m_host.Session->CommitEditors();
    if (PageRowPending(*MainSP))
      MainSP->Post();
    // The child comes after the main row because it carries the parent's key, and a new parent has
    // to be written before it.
    if (ChildSP->Active() && PageRowPending(*ChildSP))
      ChildSP->Post();
    m_host.Session->Commit();
  } catch (const std::exception &) {
    TellPage(m_host.Owner, S("Unable to save changes"), TMsgDlgType::mtError);
    return;
  }
  // Reads the list again after the commit and returns to the row that was current. This sits
  // outside the try block, so trouble with the reread is not reported as a failed save. The key is
  // taken beforehand because Requery may move the cursor.
  RunGuarded(m_host.Owner, [this] {
    const QVariant key = MainSP->IsEmpty() ? QVariant() : MainSP->FieldByName(m_names.MainKey).Value();
    MainSP->Requery();
    if (key.isValid())
      MainSP->Locate(m_names.MainKey, key);
  });
  SetCellEditing(m_mainLink, false);
  m_host.SetState(0);
  UpdateControls();
}

// Undoes the edit from the inside out: the pending rows first, then the posted ones through the
// rollback.
void TMasterChildPage::cancelRows() {
  if (m_host.State() == 0)
    return;
  try {
    // The child goes first. If cancelling the main row moves the cursor, the BeforeScroll handler
    // would otherwise find a pending child and post it.
    if (ChildSP->Active() && PageRowPending(*ChildSP))
      ChildSP->Cancel();
    if (PageRowPending(*MainSP))
      MainSP->Cancel();
    m_host.Session->Rollback();
    // Rows posted during the edit are still in the data sets after the rollback, so both are read
    // again to match the database.
    MainSP->Requery();
    ChildSP->Requery();
  } catch (const std::exception &) {
    TellPage(m_host.Owner, S("Unable to cancel changes"), TMsgDlgType::mtError);
    return;
  }
  SetCellEditing(m_mainLink, false);
  m_host.SetState(0);
  UpdateControls();
}

// Works only while viewing, and wraps the single delete in a transaction of its own. The state
// stays 0 throughout, so Save and Cancel play no part.
void TMasterChildPage::deleteRow() {
  if (m_host.State() != 0 || MainSP->IsEmpty())
    return;
  if (MessageDlg(S("Delete selected record?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                 m_host.Owner) != mrYes)
    return;
  m_host.Session->Begin();
  try {
    MainSP->Delete();
    m_host.Session->Commit();
  } catch (const std::exception &) {
    // The transaction is ended before the message box opens, so it is not held while the user
    // reads. The requery then restores the list to what the database holds.
    m_host.Session->RollbackQuietly();
    TellPage(m_host.Owner, S("Can not delete selected record. Record is in use."), TMsgDlgType::mtInformation);
    RunGuarded(m_host.Owner, [this] { MainSP->Requery(); });
  }
}

// On a pending row Remove merely drops the unsaved input: a new row vanishes, while an edited one
// returns to its stored values and stays. Only a second Remove would delete it. The attribute page
// overrides this with a question first.
void TMasterChildPage::RemoveChild() {
  if (ChildSP->State() == TDataSetState::dsInsert || ChildSP->State() == TDataSetState::dsEdit) {
    ChildSP->Cancel();
    return;
  }
  if (ChildSP->IsEmpty())
    return;
  try {
    ChildSP->Delete();
  } catch (const EAbort &) {
    // A silent abort is passed on and must be caught before the general handler, which would
    // otherwise report it as a record in use.
    throw;
  } catch (const std::exception &) {
    TellPage(m_host.Owner, S("Can not delete selected record. Record is in use."), TMsgDlgType::mtInformation);
  }
}

// Moves a row by swapping orders with its neighbour. With orders 1, 2, 3, moving the second row
// down first gives it 3; the cursor then steps to the third row, which receives the old 2. This
// relies on the data set keeping its rows in place until Requery.
void TMasterChildPage::MoveChild(int delta) {
  // The attributes move themselves; the other pages move their child rows.
  TDataSet &rows = m_moveMain ? *MainSP : *ChildSP;
  const QString order = m_moveMain ? m_names.MainOrder : m_names.ChildOrder;
  const QString keyField = m_moveMain ? m_names.MainKey : m_names.ChildKey;
  // A page without an order field cannot move its rows, and an empty or closed list has nothing to
  // move.
  if (order.isEmpty() || !rows.Active() || rows.IsEmpty())
    return;
  if (delta > 0 && PageRowPending(rows))
    rows.Post();
  // The old order and the key are read before the row changes: the first goes to the neighbour,
  // the second finds the moved row again.
  const QVariant p = rows.FieldByName(order).Value();
  const QVariant key = rows.FieldByName(keyField).Value();
  rows.Edit();
  rows.FieldByName(order).SetValue(p.toInt() + delta);
  rows.Post();
  // At the end of the list the row gets its own order back.
  rows.MoveBy(delta);
  rows.Edit();
  rows.FieldByName(order).SetValue(p);
  rows.Post();
  // Reading again shows the rows in their new order. The cursor was left on the neighbour, so the
  // key brings it back to the moved row, and repeated clicks keep moving the same one.
  rows.Requery();
  rows.Locate(keyField, key);
}

// Makes a push button for each child action and remembers it in m_childButtons. Call this before
// DeclareChildCommand, which looks the buttons up there.
void TMasterChildPage::AddChildButtons(QBoxLayout *row) {
  for (QAction *a : {AddChildAction, DeleteChildAction, MoveUpChildAction, MoveDownChildAction}) {
    auto *b = new QPushButton(a->text());
    b->setObjectName(a->objectName().replace(S("Action"), S("Btn")));
    // Keeps Enter in a dialog from pressing one of these buttons by accident.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    m_childButtons.insert(a, b);
    row->addWidget(b);
  }
}

// Adds the same rule twice, once for the action and once for its button, because the button only
// triggers the action and does not follow its enabled state. Without AddChildButtons before it,
// the second target would be null.
void TMasterChildPage::DeclareChildCommand(QAction *action, TStateRightRule rule) {
  rule.Target = action;
  Enabling->Add(rule);
  rule.Target = m_childButtons.value(action);
  Enabling->Add(std::move(rule));
}

// --- tool-bar actions --------------------------------------------------------------------

TToolbarActionPage::TToolbarActionPage(const TPageHost &host)
    : TMasterChildPage(host,
                       {.Page = S("Toolbar Action"),
                        .Main = S("ToolbarAction"),
                        .MainKey = S("ToolbarActionID"),
                        .MainNextId = S("sa_ToolbarAction"),
                        .MainOrder = S("SortOrder"),
                        .Child = S("ToolbarActionSearch"),
                        .ChildKey = S("ToolbarActionSearchID"),
                        .ChildNextId = S("sa_ToolbarActionSearch"),
                        .ChildOrder = S("SortOrder"),
                        .Actions = {"NewToolbarActionAction", "EditToolbarActionAction", "SaveToolbarActionAction",
                                    "CancelToolbarActionAction", "DeleteToolbarActionAction"},
                        .ChildActions = {"AddToolbarActionSearchAction", "DeleteToolbarActionSearchAction",
                                         "MoveUpToolbarActionSearchAction", "MoveDownToolbarActionSearchAction"}},
                       "SysAdmin_ListToolbarAction", "SysAdmin_ListToolbarActionSearch") {
  setObjectName(S("ToolbarActionTS"));
  setProperty("Caption", S("Toolbar Action"));
  // This list only feeds lookups, so it is not registered with the session and takes no part in
  // the page's transaction.
  SearchFieldSP = NewStoredProc(this, "SearchFieldSP", "SysAdmin_ListSearchField", MainDM->ADOConnection);
  // The Form column stores FormName and shows FormCaption, which it finds in the window's list of
  // record forms.
  MainGrid = MakePageGrid(this, S("ToolbarActionGrid"), MainSP,
                      {{S("ToolbarActionID"), 50, S("ID")},
                       {S("Caption"), 150, S("Caption")},
                       {S("Hint"), 200, S("Hint")},
                       {.FieldName = S("Form"), .Width = 160, .Caption = S("Form"), .LookupList = host.RecordForms,
                        .LookupKey = S("FormName"), .LookupText = S("FormCaption")},
                       {S("ExecuteSearch"), 60, S("Execute")},
                       {S("NewAfterOpen"), 90, S("New After Open")},
                       {S("SortOrder"), 80, S("Order Index")},
                       {S("Visible"), 60, S("Visible")}},
                      &m_mainLink);
  ChildGrid = MakePageGrid(this, S("ToolbarActionSearchGrid"), ChildSP,
                       {{S("ToolbarActionSearchID"), 50, S("ID")},
                        {.FieldName = S("ProcName"), .Width = 180, .Caption = S("Search"), .LookupList = SearchFieldSP,
                         .LookupKey = S("ProcName"), .LookupText = S("DisplayName")},
                        {S("ConditionID"), 120, S("Condition")},
                        {S("Value1"), 140, S("Value1")},
                        {S("Value2"), 140, S("Value2")},
                        {S("SortOrder"), 80, S("Order Index")}},
                       &m_childLink);
  // Column 2 is ConditionID, counted from 0 in the list above, so this number must change if the
  // columns are rearranged. The view does not take ownership of a delegate, hence the grid as its
  // parent.
  ChildGrid->setItemDelegateForColumn(2, new TConditionDelegate(this, ChildGrid));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MainGrid, 3);
  auto *panel = new QWidget;
  panel->setObjectName(S("SearchPnl"));
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 2, 2, 2);
  row->addWidget(new QLabel(S("Search")));
  row->addStretch();
  AddChildButtons(row);
  // The four commands, moves included, are enabled only during an edit, so changes to the searches
  // stay inside the transaction.
  for (QAction *a : {AddChildAction, DeleteChildAction, MoveUpChildAction, MoveDownChildAction})
    DeclareChildCommand(a, {.In = InEditing});
  layout->addWidget(panel);
  layout->addWidget(ChildGrid, 2);
}

void TToolbarActionPage::OpenPage() {
  // The search fields are read before the main and child lists, because the Search column and
  // ConditionText look values up in them as soon as rows are drawn.
  SearchFieldSP->Close();
  SearchFieldSP->Open();
  TMasterChildPage::OpenPage();
}

void TToolbarActionPage::UpdateControls() {
  Enabling->SetState(m_host.State());
  // Search cells can be edited in both editing states, new and edit, and are plain rows while
  // viewing.
  SetCellEditing(m_childLink, m_host.State() != 0);
}

// Works for any grid row, not just the current one, by reading values by row and field index. The
// row's ProcName leads to its FieldType in SearchFieldSP, and the type with ConditionID gives the
// caption: a string field with condition 2 shows "Contains".
QString TToolbarActionPage::ConditionText(int row) const {
  // A view may ask about a row the data set no longer has, or does not have yet; that gives an
  // empty text.
  if (row < 0 || row >= ChildSP->RecordCount())
    return {};
  const QString proc = ChildSP->ValueAt(row, ChildSP->FieldByName(u"ProcName").Index()).toString();
  const QVariant type = proc.isEmpty() ? QVariant() : SearchFieldSP->Lookup(S("ProcName"), {proc}, S("FieldType"));
  return SearchConditionCaption(type.toString(), ChildSP->ValueAt(row, ChildSP->FieldByName(u"ConditionID").Index()));
}

// Collects the complaints instead of stopping at the first, so one message names both missing
// fields. Spaces alone count as blank.
QString TToolbarActionPage::MainComplaint(const TDataSet &row) const {
  QString lines;
  if (row.FieldByName(u"Form").AsString().trimmed().isEmpty())
    lines += S("Form can not be blank\r\n");
  if (row.FieldByName(u"Caption").AsString().trimmed().isEmpty())
    lines += S("Caption can not be blank\r\n");
  return lines;
}

void TToolbarActionPage::MainDefaults(TDataSet &row) {
  row.FieldByName(u"Visible").SetValue(true);
  row.FieldByName(u"ExecuteSearch").SetValue(false);
  row.FieldByName(u"NewAfterOpen").SetValue(false);
}

// Condition 0 is the first caption of the field's type, such as "Starts With" for a string or
// "Equals" for a number, so a new search has a valid condition at once.
void TToolbarActionPage::ChildDefaults(TDataSet &row) { row.FieldByName(u"ConditionID").SetValue(0); }

bool TToolbarActionPage::MayAddChild() {
  // Read again: rows added in this edit count too.
  ChildSP->Close();
  ChildSP->Parameters().ParamByName(u"ToolbarActionID").SetValue(MainSP->FieldByName(u"ToolbarActionID").Value());
  ChildSP->Open();
  // Three searches are the limit for an action: with two the third may be added, with three the
  // user is told and the addition stops.
  if (ChildSP->RecordCount() >= 3) {
    TellPage(m_host.Owner, S("maximum search reached."), TMsgDlgType::mtWarning);
    return false;
  }
  return true;
}

// --- site and building attributes ---------------------------------------------------------

TAttributePage::TAttributePage(const TPageHost &host, const QString &kind)
    : TMasterChildPage(
          host,
          {.Page = kind == QLatin1String("Site") ? S("Site Attribute") : S("Site Building Attribute"),
           .Main = kind + S("Attribute"),
           .MainKey = kind + S("FieldID"),
           .MainNextId = S("LU_") + kind + S("Field"),
           .MainOrder = S("OrderNo"),
           .Child = kind + S("AttributeValue"),
           .ChildKey = kind + S("FieldValueID"),
           .ChildNextId = S("LU_") + kind + S("FieldValue"),
           .ChildOrder = QString(),
           .Actions = kind == QLatin1String("Site")
                          ? std::array<const char *, 5>{"NewSiteAttributeAction", "EditSiteAttributeAction",
                                                        "SaveSiteAttributeAction", "CancelSiteAttributeAction",
                                                        "DeleteSiteAttributeAction"}
                          : std::array<const char *, 5>{"NewBuildingAttributeAction", "EditBuildingAttributeAction",
                                                        "SaveBuildingAttributeAction", "CancelBuildingAttributeAction",
                                                        "DeleteBuildingAttributeAction"},
           .ChildActions = kind == QLatin1String("Site")
                               ? std::array<const char *, 4>{"AddSiteAttributeValueAction",
                                                             "DeleteSiteAttributeValueAction",
                                                             "MoveUpSiteAtrributeAction", "MoveDownSiteAttributeAction"}
                               : std::array<const char *, 4>{"AddBuildingAttributeValueAction",
                                                             "DeleteBuildingAttributeValueAction",
                                                             "MoveUpBuildingAttributeAction",
                                                             "MoveDownBuildingAttributeAction"}},
          kind == QLatin1String("Site") ? "SysAdmin_ListSiteField" : "SysAdmin_ListBuildingField",
          kind == QLatin1String("Site") ? "SysAdmin_ListSiteFieldValue" : "SysAdmin_ListBuildingFieldValue"),
      m_kind(kind) {
  // Attributes are edited in the panel below, so New and Edit must leave the main grid's cells
  // closed. The base reads these two flags only when a command runs, so setting them after its
  // constructor is early enough.
  m_mainCells = false;
  // MoveChild now works on the main rows and their OrderNo. The possible values have no order
  // field of their own.
  m_moveMain = true;
  setObjectName(kind + S("AttributeTS"));
  setProperty("Caption", m_names.Page);
  LookupListSP = NewStoredProc(this, "sa_Lookup_ListSP", "sa_Lookup_List", MainDM->ADOConnection);
  FieldTypeList = new TMemTable(this);
  FieldTypeList->setObjectName(S("FieldTypeList"));
  FieldTypeList->AddField(S("FieldTypeID"), TFieldType::ftSmallint);
  FieldTypeList->AddField(S("FieldType"), TFieldType::ftString, 20);
  FieldTypeList->Open();
  int id = 0;
  // The position in this list becomes the FieldTypeID, from 0 for "Integer" to 6 for "Lookup
  // Value". Stored rows and lookupValue() depend on these numbers, so a new type may only be added
  // at the end.
  for (const char *type : {"Integer", "String", "Boolean", "Datetime", "Currency", "Float", "Lookup Value"}) {
    FieldTypeList->Append();
    FieldTypeList->FieldByName(u"FieldTypeID").SetValue(id++);
    FieldTypeList->FieldByName(u"FieldType").SetValue(S(type));
    FieldTypeList->Post();
  }
  MainGrid = MakePageGrid(this, kind + S("AttributeGrid"), MainSP,
                      {{m_names.MainKey, 50, S("ID")}, {S("FieldName"), 220, S("Field Name")},
                       {S("Inactive"), 60, S("Inactive")}},
                      &m_mainLink);
  ChildGrid = MakePageGrid(this, kind + S("AttributeValueGrid"), ChildSP,
                       {{S("Value"), 160, S("Value")}, {S("ValueDescription"), 220, S("Value Description")}},
                       &m_childLink);

  TFieldBindings &bindings = *host.Session->BindingsFor(MainSP);
  // Edit opens the transaction without calling Edit on the row, so the bound controls have to
  // start the row's edit when the user changes a value.
  bindings.SetAutoEdit(true);
  TFormFields f(bindings, this);
  const TBoundField category = f.Suggested(S("CategoryName"), S("Category"), S("CategoryCmb"));
  const TBoundField type = f.Lookup(S("FieldTypeID"), S("Attribute Type"), FieldTypeList, S("FieldTypeID"),
                                    {S("FieldType")}, S("FieldTypeCmb"));
  const TBoundField table = f.Lookup(S("LookupTableName"), S("Lookup Table"), LookupListSP, S("ActualTableName"),
                                     {S("DisplayName")}, S("LookupTableCmb"));
  CategoryCmb = category.As<QComboBox>();
  FieldTypeCmb = type.As<QComboBox>();
  LookupTableCmb = table.As<QComboBox>();
  FieldsPnl = Form{category, br, f.Text(S("FieldName"), S("Attribute Name")), br, type, br, table, br,
                   f.Number(S("OrderNo"), S("Order")), br, f.Check(S("Inactive"), S("Inactive"))}
                  .Page(kind + S("FieldsPnl"));
  // Choosing another type can turn the attribute into a lookup value or back, which decides
  // whether the table box or the value list is usable. The controls are therefore updated at once,
  // without waiting for the post.
  connect(MainSP, &TDataSet::fieldChanged, this, [this](int field) {
    if (MainSP->Fields(field).FieldName() == QLatin1String("FieldTypeID"))
      UpdateControls();
  });

  auto *values = new QWidget;
  values->setObjectName(kind + S("ValuesPnl"));
  auto *valuesLayout = new QVBoxLayout(values);
  // This layout has no widget yet. The label and buttons get their parent when it is added to
  // valuesLayout further down.
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(S("Possible Values")));
  buttons->addStretch();
  AddChildButtons(buttons);
  // Possible values belong to an attribute that is not a lookup value;
  // they move in any state.
  const auto notLookup = [this] { return !lookupValue(); };
  for (QAction *a : {AddChildAction, DeleteChildAction})
    DeclareChildCommand(a, {.In = InEditing, .Also = notLookup});
  // The table box needs more than the panel does: an edit in progress and an attribute of the
  // lookup kind. The conditions read the current row each time they are evaluated.
  Enabling->Add({{.Target = FieldsPnl, .In = InEditing},
                 {.Target = LookupTableCmb, .In = InEditing, .Also = [this] { return lookupValue(); }}});
  valuesLayout->addLayout(buttons);
  valuesLayout->addWidget(ChildGrid);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MainGrid, 2);
  auto *lower = new QHBoxLayout;
  lower->addWidget(FieldsPnl, 1);
  lower->addWidget(values, 1);
  layout->addLayout(lower, 2);
}

// The table names are read first so that the Lookup Table box can show its text when the main list
// opens on a row.
void TAttributePage::OpenPage() {
  LookupListSP->Close();
  LookupListSP->Open();
  TMasterChildPage::OpenPage();
}

bool TAttributePage::lookupValue() const {
  // 6 is the position of "Lookup Value" in FieldTypeList. An empty list has no row to ask, so it
  // counts as not a lookup.
  return !MainSP->IsEmpty() && MainSP->FieldByName(u"FieldTypeID").AsInteger() == 6;
}

void TAttributePage::UpdateControls() {
  const int state = m_host.State();
  Enabling->SetState(state);
  // The box takes the colour of a button while it cannot be used and that of an input field
  // otherwise. The rule is asked with the same state just given to SetState, so look and behaviour
  // agree.
  LookupTableCmb->setBackgroundRole(Enabling->Allows(LookupTableCmb, state) ? QPalette::Base : QPalette::Button);
  // Possible values can be edited exactly when one could be added, which means during an edit and
  // for an attribute that is not a lookup value.
  SetCellEditing(m_childLink, Enabling->Allows(AddChildAction, state));
}

QString TAttributePage::MainComplaint(const TDataSet &row) const {
  return row.FieldByName(u"FieldName").AsString().trimmed().isEmpty() ? S("Field Name can not be blank.")
                                                                        : QString();
}

void TAttributePage::MainDefaults(TDataSet &row) { row.FieldByName(u"Inactive").SetValue(false); }

// A row not yet posted is dropped without a question. A stored value is deleted only after a Yes,
// and errors from Delete pass to the guarded action that called this.
void TAttributePage::RemoveChild() {
  if (ChildSP->State() == TDataSetState::dsInsert) {
    ChildSP->Cancel();
    return;
  }
  if (ChildSP->IsEmpty())
    return;
  if (MessageDlg(S("Are you sure you would like to remove the current possible value?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_host.Owner) == mrYes)
    ChildSP->Delete();
}
