/*
 * The constructor builds the actions, then a stack of pages, then a navigation table whose rows
 * hold stack indexes, and fills that last. Moving the navigation cursor fires AfterScroll and so
 * showPage, which points the five buttons at the page's own actions and reads its data again. The
 * simple tables share CurrentDataSet and CurrentGridView, while the child pages, the attribute
 * pages and "Other Lookup" bring their own actions and leave both null. EditState is the common
 * gate: the action methods test it, SetEditState passes it to the buttons, the navigation and
 * Lookup, and closing is refused unless it is 0. Commands outside New and Edit go through
 * writeAtOnce, which opens a transaction if none is open.
 */
#include "DlgDynamicLookupMaintenance.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DlgDocumentCategory.h"
#include "Exceptions.h"
#include "Field.h"
#include "FormBuilder.h"
#include "FrmMain.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "LookupChildPages.h"
#include "LookupTables.h"
#include "MessageService.h"
#include "RuntimeLookup.h"
#include "Utf8.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace FormBuilder;

namespace {

// Serves both as the caption in the navigation list and as the key in m_pageWidgets, so both
// places take it from here.
const char *const kOtherLookup = "Other Lookup";
// The list of the program's record forms (RecordFormMemTable).
const char *const kRecordForms = "RecordForms";

void Say(QWidget *owner, const QString &text, TMsgDlgType kind) {
  MessageDlg(text, kind, TMsgDlgBtn::mbOK, owner);
}

// A cell that shows its list's text and is chosen in a dialog behind "...".
class TPickerCellDelegate : public QStyledItemDelegate {
public:
  // The callback is held by value and copied again into the button of each editor, so it must stay
  // callable for as long as the grid lives.
  TPickerCellDelegate(std::function<void()> pick, QObject *parent)
      : QStyledItemDelegate(parent), m_pick(std::move(pick)) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    auto *box = new QWidget(parent);
    // The editor lies over the painted cell; without a filled background the cell's text would
    // show through around the line edit.
    box->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *text = new QLineEdit(box);
    text->setObjectName(S("PickerTextEdit"));
    // The text cannot be typed over, so the value changes through the button alone and
    // setModelData has nothing to write.
    text->setReadOnly(true);
    text->setFrame(false);
    auto *button = new QToolButton(box);
    button->setObjectName(S("PickerBtn"));
    button->setText(S("..."));
    row->addWidget(text, 1);
    row->addWidget(button);
    // The view gives focus to the editor it created, which is the plain box; the proxy hands it on
    // to the text field.
    box->setFocusProxy(text);
    // The box is the context object, so the connection ends with the editor. The callback is
    // captured by copy and does not reach back into the delegate.
    QObject::connect(button, &QToolButton::clicked, box, [pick = m_pick] { pick(); });
    return box;
  }
  // index.data() without a role asks for the display text, so the editor shows what the cell
  // showed and not the stored key.
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *text = editor->findChild<QLineEdit *>())
      text->setText(index.data().toString());
  }
  // The picker writes the row itself.
  void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
  // Painted as the grid paints its other cells.
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // The view's general delegate does the painting, to keep this column looking like its
    // neighbours. The test against this prevents endless recursion should this delegate itself be
    // the general one; with no view behind the option the base class paints.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    QAbstractItemDelegate *cells = view ? view->itemDelegate() : nullptr;
    if (cells && cells != this)
      cells->paint(painter, option, index);
    else
      QStyledItemDelegate::paint(painter, option, index);
  }

private:
  std::function<void()> m_pick;
};

} // namespace

// The order of the calls matters. The session needs its connection before the pages create their
// datasets, the pages make buttons from actions that must exist, and Enabling needs the buttons
// and the grid that buildPages creates. fillNavigation comes last because it shows the first page,
// and that calls SetEditState, which uses Enabling.
TDynamicLookupMaintenanceDlg::TDynamicLookupMaintenanceDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("DynamicLookupMaintenanceDlg"));
  setWindowTitle(S("Lookup Maintenance"));
  setProperty("HelpContext", HelpContext);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(1000, 600);
  ButtonsPnl->hide();

  // Every table is read and written on this connection, so that one
  // transaction holds an edit; it takes a server session of the login's
  // only while an edit is open.
  LookupConnection = new TsaADOConnection(this);
  LookupConnection->setObjectName(S("LookupConnection"));
  LookupConnection->SetSessionLender(MainDM->FormSessionLender());
  Session->SetConnection(LookupConnection);

  buildActions();
  buildPages();
  // The list of tables and the commands on a row in browse; Save and
  // Cancel in an edit or an insert.
  Enabling = DeclareEnabling(this, {{.Target = NewBtn, .In = InBrowse},
                                    {.Target = EditBtn, .In = InBrowse},
                                    {.Target = DeleteBtn, .In = InBrowse},
                                    {.Target = NavigationGrid, .In = InBrowse},
                                    {.Target = SaveBtn, .In = InEditing},
                                    {.Target = CancelBtn, .In = InEditing}});
  Enabling->SetState(EditState);
  FormCreate();
  fillNavigation();
}

