/*
 * Lets the user pick one asset policy from a list read by a stored procedure, with a filter box on
 * the description. TPickerDlg builds the box, grid and list from Declaration, and the constructor
 * keeps them under its own names. OpenList sets the site and system to list, SetAssetTypeID needs
 * the list open before it can move to a type, and GetAssetTypeID gives the current key.
 */
#include "DlgSelectAssetType.h"

#include "ADODataSet.h"

#include <QLineEdit>

TPickerDecl TSelectAssetTypeDlg::Declaration() {
  return {.ClassName = QStringLiteral("TSelectAssetTypeDlg"),
          .ObjectName = QStringLiteral("SelectAssetTypeDlg"),
          .Title = QStringLiteral("Please select an asset policy..."),
          .Procedure = QStringLiteral("LU_AssetType_DetailList_All"),
          .ListName = QStringLiteral("AssetTypeSP"),
          .GridName = QStringLiteral("AssetTypeGrid"),
          .KeyField = QStringLiteral("AssetTypeID"),
          .Columns = {{QStringLiteral("AssetTypeDesc"), 240, QStringLiteral("Asset Policy")},
                      {QStringLiteral("StateDesc"), 120, QStringLiteral("State")},
                      {QStringLiteral("ApplicableStandardDesc"), 200, QStringLiteral("Applicable Standard")},
                      {QStringLiteral("FrequencyDesc"), 160, QStringLiteral("Frequency")}},
          .Search = {{.Field = QStringLiteral("AssetTypeDesc"),
                      .Name = QStringLiteral("AssetTypeEdit"),
                      .Caption = QStringLiteral("Filter")}},
          .OpenWhenShown = true,
          .SelectedRowOnly = true,
          .NothingChosen = QStringLiteral("Please choose an asset policy"),
          .Size = QSize(760, 480)};
}

TSelectAssetTypeDlg::TSelectAssetTypeDlg(QWidget *parent) : TPickerDlg(Declaration(), parent) {
  AssetTypeEdit = SearchBox(QStringLiteral("AssetTypeDesc"));
  AssetTypeEdit->setClearButtonEnabled(true);
  AssetTypeGrid = Grid();
  AssetTypeSP = List();
}

void TSelectAssetTypeDlg::OpenList(int SiteID, int AssetSystemID) {
  // Zero is sent as null, so OpenList(5, 0) asks for site 5 and any system.
  SetPickFilter({{QStringLiteral("SiteID"), SiteID == 0 ? QVariant() : QVariant(SiteID)},
                 {QStringLiteral("AssetSystemID"), AssetSystemID == 0 ? QVariant() : QVariant(AssetSystemID)}});
}

// Does nothing while the list is not open; a type given too early is not remembered.
void TSelectAssetTypeDlg::SetAssetTypeID(int AssetTypeID) {
  if (AssetTypeSP->Active())
    SetPickCurrent({{QStringLiteral("AssetTypeID"), AssetTypeID}});
}

int TSelectAssetTypeDlg::GetAssetTypeID() const { return CurrentKey().toInt(); }
