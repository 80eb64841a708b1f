/*
 * Keeps the lazily read trees of the task pane and the bar of pages. Expanding a node makes
 * TTaskTreeView drop that node's children and call LoadLevel, whose rows come back through the
 * view's AddChildren into TTaskTreeModel, the owner of the records. On paged levels a PageFill in
 * m_fill counts the rows let in, and readLevel then shows or removes the "More..." row. The model
 * announces nodes added or removed, since the indexes held by the view point straight at them.
 * TOutlookBar does not depend on the trees: changes to its entries end in layoutPages, which
 * derives visibility from them.
 */
#include "TaskPane.h"

#include "StoredColour.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

// ---------------------------------------------------------------- model

struct TTaskTreeModel::Node {
  std::unique_ptr<TTaskNodeData> data; // null: the "More..." row
  // Taken from the loader's word, not from children, so a node shows its expand button before
  // anything below it is read.
  bool hasChildren = false;
  Node *parent = nullptr;
  // Position among the parent's children, so that parent() need not search. Nodes are appended, or
  // removed from the end or all together, so just the "More..." row is ever renumbered.
  int row = 0;
  std::vector<std::unique_ptr<Node>> children;
};

namespace {

const QString kMoreCaption = QStringLiteral("More...");

} // namespace

TTaskTreeModel::TTaskTreeModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

TTaskTreeModel::~TTaskTreeModel() = default;

// An invalid index stands for the invisible root, which lets the other methods treat the root
// level like deeper ones.
TTaskTreeModel::Node *TTaskTreeModel::nodeOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex TTaskTreeModel::index(int row, int column, const QModelIndex &parent) const {
  const Node *p = nodeOf(parent);
  if (column != 0 || row < 0 || row >= int(p->children.size()))
    return {};
  // The index carries the node's address. That survives growth of the vector, which holds
  // pointers, but not removal of the node.
  return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex TTaskTreeModel::parent(const QModelIndex &child) const {
  if (!child.isValid())
    return {};
  // Top-level nodes hang below the root, and Qt expects an invalid index as their parent.
  const Node *p = nodeOf(child)->parent;
  if (!p || p == m_root.get())
    return {};
  return createIndex(p->row, 0, const_cast<Node *>(p));
}

int TTaskTreeModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid() && parent.column() != 0)
    return 0;
  return int(nodeOf(parent)->children.size());
}

int TTaskTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TTaskTreeModel::hasChildren(const QModelIndex &parent) const {
  const Node *n = nodeOf(parent);
  // The root answers from what it holds, other nodes from their flag, since their children may not
  // have been read yet.
  return n == m_root.get() ? !n->children.empty() : n->hasChildren;
}

QVariant TTaskTreeModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return {};
  const Node *n = nodeOf(index);
  if (!n->data)
    return role == Qt::DisplayRole ? QVariant(kMoreCaption) : QVariant();
  const TTaskNodeData &d = *n->data;
  switch (role) {
  case Qt::DisplayRole: return d.Caption;
  case Qt::ForegroundRole:
    // An empty result leaves the colour to the view, both for nodes PaintsColours turns down and
    // for stored values that give no valid colour.
    if (PaintsColours && PaintsColours(d))
      if (const QColor c = StoredColour(d.FontColor); c.isValid())
        return c;
    return {};
  case Qt::BackgroundRole:
    if (PaintsColours && PaintsColours(d))
      if (const QColor c = StoredColour(d.BackgroundColor); c.isValid())
        return c;
    return {};
  default: return {};
  }
}

Qt::ItemFlags TTaskTreeModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!nodeOf(index)->hasChildren)
    f |= Qt::ItemNeverHasChildren;
  return f;
}

const TTaskNodeData *TTaskTreeModel::NodeData(const QModelIndex &index) const {
  return index.isValid() ? nodeOf(index)->data.get() : nullptr;
}

bool TTaskTreeModel::IsMoreRow(const QModelIndex &index) const { return index.isValid() && !nodeOf(index)->data; }