// Whatever is still open is undone with the window.
TDynamicLookupMaintenanceDlg::~TDynamicLookupMaintenanceDlg() { Session->Discard(); }

void TDynamicLookupMaintenanceDlg::buildActions() {
  const auto action = [this](const char *name, const char *text, std::function<void()> run) {
    return DeclareAction({.Name = S(name), .Text = S(text), .Run = std::move(run)});
  };
  // These five run the simple tables' methods. Each of those returns at once when CurrentDataSet
  // is null or EditState does not fit, so triggering an action without its button does no harm to
  // an open edit.
  NewAction = action("NewAction", "Add", [this] { newRow(); });
  EditAction = action("EditAction", "Edit", [this] { editRows(); });
  SaveAction = action("SaveAction", "Save", [this] { saveRows(); });
  CancelAction = action("CancelAction", "Cancel", [this] { cancelRows(); });
  DeleteAction = action("DeleteAction", "Delete", [this] { deleteRow(); });
  // The position in the array is the button's index: New 0, Edit 1, Save 2, Cancel 3, Delete 4.
  // The sets bound in showPage must keep this order, or a button would run another one's command.
  m_simpleActions = {NewAction, EditAction, SaveAction, CancelAction, DeleteAction};
  MoveUpJobPriorityAction = action("MoveUpJobPriorityAction", "Move Up",
                                   [this] { moveRow(S("JobPriority"), S("OrderNo"), -1); });
  MoveDownJobPriorityAction = action("MoveDownJobPriorityAction", "Move Down",
                                     [this] { moveRow(S("JobPriority"), S("OrderNo"), 1); });
  MoveUpRoleAction = action("MoveUpRoleAction", "Move Up", [this] { moveRow(S("Role"), S("OrderIndex"), -1); });
  MoveDownRoleAction = action("MoveDownRoleAction", "Move Down", [this] { moveRow(S("Role"), S("OrderIndex"), 1); });
  // The procedure renumbers the rows on the server, so the dataset has to be read again before the
  // grid can show the new order.
  ReorderFormActionByCaptionAction = action("ReorderFormActionByCaptionAction", "Re-order by Caption", [this] {
    writeAtOnce([this] { Session->Call(S("SysAdmin_FormAction_UpdateOrderByCaption")); });
    m_pages.value(S("FormAction")).DataSet->Requery();
  });

  // Makes the callback through which Lookup reports a change of state, so that its edits lock the
  // navigation and the closing just as the simple tables' edits do. Lookup itself is still null
  // here; the actions read the member when they run, after buildPages has set it.
  const auto state = [this] { return [this](int s) { SetEditState(s); }; };
  Add_DynamicLookup_Action = action("Add_DynamicLookup_Action", "Add", [this, state] { Lookup->Add(state()); });
  Edit_DynamicLookup_Action = action("Edit_DynamicLookup_Action", "Edit", [this, state] { Lookup->Edit(state()); });
  Save_DynamicLookup_Action = action("Save_DynamicLookup_Action", "Save", [this, state] { Lookup->Save(state()); });
  Cancel_DynamicLookup_Action =
      action("Cancel_DynamicLookup_Action", "Cancel", [this, state] { Lookup->Cancel(state()); });
  Delete_DynamicLookup_Action = action("Delete_DynamicLookup_Action", "Delete", [this] { Lookup->Delete(); });
  // The state is tested before anything is built, because BuildChosenLookup ends by setting state
  // 0 and would present an edit still open as browse.
  GO_Action = action("GO_Action", "GO", [this] {
    if (LookupLUCmb->currentText().isEmpty()) {
      Say(this, S("Please select a lookup"), TMsgDlgType::mtInformation);
      return;
    }
    if (EditState != 0) {
      Say(this, S("You are still in Edit/Insert mode. Can not change lookup."), TMsgDlgType::mtInformation);
      return;
    }
    BuildChosenLookup();
  });
}

