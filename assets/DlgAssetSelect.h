#pragma once

#include "RecordPicker.h"

// "Select assets to add": the caller's list of assets (AssetID and the
// grid's columns), several of which the user selects. Shown over the
// caller's rows, TPickerDlg(AssetSelectPicker(), rows); the chosen
// records' keys are their AssetIDs.
TPickerDecl AssetSelectPicker();