void TTaskTreeModel::Clear() {
  // A reset voids persistent indexes too, so RefreshKeepingState has to remember nodes by path
  // key.
  beginResetModel();
  m_root->children.clear();
  endResetModel();
}

void TTaskTreeModel::RemoveChildren(const QModelIndex &parent) {
  Node *p = nodeOf(parent);
  // Without children the range would be 0 to -1, which beginRemoveRows does not accept.
  if (p->children.empty())
    return;
  beginRemoveRows(parent, 0, int(p->children.size()) - 1);
  p->children.clear();
  endRemoveRows();
}

// The "More..." row is the last child and has no record: 500 records and that row are 501 children
// and give 500.
int TTaskTreeModel::RecordRows(const QModelIndex &parent) const {
  const Node *p = nodeOf(parent);
  return int(p->children.size()) - (!p->children.empty() && !p->children.back()->data ? 1 : 0);
}

// Each child must bring a record: its Level is written here, and a node without one counts as the
// "More..." row.
void TTaskTreeModel::AddChildren(const QModelIndex &parent, std::vector<TTaskChild> children) {
  if (children.empty())
    return;
  Node *p = nodeOf(parent);
  const int first = RecordRows(parent);
  const bool hasMore = first < int(p->children.size());
  const int level = p == m_root.get() ? 0 : p->data->Level + 1;
  beginInsertRows(parent, first, first + int(children.size()) - 1);
  std::unique_ptr<Node> more;
  // The view is told of rows inserted before the "More..." row, so that node steps aside and
  // returns last. With 500 records shown and 500 added, rows 500 to 999 are inserted and the
  // "More..." row moves from 500 to 1000.
  if (hasMore) {
    more = std::move(p->children.back());
    p->children.pop_back();
  }
  p->children.reserve(p->children.size() + children.size() + 1);
  for (TTaskChild &c : children) {
    auto n = std::make_unique<Node>();
    n->data = std::move(c.data);
    n->data->Level = level;
    n->hasChildren = c.hasChildren;
    n->parent = p;
    n->row = int(p->children.size());
    p->children.push_back(std::move(n));
  }
  if (more) {
    more->row = int(p->children.size());
    p->children.push_back(std::move(more));
  }
  endInsertRows();
}

void TTaskTreeModel::SetMoreRow(const QModelIndex &parent, bool more) {
  Node *p = nodeOf(parent);
  const int rows = int(p->children.size());
  const bool shown = rows > 0 && !p->children.back()->data;
  if (more == shown)
    return;
  if (shown) {
    beginRemoveRows(parent, rows - 1, rows - 1);
    p->children.pop_back();
    endRemoveRows();
    return;
  }
  beginInsertRows(parent, rows, rows);
  auto n = std::make_unique<Node>();
  n->parent = p;
  n->row = rows;
  p->children.push_back(std::move(n));
  endInsertRows();
}

// ---------------------------------------------------------------- tree