// The drop-down lists and the record forms are made before the table pages, since buildTablePage
// looks them up while it declares its columns. The pages go into the stack before the navigation
// is filled, because a page's place in the stack is what its navigation row stores.
void TDynamicLookupMaintenanceDlg::buildPages() {
  ButtonPanel = new QWidget;
  ButtonPanel->setObjectName(S("ButtonPanel"));
  auto *buttons = new QHBoxLayout(ButtonPanel);
  buttons->setContentsMargins(4, 4, 4, 4);
  const auto button = [&](QPushButton *&b, const char *name, const char *text, const char *hint, int index) {
    b = new QPushButton(S(text), ButtonPanel);
    b->setObjectName(S(name));
    b->setToolTip(S(hint));
    // A push button in a dialog is auto-default unless told otherwise, and Enter pressed in the
    // dialog could then click it.
    b->setAutoDefault(false);
    // The grid a user works in keeps the focus: Add and Delete act on it.
    b->setFocusPolicy(Qt::NoFocus);
    // The index is captured and not an action, because m_bound changes with the page; the click
    // looks up whatever is bound at that moment. Before the first showPage the entries are null,
    // hence the test.
    connect(b, &QPushButton::clicked, this, [this, index] {
      if (QAction *a = m_bound[size_t(index)])
        a->trigger();
    });
    buttons->addWidget(b);
  };
  button(NewBtn, "NewBtn", "New", "Add", 0);
  button(EditBtn, "EditBtn", "Edit", "Edit", 1);
  button(SaveBtn, "SaveBtn", "Save", "Save", 2);
  button(CancelBtn, "CancelBtn", "Cancel", "Cancel", 3);
  button(DeleteBtn, "DeleteBtn", "Delete", "Delete", 4);
  buttons->addStretch();

  // The procedures are only created here. showPage closes and opens the ones a page uses each time
  // that page is shown.
  for (const TLookupList &l : LookupLists()) {
    TADOStoredProc *list = NewStoredProc(this, l.Name.toUtf8().constData(), l.Procedure.toUtf8().constData(),
                                         MainDM->ADOConnection);
    m_lists.insert(l.Name, list);
  }
  // The record forms, as the main window opens them, by caption.
  RecordFormMemTable = new TMemTable(this);
  RecordFormMemTable->setObjectName(S("RecordFormMemTable"));
  RecordFormMemTable->AddField(S("FormName"), TFieldType::ftString, 50);
  RecordFormMemTable->AddField(S("FormCaption"), TFieldType::ftString, 100);
  RecordFormMemTable->Open();
  // The caption stands first in the pair so that the plain sort orders by caption, with the class
  // name deciding between equal captions. The ampersand that marks a menu shortcut is removed
  // beforehand, so "&Lookup Maintenance" would sort and show as "Lookup Maintenance".
  std::vector<std::pair<QString, QString>> forms;
  for (const TMainFrm::TOpenAction &open : TMainFrm::OpenActions())
    if (open.Pattern == TMainFrm::TOpenPattern::Record)
      forms.emplace_back(QString::fromUtf8(open.Caption).remove(QLatin1Char('&')), QString::fromUtf8(open.FormClass));
  std::sort(forms.begin(), forms.end());
  for (const auto &[caption, className] : forms) {
    RecordFormMemTable->Append();
    RecordFormMemTable->FieldByName(u"FormName").SetValue(className);
    RecordFormMemTable->FieldByName(u"FormCaption").SetValue(caption);
    RecordFormMemTable->Post();
  }
  RecordFormMemTable->First();

  FormPageCtrl = new QStackedWidget;
  FormPageCtrl->setObjectName(S("FormPageCtrl"));
  for (const TLookupTable &table : LookupTables()) {
    QWidget *page = buildTablePage(table);
    FormPageCtrl->addWidget(page);
    m_pageWidgets.insert(table.Caption, page);
  }
  // The pages with child lists work on the dialog's session and connection, and they read and set
  // its state through the two callbacks. An edit on such a page therefore counts as the dialog's
  // one open edit.
  const TPageHost host{.Owner = this,
                       .Session = Session,
                       .Connection = LookupConnection,
                       .State = [this] { return int(EditState); },
                       .SetState = [this](int state) { SetEditState(state); },
                       .RecordForms = RecordFormMemTable};
  ToolbarActionPage = new TToolbarActionPage(host);
  SiteAttributePage = new TAttributePage(host, S("Site"));
  BuildingAttributePage = new TAttributePage(host, S("Building"));
  for (QWidget *page : {static_cast<QWidget *>(ToolbarActionPage), static_cast<QWidget *>(SiteAttributePage),
                        static_cast<QWidget *>(BuildingAttributePage)}) {
    FormPageCtrl->addWidget(page);
    // These pages carry their caption as a "Caption" property, just as buildTablePage sets it, and
    // fillNavigation reads it from there.
    m_pageWidgets.insert(page->property("Caption").toString(), page);
  }
  m_otherLookupPage = buildOtherLookupPage();
  FormPageCtrl->addWidget(m_otherLookupPage);
  m_pageWidgets.insert(S(kOtherLookup), m_otherLookupPage);

  NavigationMemTable = new TMemTable(this);
  NavigationMemTable->setObjectName(S("NavigationMemTable"));
  // PageIndex is the page's index in FormPageCtrl, not its row in the list. SectionIndex is 0 for
  // the fixed pages and 1 for "Other Lookup", which keeps that one at the end.
  NavigationMemTable->AddField(S("PageIndex"), TFieldType::ftInteger);
  NavigationMemTable->AddField(S("PageCaption"), TFieldType::ftString, 200);
  NavigationMemTable->AddField(S("SectionIndex"), TFieldType::ftInteger);
  NavigationMemTable->Open();
  TPageParts parts = Parts();
  TGridLink *navLink = nullptr;
  NavigationGrid = parts.Grid(
      {.Name = S("NavigationGrid"), .DataSet = NavigationMemTable, .Columns = {{S("PageCaption"), 180, QString()}}},
      &navLink);
  NavigationGrid->horizontalHeader()->hide();
  NavigationGrid->verticalHeader()->hide();
  NavigationGrid->setShowGrid(false);
  NavigationGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  NavigationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NavigationGrid->horizontalHeader()->setStretchLastSection(true);
  NavigationGrid->setMaximumWidth(220);
  // While fillNavigation appends its rows the controls are disabled, and this test keeps each
  // appended row from showing a page and reading its table.
  ChainEvent(NavigationMemTable->AfterScroll, [this](TDataSet &rows) {
    if (!rows.ControlsDisabled())
      showPage();
  });

  Panel1 = new QWidget;
  Panel1->setObjectName(S("Panel1"));
  auto *bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(4, 4, 4, 4);
  bottom->addStretch();
  CloseBtn = new QPushButton(S("&Close"), Panel1);
  CloseBtn->setObjectName(S("CloseBtn"));
  CloseBtn->setToolTip(S("Close this form"));
  CloseBtn->setAutoDefault(false);
  connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
  bottom->addWidget(CloseBtn);

  auto *splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(S("NavigationSplitter"));
  splitter->addWidget(NavigationGrid);
  splitter->addWidget(FormPageCtrl);
  // Widening the window gives the added room to the page and leaves the navigation as wide as it
  // was.
  splitter->setStretchFactor(1, 1);
  Column{ButtonPanel, splitter, Panel1}.AttachTo(Body());
}

