#include "KeyTreeModel.h"

#include "DataSet.h"

#include <QHash>

TKeyTreeModel::TKeyTreeModel(TKeyTreeDecl decl, QObject *parent)
    : QAbstractItemModel(parent), m_decl(std::move(decl)), m_list(m_decl.List) {
  if (m_list) {
    const auto again = [this] { Rebuild(); };
    connect(m_list, &TDataSet::dataSetReset, this, again);
    connect(m_list, &TDataSet::rowInserted, this, again);
    connect(m_list, &TDataSet::rowRemoved, this, again);
    connect(m_list, &TDataSet::rowChanged, this, again);
  }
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