namespace {

// The hourglass while a level is read; restored on every way out.
struct WaitCursor {
  // Qt stacks override cursors, so nested reads each need their own restore.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// Runs work called from inside the view's own event handling. An error must
// not unwind through the view's code, so it goes on to the application's
// handler from the event loop.
template <class Work> void Deferring(Work work) {
  try {
    work();
  } catch (...) {
    // The pointer keeps the error alive beyond this handler; the queued call rethrows it once
    // control is back in the event loop.
    std::exception_ptr error = std::current_exception();
    QMetaObject::invokeMethod(
        qApp, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
  }
}

} // namespace

// The room left in the page being read; nested reads (nodes expanded as they
// are added) have their own.
struct TTaskTreeView::PageFill {
  // Becomes the view's current fill and remembers the one before, which the destructor puts back.
  // Fills must therefore end in reverse order, as scoped variables do.
  PageFill(TTaskTreeView &tree, int room) : tree(tree), outer(tree.m_fill), room(room) { tree.m_fill = this; }
  ~PageFill() { tree.m_fill = outer; }
  PageFill(const PageFill &) = delete;
  PageFill &operator=(const PageFill &) = delete;
  TTaskTreeView &tree;
  PageFill *outer;
  int room;
  bool more = false;
};

// One repaint for a whole level, however many nodes it adds or expands.
struct TTaskTreeView::Update {
  explicit Update(TTaskTreeView &tree) : tree(tree) {
    // Nested expansions just count; the outermost Update switches painting off and on.
    if (tree.m_updateDepth++ == 0)
      tree.setUpdatesEnabled(false);
  }
  ~Update() {
    if (--tree.m_updateDepth == 0)
      tree.setUpdatesEnabled(true);
  }
  Update(const Update &) = delete;
  Update &operator=(const Update &) = delete;
  TTaskTreeView &tree;
};

TTaskTreeView::TTaskTreeView(QWidget *parent) : QTreeView(parent), m_model(new TTaskTreeModel(this)) {
  setModel(m_model);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // A double-click opens the node's record; it does not fold the node too.
  setExpandsOnDoubleClick(false);
  connect(this, &QTreeView::expanded, this, &TTaskTreeView::onExpanded);
  connect(this, &QAbstractItemView::activated, this, &TTaskTreeView::onActivated);
  // The focused node counts, not the index passed in. The "More..." row has no record and opens
  // nothing.
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
    const TTaskNodeData *d = m_model->NodeData(currentIndex());
    if (d && NodeDoubleClicked)
      NodeDoubleClicked(*d);
  });
}

TTaskTreeView::~TTaskTreeView() = default;

void TTaskTreeView::AddChildren(const QModelIndex &parent, std::vector<TTaskChild> children) {
  // A paged read asks for one row too many: with room for 500 and 501 rows delivered, the last is
  // dropped, more is set and room falls to 0. A loader may deliver in several batches, as room
  // carries over.
  if (m_fill) {
    if (int(children.size()) > m_fill->room) {
      children.erase(children.begin() + m_fill->room, children.end());
      m_fill->more = true;
    }
    m_fill->room -= int(children.size());
  }
  const int first = m_model->RecordRows(parent);
  const int count = int(children.size());
  m_model->AddChildren(parent, std::move(children));
  // Expansion waits until the whole batch is in the model. It adds rows below a child, not beside
  // it, so the row numbers of this loop hold.
  for (int row = first; row < first + count; ++row) {
    const QModelIndex child = m_model->index(row, 0, parent);
    const TTaskNodeData *d = m_model->NodeData(child);
    if (AutoExpandLevels.contains(d->Level) && m_model->hasChildren(child))
      ExpandNode(child);
  }
}

void TTaskTreeView::loadChildren(const QModelIndex &index, int rows) {
  const TTaskNodeData *d = m_model->NodeData(index);
  if (!d || d->Level > LastParentLevel || !LoadLevel)
    return;
  // The old children go first, or a second read would show each record twice.
  m_model->RemoveChildren(index);
  readLevel(index, *d, QVariant(), rows);
}

void TTaskTreeView::readLevel(const QModelIndex &parent, const TTaskNodeData &parentData, const QVariant &after,
                              int rows) {
  if (!PagedLevels.contains(parentData.Level)) {
    // Not counted against the page of a level being read above it.
    const QScopedValueRollback<PageFill *> whole(m_fill, nullptr);
    LoadLevel(*this, parent, &parentData, TTaskPage{});
    return;
  }
  // One row beyond the page tells whether a "More..." row follows it.
  PageFill fill(*this, std::max(rows, PageSize));
  // A node that showed 1200 records is read back in one go: with rows 1200 and PageSize 500 the
  // room is 1200 and the limit 1201.
  LoadLevel(*this, parent, &parentData, TTaskPage{after, fill.room + 1});
  // A next page that fails does not get here, so its "More..." row stays and can be activated
  // again.
  m_model->SetMoreRow(parent, fill.more);
}

