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
class TSelectSiteBuildingLevelRoomDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TSelectSiteBuildingLevelRoomDlg(QWidget *parent = nullptr);
  static TPickerDecl Declaration();

  // How many places of each level one search shows at most.
  static constexpr int MaxSearchRows = 500;

  void SetCompanyFilter(const QVariant &CompanyID, const QVariant &CompanyTenantID);
  // Focuses the node of these keys (opening its ancestors); nothing when
  // the tree has no such node.
  void SelectLocation(const QVariant &SiteID, const QVariant &BuildingID, const QVariant &LevelID,
                      const QVariant &RoomID);
  QVariant GetSiteID() const { return NodeKey(0); }
  QVariant GetBuildingID() const { return NodeKey(1); }
  QVariant GetLevelID() const { return NodeKey(2); }
  QVariant GetRoomID() const { return NodeKey(3); }
  // -1: every site; 0: names of sites, buildings, levels and rooms; 1 to 3:
  // the sites' suburb, state and address. An empty text shows every site.
  // (TPickerDlg::FillTree.)

  QTreeView *SiteTV = nullptr;
  // The places shown, one row a node, keyed by their keys down to the
  // node's level ("801/811"), with the four keys and a caption.
  TMemTable *NodesMT = nullptr;
  TKeyTreeModel *SiteTree = nullptr;
  QLineEdit *SearchText = nullptr;
  QComboBox *SearchCmb = nullptr;
  TADOStoredProc *ChildrenSP = nullptr;
  TADOStoredProc *SearchSP = nullptr;
};

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs, so a test that answers the dialog
// finds it opened by name.
bool RegisterLocationPicker();
inline const bool LocationPickerRegistered = RegisterLocationPicker();
