/*
 * Describes the asset selection dialog as plain data, its columns, key and window size, and hands
 * that description to the shared picker registry.
 */
#include "DlgAssetSelect.h"

#include "Utf8.h"

TPickerDecl AssetSelectPicker() {
  // AssetID is the key but not a column, so the caller's rows must carry it although the grid does
  // not list it.
  return {.ClassName = S("TAssetSelectDlg"),
          .ObjectName = S("AssetSelectDlg"),
          .Title = S("Select assets to add"),
          .GridName = S("AssetGrid"),
          .KeyField = S("AssetID"),
          .Columns = {{S("AssetNo"), 80, S("Asset No")},
                      {S("AssetName"), 180, S("Asset Name")},
                      {S("Barcode"), 80, S("Barcode")},
                      {S("GroupDesc"), 110, S("System Group")},
                      {S("AssetSystemDesc"), 110, S("Asset System")},
                      {S("AssetTypeDesc"), 130, S("Asset Type")},
                      {S("InstallationDate"), 100, S("Installation Date")},
                      {S("BuildingName"), 110, S("Building")},
                      {S("LevelName"), 80, S("Level")},
                      {S("RoomName"), 80, S("Room")},
                      {S("ManufacturerCompany"), 130, S("Manufacturer")}},
          .PicksSeveral = true,
          .Size = {1000, 520},
          .SizeGrip = true,
          .Maximizable = true};
}

// The result exists so that the header's inline constant can be initialised by this call, once for
// the whole program.
bool RegisterAssetPicker() {
  RegisterPicker(AssetSelectPicker());
  return true;
}
