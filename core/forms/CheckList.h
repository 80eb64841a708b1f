#pragma once

// A check-box list of a lookup's entries whose ticks are the rows of a link
// dataset: one node per entry (its text, " (Inactive)" for inactive ones),
// ticked when the link dataset has a row with that entry's key. Ticking
// appends and posts a link row, unticking deletes it; both only outside
// browse, and never for an inactive entry. A form adds its own refusals
// (rights) through MayChange.

#include <QObject>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDataSet;

struct TCheckListDecl {
  QString Name{};
  // The entries: key, text and inactive flag fields.
  TDataSet *Entries = nullptr;
  QString EntryKey{};
  QString EntryText{};
  // The links: their table (for new keys), key, parent and entry fields.
  TDataSet *Links = nullptr;
  QString LinkTable{};
  QString LinkKey{};
  QString LinkParent{};
  // The parent's key for a new link.
  std::function<QVariant()> Parent{};
  // Whether changes are possible now (the form's state).
  std::function<bool()> Editing{};
  // The form's own check of a change; false refuses it (it says why).
  std::function<bool(bool ticking)> MayChange{};
};

class TCheckList : public QObject {
  Q_OBJECT
public:
  TCheckList(QWidget *owner, TCheckListDecl decl);

  QTreeWidget *Tree = nullptr;
  // The entries and links it shows.
  TDataSet *Entries() const { return m_decl.Entries; }
  TDataSet *Links() const { return m_decl.Links; }
  // Rebuilds the nodes from the entries, then the ticks.
  void BuildNodes();
  // The ticks from the links.
  void ShowTicks();
  // Ticks or unticks the node of an entry as the user would; false when
  // the change was refused.
  bool SetTicked(const QVariant &entryKey, bool ticked);
  bool IsTicked(const QVariant &entryKey) const;

private:
  void nodeChanged(QTreeWidgetItem *node);
  bool change(QTreeWidgetItem *node, bool ticking);
  QTreeWidgetItem *nodeOf(const QVariant &entryKey) const;
  TCheckListDecl m_decl;
  bool m_filling = false;
};
