#include "DlgSelectSiteBuildingLevelRoom.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "KeyTreeModel.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>

using namespace FormBuilder;

namespace {

const char *const kLocationFields[] = {"SiteID", "SiteBuildingID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID"};

QVariant nullable(const TField &field) { return field.IsNull() ? QVariant() : QVariant(field.AsInteger()); }

// A node's key: its keys down to its level, "801/811" for a building.
QString nodeKey(const QVariantList &keys) {
  QStringList parts;
  for (const QVariant &key : keys) {
    if (key.isNull())
      break;
    parts << key.toString();
  }
  return parts.join(QLatin1Char('/'));
}

} // namespace

TSelectSiteBuildingLevelRoomDlg::TSelectSiteBuildingLevelRoomDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TSelectSiteBuildingLevelRoomDlg"));
  setWindowTitle(tr("Select Site, Building, Level and Room"));
  ChildrenSP = NewStoredProc(this, "ChildrenSP", "Site_TreeList_Children", MainDM->ADOConnection);
  SearchSP = NewStoredProc(this, "SearchSP", "Site_TreeList_Search", MainDM->ADOConnection);
  NodesMT = new TMemTable(this);
  NodesMT->setObjectName(S("NodesMT"));
  NodesMT->AddField(S("NodeKey"), TFieldType::ftString, 64);
  NodesMT->AddField(S("ParentKey"), TFieldType::ftString, 64);
  NodesMT->AddField(S("Caption"), TFieldType::ftString, 255);
  NodesMT->AddField(S("HasChildren"), TFieldType::ftBoolean);
  for (const char *field : kLocationFields)
    NodesMT->AddField(S(field), TFieldType::ftInteger);
  NodesMT->Open();
  SiteTree = Session->DeclareTree({.List = NodesMT,
                                   .KeyField = S("NodeKey"),
                                   .ParentField = S("ParentKey"),
                                   .TextFields = {S("Caption")},
                                   .ReadChildren = [this](const QVariant &node) { readChildren(node); },
                                   .HasChildrenField = S("HasChildren"),
                                   .TipField = S("Caption")});
  SiteTV = new QTreeView(Body());
  SiteTV->setObjectName(S("SiteTV"));
  SiteTV->setHeaderHidden(true);
  SiteTV->setUniformRowHeights(true);
  SiteTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SiteTV->setSelectionMode(QAbstractItemView::SingleSelection);
  SiteTV->setModel(SiteTree);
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

void TSelectSiteBuildingLevelRoomDlg::addNode(const QString &caption, const QVariantList &keys, bool hasChildren) {
  const QString key = nodeKey(keys);
  const qsizetype up = key.lastIndexOf(QLatin1Char('/'));
  NodesMT->Append();
  NodesMT->FieldByName(u"NodeKey").SetValue(key);
  NodesMT->FieldByName(u"ParentKey").SetValue(up < 0 ? QVariant() : QVariant(key.left(up)));
  NodesMT->FieldByName(u"Caption").SetValue(caption);
  NodesMT->FieldByName(u"HasChildren").SetValue(hasChildren);
  for (int level = 0; level < 4; ++level)
    NodesMT->FieldByName(S(kLocationFields[level])).SetValue(level < keys.size() ? keys[level] : QVariant());
  NodesMT->Post();
}

