/*
 * Turns a flat dataset, whose rows name their own key and their parent's, into a tree for a view.
 * Nodes in m_nodes stand for list rows, and a model index carries its node's number, which leads
 * to the list row, parent and children without a search. The dataset's signals keep the tree in
 * step: a row that fits is added or shown again in place, and Rebuild does the rest. Children can
 * also be read by a callback when a node is opened. While the model changes the list itself it
 * raises m_quiet, so that those changes do not rebuild the tree.
 */
#include "KeyTreeModel.h"

#include "ConstraintText.h"
#include "DataSet.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "Field.h"
#include "MessageService.h"
#include "Money.h"

#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QTreeView>
#include <algorithm>

TKeyTreeModel::TKeyTreeModel(TKeyTreeDecl decl, QObject *parent)
    : QAbstractItemModel(parent), m_decl(std::move(decl)), m_list(m_decl.List) {
  if (m_list) {
    // A list read afresh has none of the children read before.
    connect(m_list, &TDataSet::dataSetReset, this, [this] {
      if (m_quiet == 0)
        m_read.clear();
      listChanged();
    });
    // A row appended joins the tree when it is posted, with its key and
    // parent known.
    connect(m_list, &TDataSet::rowInserted, this, [this](int row) {
      if (m_quiet != 0)
        return;
      // An append still being entered waits in m_posting. Other rows are offered to rowAdded at
      // once, which refuses one put in the middle, as the list rows held by the later nodes would
      // be out by one.
      if (row == m_list->RecordCount() - 1 && m_list->State() == TDataSetState::dsInsert)
        m_posting = row;
      else if (!rowAdded(row))
        Rebuild();
    });
    connect(m_list, &TDataSet::rowRemoved, this, [this](int row) {
      // The waiting row went away before it was posted, and no node was made for it, so the tree
      // stands as it is.
      if (row == m_posting)
        m_posting = -1;
      else
        listChanged();
    });
    connect(m_list, &TDataSet::rowChanged, this, [this](int row) {
      if (m_quiet != 0 || (row == m_posting && m_list->State() == TDataSetState::dsInsert))
        return;
      const bool added = row == m_posting;
      m_posting = -1;
      if (!(added ? rowAdded(row) : rowChangedInPlace(row)))
        Rebuild();
    });
  }
  Rebuild();
}

void TKeyTreeModel::listChanged() {
  if (m_quiet == 0)
    Rebuild();
}

// Nodes dropped by readAgain stay in m_nodes with a ListRow of -1 and are passed over. Of several
// rows with one key, the first node is found.
int TKeyTreeModel::nodeOfKey(const QString &key) const {
  for (size_t n = 0; n < m_nodes.size(); ++n)
    if (m_nodes[n].ListRow >= 0 && keyText(int(n)) == key)
      return int(n);
  return -1;
}

// Gives -1, which stands for the root level, both for a null parent and for a parent key that no
// node has.
int TKeyTreeModel::parentNodeOfRow(int row) const {
  const TField *parent = m_list->FindField(m_decl.ParentField);
  const QVariant up = parent ? m_list->ValueAt(row, parent->Index()) : QVariant();
  return up.isNull() ? -1 : nodeOfKey(up.toString());
}

// A root naming the key as its parent came before its parent.
bool TKeyTreeModel::aRootNames(const QString &key) const {
  const TField *parent = m_list->FindField(m_decl.ParentField);
  for (const int root : m_roots)
    if (m_list->ValueAt(m_nodes[size_t(root)].ListRow, parent->Index()).toString() == key)
      return true;
  return false;
}

