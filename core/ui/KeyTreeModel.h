#pragma once

// A tree over a list whose rows name their parent by key (a parent-keyed
// list): a row whose parent is empty or not in the list is a root. The
// tree follows the list: it is built again when the list is read again or
// a row is removed; a row appended or changed in place joins or shows again
// where it is, so that the view keeps its open nodes.
//
// A tree too large to read whole reads a node's children when the node is
// first opened (ReadChildren); its check boxes are a boolean field of the
// list (CheckField), written inside the list's edit like any other field.
//
// A tree whose children change under it (another user stores a document)
// reads a node's children again each time the node is opened; it follows
// the view's openings through ShowIn, which its open/closed icons need too.

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QTreeView;
class TDataSet;

// How a column of a tree shows its field.
struct TKeyTreeColumnLook {
  // Empty: the view's own.
  Qt::Alignment Alignment{};
  // A money field shown as the machine's locale writes currency (its
  // symbol, negatives in parentheses), as the program's amounts show.
  bool Money = false;
};

struct TKeyTreeDecl {
  TDataSet *List = nullptr;
  QString KeyField{};
  QString ParentField{};
  // The fields shown, one column each; the first is the tree's.
  QStringList TextFields{};
  QStringList Captions{};
  // Reads the children of the node of this key the first time it is
  // opened, appending them to the end of the list. Until then a node shows
  // that it can be opened when HasChildrenField is true (every node does
  // when no such field is named); a node whose children the list holds
  // already has nothing to read.
  std::function<void(const QVariant &key)> ReadChildren{};
  QString HasChildrenField{};
  // The icon of a node by its depth (roots first); the last one serves the
  // levels below.
  std::vector<QIcon> LevelIcons{};
  // Reads a node's children on each opening, dropping those read before or
  // appended since.
  bool ReadOnEveryOpening = false;
  // A node's icon from its list row and whether it is open; it takes the
  // place of LevelIcons.
  std::function<QIcon(int row, bool open)> Icon{};
  // A node's text and background colour in a column, from its list row:
  // for columns worked out rather than read and rows marked apart. A null
  // text shows the column's field; an invalid colour the view's own.
  std::function<QString(int row, int column)> Text{};
  std::function<QColor(int row, int column)> Background{};
  // Each column's look, in column order; the columns past them show their
  // field's text as the view places it.
  std::vector<TKeyTreeColumnLook> Looks{};
  // A field shown as the node's tooltip.
  QString TipField{};
  // A boolean field shown as the node's check box; ticking writes it.
  QString CheckField{};
  // Ticking or unticking a node does the same to every node below it.
  bool TickChildren = false;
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
  // Appends a row of these field values to the list.
  void AppendNode(std::initializer_list<std::pair<QString, QVariant>> values);
  // Shows the tree in the view, following its openings and closings.
  void ShowIn(QTreeView *view);
  bool IsOpen(const QModelIndex &index) const;
  // Follows keys from a root down, reading each node's children on the
  // way as opening it would: the node of the last key, or of the last key
  // found when the path breaks off (invalid when the first is not a root).
  QModelIndex OpenPath(const QVariantList &keys);
  // Ticks or unticks the node (and those below it where the tree says so);
  // false when the tree has no check boxes or the node is none.
  bool SetTicked(const QModelIndex &index, bool ticked);
  bool IsTicked(const QModelIndex &index) const;
  // The keys of the ticked nodes, in list order.
  QVariantList TickedKeys() const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  bool hasChildren(const QModelIndex &parent = {}) const override;
  bool canFetchMore(const QModelIndex &parent) const override;
  void fetchMore(const QModelIndex &parent) override;

private:
  struct TNode {
    int ListRow = -1; // -1: dropped when its parent was read again
    int Parent = -1; // node number; -1: a root
    int Place = 0;   // among its parent's children
    std::vector<int> Children;
  };
  const std::vector<int> &childrenOf(int node) const;
  QModelIndex indexOfNode(int node) const;
  QString keyText(int node) const;
  bool mayHaveUnread(int node) const;
  void listChanged();
  int nodeOfKey(const QString &key) const;
  int parentNodeOfRow(int row) const;
  bool aRootNames(const QString &key) const;
  bool rowAdded(int row);
  bool rowChangedInPlace(int row);
  void tick(int node, bool ticked);
  void opened(const QModelIndex &index);
  void closed(const QModelIndex &index);
  void readAgain(int node);

  TKeyTreeDecl m_decl;
  QPointer<TDataSet> m_list;
  std::vector<TNode> m_nodes;
  std::vector<int> m_roots;
  // Nodes whose children have been read, by key, so that a rebuild for a
  // row changed does not read them again; a list read afresh forgets them.
  QSet<QString> m_read;
  // Open nodes, and those closed since their children were read.
  QSet<int> m_open;
  QSet<int> m_stale;
  // The row being appended; -1 for none.
  int m_posting = -1;
  // The tree changes the list itself and follows it without a rebuild.
  int m_quiet = 0;
};