// Builds the dataset, grid and page of one simple table from its declaration and records them in
// m_pages under the table's name. The dataset is not opened here but in showPage, so building the
// dialog does not read every table.
QWidget *TDynamicLookupMaintenanceDlg::buildTablePage(const TLookupTable &table) {
  TADOStoredProc *rows = NewStoredProc(this, (table.Name + S("SP")).toUtf8().constData(),
                                       table.ListProcedure.toUtf8().constData(), LookupConnection);
  Session->Own(rows, table.Caption);
  // The key takes grid column 0, which moves the declared columns one to the right: Columns[i] is
  // grid column i + 1. Code that addresses a grid column by its declaration has to add that one.
  std::vector<TGridColumn> columns{{table.Key, 60, S("ID")}};
  for (const TLookupColumn &c : table.Columns) {
    TGridColumn column{c.Field, c.Width, c.Caption};
    if (!c.List.isEmpty()) {
      const bool ownList = c.List == QLatin1String(kRecordForms);
      // A list name other than the record forms must be one that LookupLists declares, since
      // m_lists gives null for a name it does not hold.
      column.LookupList = ownList ? static_cast<TDataSet *>(RecordFormMemTable) : m_lists.value(c.List);
      column.LookupKey = c.ListKey;
      column.LookupText = c.ListText;
      // The server's lists are read again as they drop down; the dialog's
      // own has nothing to read them from.
      column.LookupRefresh = !ownList;
    }
    columns.push_back(std::move(column));
  }
  TGridLink *link = nullptr;
  QTableView *grid =
      Parts().Grid({.Name = table.Name + S("Grid"), .DataSet = rows, .Columns = std::move(columns)}, &link);
  grid->verticalHeader()->hide();
  // The category is chosen in a dialog and not from a drop-down, so its column gets the picker
  // delegate. The view does not take ownership of a column delegate; having the grid as parent is
  // what frees it.
  if (table.Name == QLatin1String("Certificate"))
    for (size_t i = 0; i < table.Columns.size(); ++i)
      if (table.Columns[i].Field == QLatin1String("DocumentCategoryID"))
        grid->setItemDelegateForColumn(int(i) + 1, new TPickerCellDelegate(
                                                       [this] { RunGuarded(this, [this] { PickCertificateCategory(); }); },
                                                       grid));
  // A row is written in the order it is kept in, not sorted by a title.
  grid->horizontalHeader()->setSectionsClickable(false);

  // The handlers below keep this pointer for as long as the dataset lives, as does m_pages, so the
  // declarations must outlive the dialog.
  const TLookupTable *decl = &table;
  ChainEvent(rows->AfterOpen, [decl](TDataSet &ds) { ds.FieldByName(decl->Key).ReadOnly = true; });
  // Runs once the empty row exists: it takes the key from the server, then the declared defaults,
  // then the order number. In a list of seven rows the new one is the eighth and gets order 8,
  // which puts it last.
  ChainEvent(rows->AfterInsert, [decl](TDataSet &ds) {
    // The key is the server's, never typed: read-only but for this.
    TField &key = ds.FieldByName(decl->Key);
    key.ReadOnly = false;
    key.SetValue(MainDM->GetNextID(decl->NextIdName));
    key.ReadOnly = true;
    for (const auto &[field, value] : decl->Defaults)
      ds.FieldByName(field).SetValue(value);
    // The new row is counted already.
    if (!decl->OrderField.isEmpty())
      ds.FieldByName(decl->OrderField).SetValue(ds.RecordCount());
  });
  // Checks the row before it is written. A form action has its own set of rules; another table has
  // at most one required field, and a value of nothing but spaces counts as empty. Abort stops the
  // post after the message, so the row stays open with what was typed.
  ChainEvent(rows->BeforePost, [this, decl](TDataSet &ds) {
    QString complaint;
    if (decl->Name == QLatin1String("FormAction"))
      complaint = FormActionComplaints(ds);
    else if (!decl->Required.isEmpty() && ds.FieldByName(decl->Required).AsString().trimmed().isEmpty())
      complaint = decl->RequiredText;
    if (!complaint.isEmpty()) {
      Say(this, complaint, TMsgDlgType::mtWarning);
      Abort();
    }
  });
  // The link is kept beside the grid because setCellEditing needs its model to open and close the
  // cells.
  m_pages.insert(table.Name, {decl, rows, grid, link});

  QList<QWidget *> above;
  if (table.Name == QLatin1String("JobPriority"))
    above = {Parts().Button(MoveUpJobPriorityAction), Parts().Button(MoveDownJobPriorityAction)};
  else if (table.Name == QLatin1String("Role"))
    above = {Parts().Button(MoveUpRoleAction), Parts().Button(MoveDownRoleAction)};
  else if (table.Name == QLatin1String("FormAction"))
    above = {Parts().Button(ReorderFormActionByCaptionAction)};
  auto *page = new QWidget;
  page->setObjectName(table.Name + S("TS"));
  page->setProperty("Caption", table.Caption);
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // The tables with commands of their own get a strip above the grid with the caption on the left
  // and the buttons on the right; the others start directly with the grid.
  if (!above.isEmpty()) {
    auto *panel = new QWidget;
    panel->setObjectName(table.Name + S("Pnl"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(new QLabel(table.Caption));
    row->addStretch();
    for (QWidget *w : above)
      row->addWidget(w);
    layout->addWidget(panel);
  }
  if (!table.Bands.empty()) {
    auto *bands = new TGridStrip(grid);
    bands->setObjectName(table.Name + S("Bands"));
    std::vector<TGridStrip::TSpan> spans;
    // Each band declares how many columns it covers, and the spans are inclusive and follow on
    // without a gap. Counts of 3 and 2 give the spans 0 to 2 and 3 to 4.
    int first = 0;
    for (const auto &[caption, count] : table.Bands) {
      spans.push_back({first, first + count - 1, caption});
      first += count;
    }
    bands->SetSpans(std::move(spans));
    layout->addWidget(bands);
  }
  // The grid has to be a direct child of the page, because showPage finds the table that belongs
  // to a page by the grid's parent widget.
  layout->addWidget(grid, 1);
  return page;
}

// This page has no "Caption" property; fillNavigation recognises it by m_otherLookupPage and
// supplies the caption. The host widget stays empty until a lookup is built.
QWidget *TDynamicLookupMaintenanceDlg::buildOtherLookupPage() {
  auto *page = new QWidget;
  page->setObjectName(S("OtherLookupTS"));
  auto *layout = new QVBoxLayout(page);
  auto *panel = new QWidget;
  panel->setObjectName(S("LookupPanel"));
  auto *row = new QHBoxLayout(panel);
  row->addWidget(new QLabel(S("Lookup Table")));
  LookupLUCmb = new QComboBox;
  LookupLUCmb->setObjectName(S("LookupLUCmb"));
  LookupLUCmb->setMinimumWidth(250);
  row->addWidget(LookupLUCmb);
  GoBtn = Parts().Button(GO_Action, S("GoBtn"));
  GoBtn->setText(S("GO"));
  GoBtn->setAutoDefault(false);
  row->addWidget(GoBtn);
  row->addStretch();
  layout->addWidget(panel);
  auto *host = new QWidget;
  host->setObjectName(S("LookupHost"));
  auto *hostLayout = new QVBoxLayout(host);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(host, 1);
  Lookup = new TRuntimeLookup(this, host, Session);
  // Has to exist before RefreshLookupList, which opens it to fill the combo box.
  ListLookupSP = NewStoredProc(this, "ListLookupSP", "Lookup_ListLookup", MainDM->ADOConnection);
  RefreshLookupList();
  return page;
}

// Takes the pages in stack order, remembers each index and only then sorts. The navigation may
// thus be in another order than the stack: a page at index 4 can stand in the first row and still
// be found.
void TDynamicLookupMaintenanceDlg::fillNavigation() {
  struct Entry {
    int index;
    QString caption;
    int section;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < FormPageCtrl->count(); ++i) {
    QWidget *page = FormPageCtrl->widget(i);
    const bool other = page == m_otherLookupPage;
    entries.push_back({i, other ? S(kOtherLookup) : page->property("Caption").toString(), other ? 1 : 0});
  }
  // The fixed tables by caption, then "Other Lookup".
  std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    return a.section != b.section ? a.section < b.section : a.caption < b.caption;
  });
  NavigationMemTable->DisableControls();
  NavigationMemTable->EmptyTable();
  for (const Entry &e : entries) {
    NavigationMemTable->Append();
    NavigationMemTable->FieldByName(u"PageIndex").SetValue(e.index);
    NavigationMemTable->FieldByName(u"PageCaption").SetValue(e.caption);
    NavigationMemTable->FieldByName(u"SectionIndex").SetValue(e.section);
    NavigationMemTable->Post();
  }
  NavigationMemTable->EnableControls();
  // On a small screen the list of tables still shows their names whole;
  // the table being edited gives up the room.
  int widest = 0;
  for (const Entry &e : entries)
    widest = std::max(widest, NavigationGrid->fontMetrics().horizontalAdvance(e.caption));
  // The 40 pixels are added to the longest caption, and the result is capped by the maximum of 220
  // set in buildPages. A longest caption of 150 gives a minimum of 190; one of 200 would give 240
  // and is held at 220.
  NavigationGrid->setMinimumWidth(std::min(widest + 40, NavigationGrid->maximumWidth()));
  NavigationMemTable->First();
  // The scrolls during the filling were ignored, so the first page is shown explicitly.
  showPage();
}

