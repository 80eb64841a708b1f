#include "KeyTreeModel.h"

#include "ConstraintText.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QHash>
#include <QScopeGuard>

TKeyTreeModel::TKeyTreeModel(TKeyTreeDecl decl, QObject *parent)
    : QAbstractItemModel(parent), m_decl(std::move(decl)), m_list(m_decl.List) {
  if (m_list) {
    const auto again = [this] { listChanged(); };
    // A list read afresh has none of the children read before.
    connect(m_list, &TDataSet::dataSetReset, this, [this] {
      if (m_quiet == 0)
        m_read.clear();
      listChanged();
    });
    connect(m_list, &TDataSet::rowInserted, this, again);
    connect(m_list, &TDataSet::rowRemoved, this, again);
    connect(m_list, &TDataSet::rowChanged, this, again);
  }
  Rebuild();
}

void TKeyTreeModel::listChanged() {
  if (m_quiet == 0)
    Rebuild();
}

void TKeyTreeModel::Rebuild() {
  beginResetModel();
  m_nodes.clear();
  m_roots.clear();
  if (m_list && m_list->Active()) {
    const TField *key = m_list->FindField(m_decl.KeyField);
    const TField *parent = m_list->FindField(m_decl.ParentField);
    const int rows = key && parent ? m_list->RecordCount() : 0;
    QHash<QString, int> nodeOfKey;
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

int TKeyTreeModel::columnCount(const QModelIndex &) const { return std::max<int>(1, int(m_decl.TextFields.size())); }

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
    if (m_list->ValueAt(m_nodes[n].ListRow, field->Index()).toString() == key.toString())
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
  if (role == Qt::DecorationRole && index.column() == 0 && !m_decl.LevelIcons.empty()) {
    size_t depth = 0;
    for (int up = m_nodes[size_t(index.internalId())].Parent; up >= 0; up = m_nodes[size_t(up)].Parent)
      ++depth;
    return m_decl.LevelIcons[std::min(depth, m_decl.LevelIcons.size() - 1)];
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  if (index.column() >= int(m_decl.TextFields.size()))
    return {};
  const TField *field = m_list->FindField(m_decl.TextFields[index.column()]);
  if (!field)
    return {};
  return role == Qt::DisplayRole ? QVariant(m_list->DisplayTextAt(row, field->Index()))
                                 : m_list->ValueAt(row, field->Index());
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
  return !flag || m_list->ValueAt(m_nodes[size_t(node)].ListRow, flag->Index()).toBool();
}

bool TKeyTreeModel::hasChildren(const QModelIndex &parent) const {
  if (parent.isValid() && parent.column() != 0)
    return false;
  const int node = parent.isValid() ? int(parent.internalId()) : -1;
  return !childrenOf(node).empty() || mayHaveUnread(node);
}

bool TKeyTreeModel::canFetchMore(const QModelIndex &parent) const {
  return parent.isValid() && parent.column() == 0 && mayHaveUnread(int(parent.internalId()));
}

void TKeyTreeModel::fetchMore(const QModelIndex &parent) {
  if (!canFetchMore(parent))
    return;
  const int node = int(parent.internalId());
  m_read.insert(keyText(node));
  const int before = m_list->RecordCount();
  bool strays = false;
  {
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
  beginInsertRows(parent, first, first + after - before - 1);
  for (int row = before; row < after; ++row) {
    const int added = int(m_nodes.size());
    m_nodes.push_back({row, node, first + row - before, {}});
    m_nodes[size_t(node)].Children.push_back(added);
  }
  endInsertRows();
}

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
  for (int row = 0; row < m_list->RecordCount(); ++row)
    if (m_list->ValueAt(row, check->Index()).toBool())
      keys << m_list->ValueAt(row, key->Index());
  return keys;
}

void TKeyTreeModel::tick(int node, bool ticked) {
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
    return false;
  } catch (const Exception &e) {
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return false;
  }
}
