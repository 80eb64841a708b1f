#pragma once

#include "RecordPicker.h"

// "Select assets to add": the caller's list of assets (AssetID and the
// grid's columns), several of which the user selects. Opened by name over
// the caller's rows, PickRecordsAmong(owner, "TAssetSelectDlg", rows); the
// chosen records' keys are their AssetIDs.
TPickerDecl AssetSelectPicker();

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs.
bool RegisterAssetPicker();
inline const bool AssetPickerRegistered = RegisterAssetPicker();
