#pragma once

#include "RecordPicker.h"

#include <QVariant>

class QComboBox;
class QLineEdit;
class QTreeView;
class TADOStoredProc;
class TKeyTreeModel;
class TMemTable;

// The location picker: sites, their buildings, levels and rooms as a tree
// that reads each level from the server when it is opened, with a search
// the server answers. The caller may narrow it to a client's and tenant's
// sites and preselect a place, and reads the four keys of the chosen node
// after OK (null below the node's level, all null without a node). Other
// subsystems open it by name: PickRecord(owner,
// "TSelectSiteBuildingLevelRoomDlg", {{"CompanyID", ..}, {"CompanyTenantID", ..}},
// {{"SiteID", ..}, {"SiteBuildingID", ..}, {"SiteBuildingLevelID", ..},
// {"SiteBuildingLevelRoomID", ..}}) hands back those four fields, the site
// as the key; all four null when OK was pressed without a node.
class TSelectSiteBuildingLevelRoomDlg : public TProjectTemplateMenuBaseDlg, public TRecordPicker {
  Q_OBJECT
public:
  explicit TSelectSiteBuildingLevelRoomDlg(QWidget *parent = nullptr);

  // How many places of each level one search shows at most.
  static constexpr int MaxSearchRows = 500;

  void SetCompanyFilter(const QVariant &CompanyID, const QVariant &CompanyTenantID);
  // Focuses the node of these keys (opening its ancestors); nothing when
  // the tree has no such node.
  void SelectLocation(const QVariant &SiteID, const QVariant &BuildingID, const QVariant &LevelID,
                      const QVariant &RoomID);
  QVariant GetSiteID() const;
  QVariant GetBuildingID() const;
  QVariant GetLevelID() const;
  QVariant GetRoomID() const;
  // -1: every site; 0: names of sites, buildings, levels and rooms; 1 to 3:
  // the sites' suburb, state and address. An empty text shows every site.
  void FillTree(int SearchField, const QString &SearchText);

  void SetPickFilter(const QVariantMap &filter) override;
  void SetPickCurrent(const QVariantMap &current) override;
  std::optional<TPickedRecord> PickedRecord() const override;

  QTreeView *SiteTV = nullptr;
  // The places shown, one row a node, keyed by their keys down to the
  // node's level ("801/811"), with the four keys and a caption.
  TMemTable *NodesMT = nullptr;
  TKeyTreeModel *SiteTree = nullptr;
  QLineEdit *SearchText = nullptr;
  QComboBox *SearchCmb = nullptr;
  TADOStoredProc *ChildrenSP = nullptr;
  TADOStoredProc *SearchSP = nullptr;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Reads the children of the node of a key (the sites for none).
  void readChildren(const QVariant &nodeKey);
  void addNode(const QString &caption, const QVariantList &keys, bool hasChildren);
  QVariant key(int level) const;
  QVariant m_companyId;
  QVariant m_companyTenantId;
};

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs, so a test that answers the dialog
// finds it opened by name.
bool RegisterLocationPicker();
inline const bool LocationPickerRegistered = RegisterLocationPicker();