void TTaskTreeView::LoadNextPage(const QModelIndex &moreRow) {
  if (!m_model->IsMoreRow(moreRow) || moreRow.row() == 0 || !LoadLevel)
    return;
  // Parent and row are taken before reading, because the new rows push the "More..." row down and
  // its old position then holds a record.
  const QModelIndex parent = moreRow.parent();
  const int first = moreRow.row();
  const bool focused = currentIndex() == moreRow;
  Update update(*this);
  WaitCursor cursor;
  const QList<qint64> lastKeys = m_model->NodeData(m_model->index(first - 1, 0, parent))->KeyFields();
  // RefreshRoot reads the root level whole, so the parent here is a node with a record. Reading
  // resumes after the key of the record just above the "More..." row.
  readLevel(parent, *m_model->NodeData(parent), lastKeys.last(), PageSize);
  if (focused && first < m_model->RecordRows(parent))
    setCurrentIndex(m_model->index(first, 0, parent));
}

void TTaskTreeView::RefreshRoot() {
  Update update(*this);
  // Null parent data marks the root level. Nodes at AutoExpandLevels open while the rows arrive,
  // through AddChildren.
  m_model->Clear();
  if (LoadLevel)
    LoadLevel(*this, QModelIndex(), nullptr, TTaskPage{});
}

void TTaskTreeView::ExpandNode(const QModelIndex &index) { expandNode(index, 0); }

void TTaskTreeView::expandNode(const QModelIndex &index, int rows) {
  if (!index.isValid())
    return;
  Update update(*this);
  WaitCursor cursor;
  loadChildren(index, rows);
  // expand() emits expanded at once, and onExpanded would read the children a second time. The
  // flag is set after loading because nested calls reset it to false.
  m_expanding = true;
  expand(index);
  m_expanding = false;
}

void TTaskTreeView::onExpanded(const QModelIndex &index) {
  if (m_expanding)
    return;
  // The view has expanded the node already.
  Deferring([&] {
    Update update(*this);
    WaitCursor cursor;
    loadChildren(index);
  });
}

void TTaskTreeView::onActivated(const QModelIndex &index) {
  if (m_model->IsMoreRow(index))
    Deferring([&] { LoadNextPage(index); });
}

// Captions are left out, so a renamed node still matches. A job status node with view 2 and status
// 5 below its view node gives "0:2:0:0:1:2:5:0": level, view, status and job for each step.
QString TTaskTreeView::NodePathKey(const QModelIndex &index) const {
  QStringList parts;
  for (QModelIndex i = index; i.isValid(); i = i.parent()) {
    const TTaskNodeData *d = m_model->NodeData(i);
    if (!d) {
      parts.prepend(QStringLiteral("more"));
      continue;
    }
    QStringList part{QString::number(d->Level)};
    for (qint64 id : d->KeyFields())
      part << QString::number(id);
    parts.prepend(part.join(QLatin1Char(':')));
  }
  return parts.join(QLatin1Char(':'));
}

void TTaskTreeView::RefreshKeepingState() {
  Update update(*this);
  const QModelIndex top = indexAt(QPoint(1, 1));
  const QString topKey = top.isValid() ? NodePathKey(top) : QString();
  const QString focusedKey = currentIndex().isValid() ? NodePathKey(currentIndex()) : QString();

  // Expanded nodes with the number of rows they show, so that pages read
  // beyond the first are read again.
  QHash<QString, int> expandedKeys;
  // Descends into expanded nodes alone, so what was open inside a collapsed node is not
  // remembered.
  std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
      const QModelIndex i = m_model->index(row, 0, parent);
      if (isExpanded(i)) {
        expandedKeys.insert(NodePathKey(i), m_model->RecordRows(i));
        collect(i);
      }
    }
  };
  collect(QModelIndex());

  RefreshRoot();

  // Persistent, since nodes expanded later in the walk still insert rows.
  QPersistentModelIndex newTop, newFocused;
  std::function<void(const QModelIndex &)> restore = [&](const QModelIndex &parent) {
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
      const QModelIndex i = m_model->index(row, 0, parent);
      const QString key = NodePathKey(i);
      if (!focusedKey.isEmpty() && key == focusedKey)
        newFocused = i;
      if (!topKey.isEmpty() && key == topKey)
        newTop = i;
      if (const auto shown = expandedKeys.constFind(key); shown != expandedKeys.cend()) {
        // Nodes opened by AutoExpandLevels during RefreshRoot are not read twice; the others get
        // back at least as many rows as they showed, if that many remain.
        if (!isExpanded(i))
          expandNode(i, *shown);
        restore(i);
      }
    }
  };
  restore(QModelIndex());

  // Focus comes first because setting it can scroll the view; the saved top row then has the last
  // word.
  if (newFocused.isValid())
    setCurrentIndex(newFocused);
  if (newTop.isValid())
    scrollTo(newTop, QAbstractItemView::PositionAtTop);
}

