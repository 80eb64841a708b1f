/*
 * Declares the location picker's tree, its lazy loading and its search as data, and leaves the
 * work to TPickerDlg. The constructor hands the declaration to the base and keeps pointers to the
 * parts built from it. Callers narrow the tree with SetCompanyFilter and preselect a place with
 * SelectLocation; the getters then read the chosen node's keys by level number.
 */
#include "DlgSelectSiteBuildingLevelRoom.h"

#include "Utf8.h"

TPickerDecl TSelectSiteBuildingLevelRoomDlg::Declaration() {
  // The order of Levels is a contract: NodeKey(0) to NodeKey(3) in the getters and the list in
  // SelectLocation count through it from site to room. ParentInputs has one name fewer, since a
  // room is the last level and has no children. SearchFields follows the search numbers 0 to 3
  // given in the header, so 2 is the state.
  return {.ClassName = S("TSelectSiteBuildingLevelRoomDlg"),
          .Title = QObject::tr("Select Site, Building, Level and Room"),
          .KeyField = S("SiteID"),
          .Size = {480, 560},
          .Tree = TPickerTree{.Levels = {S("SiteID"), S("SiteBuildingID"), S("SiteBuildingLevelID"),
                                         S("SiteBuildingLevelRoomID")},
                              .ChildrenProcedure = S("Site_TreeList_Children"),
                              .ChildrenListName = S("ChildrenSP"),
                              .ParentInputs = {S("ParentSiteID"), S("ParentBuildingID"), S("ParentLevelID")},
                              .CaptionField = S("Caption"),
                              .HasChildrenField = S("HasChildren"),
                              .SearchProcedure = S("Site_TreeList_Search"),
                              .SearchListName = S("SearchSP"),
                              .SearchTextInput = S("SearchText"),
                              .SearchFieldInput = S("SearchField"),
                              .MaxRowsInput = S("MaxRows"),
                              .MaxRows = MaxSearchRows,
                              .KindField = S("NodeKind"),
                              .SearchCaptions = {S("SiteName"), S("BuildingName"), S("LevelDescription"),
                                                 S("RoomDescription")},
                              .SearchFields = {S("Description"), S("Suburb"), S("State"), S("Address")},
                              .FilterInputs = {S("CompanyID"), S("CompanyTenantID")},
                              .TreeName = S("SiteTV"),
                              .NodesName = S("NodesMT"),
                              .SearchBoxName = S("SearchText"),
                              .SearchFieldName = S("SearchCmb")}};
}

TSelectSiteBuildingLevelRoomDlg::TSelectSiteBuildingLevelRoomDlg(QWidget *parent)
    : TPickerDlg(Declaration(), parent) {
  // These are the base's own parts, kept under names of this class, and they exist by now because
  // the base constructor has finished.
  SiteTV = TreeView();
  NodesMT = Nodes();
  SiteTree = Tree();
  SearchText = TreeSearchBox();
  SearchCmb = TreeSearchField();
  ChildrenSP = ChildrenList();
  SearchSP = TreeSearchList();
}

void TSelectSiteBuildingLevelRoomDlg::SetCompanyFilter(const QVariant &CompanyID, const QVariant &CompanyTenantID) {
  // Both names must be among the declaration's FilterInputs.
  SetPickFilter({{S("CompanyID"), CompanyID}, {S("CompanyTenantID"), CompanyTenantID}});
}

void TSelectSiteBuildingLevelRoomDlg::SelectLocation(const QVariant &SiteID, const QVariant &BuildingID,
                                                     const QVariant &LevelID, const QVariant &RoomID) {
  // The keys go from the outermost level inwards. For building 811 of site 801 they are 801, 811,
  // null, null.
  ShowNode({SiteID, BuildingID, LevelID, RoomID});
}

// The result is always true and serves only to initialise the header's constant, which makes the
// registration happen at start-up.
bool RegisterLocationPicker() {
  RegisterPicker(S("TSelectSiteBuildingLevelRoomDlg"), [] { return new TSelectSiteBuildingLevelRoomDlg; });
  return true;
}