// A row appended under a node or as a root joins the tree where it is, so
// that the view keeps its open nodes; anything else builds the tree again.
bool TKeyTreeModel::rowAdded(int row) {
  const TField *key = m_list->FindField(m_decl.KeyField);
  if (!key || !m_list->FindField(m_decl.ParentField) || row != m_list->RecordCount() - 1)
    return false;
  const QString added = m_list->ValueAt(row, key->Index()).toString();
  // A second row with the same key, or a root that has been waiting for this key, may change where
  // other rows hang, which an insertion alone cannot show.
  if (nodeOfKey(added) >= 0 || aRootNames(added))
    return false;
  const int upNode = parentNodeOfRow(row);
  std::vector<int> &siblings = upNode < 0 ? m_roots : m_nodes[size_t(upNode)].Children;
  const int place = int(siblings.size());
  beginInsertRows(indexOfNode(upNode), place, place);
  // siblings may refer into m_nodes, so it is filled before push_back can move the nodes. The new
  // node's number is the size before the push.
  siblings.push_back(int(m_nodes.size()));
  m_nodes.push_back({row, upNode, place, {}});
  endInsertRows();
  return true;
}

// A row changed that keeps its key and parent is shown again in place.
bool TKeyTreeModel::rowChangedInPlace(int row) {
  const TField *parent = m_list->FindField(m_decl.ParentField);
  int node = -1;
  for (size_t n = 0; n < m_nodes.size() && node < 0; ++n)
    if (m_nodes[n].ListRow == row)
      node = int(n);
  if (!parent || node < 0)
    return false;
  const QString key = keyText(node);
  for (const int child : m_nodes[size_t(node)].Children)
    if (m_list->ValueAt(m_nodes[size_t(child)].ListRow, parent->Index()).toString() != key)
      return false;
  // The key must not have become one that a root names, nor a duplicate of an earlier node's, and
  // the parent must be the same node as before.
  if (aRootNames(key) || parentNodeOfRow(row) != m_nodes[size_t(node)].Parent || nodeOfKey(key) != node)
    return false;
  const QModelIndex at = indexOfNode(node);
  Q_EMIT dataChanged(at, at.siblingAtColumn(columnCount() - 1));
  return true;
}

void TKeyTreeModel::AppendNode(std::initializer_list<std::pair<QString, QVariant>> values) {
  m_list->Append();
  for (const auto &[field, value] : values)
    m_list->FieldByName(field).SetValue(value);
  m_list->Post();
}

void TKeyTreeModel::Rebuild() {
  beginResetModel();
  // m_read survives a rebuild, so nodes read before are not read again just because the tree was
  // built anew. m_open and m_stale go by node number, and the numbers are given out afresh here,
  // so they cannot be kept.
  m_nodes.clear();
  m_roots.clear();
  // The view closes every node on a reset.
  m_posting = -1;
  m_open.clear();
  m_stale.clear();
  if (m_list && m_list->Active()) {
    const TField *key = m_list->FindField(m_decl.KeyField);
    const TField *parent = m_list->FindField(m_decl.ParentField);
    const int rows = key && parent ? m_list->RecordCount() : 0;
    QHash<QString, int> nodeOfKey;
    // Node n stands for list row n right after a rebuild. Later removals break this, so ListRow
    // must be used to get from a node to its row.
    m_nodes.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
      m_nodes[size_t(row)].ListRow = row;
      nodeOfKey.insert(m_list->ValueAt(row, key->Index()).toString(), row);
    }
    for (int row = 0; row < rows; ++row) {
      const QVariant up = m_list->ValueAt(row, parent->Index());
      const auto found = up.isNull() ? nodeOfKey.constEnd() : nodeOfKey.constFind(up.toString());
      m_nodes[size_t(row)].Parent = found == nodeOfKey.constEnd() ? -1 : *found;
    }
    // A row that is its own ancestor would hang the tree: the first of each
    // such ring becomes a root, and the others hang under it.
    for (int row = 0; row < rows; ++row)
      for (int up = m_nodes[size_t(row)].Parent, steps = 0; up >= 0 && steps <= rows;
           up = m_nodes[size_t(up)].Parent, ++steps)
        if (up == row) {
          // With 0 under 1, 1 under 2 and 2 under 0, row 0 meets itself at the third step and
          // becomes the root; 2 then hangs under it and 1 under 2. A row that only hangs below a
          // ring never meets itself, and the limit on steps ends its walk.
          m_nodes[size_t(row)].Parent = -1;
          break;
        }
    for (int row = 0; row < rows; ++row) {
      std::vector<int> &siblings =
          m_nodes[size_t(row)].Parent < 0 ? m_roots : m_nodes[size_t(m_nodes[size_t(row)].Parent)].Children;
      m_nodes[size_t(row)].Place = int(siblings.size());
      siblings.push_back(row);
    }
  }
  endResetModel();
}

