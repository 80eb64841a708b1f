/*
 * Shows the rows one stored procedure returns for the current contract in a single grid, with two
 * menu actions that open a form for a row. The constructor declares the list, the actions and the
 * grid, and Reload fills the list and puts its row count in the caption. List, actions and grid
 * share one dataset, so the actions work from the rows on screen.
 */
#include "ContractAssetsPage.h"

#include "ADODataSet.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QTableView>

using namespace FormBuilder;

TContractAssetsPage::TContractAssetsPage(QWidget *parent) : TContractSidePage(parent) {
  setObjectName(S("ContractAssetsPage"));
  ContractAssetSP = NewList("ContractAssetSP", "ContractDate_ListAsset_ByContractDateID");
  // Each action is given the field that holds its key. ScheduleID and AssetID are not grid
  // columns, so the procedure must return them although nothing displays them.
  OpenAssetScheduleAction = OpenAction("OpenAssetScheduleAction", S("Open Schedule"), S("TScheduleDetailsFrm"),
                                       "OpenScheduleDetailsAction", ContractAssetSP, "ScheduleID");
  OpenAssetAction =
      OpenAction("OpenAssetAction", S("Open Asset"), S("TAssetDetailsFrm"), "OpenAssetDetailsAction", ContractAssetSP,
                 "AssetID");
  TPageParts parts(this, nullptr);
  AssetGrid = parts.Grid({.Name = S("AssetGrid"),
                          .DataSet = ContractAssetSP,
                          .Columns = {{S("ScheduleDesc"), 160, S("Schedule")},
                                      {S("SiteName"), 130, S("Site")},
                                      {S("ClientName"), 130, S("Client")},
                                      {S("AssetNo"), 80, S("Asset No")},
                                      {S("AssetName"), 160, S("Asset Name")},
                                      {S("Barcode"), 80, S("Barcode")},
                                      {S("AssetTypeDesc"), 120, S("Asset Policy")},
                                      {S("AssetServiceProvider"), 140, S("Asset Service Provider")},
                                      {S("ScheduleServiceProvider"), 140, S("Schedule Service Provider")}},
                          .Menu = {OpenAssetScheduleAction, OpenAssetAction}});
  AssetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Column{AssetGrid}.AttachTo(this);
}

void TContractAssetsPage::Reload() {
  if (!Connection())
    return;
  OpenWith(*ContractAssetSP, {{S("ContractID"), ContractKey()}});
  // Counted after the list is opened, so the caption matches the rows just read.
  SetCaption(S("Assets"), ContractAssetSP->RecordCount());
}
