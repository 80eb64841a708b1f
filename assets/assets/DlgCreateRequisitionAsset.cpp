/*
 * Describes, as plain data, a picker that allows several records at once; the key field
 * JobAdditionalCostID identifies each record but is not among the four columns shown.
 */
#include "DlgCreateRequisitionAsset.h"

#include "Utf8.h"

TPickerDecl CreateRequisitionAssetPicker() {
  return {.ObjectName = S("TCreateRequisitionAssetDlg"),
          .Title = S("Select asset(s) to create"),
          .GridName = S("AssetGrid"),
          .KeyField = S("JobAdditionalCostID"),
          .Columns = {{S("ModelNumber"), 120, S("Item No")},
                      {S("Description"), 300, S("Description")},
                      {S("Qty"), 60, S("Qty")},
                      {S("Total"), 100, S("Total")}},
          .PicksSeveral = true,
          .Size = {640, 400},
          .SizeGrip = true};
}