void TSelectSiteBuildingLevelRoomDlg::FillTree(int SearchField, const QString &Text) {
  // The tree follows the rows once, when they are all in.
  NodesMT->DisableControls();
  const auto resume = qScopeGuard([this] { NodesMT->EnableControls(); });
  NodesMT->EmptyTable();
  if (Text.isEmpty() || SearchField < 0) {
    readChildren(QVariant());
    return;
  }
  OpenWith(*SearchSP, {{"CompanyID", m_companyId},
                       {"CompanyTenantID", m_companyTenantId},
                       {"SearchField", SearchField},
                       {"SearchText", Text},
                       {"MaxRows", MaxSearchRows}});
  // A found place shows everything below it when opened; its ancestors
  // show only the paths to what was found.
  static const char16_t *const captionNames[] = {u"SiteName", u"BuildingName", u"LevelDescription",
                                                 u"RoomDescription"};
  QString path[4];
  for (SearchSP->First(); !SearchSP->Eof(); SearchSP->Next()) {
    const int kind = SearchSP->FieldByName(u"NodeKind").AsInteger();
    QVariantList keys;
    for (int level = 0; level <= kind; ++level)
      keys << nullable(SearchSP->FieldByName(S(kLocationFields[level])));
    for (int level = 0; level <= kind; ++level) {
      const QVariantList upTo = keys.mid(0, level + 1) + QVariantList(3 - level);
      const QString key = nodeKey(upTo);
      if (path[level] == key)
        continue;
      const bool found = level == kind;
      addNode(SearchSP->FieldByName(captionNames[level]).AsString(), upTo,
              found ? SearchSP->FieldByName(u"HasChildren").AsBoolean() : true);
      path[level] = key;
      for (int below = level + 1; below < 4; ++below)
        path[below].clear();
    }
  }
  SearchSP->Close();
}

void TSelectSiteBuildingLevelRoomDlg::readChildren(const QVariant &node) {
  const QStringList parents = node.toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const auto parent = [&parents](int level) { return level < parents.size() ? QVariant(parents[level].toInt()) : QVariant(); };
  OpenWith(*ChildrenSP, {{"CompanyID", m_companyId},
                         {"CompanyTenantID", m_companyTenantId},
                         {"ParentSiteID", parent(0)},
                         {"ParentBuildingID", parent(1)},
                         {"ParentLevelID", parent(2)}});
  NodesMT->DisableControls();
  const auto resume = qScopeGuard([this] { NodesMT->EnableControls(); });
  for (ChildrenSP->First(); !ChildrenSP->Eof(); ChildrenSP->Next())
    addNode(ChildrenSP->FieldByName(u"Caption").AsString(),
            {nullable(ChildrenSP->FieldByName(u"SiteID")), nullable(ChildrenSP->FieldByName(u"SiteBuildingID")),
             nullable(ChildrenSP->FieldByName(u"SiteBuildingLevelID")),
             nullable(ChildrenSP->FieldByName(u"SiteBuildingLevelRoomID"))},
            ChildrenSP->FieldByName(u"HasChildren").AsBoolean());
  ChildrenSP->Close();
}

void TSelectSiteBuildingLevelRoomDlg::SelectLocation(const QVariant &SiteID, const QVariant &BuildingID,
                                                     const QVariant &LevelID, const QVariant &RoomID) {
  const QVariantList wanted{SiteID, BuildingID, LevelID, RoomID};
  // Down the tree one level at a time, reading the levels on the way.
  QVariantList path;
  for (int level = 0; level < 4 && !wanted[level].isNull(); ++level)
    path << nodeKey(wanted.mid(0, level + 1));
  if (path.isEmpty())
    return;
  QModelIndex found;
  RunGuarded(this, [&] { found = SiteTree->OpenPath(path); });
  if (!found.isValid() || SiteTree->KeyOf(found).toString() != path.last().toString())
    return;
  for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
    SiteTV->expand(up);
  SiteTV->setCurrentIndex(found);
  SiteTV->scrollTo(found, QAbstractItemView::PositionAtCenter);
}

QVariant TSelectSiteBuildingLevelRoomDlg::key(int level) const {
  const int row = SiteTree->ListRowOf(SiteTV->currentIndex());
  return row < 0 ? QVariant() : NodesMT->ValueAt(row, NodesMT->FieldByName(S(kLocationFields[level])).Index());
}

QVariant TSelectSiteBuildingLevelRoomDlg::GetSiteID() const { return key(0); }
QVariant TSelectSiteBuildingLevelRoomDlg::GetBuildingID() const { return key(1); }
QVariant TSelectSiteBuildingLevelRoomDlg::GetLevelID() const { return key(2); }
QVariant TSelectSiteBuildingLevelRoomDlg::GetRoomID() const { return key(3); }

namespace {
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
