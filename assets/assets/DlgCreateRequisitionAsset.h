#pragma once

#include "RecordPicker.h"

// "Select asset(s) to create": the caller's purchase-invoice lines of a
// capital requisition (JobAdditionalCostID, ModelNumber, Description, Qty,
// Total), several of which the user selects. Shown over the caller's rows,
// TPickerDlg(CreateRequisitionAssetPicker(), rows); the caller creates one
// asset for the JobAdditionalCostID (the key) of each chosen record.
TPickerDecl CreateRequisitionAssetPicker();
