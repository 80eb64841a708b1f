#include "SafetyForms.h"

#include "FrmSafetyCheck.h"
#include "FrmSafetyCheckAudit.h"

void RegisterSafetyForms() {
  RegisterSafetyCheckForms();
  RegisterSafetyCheckAuditForms();
}
