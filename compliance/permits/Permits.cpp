/*
 * Lets a caller register both permit forms with one call.
 */
#include "Permits.h"

#include "FrmBuildingPermit.h"
#include "FrmSafetyDataSheet.h"

void RegisterPermitForms() {
  RegisterBuildingPermitForm();
  RegisterSafetyDataSheetForm();
}