void TDynamicLookupMaintenanceDlg::bind(std::array<QAction *, 5> actions) { m_bound = actions; }

// Brings up the page of the current navigation row: it binds the buttons, finds the dataset and
// grid if the page is a simple table, reads the data again and returns to browse. It runs on each
// move of the navigation cursor, so a page is shown with fresh rows each time.
void TDynamicLookupMaintenanceDlg::showPage() {
  if (NavigationMemTable->IsEmpty())
    return;
  QWidget *page = FormPageCtrl->widget(NavigationMemTable->FieldByName(u"PageIndex").AsInteger());
  FormPageCtrl->setCurrentWidget(page);
  bind(m_simpleActions);
  // Cleared first and set again only for a simple table. On the other pages they stay null, which
  // makes the read below and setCellEditing do nothing.
  CurrentDataSet = nullptr;
  CurrentGridView = nullptr;
  if (page == m_otherLookupPage) {
    bind({Add_DynamicLookup_Action, Edit_DynamicLookup_Action, Save_DynamicLookup_Action,
          Cancel_DynamicLookup_Action, Delete_DynamicLookup_Action});
    // With no definitions loaded there is no id to build from, and the page stays as it is.
    if (LookupLUCmb->count() > 0)
      RunGuarded(this, [this] { BuildChosenLookup(); });
  } else if (auto *childPage = qobject_cast<TMasterChildPage *>(page)) {
    // A page with child lists handles its own data, so it supplies the five actions and opens its
    // datasets itself.
    bind(childPage->Buttons());
    RunGuarded(this, [childPage] { childPage->OpenPage(); });
  } else {
    for (const TPage &p : std::as_const(m_pages))
      if (p.Grid->parentWidget() == page) {
        // The drop-downs of the page read their lists again.
        for (const TLookupColumn &c : p.Table->Columns)
          if (TADOStoredProc *list = m_lists.value(c.List)) {
            // Closing first makes the open run the procedure again, so that rows added on another
            // page appear in the drop-down. Columns for which m_lists holds nothing are passed
            // over.
            list->Close();
            list->Open();
          }
        CurrentDataSet = p.DataSet;
        CurrentGridView = p.Grid;
      }
  }
  // Guarded separately, so that a failed read still leaves the page in browse with its cells
  // closed and the navigation usable.
  RunGuarded(this, [this] {
    if (CurrentDataSet) {
      CurrentDataSet->Close();
      CurrentDataSet->Open();
    }
  });
  setCellEditing(false);
  SetEditState(0);
}

