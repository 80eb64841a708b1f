/*
 * Shows lookup entries as check boxes and turns each tick into a row of a link dataset. BuildNodes
 * makes the nodes when the entries open, and ShowTicks sets their boxes from the links. A change
 * of a box, by the user or through SetTicked, arrives in nodeChanged, which lets change write the
 * links and puts the box back when that fails. m_filling separates the two directions: while it is
 * true, changes of the nodes are the list's own and write nothing.
 */
#include "CheckList.h"

#include "ChildList.h"
#include "DMMain.h"
#include "DataSet.h"
#include "FormActions.h"

#include <QTreeWidget>

namespace {

// Each node carries its entry's key and inactive flag, so a tick can be handled without moving the
// entries dataset.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kInActiveRole = Qt::UserRole + 1;

} // namespace

TCheckList::TCheckList(QWidget *owner, TCheckListDecl decl) : QObject(owner), m_decl(std::move(decl)) {
  Tree = new QTreeWidget(owner);
  Tree->setObjectName(m_decl.Name);
  Tree->setHeaderHidden(true);
  Tree->setRootIsDecorated(false);
  connect(Tree, &QTreeWidget::itemChanged, this, &TCheckList::nodeChanged);
  // Entries read late (with their page) show when they come.
  ChainEvent(m_decl.Entries->AfterOpen, [this](TDataSet &) { BuildNodes(); });
}

void TCheckList::BuildNodes() {
  // Creating nodes and setting their boxes fires itemChanged; without the flag, filling the list
  // would be taken for ticks and unticks and would change link rows.
  m_filling = true;
  Tree->clear();
  TDataSet &entries = *m_decl.Entries;
  if (entries.Active()) {
    entries.DisableControls();
    for (entries.First(); !entries.Eof(); entries.Next()) {
      // FindField is used because the InActive field is optional: entries without it all count as
      // active.
      const TField *inactive = entries.FindField(u"InActive");
      const bool isInactive = inactive && inactive->AsBoolean();
      QString text = entries.FieldByName(m_decl.EntryText).AsString();
      if (isInactive)
        text += QStringLiteral(" (Inactive)");
      auto *node = new QTreeWidgetItem(Tree, {text});
      node->setData(0, kKeyRole, entries.FieldByName(m_decl.EntryKey).Value());
      node->setData(0, kInActiveRole, isInactive);
      node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
      node->setCheckState(0, Qt::Unchecked);
    }
    entries.First();
    entries.EnableControls();
  }
  m_filling = false;
  ShowTicks();
}

void TCheckList::ShowTicks() {
  m_filling = true;
  TDataSet &links = *m_decl.Links;
  // With the links closed the column is -1, the inner loop never runs and every box is cleared.
  // With link rows for entries 3 and 7, those nodes are ticked, while node 5 is compared with both
  // rows and stays clear. ValueAt reads by row number, so the links' current row does not move.
  const int entry = links.Active() ? links.FieldByName(m_decl.EntryKey).Index() : -1;
  for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *node = Tree->topLevelItem(i);
    bool ticked = false;
    for (int r = 0; entry >= 0 && r < links.RecordCount() && !ticked; ++r)
      ticked = links.ValueAt(r, entry) == node->data(0, kKeyRole);
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
  m_filling = false;
}

QTreeWidgetItem *TCheckList::nodeOf(const QVariant &entryKey) const {
  for (int i = 0; i < Tree->topLevelItemCount(); ++i)
    if (Tree->topLevelItem(i)->data(0, kKeyRole) == entryKey)
      return Tree->topLevelItem(i);
  return nullptr;
}

bool TCheckList::IsTicked(const QVariant &entryKey) const {
  const QTreeWidgetItem *node = nodeOf(entryKey);
  return node && node->checkState(0) == Qt::Checked;
}

bool TCheckList::SetTicked(const QVariant &entryKey, bool ticked) {
  QTreeWidgetItem *node = nodeOf(entryKey);
  if (!node)
    return false;
  // This fires itemChanged, and nodeChanged runs before the call returns, undoing the tick if it
  // was refused. Comparing the box with the request therefore tells the outcome. A box already in
  // the wanted state fires nothing and gives true.
  node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  return IsTicked(entryKey) == ticked;
}

void TCheckList::nodeChanged(QTreeWidgetItem *node) {
  if (m_filling || !node)
    return;
  const bool ticking = node->checkState(0) == Qt::Checked;
  bool done = false;
  Tree->setUpdatesEnabled(false);
  // done becomes true only when change returns true. In the other cases the box is reversed below
  // under m_filling, so that the reversal is not handled as a further click.
  RunGuarded(Tree, [&] { done = change(node, ticking); });
  if (!done) {
    m_filling = true;
    node->setCheckState(0, ticking ? Qt::Unchecked : Qt::Checked);
    m_filling = false;
  }
  Tree->setUpdatesEnabled(true);
}

bool TCheckList::change(QTreeWidgetItem *node, bool ticking) {
  TDataSet &links = *m_decl.Links;
  // A declaration without an Editing function sets no limit by state; likewise a missing MayChange
  // below refuses nothing.
  if (!links.Active() || (m_decl.Editing && !m_decl.Editing()))
    return false;
  if (m_decl.MayChange && !m_decl.MayChange(ticking))
    return false;
  const QVariant key = node->data(0, kKeyRole);
  if (!ticking) {
    if (!links.Locate(m_decl.EntryKey, key))
      return false;
    links.Delete();
    return true;
  }
  // Tested after the untick branch, so an inactive entry that is still linked can be unticked but
  // not ticked again.
  if (node->data(0, kInActiveRole).toBool())
    return false;
  links.CheckBrowseMode();
  links.Append();
  try {
    links.FieldByName(m_decl.LinkKey).SetValue(MainDM->GetNextID(m_decl.LinkTable));
    links.FieldByName(m_decl.LinkParent).SetValue(m_decl.Parent());
    links.FieldByName(m_decl.EntryKey).SetValue(key);
    links.Post();
  } catch (...) {
    // Only a row still being inserted is cancelled; the error then goes on to RunGuarded in
    // nodeChanged, and the box is not left ticked by a row that was never posted.
    if (links.State() == TDataSetState::dsInsert)
      links.Cancel();
    throw;
  }
  return true;
}
