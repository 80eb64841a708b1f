/*
 * Shows modal dialogs in which the user picks records from a list, narrowed by search boxes over
 * its columns, or from a tree of levels, and hands back their keys and fields. Pickers are
 * registered by class name; PickRecord and its siblings make one, pass on the filter and the
 * current record, run it and read the choice before it is destroyed. TPickerDlg builds itself from
 * a declaration and reads its rows at once or when shown; a change in a box then filters those
 * rows or reads new ones. pickInto writes a choice into a record under edit.
 */
#include "RecordPicker.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DeclaredEnabling.h"
#include "DMMain.h"
#include "FieldBinding.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "EditSession.h"
#include "GridLink.h"
#include "KeyTreeModel.h"
#include "ProcCall.h"
#include "TemplateFrmMaintenance.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace {

// A value of a map by name, without regard to case.
std::optional<QVariant> Named(const QVariantMap &values, const QString &name) {
  for (auto it = values.cbegin(); it != values.cend(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0)
      return it.value();
  return std::nullopt;
}

// A key that names no record: none, or a number key of 0 or less (lists
// show such rows for "none").
bool NoKey(const QVariant &key) {
  if (key.isNull() || !key.isValid())
    return true;
  switch (key.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
  case QMetaType::Short:
    return key.toLongLong() <= 0;
  case QMetaType::QString:
    return key.toString().isEmpty();
  default:
    return false;
  }
}

// The declared pickers by class name, for showing over a caller's rows.
QHash<QString, TPickerDecl> &DeclaredPickers() {
  static QHash<QString, TPickerDecl> declared;
  return declared;
}

} // namespace

QVariant TPickedRecord::Value(const QString &field) const { return Named(Fields, field).value_or(QVariant()); }

// The dialog is made by name and must be both a TRecordPicker and a QDialog, hence the two casts;
// a class that is not both gives nothing, the same as Cancel. made owns the dialog until return,
// so the record is copied out before the dialog goes.
std::optional<TPickedRecord> PickRecord(QWidget *owner, const QString &className, const QVariantMap &filter,
                                        const QVariantMap &current) {
  std::unique_ptr<QWidget> made(CreateRegisteredForm(className));
  auto *picker = dynamic_cast<TRecordPicker *>(made.get());
  auto *dialog = qobject_cast<QDialog *>(made.get());
  if (!picker || !dialog)
    return std::nullopt;
  // Held here for the one question, not closed into the application's care.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // setParent replaces the window flags, so the old ones are passed again; Qt::Dialog keeps it a
  // window of its own instead of a child drawn inside owner.
  if (owner)
    dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
  // The filter goes first: it decides which rows are read, and current is then looked for among
  // them.
  if (!filter.isEmpty())
    picker->SetPickFilter(filter);
  if (!current.isEmpty())
    picker->SetPickCurrent(current);
  if (dialog->exec() != QDialog::Accepted)
    return std::nullopt;
  return picker->PickedRecord();
}

std::vector<TPickedRecord> TRecordPicker::PickedRecords() const {
  std::vector<TPickedRecord> picked;
  if (std::optional<TPickedRecord> one = PickedRecord())
    picked.push_back(std::move(*one));
  return picked;
}

std::vector<TPickedRecord> PickRecords(QWidget *owner, const QString &className, const QVariantMap &filter) {
  std::unique_ptr<QWidget> made(CreateRegisteredForm(className));
  auto *picker = dynamic_cast<TRecordPicker *>(made.get());
  auto *dialog = qobject_cast<QDialog *>(made.get());
  if (!picker || !dialog)
    return {};
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  if (owner)
    dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
  if (!filter.isEmpty())
    picker->SetPickFilter(filter);
  if (dialog->exec() != QDialog::Accepted)
    return {};
  return picker->PickedRecords();
}

void RegisterPicker(const QString &className, std::function<QWidget *()> make) {
  RegisterFormClass(className, std::move(make));
}

// The declaration is kept twice: in DeclaredPickers, for PickRecordsAmong to show over other rows,
// and copied into the factory that PickRecord uses. Registering the same name again replaces the
// one in DeclaredPickers.
void RegisterPicker(const TPickerDecl &decl) {
  DeclaredPickers().insert(decl.ClassName, decl);
  RegisterFormClass(decl.ClassName, [decl] { return new TPickerDlg(decl); });
}

// Only a picker registered by declaration can be shown over rows, as the dialog is built straight
// from that declaration; one registered with a make function gives an empty result. The dialog
// works on rows itself, not on a copy.
std::vector<TPickedRecord> PickRecordsAmong(QWidget *owner, const QString &className, TDataSet &rows) {
  const auto declared = DeclaredPickers().constFind(className);
  if (declared == DeclaredPickers().cend() || !IsFormClassRegistered(className))
    return {};
  TPickerDlg dialog(*declared, rows, owner);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return dialog.PickedRecords();
}

// --- the dialog ------------------------------------------------------------------------

TPickerDlg::TPickerDlg(TPickerDecl decl, QWidget *parent, TADOConnection *connection)
    : TProjectTemplateMenuBaseDlg(parent), m_decl(std::move(decl)) {
  build(connection);
}