// ---------------------------------------------------------------- outlook bar

TOutlookBar::TOutlookBar(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  // This stretch must stay the last layout item: AddPage inserts before it and layoutPages sets
  // its factor by position.
  m_layout->addStretch(1);
}

int TOutlookBar::AddPage(QWidget *page, const QString &buttonName, const QString &caption) {
  auto *button = new QToolButton(this);
  button->setObjectName(buttonName);
  button->setText(caption);
  button->setFixedHeight(20);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  page->setParent(this);
  const int i = int(m_pages.size());
  m_pages.push_back({button, page, true});
  connect(button, &QToolButton::clicked, this, [this, page] {
    if (page == ActivePage())
      return;
    // Sent while the old page is still showing, so a listener can refresh the new one first.
    // SetActivePage called from code sends nothing.
    Q_EMIT PageChanging(page);
    SetActivePage(page);
  });
  // Buttons and pages in order, the stretch last.
  m_layout->insertWidget(m_layout->count() - 1, button);
  // The position is counted anew after the button went in: in an empty bar the button takes 0, the
  // page 1 and the stretch 2.
  m_layout->insertWidget(m_layout->count() - 1, page, 1);
  if (m_active < 0)
    m_active = i;
  layoutPages();
  return i;
}

QWidget *TOutlookBar::Page(int i) const { return i >= 0 && i < Count() ? m_pages[size_t(i)].page : nullptr; }

QToolButton *TOutlookBar::PageButton(int i) const {
  return i >= 0 && i < Count() ? m_pages[size_t(i)].button : nullptr;
}

int TOutlookBar::IndexOf(const QWidget *pageOrButton) const {
  for (int i = 0; i < Count(); ++i)
    if (m_pages[size_t(i)].page == pageOrButton || m_pages[size_t(i)].button == pageOrButton)
      return i;
  return -1;
}

// Hiding the active page picks no other: it stays active and reappears when made visible again.
void TOutlookBar::SetPageVisible(int i, bool visible) {
  if (i < 0 || i >= Count())
    return;
  m_pages[size_t(i)].visible = visible;
  layoutPages();
}

bool TOutlookBar::IsPageVisible(int i) const { return i >= 0 && i < Count() && m_pages[size_t(i)].visible; }

QWidget *TOutlookBar::ActivePage() const { return Page(m_active); }

void TOutlookBar::SetActivePage(QWidget *page) {
  const int i = IndexOf(page);
  if (i < 0)
    return;
  m_active = i;
  layoutPages();
}

void TOutlookBar::layoutPages() {
  for (int i = 0; i < Count(); ++i) {
    const Entry &e = m_pages[size_t(i)];
    e.button->setVisible(e.visible);
    e.button->setDown(i == m_active);
    e.page->setVisible(e.visible && i == m_active);
  }
  // The stretch takes the room only when no page is shown.
  const bool pageShown = m_active >= 0 && m_pages[size_t(m_active)].visible;
  m_layout->setStretch(m_layout->count() - 1, pageShown ? 0 : 1);
}
