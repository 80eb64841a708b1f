#include "DlgSelectSiteBuildingLevelRoom.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

using namespace FormBuilder;

namespace {

// Item data: the four keys (null where the node stops), and whether the
// node's children have been read.
constexpr int KeyRole = Qt::UserRole; // + 0..3: site, building, level, room
constexpr int LoadedRole = Qt::UserRole + 4;

QVariant nullable(const TField &field) { return field.IsNull() ? QVariant() : QVariant(field.AsInteger()); }

QTreeWidgetItem *makeNode(const QString &caption, const QVariantList &keys, bool hasChildren, bool loaded) {
  auto *node = new QTreeWidgetItem({caption});
  node->setToolTip(0, caption);
  for (int level = 0; level < 4; ++level)
    node->setData(0, KeyRole + level, level < keys.size() ? keys[level] : QVariant());
  node->setData(0, LoadedRole, loaded || !hasChildren);
  node->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  return node;
}

bool sameKeys(const QTreeWidgetItem *node, const QVariantList &keys) {
  for (int level = 0; level < 4; ++level) {
    const QVariant mine = node->data(0, KeyRole + level);
    if (mine.isNull() != keys[level].isNull() || (!mine.isNull() && mine.toInt() != keys[level].toInt()))
      return false;
  }
  return true;
}

} // namespace

TSelectSiteBuildingLevelRoomDlg::TSelectSiteBuildingLevelRoomDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TSelectSiteBuildingLevelRoomDlg"));
  setWindowTitle(tr("Select Site, Building, Level and Room"));
  ChildrenSP = NewStoredProc(this, "ChildrenSP", "Site_TreeList_Children", MainDM->ADOConnection);
  SearchSP = NewStoredProc(this, "SearchSP", "Site_TreeList_Search", MainDM->ADOConnection);
  SiteTV = new QTreeWidget(Body());
  SiteTV->setObjectName(S("SiteTV"));
  SiteTV->setHeaderHidden(true);
  SiteTV->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(SiteTV, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem *node) { RunGuarded(this, [this, node] { loadChildren(node); }); });
  SearchText = new QLineEdit(Body());
  SearchText->setObjectName(S("SearchText"));
  SearchText->installEventFilter(this);
  SearchCmb = new QComboBox(Body());
  SearchCmb->setObjectName(S("SearchCmb"));
  SearchCmb->addItems({S("Description"), S("Suburb"), S("State"), S("Address")});
  TemplateOkBtn->setDefault(false);
  TemplateOkBtn->setAutoDefault(false);
  Column{Row{SearchText, SearchCmb}, SiteTV}.AttachTo(Body());
  resize(480, 560);
  RunGuarded(this, [this] { FillTree(-1, QString()); });
  SearchText->setFocus();
}

bool TSelectSiteBuildingLevelRoomDlg::eventFilter(QObject *watched, QEvent *event) {
  if (watched == SearchText && event->type() == QEvent::KeyRelease)
    RunGuarded(this, [this] { FillTree(SearchCmb->currentIndex(), SearchText->text()); });
  return TProjectTemplateMenuBaseDlg::eventFilter(watched, event);
}

void TSelectSiteBuildingLevelRoomDlg::SetCompanyFilter(const QVariant &CompanyID, const QVariant &CompanyTenantID) {
  m_companyId = CompanyID;
  m_companyTenantId = CompanyTenantID;
  RunGuarded(this, [this] { FillTree(SearchCmb->currentIndex(), QString()); });
}

void TSelectSiteBuildingLevelRoomDlg::FillTree(int SearchField, const QString &Text) {
  SiteTV->setUpdatesEnabled(false);
  SiteTV->clear();
  const auto resume = qScopeGuard([this] { SiteTV->setUpdatesEnabled(true); });
  if (Text.isEmpty() || SearchField < 0) {
    auto *root = new QTreeWidgetItem;
    loadChildren(root);
    SiteTV->addTopLevelItems(root->takeChildren());
    delete root;
    return;
  }
  OpenWith(*SearchSP, {{"CompanyID", m_companyId},
                       {"CompanyTenantID", m_companyTenantId},
                       {"SearchField", SearchField},
                       {"SearchText", Text},
                       {"MaxRows", MaxSearchRows}});
  // A found place shows everything below it when opened; its ancestors
  // show only the paths to what was found.
  static const char16_t *const keyNames[] = {u"SiteID", u"SiteBuildingID", u"SiteBuildingLevelID",
                                             u"SiteBuildingLevelRoomID"};
  static const char16_t *const captionNames[] = {u"SiteName", u"BuildingName", u"LevelDescription",
                                                 u"RoomDescription"};
  QTreeWidgetItem *path[4] = {};
  for (SearchSP->First(); !SearchSP->Eof(); SearchSP->Next()) {
    const int kind = SearchSP->FieldByName(u"NodeKind").AsInteger();
    QVariantList keys;
    for (int level = 0; level <= kind; ++level)
      keys << nullable(SearchSP->FieldByName(keyNames[level]));
    for (int level = 0; level <= kind; ++level) {
      const QVariantList upTo = keys.mid(0, level + 1) + QVariantList(3 - level);
      if (path[level] && sameKeys(path[level], upTo))
        continue;
      const bool found = level == kind;
      QTreeWidgetItem *node = makeNode(SearchSP->FieldByName(captionNames[level]).AsString(), upTo,
                                       found ? SearchSP->FieldByName(u"HasChildren").AsBoolean() : true, !found);
      if (level == 0)
        SiteTV->addTopLevelItem(node);
      else
        path[level - 1]->addChild(node);
      path[level] = node;
      for (int below = level + 1; below < 4; ++below)
        path[below] = nullptr;
    }
  }
  SearchSP->Close();
}