const std::vector<int> &TKeyTreeModel::childrenOf(int node) const {
  return node < 0 ? m_roots : m_nodes[size_t(node)].Children;
}

QModelIndex TKeyTreeModel::index(int row, int column, const QModelIndex &parent) const {
  const int up = parent.isValid() ? int(parent.internalId()) : -1;
  const std::vector<int> &children = childrenOf(up);
  if (row < 0 || row >= int(children.size()) || column < 0 || column >= columnCount())
    return {};
  return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex TKeyTreeModel::parent(const QModelIndex &child) const {
  if (!child.isValid())
    return {};
  const int up = m_nodes[size_t(child.internalId())].Parent;
  if (up < 0)
    return {};
  return createIndex(m_nodes[size_t(up)].Place, 0, quintptr(up));
}

int TKeyTreeModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid() && parent.column() != 0)
    return 0;
  return int(childrenOf(parent.isValid() ? int(parent.internalId()) : -1).size());
}

int TKeyTreeModel::columnCount(const QModelIndex &) const {
  return std::max({1, int(m_decl.TextFields.size()), int(m_decl.Captions.size())});
}

int TKeyTreeModel::ListRowOf(const QModelIndex &index) const {
  return index.isValid() ? m_nodes[size_t(index.internalId())].ListRow : -1;
}

QVariant TKeyTreeModel::KeyOf(const QModelIndex &index) const {
  const int row = ListRowOf(index);
  const TField *key = m_list && row >= 0 ? m_list->FindField(m_decl.KeyField) : nullptr;
  return key ? m_list->ValueAt(row, key->Index()) : QVariant();
}

QModelIndex TKeyTreeModel::IndexOf(const QVariant &key) const {
  const TField *field = m_list && m_list->Active() ? m_list->FindField(m_decl.KeyField) : nullptr;
  if (!field || key.isNull())
    return {};
  for (size_t n = 0; n < m_nodes.size(); ++n)
    if (m_nodes[n].ListRow >= 0 && m_list->ValueAt(m_nodes[n].ListRow, field->Index()).toString() == key.toString())
      return createIndex(m_nodes[n].Place, 0, quintptr(n));
  return {};
}

QVariant TKeyTreeModel::data(const QModelIndex &index, int role) const {
  const int row = ListRowOf(index);
  if (row < 0 || !m_list || row >= m_list->RecordCount())
    return {};
  if (role == Qt::UserRole)
    return KeyOf(index);
  if (role == Qt::ToolTipRole) {
    const TField *tip = m_decl.TipField.isEmpty() ? nullptr : m_list->FindField(m_decl.TipField);
    return tip ? QVariant(m_list->DisplayTextAt(row, tip->Index())) : QVariant();
  }
  if (role == Qt::CheckStateRole && index.column() == 0 && !m_decl.CheckField.isEmpty())
    return IsTicked(index) ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::DecorationRole && index.column() == 0 && m_decl.Icon)
    return m_decl.Icon(row, IsOpen(index));
  if (role == Qt::BackgroundRole && m_decl.Background) {
    const QColor colour = m_decl.Background(row, index.column());
    return colour.isValid() ? QVariant(colour) : QVariant();
  }
  if (role == Qt::DisplayRole && m_decl.Text) {
    // A null string from the callback leaves the cell to its field; an empty one that is not null
    // is shown as empty.
    const QString text = m_decl.Text(row, index.column());
    if (!text.isNull())
      return text;
  }
  if (role == Qt::DecorationRole && index.column() == 0 && !m_decl.LevelIcons.empty()) {
    size_t depth = 0;
    for (int up = m_nodes[size_t(index.internalId())].Parent; up >= 0; up = m_nodes[size_t(up)].Parent)
      ++depth;
    // Levels deeper than the list share its last icon: with two icons a root gets the first, and
    // nodes at depth 1, 2 or 3 get the second.
    return m_decl.LevelIcons[std::min(depth, m_decl.LevelIcons.size() - 1)];
  }
  const TKeyTreeColumnLook *look =
      index.column() < int(m_decl.Looks.size()) ? &m_decl.Looks[size_t(index.column())] : nullptr;
  if (role == Qt::TextAlignmentRole)
    return look && look->Alignment ? QVariant(int(look->Alignment)) : QVariant();
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  if (index.column() >= int(m_decl.TextFields.size()))
    return {};
  const TField *field = m_list->FindField(m_decl.TextFields[index.column()]);
  if (!field)
    return {};
  const QVariant value = m_list->ValueAt(row, field->Index());
  if (role == Qt::EditRole)
    return value;
  if (look && look->Money && !value.isNull()) {
    bool money = false;
    const QVariant amount = ConvertForField(value, TFieldType::ftCurrency, &money);
    if (money)
      return FormatCurrencyAmount(amount.value<TMoney>(), QLocale::system());
  }
  if (QString date = DateCellText(value, field->DataType(), field->DatesOnly); !date.isNull())
    return date;
  return m_list->DisplayTextAt(row, field->Index());
}