// The one place where EditState changes, which keeps the buttons, the navigation and Lookup in
// step with it. Lookup is tested because it does not exist until buildOtherLookupPage has run.
void TDynamicLookupMaintenanceDlg::SetEditState(int state) {
  if (state < 0 || state > 2)
    return;
  EditState = quint8(state);
  Enabling->SetState(state);
  if (Lookup)
    Lookup->SetEditState(state);
}

// Each entry shows the display name and carries the LookupID as its data, which BuildChosenLookup
// reads. The box is cleared before the read, so after a failure it holds no entries from an
// earlier read.
void TDynamicLookupMaintenanceDlg::RefreshLookupList() {
  LookupLUCmb->clear();
  try {
    ListLookupSP->Close();
    ListLookupSP->Open();
    for (ListLookupSP->First(); !ListLookupSP->Eof(); ListLookupSP->Next())
      LookupLUCmb->addItem(ListLookupSP->FieldByName(u"DisplayName").AsString(),
                           ListLookupSP->FieldByName(u"LookupID").AsInteger());
  } catch (const std::exception &) {
    // Without definitions the page offers nothing to build.
  }
  LookupLUCmb->setMaxVisibleItems(12);
}

// Without a chosen entry the data is invalid and the id would become 0. Both callers in this
// dialog therefore check first, showPage by the count and GO by the text.
void TDynamicLookupMaintenanceDlg::BuildChosenLookup() {
  Lookup->BuildLookup(LookupLUCmb->currentData().toInt());
  SetEditState(0);
  const QString name = LookupLUCmb->currentText();
  const std::array<std::pair<QAction *, const char *>, 5> hints{{{Add_DynamicLookup_Action, "Add "},
                                                                {Edit_DynamicLookup_Action, "Edit "},
                                                                {Save_DynamicLookup_Action, "Save "},
                                                                {Cancel_DynamicLookup_Action, "Cancel "},
                                                                {Delete_DynamicLookup_Action, "Delete "}}};
  // For a lookup named "Colour" the hints read "Add Colour record", "Edit Colour record" and so
  // on.
  for (const auto &[a, verb] : hints)
    a->setToolTip(S(verb) + name + S(" record"));
}