TPickerDlg::TPickerDlg(TPickerDecl decl, TDataSet &rows, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent), m_decl(std::move(decl)), m_list(&rows) {
  build(nullptr);
}

void TPickerDlg::build(TADOConnection *connection) {
  setObjectName(m_decl.ObjectName.isEmpty() ? m_decl.ClassName : m_decl.ObjectName);
  setWindowTitle(m_decl.Title);
  if (m_decl.HelpContext)
    setProperty("HelpContext", m_decl.HelpContext);
  setSizeGripEnabled(m_decl.SizeGrip);
  if (m_decl.Maximizable)
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  if (m_decl.Tree) {
    buildTree(connection);
    return;
  }
  if (!m_list) {
    m_proc = new TADOStoredProc(this);
    m_proc->setObjectName(m_decl.ListName);
    m_proc->SetProcedureName(m_decl.Procedure);
    m_proc->SetConnection(connection ? connection : static_cast<TADOConnection *>(MainDM->ADOConnection));
    m_list = m_proc;
  }
  // The caller's rows keep their own filter: they offer what they hold.
  if (m_proc)
    m_proc->OnFilterRecord = [this](TDataSet &row) {
      // A row passes when it holds the trimmed text of every box that has an Edit and no Input, in
      // any case: "ab" lets "Cable" through. The text of a box with an Input goes to the procedure
      // instead, and a choice box is not tested here.
      for (const TBox &box : m_boxes) {
        if (!box.Edit)
          continue;
        const QString wanted = box.Edit->text().trimmed();
        if (box.Decl.Input.isEmpty() && !wanted.isEmpty() &&
            !row.FieldByName(box.Decl.Field).AsString().contains(wanted, Qt::CaseInsensitive))
          return false;
      }
      // m_searched turns true at the first change of a box, so the marked rows are listed at the
      // start and go once the user searches.
      return m_decl.HideOnSearchWhere.isEmpty() || !m_searched || !row.FieldByName(m_decl.HideOnSearchWhere).AsBoolean();
    };

  std::vector<TGridColumn> columns;
  std::vector<TPickerSearch> searches;
  if (m_decl.ColumnsFrom) {
    TADOStoredProc from(this);
    from.SetProcedureName(m_decl.ColumnsFrom->Procedure);
    from.SetConnection(m_proc ? m_proc->Connection() : static_cast<TADOConnection *>(MainDM->ADOConnection));
    from.Open();
    for (from.First(); !from.Eof(); from.Next())
      if (const auto made = m_decl.ColumnsFrom->Column(from)) {
        columns.push_back(made->first);
        searches.push_back(made->second);
      }
  }
  columns.insert(columns.end(), m_decl.Columns.cbegin(), m_decl.Columns.cend());
  searches.insert(searches.end(), m_decl.Search.cbegin(), m_decl.Search.cend());
  if (m_decl.WidthsInChars) {
    const int charWidth = fontMetrics().averageCharWidth();
    for (TGridColumn &column : columns)
      column.Width *= charWidth;
  }
  m_grid = Parts().Grid({.Name = m_decl.GridName, .DataSet = m_list, .Columns = columns}, &m_gridLink);
  m_grid->setSelectionMode(m_decl.PicksSeveral ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
  if (m_decl.PicksSeveral) {
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectAllBtn = new QPushButton(tr("Select &All"), ButtonsPnl);
    SelectAllBtn->setObjectName(QStringLiteral("SelectAllBtn"));
    if (auto *buttons = qobject_cast<QHBoxLayout *>(ButtonsPnl->layout()))
      buttons->insertWidget(0, SelectAllBtn);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] {
      m_grid->selectAll();
      m_grid->setFocus();
    });
  }
  m_grid->verticalHeader()->hide();
  connect(m_gridLink, &TGridLink::doubleClicked, this, [this] { OkClicked(); });
  connect(m_gridLink, &TGridLink::enterPressed, this, [this] { OkClicked(); });

  QWidget *boxArea = nullptr;
  if (!searches.empty()) {
    m_boxRow = new QWidget(Body());
    m_boxRow->setObjectName(m_decl.BoxRowName.isEmpty() ? QStringLiteral("SearchPnl") : m_decl.BoxRowName);
    auto *row = new QHBoxLayout(m_boxRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // All boxes are made before their signals are connected: the handlers below keep pointers to
    // elements of m_boxes, and adding another box later could move them.
    for (const TPickerSearch &search : searches)
      makeBox(search);
    m_enabling = DeclareEnabling(this, {});
    for (const TBox &box : m_boxes) {
      const TBox *self = &box;
      if (box.Choice) {
        const QString field = box.Decl.Field;
        m_enabling->Add({.Target = box.Choice, .Also = [this, field] { return !m_held.contains(field); }});
        connect(box.Choice, &QComboBox::currentIndexChanged, this, [this, self] { searchChanged(*self); });
        continue;
      }
      QLineEdit *edit = box.Edit;
      // editingFinished comes with Enter and also when the box loses focus; textChanged comes with
      // each change of the text.
      if (m_decl.SearchOnEnter)
        connect(edit, &QLineEdit::editingFinished, this, [this, self] { searchChanged(*self); });
      else
        connect(edit, &QLineEdit::textChanged, this, [this, self] { searchChanged(*self); });
    }
    if (m_decl.SearchOnEnter)
      // Enter in a box searches; it must not close the dialog.
      for (QPushButton *button : {TemplateOkBtn, TemplateCancelBtn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
      }
    QHeaderView *header = m_grid->horizontalHeader();
    // The boxes stay over their columns, wherever the user drags them.
    header->setSectionsMovable(true);
    connect(header, &QHeaderView::sectionResized, this, [this] { fitBoxes(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
      placeBoxes();
      fitBoxes();
    });
    placeBoxes();
    boxArea = m_boxRow;
    if (m_decl.BoxesScroll) {
      // The boxes can be wider than the grid's view, so they sit in a scroll area without bars of
      // its own that follows the grid's horizontal scroll bar.
      auto *scroller = new QScrollArea(Body());
      scroller->setObjectName(QStringLiteral("SearchScroller"));
      scroller->setFrameShape(QFrame::NoFrame);
      scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroller->setWidget(m_boxRow);
      connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, scroller->horizontalScrollBar(),
              &QScrollBar::setValue);
      boxArea = scroller;
    }
  }
  if (!m_decl.OwnLayout && boxArea)
    FormBuilder::Column{boxArea, m_grid}.AttachTo(Body());
  else if (!m_decl.OwnLayout)
    FormBuilder::Column{m_grid}.AttachTo(Body());
  if (m_decl.Size.isValid())
    resize(m_decl.Size);
  FormCreate();
  // With OpenWhenShown the first read waits for showEvent, or for SetPickFilter or SetPickCurrent
  // if they come first.
  if (!m_decl.OpenWhenShown)
    RunGuarded(this, [this] { Search(); });
  fitBoxes();
}

// Makes one input, a combo box filled from a procedure or a line edit, and wraps it in a panel
// when there is a caption or a panel name. Panel is what placeBoxes moves and fitBoxes sizes;
// without a wrapper it is the input itself.
void TPickerDlg::makeBox(TPickerSearch search) {
  search.Stretches = search.Stretches || !search.Caption.isEmpty();
  TBox box{search};
  QWidget *input = nullptr;
  if (search.Choices) {
    box.Choice = new QComboBox(m_boxRow);
    // The empty entry at index 0 means no choice; Value gives null for it and HoldChoice falls
    // back to it.
    box.Choice->addItem(QString(), QVariant());
    TADOStoredProc values(this);
    values.SetProcedureName(search.Choices->Procedure);
    values.SetConnection(m_proc ? m_proc->Connection() : static_cast<TADOConnection *>(MainDM->ADOConnection));
    for (auto it = search.Choices->Inputs.cbegin(); it != search.Choices->Inputs.cend(); ++it)
      SetInputs(values, {{it.key(), it.value()}});
    values.Open();
    for (values.First(); !values.Eof(); values.Next()) {
      QStringList text;
      for (const QString &field : search.Choices->TextFields)
        text << values.FieldByName(field).AsString();
      box.Choice->addItem(text.join(QStringLiteral(" - ")), values.FieldByName(search.Choices->KeyField).Value());
    }
    input = box.Choice;
  } else {
    box.Edit = new QLineEdit(m_boxRow);
    input = box.Edit;
  }
  input->setObjectName(search.Name);
  box.Panel = input;
  if (!search.PanelName.isEmpty() || !search.Caption.isEmpty()) {
    box.Panel = new QWidget(m_boxRow);
    box.Panel->setObjectName(search.PanelName);
    auto *inside = new QHBoxLayout(box.Panel);
    inside->setContentsMargins(0, 0, 0, 0);
    if (!search.Caption.isEmpty()) {
      auto *caption = new QLabel(search.Caption, box.Panel);
      caption->setBuddy(input);
      inside->addWidget(caption);
    }
    input->setParent(box.Panel);
    inside->addWidget(input);
  }
  m_boxes.push_back(box);
}

QVariant TPickerDlg::TBox::Value() const {
  if (Choice)
    return Choice->currentIndex() > 0 ? Choice->currentData() : QVariant();
  return Edit->text();
}

QComboBox *TPickerDlg::ChoiceBox(const QString &field) const {
  for (const TBox &box : m_boxes)
    if (box.Decl.Field.compare(field, Qt::CaseInsensitive) == 0)
      return box.Choice;
  return nullptr;
}

void TPickerDlg::HoldChoice(const QString &field, const QVariant &key) {
  QComboBox *choice = ChoiceBox(field);
  if (!choice)
    return;
  {
    // With signals on, the change would run searchChanged, which marks the list as searched by the
    // user and searches before the Search below. A key that is not in the box gives -1 from
    // findData, raised to 0, the empty entry.
    const QSignalBlocker quiet(choice);
    choice->setCurrentIndex(std::max(choice->findData(key), 0));
  }
  if (!m_held.contains(field, Qt::CaseInsensitive))
    m_held << field;
  m_enabling->Apply();
  Search();
}

// --- a tree of levels ------------------------------------------------------------------

namespace {

// A node's key: its keys down to its level, "801/811" for the second.
QString NodeKeyOf(const QVariantList &keys) {
  // Stops at the first null, so 801, null, 5 gives "801", and a list that starts with null gives
  // an empty key.
  QStringList parts;
  for (const QVariant &key : keys) {
    if (key.isNull())
      break;
    parts << key.toString();
  }
  return parts.join(QLatin1Char('/'));
}

QVariant Nullable(const TField &field) { return field.IsNull() ? QVariant() : QVariant(field.AsInteger()); }

} // namespace

// Sets up three data sets: m_children reads the level below a node, m_proc runs the search, and
// m_nodes is a table in memory that both fill and the tree shows. No grid or column boxes are
// made, which is why the methods shared with the list test m_tree first.
void TPickerDlg::buildTree(TADOConnection *connection) {
  const TPickerTree &tree = *m_decl.Tree;
  TADOConnection *on = connection ? connection : static_cast<TADOConnection *>(MainDM->ADOConnection);
  m_children = new TADOStoredProc(this);
  m_children->setObjectName(tree.ChildrenListName);
  m_children->SetProcedureName(tree.ChildrenProcedure);
  m_children->SetConnection(on);
  m_proc = new TADOStoredProc(this);
  m_proc->setObjectName(tree.SearchListName);
  m_proc->SetProcedureName(tree.SearchProcedure);
  m_proc->SetConnection(on);
  m_nodes = new TMemTable(this);
  m_nodes->setObjectName(tree.NodesName);
  m_nodes->AddField(QStringLiteral("NodeKey"), TFieldType::ftString, 255);
  m_nodes->AddField(QStringLiteral("ParentKey"), TFieldType::ftString, 255);
  m_nodes->AddField(QStringLiteral("Caption"), TFieldType::ftString, 255);
  m_nodes->AddField(QStringLiteral("HasChildren"), TFieldType::ftBoolean);
  for (const QString &level : tree.Levels)
    m_nodes->AddField(level, TFieldType::ftInteger);
  m_nodes->Open();
  m_list = m_nodes;
  m_tree = Session->DeclareTree({.List = m_nodes,
                                 .KeyField = QStringLiteral("NodeKey"),
                                 .ParentField = QStringLiteral("ParentKey"),
                                 .TextFields = {QStringLiteral("Caption")},
                                 .ReadChildren = [this](const QVariant &node) { readChildren(node); },
                                 .HasChildrenField = QStringLiteral("HasChildren"),
                                 .TipField = QStringLiteral("Caption")});
  m_treeView = new QTreeView(Body());
  m_treeView->setObjectName(tree.TreeName);
  m_treeView->setHeaderHidden(true);
  m_treeView->setUniformRowHeights(true);
  m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_treeView->setModel(m_tree);
  m_treeSearch = new QLineEdit(Body());
  m_treeSearch->setObjectName(tree.SearchBoxName);
  // Each key let go searches again, as the user types.
  m_treeSearch->installEventFilter(this);
  m_treeSearchField = new QComboBox(Body());
  m_treeSearchField->setObjectName(tree.SearchFieldName);
  m_treeSearchField->addItems(tree.SearchFields);
  // Enter in the search box must not close the dialog.
  TemplateOkBtn->setDefault(false);
  TemplateOkBtn->setAutoDefault(false);
  FormBuilder::Column{FormBuilder::Row{m_treeSearch, m_treeSearchField}, m_treeView}.AttachTo(Body());
  if (m_decl.Size.isValid())
    resize(m_decl.Size);
  RunGuarded(this, [this] { FillTree(-1, QString()); });
  m_treeSearch->setFocus();
}

// At key release the box already holds the new text, so it can be searched as it stands. The event
// is not swallowed here.
bool TPickerDlg::eventFilter(QObject *watched, QEvent *event) {
  if (m_treeSearch && watched == m_treeSearch && event->type() == QEvent::KeyRelease)
    RunGuarded(this, [this] { FillTree(m_treeSearchField->currentIndex(), m_treeSearch->text()); });
  return TProjectTemplateMenuBaseDlg::eventFilter(watched, event);
}

void TPickerDlg::setFilterInputs(TADOStoredProc &list) {
  for (const QString &input : m_decl.Tree->FilterInputs)
    SetInputs(list, {{input, Named(m_filter, input).value_or(QVariant())}});
}

// The keys 801 and 811 make NodeKey 801/811 with ParentKey 801; a single key has no slash, so its
// ParentKey is null and the node stands at the top. Levels past the given keys are written as
// null.
void TPickerDlg::addNode(const QString &caption, const QVariantList &keys, bool hasChildren) {
  const QString key = NodeKeyOf(keys);
  const qsizetype up = key.lastIndexOf(QLatin1Char('/'));
  m_nodes->Append();
  m_nodes->FieldByName(u"NodeKey").SetValue(key);
  m_nodes->FieldByName(u"ParentKey").SetValue(up < 0 ? QVariant() : QVariant(key.left(up)));
  m_nodes->FieldByName(u"Caption").SetValue(caption);
  m_nodes->FieldByName(u"HasChildren").SetValue(hasChildren);
  const QStringList &levels = m_decl.Tree->Levels;
  for (int level = 0; level < levels.size(); ++level)
    m_nodes->FieldByName(levels[level]).SetValue(level < keys.size() ? keys[level] : QVariant());
  m_nodes->Post();
}

void TPickerDlg::readChildren(const QVariant &node) {
  const TPickerTree &tree = *m_decl.Tree;
  const QStringList parents = node.toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  setFilterInputs(*m_children);
  // Node 801/811 sets the first two parent inputs to 801 and 811 and any others to null; a null
  // node has an empty path, so all are null, which asks for the top level.
  for (int level = 0; level < tree.ParentInputs.size(); ++level)
    SetInputs(*m_children, {{tree.ParentInputs[level],
                             level < parents.size() ? QVariant(parents[level].toInt()) : QVariant()}});
  m_children->Close();
  m_children->Open();
  m_nodes->DisableControls();
  const auto resume = qScopeGuard([this] { m_nodes->EnableControls(); });
  for (m_children->First(); !m_children->Eof(); m_children->Next()) {
    QVariantList keys;
    for (const QString &level : tree.Levels)
      keys << Nullable(m_children->FieldByName(level));
    addNode(m_children->FieldByName(tree.CaptionField).AsString(), keys,
            m_children->FieldByName(tree.HasChildrenField).AsBoolean());
  }
  m_children->Close();
}

// Rebuilds m_nodes from nothing: with a text and a field it holds the found nodes and their
// ancestors, otherwise only the top level, whose children are read when the tree asks for them.
void TPickerDlg::FillTree(int searchField, const QString &text) {
  const TPickerTree &tree = *m_decl.Tree;
  // The tree follows the rows once, when they are all in.
  m_nodes->DisableControls();
  const auto resume = qScopeGuard([this] { m_nodes->EnableControls(); });
  m_nodes->EmptyTable();
  if (text.isEmpty() || searchField < 0) {
    readChildren(QVariant());
    return;
  }
  setFilterInputs(*m_proc);
  SetInputs(*m_proc, {{tree.SearchFieldInput, searchField}, {tree.SearchTextInput, text}});
  if (!tree.MaxRowsInput.isEmpty())
    SetInputs(*m_proc, {{tree.MaxRowsInput, tree.MaxRows}});
  m_proc->Close();
  m_proc->Open();
  // A found node shows everything below it when opened; its ancestors show
  // only the paths to what was found.
  const int depth = int(tree.Levels.size());
  QStringList path(depth);
  for (m_proc->First(); !m_proc->Eof(); m_proc->Next()) {
    // kind is the level of the found record. Clamping keeps it inside path and Levels: with three
    // levels a 5 is taken as 2.
    const int kind = std::clamp(m_proc->FieldByName(tree.KindField).AsInteger(), 0, depth - 1);
    QVariantList keys;
    for (int level = 0; level <= kind; ++level)
      keys << Nullable(m_proc->FieldByName(tree.Levels[level]));
    for (int level = 0; level <= kind; ++level) {
      // The deeper levels are padded with nulls: for 801, 811 at level 0 of three this is 801,
      // null, null, and its key is 801.
      const QVariantList upTo = keys.mid(0, level + 1) + QVariantList(depth - 1 - level);
      const QString key = NodeKeyOf(upTo);
      // path holds the key last added at each level, so ancestors shared by neighbouring rows are
      // added once: after 801/811 the row 801/812 adds only its own node. This counts on the rows
      // of one ancestor coming together.
      if (path[level] == key)
        continue;
      const bool found = level == kind;
      addNode(m_proc->FieldByName(tree.SearchCaptions[level]).AsString(), upTo,
              found ? m_proc->FieldByName(tree.HasChildrenField).AsBoolean() : true);
      path[level] = key;
      // The deeper keys belong to the branch just left; if kept, they could make a node under the
      // new one pass for already added.
      for (int below = level + 1; below < depth; ++below)
        path[below].clear();
    }
  }
  m_proc->Close();
}

void TPickerDlg::ShowNode(const QVariantList &keys) {
  // Down the tree one level at a time, reading the levels on the way.
  QVariantList path;
  for (int level = 0; level < keys.size() && !keys[level].isNull(); ++level)
    path << NodeKeyOf(keys.mid(0, level + 1));
  if (path.isEmpty())
    return;
  QModelIndex found;
  RunGuarded(this, [&] { found = m_tree->OpenPath(path); });
  // The node handed back is shown only if it is the last of the path; otherwise the view stays
  // where it is.
  if (!found.isValid() || m_tree->KeyOf(found).toString() != path.last().toString())
    return;
  for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
    m_treeView->expand(up);
  m_treeView->setCurrentIndex(found);
  m_treeView->scrollTo(found, QAbstractItemView::PositionAtCenter);
}

// Null for a level out of range, for no focused node and for a picker that is not a tree. A
// focused node above the level asked for gives null as well, as addNode wrote it so.
QVariant TPickerDlg::NodeKey(int level) const {
  if (!m_tree || level < 0 || level >= m_decl.Tree->Levels.size())
    return {};
  const int row = m_tree->ListRowOf(m_treeView->currentIndex());
  return row < 0 ? QVariant() : m_nodes->ValueAt(row, m_nodes->FieldByName(m_decl.Tree->Levels[level]).Index());
}

// --- the list --------------------------------------------------------------------------

QLineEdit *TPickerDlg::SearchBox(const QString &field) const {
  for (const TBox &box : m_boxes)
    if (box.Decl.Field.compare(field, Qt::CaseInsensitive) == 0)
      return box.Edit;
  return nullptr;
}

QWidget *TPickerDlg::SearchPanel(const QString &field) const {
  for (const TBox &box : m_boxes)
    if (box.Decl.Field.compare(field, Qt::CaseInsensitive) == 0)
      return box.Panel;
  return nullptr;
}

// The place of the field's column as the user sees it after dragging; -1 without a grid or such a
// column, which placeBoxes sorts to the front.
int TPickerDlg::VisualColumn(const QString &field) const {
  if (!m_gridLink)
    return -1;
  const int logical = m_gridLink->Model()->ColumnOf(field);
  return logical < 0 ? -1 : m_grid->horizontalHeader()->visualIndex(logical);
}

void TPickerDlg::Search() {
  if (m_tree)
    return FillTree(m_treeSearchField->currentIndex(), m_treeSearch->text());
  if (!m_proc || m_decl.Procedure.isEmpty()) {
    // The caller's rows are read already; a picker over a caller's rows
    // opened without them lists nothing.
    if (m_decl.PicksSeveral)
      m_grid->clearSelection();
    return;
  }
  // The inputs are set from the boxes, then the declaration, then the caller's filter, so the
  // filter has the last word where names coincide.
  for (const TBox &box : m_boxes)
    if (!box.Decl.Input.isEmpty())
      SetInputs(*m_proc, {{box.Decl.Input, box.Value()}});
  for (auto it = m_decl.Inputs.cbegin(); it != m_decl.Inputs.cend(); ++it)
    SetInputs(*m_proc, {{it.key(), it.value()}});
  for (auto it = m_filter.cbegin(); it != m_filter.cend(); ++it)
    SetInputs(*m_proc, {{it.key(), it.value()}});
  if (!m_decl.CurrentInput.isEmpty())
    SetInputs(*m_proc, {{m_decl.CurrentInput, m_shownKey}});
  m_grid->setUpdatesEnabled(false);
  m_list->DisableControls();
  // The guard runs also when Open throws, so the grid is not left frozen.
  const auto restore = qScopeGuard([this] {
    m_list->EnableControls();
    m_grid->setUpdatesEnabled(true);
    // The user picks: nothing is selected to begin with.
    if (m_decl.PicksSeveral)
      m_grid->clearSelection();
  });
  m_list->Close();
  m_list->Open();
  m_list->SetFiltered(false);
  m_list->SetFiltered(true);
}

void TPickerDlg::narrow() {
  m_list->SetFiltered(false);
  m_list->SetFiltered(true);
}

// A box with an Input needs other rows from the procedure; one without only filters those already
// read. m_searched is set first, because the filter looks at it.
void TPickerDlg::searchChanged(const TBox &box) {
  m_searched = true;
  RunGuarded(this, [this, &box] {
    if (box.Decl.Input.isEmpty())
      narrow();
    else
      Search();
  });
}

// Puts the panels in the order of their columns on screen. The sort is stable, so boxes without a
// column, all at -1, stay in front in the order they were made.
void TPickerDlg::placeBoxes() {
  auto *row = static_cast<QHBoxLayout *>(m_boxRow->layout());
  std::vector<const TBox *> order;
  for (const TBox &box : m_boxes) {
    row->removeWidget(box.Panel);
    order.push_back(&box);
  }
  // With the panels taken out, only a stretch from an earlier call is left; takeAt hands over
  // ownership, so it is deleted here.
  while (row->count() > 0)
    delete row->takeAt(0);
  std::stable_sort(order.begin(), order.end(), [this](const TBox *a, const TBox *b) {
    return VisualColumn(a->Decl.Field) < VisualColumn(b->Decl.Field);
  });
  bool stretched = false;
  for (const TBox *box : order) {
    row->addWidget(box->Panel, box->Decl.Stretches ? 1 : 0);
    stretched = stretched || box->Decl.Stretches;
  }
  // Without a stretching box the free space would be spread between the panels and move them off
  // their columns.
  if (!stretched)
    row->addStretch();
}

void TPickerDlg::fitBoxes() {
  if (!m_boxRow)
    return;
  QHeaderView *header = m_grid->horizontalHeader();
  for (const TBox &box : m_boxes) {
    const int logical = m_gridLink->Model()->ColumnOf(box.Decl.Field);
    if (logical < 0)
      continue;
    if (box.Decl.Stretches) {
      box.Panel->setMinimumWidth(0);
      box.Panel->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
      box.Panel->setFixedWidth(header->sectionSize(logical) + m_decl.BoxMargin);
    }
  }
  // QScrollArea puts its widget into a viewport, so the area is the row's grandparent; when the
  // grandparent is something else, nothing is done. The area does not size the row by itself here,
  // so adjustSize follows the new panel widths.
  if (auto *scroller = qobject_cast<QScrollArea *>(m_boxRow->parentWidget() ? m_boxRow->parentWidget()->parentWidget()
                                                                            : nullptr)) {
    m_boxRow->adjustSize();
    scroller->setFixedHeight(m_boxRow->sizeHint().height());
  }
}

// The row counts from 0, with -1 for none, while RecNo counts from 1. SelectedRowOnly and
// PicksSeveral go by the grid's selection, since the list can have a current record when the user
// has selected nothing.
int TPickerDlg::currentRow() const {
  if (!m_list->Active() || m_list->IsEmpty())
    return -1;
  if (!m_decl.SelectedRowOnly && !m_decl.PicksSeveral)
    return m_list->RecNo() - 1;
  const std::vector<int> rows = chosenRows();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> TPickerDlg::chosenRows() const {
  std::vector<int> rows;
  if (!m_list->Active() || m_list->IsEmpty())
    return rows;
  for (const QModelIndex &selected : m_grid->selectionModel()->selectedRows())
    rows.push_back(selected.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

QVariant TPickerDlg::CurrentKey() const {
  if (m_tree)
    return NodeKey(0);
  const int row = currentRow();
  return row < 0 ? QVariant() : m_list->ValueAt(row, m_list->FieldByName(m_decl.KeyField).Index());
}

void TPickerDlg::SetPickFilter(const QVariantMap &filter) {
  m_filter = filter;
  if (m_tree)
    RunGuarded(this, [this] { FillTree(m_treeSearchField->currentIndex(), QString()); });
  else
    Search();
}

// Brings the picker to the caller's record: a tree opens the path to its node, a list locates the
// row by LocateBy or else KeyField. It belongs after SetPickFilter, since that reads the rows
// anew.
void TPickerDlg::SetPickCurrent(const QVariantMap &current) {
  if (m_tree) {
    QVariantList keys;
    for (const QString &level : m_decl.Tree->Levels)
      keys << Named(current, level).value_or(QVariant());
    ShowNode(keys);
    return;
  }
  if (!m_list->Active())
    Search();
  const QStringList fields = m_decl.LocateBy.isEmpty() ? QStringList{m_decl.KeyField} : m_decl.LocateBy;
  QVariantList values;
  for (const QString &field : fields) {
    const std::optional<QVariant> value = Named(current, field);
    if (!value)
      return;
    values << *value;
  }
  const QString by = fields.join(QLatin1Char(';'));
  // The first value is passed as CurrentInput, the list is read again and the row looked for a
  // second time. m_shownKey stays set, so later searches pass it too.
  if (!m_list->Locate(by, values) && !m_decl.CurrentInput.isEmpty() && m_proc && !NoKey(values.constFirst())) {
    // Past the rows read: listed too, when the boxes let it through;
    // otherwise the list stays on the row it was on.
    const QVariant was = CurrentKey();
    m_shownKey = values.constFirst();
    RunGuarded(this, [this] { Search(); });
    if (!m_list->Locate(by, values) && !NoKey(was))
      m_list->Locate(m_decl.KeyField, was);
    return;
  }
  if (!m_list->Locate(by, values)) {
    m_list->First();
    return;
  }
  // currentRow reads the grid's selection in this mode, so a located row must also be selected or
  // OK would find nothing chosen.
  if (m_decl.SelectedRowOnly)
    m_grid->selectRow(m_list->RecNo() - 1);
}

// A tree gives a record even when its Key is null, so OkClicked shows its message only for a list;
// a caller of a tree has to look at the keys.
std::optional<TPickedRecord> TPickerDlg::PickedRecord() const {
  if (m_tree) {
    // Every level's key, all null without a focused node.
    TPickedRecord picked{NodeKey(0), {}};
    for (int level = 0; level < m_decl.Tree->Levels.size(); ++level)
      picked.Fields.insert(m_decl.Tree->Levels[level], NodeKey(level));
    return picked;
  }
  return pickedAt(currentRow());
}

std::vector<TPickedRecord> TPickerDlg::PickedRecords() const {
  if (!m_decl.PicksSeveral)
    return TRecordPicker::PickedRecords();
  std::vector<TPickedRecord> picked;
  for (const int row : chosenRows())
    if (std::optional<TPickedRecord> one = pickedAt(row))
      picked.push_back(std::move(*one));
  return picked;
}

// A row whose key is null, empty, or a number of 0 or less, such as a line for "none", is not a
// pick. Returns names the fields copied along with the key.
std::optional<TPickedRecord> TPickerDlg::pickedAt(int row) const {
  if (row < 0)
    return std::nullopt;
  TPickedRecord picked{m_list->ValueAt(row, m_list->FieldByName(m_decl.KeyField).Index()), {}};
  if (NoKey(picked.Key))
    return std::nullopt;
  for (const QString &field : m_decl.Returns)
    picked.Fields.insert(field, m_list->ValueAt(row, m_list->FieldByName(field).Index()));
  return picked;
}

// Without a NothingChosen text the dialog closes as accepted even with no choice; for a list
// PickRecord then returns nothing, as after Cancel.
void TPickerDlg::OkClicked() {
  if (!PickedRecord() && !m_decl.NothingChosen.isEmpty()) {
    MessageDlg(m_decl.NothingChosen, m_decl.NothingChosenKind, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}

// The rows are read before the base class shows the dialog, so it opens filled; rows already read
// by SetPickFilter or SetPickCurrent are not read twice.
void TPickerDlg::showEvent(QShowEvent *event) {
  if (m_decl.OpenWhenShown && !m_tree && !m_list->Active())
    RunGuarded(this, [this] { Search(); });
  TProjectTemplateMenuBaseDlg::showEvent(event);
  fitBoxes();
  if (m_decl.FitsColumns && m_grid) {
    // As wide as the grid's columns, but never wider than the screen.
    QHeaderView *header = m_grid->horizontalHeader();
    // A frame of 1, a scroll bar of 16, columns of 100 and 200 and a left margin of 9 make 2 + 16
    // + 300 + 18 + 24 = 360 pixels.
    int width = m_grid->frameWidth() * 2 + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < header->count(); ++i)
      width += header->sectionSize(i);
    width += Body()->layout() ? Body()->layout()->contentsMargins().left() * 2 + 24 : 24;
    if (const QScreen *screen = this->screen())
      width = std::min(width, screen->availableGeometry().width());
    resize(width, std::max(height(), m_decl.MinHeight));
  }
}

// --- a field's picker ------------------------------------------------------------------

namespace {

// The picker of pick on the record's current row; its choice taken while
// editing() holds.
bool pickInto(QWidget *owner, TDataSet &record, const QString &field, const TPickWith &pick,
              const std::function<bool()> &editing) {
  // In browse the picker opens only with OpensInBrowse, to look at; the second test of editing
  // then drops what was picked.
  if (!record.Active() || record.IsEmpty() || (!editing() && !pick.OpensInBrowse))
    return false;
  QVariantMap current{{pick.Key.isEmpty() ? field : pick.Key, record.FieldByName(field).Value()}};
  for (const auto &[from, to] : pick.Fills)
    current.insert(from, record.FieldByName(to).Value());
  const std::optional<TPickedRecord> picked =
      PickRecord(owner, pick.ClassName, pick.Filter ? pick.Filter() : QVariantMap(), current);
  // The form may have left its edit while the picker was up.
  if (!picked || !editing())
    return false;
  if (record.State() == TDataSetState::dsBrowse)
    record.Edit();
  record.FieldByName(field).SetValue(picked->Key);
  // A fill the picker does not return comes back as null and clears the record's field, so from
  // has to be among the fields the picker hands back.
  for (const auto &[from, to] : pick.Fills)
    record.FieldByName(to).SetValue(picked->Value(from));
  return true;
}

} // namespace

// The state of the maintenance form around owner decides. Without such a form editing is never
// true, so the picker opens only with OpensInBrowse and its choice is not taken.
bool PickInto(QWidget *owner, TDataSet &record, const QString &field, const TPickWith &pick) {
  const TTemplateMaintenanceFrm *form = TTemplateMaintenanceFrm::Of(owner);
  return pickInto(owner, record, field, pick, [form] { return form && form->FormState != fsBrowse; });
}

FormBuilder::TBoundField FormBuilder::TBoundField::PickWith(const QString &name, const TPickWith &pick) const {
  TFieldBinding *binding = Binding;
  TBoundField field = WithPicker(name, {});
  QPushButton *button = field.Picker;
  QWidget *owner = Editor ? Editor->parentWidget() : nullptr;
  // Asked at each click and again after the picker closes, so it reads the form's state at that
  // moment. Outside a maintenance form the binding's own Writable decides.
  const auto editing = [binding] {
    if (!binding || !binding->DataSet() || !binding->DataSet()->Active() || binding->DataSet()->IsEmpty())
      return false;
    if (const TTemplateMaintenanceFrm *form = TTemplateMaintenanceFrm::Of(binding->Editor()))
      return form->FormState != fsBrowse;
    return binding->Writable();
  };
  if (auto *form = qobject_cast<TProjectTemplateMaintenanceFrm *>(TTemplateMaintenanceFrm::Of(owner));
      form && form->StateRules) {
    form->StateRules->Enable(button, pick.OpensInBrowse ? InAnyState : InEditing);
    button->setEnabled(pick.OpensInBrowse || form->FormState != fsBrowse);
  }
  // The button is the connection's context, so the handler goes with it. The data set is asked for
  // at the click, not stored, so the one bound at that time is used.
  QObject::connect(button, &QPushButton::clicked, button, [owner, binding, pick, editing] {
    RunGuarded(owner, [&] {
      if (binding && binding->DataSet())
        pickInto(owner, *binding->DataSet(), binding->FieldName(), pick, editing);
    });
  });
  return field;
}