QVariant TKeyTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
    return {};
  if (section < int(m_decl.Captions.size()))
    return m_decl.Captions[section];
  return section < int(m_decl.TextFields.size()) ? QVariant(m_decl.TextFields[section]) : QVariant();
}

QModelIndex TKeyTreeModel::indexOfNode(int node) const {
  return node < 0 ? QModelIndex() : createIndex(m_nodes[size_t(node)].Place, 0, quintptr(node));
}

QString TKeyTreeModel::keyText(int node) const {
  const TField *key = m_list ? m_list->FindField(m_decl.KeyField) : nullptr;
  return key ? m_list->ValueAt(m_nodes[size_t(node)].ListRow, key->Index()).toString() : QString();
}

bool TKeyTreeModel::mayHaveUnread(int node) const {
  if (!m_decl.ReadChildren || node < 0 || !m_nodes[size_t(node)].Children.empty() || m_read.contains(keyText(node)))
    return false;
  const TField *flag = m_decl.HasChildrenField.isEmpty() ? nullptr : m_list->FindField(m_decl.HasChildrenField);
  // Without the flag field a node is taken to have children until a reading shows otherwise.
  return !flag || m_list->ValueAt(m_nodes[size_t(node)].ListRow, flag->Index()).toBool();
}

bool TKeyTreeModel::hasChildren(const QModelIndex &parent) const {
  if (parent.isValid() && parent.column() != 0)
    return false;
  const int node = parent.isValid() ? int(parent.internalId()) : -1;
  // rowCount counts only the children in the tree; this also answers yes for a node that may have
  // unread ones, so the view draws an expander to open.
  return !childrenOf(node).empty() || mayHaveUnread(node);
}

bool TKeyTreeModel::canFetchMore(const QModelIndex &parent) const {
  return parent.isValid() && parent.column() == 0 && mayHaveUnread(int(parent.internalId()));
}