// Opens or closes the cells of the current simple table. The model, the selection and the edit
// triggers change together: in browse whole rows are selected and nothing starts an editor, in an
// edit single cells are selected and typing starts one.
void TDynamicLookupMaintenanceDlg::setCellEditing(bool on) {
  if (!CurrentGridView)
    return;
  const TPage *page = nullptr;
  for (const TPage &p : std::as_const(m_pages))
    if (p.Grid == CurrentGridView)
      page = &p;
  if (!page)
    return;
  page->Link->Model()->SetEditable(on);
  CurrentGridView->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  CurrentGridView->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

// Asks the dataset's own state, which is not the same as EditState: after Edit the dialog is in
// state 2 while the row itself may still be in browse.
bool TDynamicLookupMaintenanceDlg::editing(const TDataSet &rows) const {
  return rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit;
}

void TDynamicLookupMaintenanceDlg::newRow() {
  if (!CurrentDataSet || EditState != 0)
    return;
  // The transaction begins before the row is appended, so that whatever is posted from here on can
  // be rolled back by Cancel.
  Session->Begin();
  CurrentDataSet->Append();
  setCellEditing(true);
  SetEditState(1);
  // The New button takes no focus, so the grid is given it here and the user can type at once.
  if (CurrentGridView)
    CurrentGridView->setFocus();
}

// Opens the grid without putting a row into edit. The user may change several rows, and all of
// them belong to the one transaction until Save or Cancel.
void TDynamicLookupMaintenanceDlg::editRows() {
  if (!CurrentDataSet || EditState != 0)
    return;
  Session->Begin();
  setCellEditing(true);
  SetEditState(2);
}

// The order carries a value from the screen to the server: an open cell editor is written into its
// row, the row is posted, and then the transaction is committed. Without the first step the cell
// still being typed in would be missing from the save.
void TDynamicLookupMaintenanceDlg::saveRows() {
  if (!CurrentDataSet || EditState == 0)
    return;
  try {
    if (CurrentGridView)
      Session->CommitEditors();
    if (editing(*CurrentDataSet))
      CurrentDataSet->Post();
    // Runs inside the transaction, after the post and before the commit, so the renumbering sees
    // the new row and is kept or undone together with it.
    if (CurrentPageCaption() == QLatin1String("Form Action"))
      Session->Call(S("SysAdmin_FormAction_UpdateOrder"));
    Session->Commit();
  } catch (const std::exception &) {
    // The row stays as typed and the transaction open: the user corrects
    // it and saves again, or cancels.
    Say(this, S("Unable to save changes"), TMsgDlgType::mtError);
    return;
  }
  // Outside the try block because the commit has already succeeded: a failed read here must not be
  // reported as unsaved changes, and the dialog still returns to browse.
  RunGuarded(this, [this] { CurrentDataSet->Requery(); });
  setCellEditing(false);
  SetEditState(0);
}

// The unposted row is dropped first, then the transaction is rolled back. Rows posted earlier in
// the same edit are still in the dataset at that point, so it is read again to show what the
// server holds. On a failure the state is left alone and the user can cancel again.
void TDynamicLookupMaintenanceDlg::cancelRows() {
  if (!CurrentDataSet || EditState == 0)
    return;
  try {
    if (editing(*CurrentDataSet))
      CurrentDataSet->Cancel();
    Session->Rollback();
    CurrentDataSet->Requery();
  } catch (const std::exception &) {
    Say(this, S("Unable to cancel changes"), TMsgDlgType::mtError);
    return;
  }
  setCellEditing(false);
  SetEditState(0);
}

void TDynamicLookupMaintenanceDlg::writeAtOnce(const std::function<void()> &write) {
  // When an edit is already open the write joins it, and Save or Cancel decides on it later.
  // Committing here would also commit the user's unfinished edit.
  const bool own = !Session->Editing();
  if (own)
    Session->Begin();
  try {
    write();
    if (own)
      Session->Commit();
  } catch (...) {
    if (own)
      Session->RollbackQuietly();
    // The exception goes on after the rollback, so that the caller can tell the user and skip the
    // steps that follow a successful write.
    throw;
  }
}

void TDynamicLookupMaintenanceDlg::deleteRow() {
  if (!CurrentDataSet || EditState != 0 || CurrentDataSet->IsEmpty())
    return;
  if (MessageDlg(S("Delete selected record?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                 this) != mrYes)
    return;
  try {
    writeAtOnce([this] { CurrentDataSet->Delete(); });
  } catch (const std::exception &) {
    Say(this, S("Can not delete selected record. Record is in use."), TMsgDlgType::mtInformation);
    // The rows are read again so that the grid matches the table after the rollback.
    RunGuarded(this, [this] { CurrentDataSet->Requery(); });
  }
}

// Swaps the order numbers of a row and its neighbour; delta is -1 for up and 1 for down. Take A,
// B, C with orders 1, 2, 3 and move B down: B gets 3, the cursor steps to C, and C gets B's old 2.
// Read again, the list is A, C, B. This relies on neighbours having consecutive numbers.
void TDynamicLookupMaintenanceDlg::moveRow(const QString &name, const QString &orderField, int delta) {
  TDataSet *rows = m_pages.value(name).DataSet;
  if (!rows || rows->IsEmpty())
    return;
  int position = rows->RecNo();
  writeAtOnce([&] {
    if (delta > 0 && editing(*rows))
      rows->Post();
    // Read before the row is changed, because this old value is what the neighbour receives
    // further down.
    const QVariant p = rows->FieldByName(orderField).Value();
    rows->Edit();
    rows->FieldByName(orderField).SetValue(p.toInt() + delta);
    rows->Post();
    // The neighbour takes the row's order; at an end of the list that is
    // the row itself, which gets its own order back.
    rows->MoveBy(delta);
    position = rows->RecNo();
    rows->Edit();
    rows->FieldByName(orderField).SetValue(p);
    rows->Post();
  });
  // Read in the new order, the cursor where the neighbour was: on the row moved.
  rows->Requery();
  // In the example above the cursor had stopped on the third row, where C was; after the new read
  // B stands there, so the selection follows the moved row and Move Down can be pressed again.
  rows->SetRecNo(position);
}

// From the grid this is reached through the cell editor's button. Editors open only while the
// cells are editable, so the change falls within the transaction that New or Edit began.
void TDynamicLookupMaintenanceDlg::PickCertificateCategory() {
  TDataSet *rows = m_pages.value(S("Certificate")).DataSet;
  if (!rows || !rows->Active() || rows->IsEmpty())
    return;
  TDocumentCategoryDlg picker(this);
  picker.setObjectName(S("DocumentCategoryDlg"));
  // A row without a category gives 0 here, the same value that stands for no choice when the
  // picker returns.
  picker.SetDocumentCategoryID(rows->FieldByName(u"DocumentCategoryID").Value().toLongLong());
  if (!editing(*rows))
    rows->Edit();
  if (picker.exec() != QDialog::Accepted)
    return;
  const qint64 category = picker.GetDocumentCategoryID();
  if (category == 0)
    return;
  // A category made in the picker is in the list the cell shows.
  if (TADOStoredProc *list = m_lists.value(S("LU_DocumentCategory_All"))) {
    list->Close();
    list->Open();
  }
  rows->FieldByName(u"DocumentCategoryID").SetValue(category);
}

// Reads the values by row number and leaves the cursor where it is; stepping through the rows
// would fire AfterScroll and show one page after another.
QStringList TDynamicLookupMaintenanceDlg::PageCaptions() const {
  QStringList captions;
  for (int row = 0; row < NavigationMemTable->RecordCount(); ++row)
    captions << NavigationMemTable->ValueAt(row, NavigationMemTable->FieldByName(u"PageCaption").Index()).toString();
  return captions;
}

// Also gives false during an edit or insert, when the navigation is disabled. Otherwise moving the
// cursor is enough, as AfterScroll then shows the page.
bool TDynamicLookupMaintenanceDlg::GotoPage(const QString &caption) {
  if (!NavigationGrid->isEnabled())
    return false;
  return NavigationMemTable->Locate(S("PageCaption"), caption);
}

QString TDynamicLookupMaintenanceDlg::CurrentPageCaption() const {
  return NavigationMemTable->IsEmpty() ? QString() : NavigationMemTable->FieldByName(u"PageCaption").AsString();
}

// An unknown name yields an empty TPage and therefore null; the same holds for TableGrid.
TADOStoredProc *TDynamicLookupMaintenanceDlg::TableDataSet(const QString &name) const {
  return m_pages.value(name).DataSet;
}

QTableView *TDynamicLookupMaintenanceDlg::TableGrid(const QString &name) const { return m_pages.value(name).Grid; }

// Guards the window's close button and CloseBtn. The Escape key goes to reject without a close
// event, which is why the same test stands there too.
void TDynamicLookupMaintenanceDlg::closeEvent(QCloseEvent *event) {
  if (EditState != 0) {
    Say(this, S("You are still in Edit/Insert mode. Cancelling exit."), TMsgDlgType::mtInformation);
    event->ignore();
    return;
  }
  TProjectTemplateMenuBaseDlg::closeEvent(event);
}

void TDynamicLookupMaintenanceDlg::reject() {
  if (EditState != 0) {
    Say(this, S("You are still in Edit/Insert mode. Cancelling exit."), TMsgDlgType::mtInformation);
    return;
  }
  // Done after the state test, so a refused exit leaves the built lookup and its open edit as they
  // were.
  Lookup->FreeLookup();
  TProjectTemplateMenuBaseDlg::reject();
}

// --- registration ---------------------------------------------------------------------

void RegisterLookupForms() {
  // The constructor reads from the server and may throw. The guard reports that, dialog stays
  // null, and the caller gets null instead of a window.
  RegisterFormClass(S("TDynamicLookupMaintenanceDlg"), [] {
    TDynamicLookupMaintenanceDlg *dialog = nullptr;
    RunGuarded(QApplication::activeWindow(), [&] { dialog = new TDynamicLookupMaintenanceDlg(); });
    // Nothing here keeps the pointer, so the dialog deletes itself when it closes, and its
    // destructor then discards what the session still holds.
    if (dialog)
      dialog->setAttribute(Qt::WA_DeleteOnClose);
    return static_cast<QWidget *>(dialog);
  });
}