void TSelectSiteBuildingLevelRoomDlg::loadChildren(QTreeWidgetItem *node) {
  if (node->data(0, LoadedRole).toBool())
    return;
  node->setData(0, LoadedRole, true);
  OpenWith(*ChildrenSP, {{"CompanyID", m_companyId},
                         {"CompanyTenantID", m_companyTenantId},
                         {"ParentSiteID", node->data(0, KeyRole)},
                         {"ParentBuildingID", node->data(0, KeyRole + 1)},
                         {"ParentLevelID", node->data(0, KeyRole + 2)}});
  QList<QTreeWidgetItem *> children;
  for (ChildrenSP->First(); !ChildrenSP->Eof(); ChildrenSP->Next())
    children << makeNode(ChildrenSP->FieldByName(u"Caption").AsString(),
                         {nullable(ChildrenSP->FieldByName(u"SiteID")),
                          nullable(ChildrenSP->FieldByName(u"SiteBuildingID")),
                          nullable(ChildrenSP->FieldByName(u"SiteBuildingLevelID")),
                          nullable(ChildrenSP->FieldByName(u"SiteBuildingLevelRoomID"))},
                         ChildrenSP->FieldByName(u"HasChildren").AsBoolean(), false);
  ChildrenSP->Close();
  node->addChildren(children);
}

void TSelectSiteBuildingLevelRoomDlg::SelectLocation(const QVariant &SiteID, const QVariant &BuildingID,
                                                     const QVariant &LevelID, const QVariant &RoomID) {
  const QVariantList wanted{SiteID, BuildingID, LevelID, RoomID};
  // Down the tree one level at a time, reading the levels on the way.
  QTreeWidgetItem *found = nullptr;
  QList<QTreeWidgetItem *> candidates;
  for (int i = 0; i < SiteTV->topLevelItemCount(); ++i)
    candidates << SiteTV->topLevelItem(i);
  for (int level = 0; level < 4 && !candidates.isEmpty(); ++level) {
    const QVariantList upTo = wanted.mid(0, level + 1) + QVariantList(3 - level);
    QTreeWidgetItem *step = nullptr;
    for (QTreeWidgetItem *node : candidates)
      if (sameKeys(node, upTo)) {
        step = node;
        break;
      }
    if (!step)
      return;
    if (level == 3 || wanted[level + 1].isNull()) {
      found = step;
      break;
    }
    RunGuarded(this, [this, step] { loadChildren(step); });
    candidates.clear();
    for (int i = 0; i < step->childCount(); ++i)
      candidates << step->child(i);
  }
  if (!found)
    return;
  for (QTreeWidgetItem *up = found->parent(); up; up = up->parent())
    up->setExpanded(true);
  SiteTV->setCurrentItem(found);
  SiteTV->scrollToItem(found, QAbstractItemView::PositionAtCenter);
}

QVariant TSelectSiteBuildingLevelRoomDlg::key(int level) const {
  const QTreeWidgetItem *node = SiteTV->currentItem();
  return node ? node->data(0, KeyRole + level) : QVariant();
}

QVariant TSelectSiteBuildingLevelRoomDlg::GetSiteID() const { return key(0); }
QVariant TSelectSiteBuildingLevelRoomDlg::GetBuildingID() const { return key(1); }
QVariant TSelectSiteBuildingLevelRoomDlg::GetLevelID() const { return key(2); }
QVariant TSelectSiteBuildingLevelRoomDlg::GetRoomID() const { return key(3); }

namespace {
const char *const kLocationFields[] = {"SiteID", "SiteBuildingID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID"};

QVariant LocationValue(const QVariantMap &values, const char *name) {
  for (auto it = values.cbegin(); it != values.cend(); ++it)
    if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return it.value();
  return QVariant();
}
} // namespace

void TSelectSiteBuildingLevelRoomDlg::SetPickFilter(const QVariantMap &filter) {
  SetCompanyFilter(LocationValue(filter, "CompanyID"), LocationValue(filter, "CompanyTenantID"));
}

void TSelectSiteBuildingLevelRoomDlg::SetPickCurrent(const QVariantMap &current) {
  SelectLocation(LocationValue(current, kLocationFields[0]), LocationValue(current, kLocationFields[1]),
                 LocationValue(current, kLocationFields[2]), LocationValue(current, kLocationFields[3]));
}

std::optional<TPickedRecord> TSelectSiteBuildingLevelRoomDlg::PickedRecord() const {
  TPickedRecord picked{GetSiteID(), {}};
  for (int level = 0; level < 4; ++level)
    picked.Fields.insert(S(kLocationFields[level]), key(level));
  return picked;
}

bool RegisterLocationPicker() {
  RegisterPicker(S("TSelectSiteBuildingLevelRoomDlg"), [] { return new TSelectSiteBuildingLevelRoomDlg; });
  return true;
}