void TKeyTreeModel::fetchMore(const QModelIndex &parent) {
  if (!canFetchMore(parent))
    return;
  const int node = int(parent.internalId());
  // Entered before the reading, so that a reading that fails, or a call that comes in while it
  // runs, does not start another one.
  m_read.insert(keyText(node));
  const int before = m_list->RecordCount();
  bool strays = false;
  {
    // The rows the callback appends are put into the tree together below; without m_quiet they
    // would also go through the signal handlers one by one and join it twice.
    ++m_quiet;
    const auto loud = qScopeGuard([this] { --m_quiet; });
    try {
      m_decl.ReadChildren(KeyOf(parent));
    } catch (const Exception &e) {
      // Opened by the view, with no caller to hand the error to.
      MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    }
  }
  const int after = m_list->RecordCount();
  const TField *up = m_list->FindField(m_decl.ParentField);
  // Rows past the old count are taken as the new children, provided each names this node as its
  // parent; one that does not sends the whole list through Rebuild.
  for (int row = before; row < after && !strays; ++row)
    strays = !up || m_list->ValueAt(row, up->Index()).toString() != keyText(node);
  if (strays || after < before) {
    Rebuild();
    return;
  }
  if (after == before) {
    // Nothing below it after all: the view drops its expander.
    Q_EMIT dataChanged(parent, parent);
    return;
  }
  const int first = int(m_nodes[size_t(node)].Children.size());
  // From 10 rows to 13 with no children yet, first is 0 and the last place is 0 + 13 - 10 - 1 = 2.
  // Rows that arrived before a reading failed join as well.
  beginInsertRows(parent, first, first + after - before - 1);
  for (int row = before; row < after; ++row) {
    const int added = int(m_nodes.size());
    m_nodes.push_back({row, node, first + row - before, {}});
    m_nodes[size_t(node)].Children.push_back(added);
  }
  endInsertRows();
}

void TKeyTreeModel::ShowIn(QTreeView *view) {
  view->setModel(this);
  connect(view, &QTreeView::expanded, this, &TKeyTreeModel::opened);
  connect(view, &QTreeView::collapsed, this, &TKeyTreeModel::closed);
}

bool TKeyTreeModel::IsOpen(const QModelIndex &index) const {
  return index.isValid() && m_open.contains(int(index.internalId()));
}

void TKeyTreeModel::opened(const QModelIndex &index) {
  if (!index.isValid() || index.model() != this)
    return;
  const int node = int(index.internalId());
  m_open.insert(node);
  // Read at once, not when the view next lays itself out; children put in
  // by hand before a first reading do not stand for it.
  if (m_stale.contains(node) || (m_decl.ReadOnEveryOpening && !m_read.contains(keyText(node)))) {
    m_stale.remove(node);
    readAgain(node);
  } else {
    fetchMore(index);
  }
  const QModelIndex at = indexOfNode(node);
  Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
}

void TKeyTreeModel::closed(const QModelIndex &index) {
  if (!index.isValid() || index.model() != this)
    return;
  const int node = int(index.internalId());
  m_open.remove(node);
  // The children stay in the tree while the node is closed; m_stale only notes that the next
  // opening must read them again.
  if (m_decl.ReadOnEveryOpening && m_read.contains(keyText(node)))
    m_stale.insert(node);
  Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
}

// Drops the node's children and all below them from the tree and the list,
// then reads its children as on a first opening.
void TKeyTreeModel::readAgain(int node) {
  const QModelIndex at = indexOfNode(node);
  std::vector<int> gone;
  // Walks the whole subtree with a list of nodes still to visit, as grandchildren and deeper rows
  // must leave the dataset too.
  for (std::vector<int> next = m_nodes[size_t(node)].Children; !next.empty();) {
    const int below = next.back();
    next.pop_back();
    gone.push_back(below);
    next.insert(next.end(), m_nodes[size_t(below)].Children.begin(), m_nodes[size_t(below)].Children.end());
  }
  if (!gone.empty()) {
    beginRemoveRows(at, 0, int(m_nodes[size_t(node)].Children.size()) - 1);
    std::vector<int> rows;
    for (const int below : gone) {
      // keyText reads the key from the list, so this must come before ListRow is cleared and
      // before the rows are deleted.
      m_read.remove(keyText(below));
      m_open.remove(below);
      m_stale.remove(below);
      rows.push_back(m_nodes[size_t(below)].ListRow);
      m_nodes[size_t(below)].ListRow = -1;
    }
    std::sort(rows.begin(), rows.end());
    {
      ++m_quiet;
      const auto loud = qScopeGuard([this] { --m_quiet; });
      // From the last row up, so that a deletion does not shift the rows still to go. Record
      // numbers start at 1, rows at 0.
      for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        m_list->SetRecNo(*row + 1);
        m_list->Delete();
      }
    }
    // Each remaining row moves up by the number of deleted rows before it: with rows 3 and 5 gone,
    // 7 becomes 5, 4 becomes 3 and 2 stays. Dropped nodes are not erased, as that would renumber
    // the nodes that live indexes point to.
    for (TNode &kept : m_nodes)
      if (kept.ListRow >= 0)
        kept.ListRow -= int(std::lower_bound(rows.begin(), rows.end(), kept.ListRow) - rows.begin());
    m_nodes[size_t(node)].Children.clear();
    endRemoveRows();
  }
  // fetchMore passes over a node that has children or is in m_read; both are cleared by now.
  m_read.remove(keyText(node));
  fetchMore(at);
}

