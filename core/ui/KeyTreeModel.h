#pragma once

// A tree over a list whose rows name their parent by key (a parent-keyed
// list): a row whose parent is empty or not in the list is a root. The
// tree follows the list: it is built again when the list is read again or
// a row is added, changed or removed.

#include <QAbstractItemModel>
#include <QPointer>
#include <QVariant>
#include <vector>

class TDataSet;

struct TKeyTreeDecl {
  TDataSet *List = nullptr;
  QString KeyField{};
  QString ParentField{};
  // The fields shown, one column each; the first is the tree's.
  QStringList TextFields{};
  QStringList Captions{};
};

class TKeyTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TKeyTreeModel(TKeyTreeDecl decl, QObject *parent = nullptr);

  // The key of a node (Qt::UserRole of its cells too); null for none.
  QVariant KeyOf(const QModelIndex &index) const;
  // The node of a key; invalid when the list has none.
  QModelIndex IndexOf(const QVariant &key) const;
  // The list row of a node; -1 for none.
  int ListRowOf(const QModelIndex &index) const;
  void Rebuild();

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  struct TNode {
    int ListRow = -1;
    int Parent = -1; // node number; -1: a root
    int Place = 0;   // among its parent's children
    std::vector<int> Children;
  };
  const std::vector<int> &childrenOf(int node) const;

  TKeyTreeDecl m_decl;
  QPointer<TDataSet> m_list;
  std::vector<TNode> m_nodes;
  std::vector<int> m_roots;
};