// Follows the keys down from the roots, reading each level on the way, and returns the deepest
// node found, or an invalid index when the first key is no root. The children of the last key's
// node are not read.
QModelIndex TKeyTreeModel::OpenPath(const QVariantList &keys) {
  QModelIndex found;
  for (const QVariant &key : keys) {
    const std::vector<int> &candidates = childrenOf(found.isValid() ? int(found.internalId()) : -1);
    QModelIndex step;
    for (const int node : candidates)
      if (keyText(node) == key.toString())
        step = indexOfNode(node);
    if (!step.isValid())
      break;
    found = step;
    if (&key != &keys.back())
      fetchMore(found);
  }
  return found;
}

bool TKeyTreeModel::IsTicked(const QModelIndex &index) const {
  const int row = ListRowOf(index);
  const TField *check = m_list && row >= 0 ? m_list->FindField(m_decl.CheckField) : nullptr;
  return check && m_list->ValueAt(row, check->Index()).toBool();
}

QVariantList TKeyTreeModel::TickedKeys() const {
  QVariantList keys;
  const TField *check = m_list ? m_list->FindField(m_decl.CheckField) : nullptr;
  const TField *key = m_list ? m_list->FindField(m_decl.KeyField) : nullptr;
  if (!check || !key || !m_list->Active())
    return keys;
  // Goes by the list, not the tree, so the keys come in list order whatever is open.
  for (int row = 0; row < m_list->RecordCount(); ++row)
    if (m_list->ValueAt(row, check->Index()).toBool())
      keys << m_list->ValueAt(row, key->Index());
  return keys;
}

void TKeyTreeModel::tick(int node, bool ticked) {
  // SetTicked has checked that the field exists and holds m_quiet, so the posts below are ignored
  // by the rowChanged handler; the view learns of the tick from the dataChanged here.
  TField &check = m_list->FieldByName(m_decl.CheckField);
  const int row = m_nodes[size_t(node)].ListRow;
  if (m_list->ValueAt(row, check.Index()).toBool() != ticked) {
    if (m_list->RecNo() != row + 1)
      m_list->SetRecNo(row + 1);
    m_list->Edit();
    check.SetValue(ticked);
    m_list->Post();
    const QModelIndex at = indexOfNode(node);
    Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
  }
  // Children are gone through even when this node had the value already, so a mixed branch ends up
  // alike. Children not yet read are not reached.
  if (m_decl.TickChildren)
    for (const int child : std::vector<int>(m_nodes[size_t(node)].Children))
      tick(child, ticked);
}

bool TKeyTreeModel::SetTicked(const QModelIndex &index, bool ticked) {
  if (!index.isValid() || m_decl.CheckField.isEmpty() || !m_list || !m_list->FindField(m_decl.CheckField))
    return false;
  ++m_quiet;
  const auto loud = qScopeGuard([this] { --m_quiet; });
  tick(int(index.internalId()), ticked);
  return true;
}

Qt::ItemFlags TKeyTreeModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags flags = QAbstractItemModel::flags(index);
  if (index.isValid() && index.column() == 0 && !m_decl.CheckField.isEmpty())
    flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool TKeyTreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::CheckStateRole || index.column() != 0)
    return false;
  try {
    return SetTicked(index, value.toInt() == Qt::Checked);
  } catch (const EAbort &) {
    // EAbort ends the edit without a message; other errors are shown here, since the view that
    // calls setData learns only true or false.
    return false;
  } catch (const Exception &e) {
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return false;
  }
}
