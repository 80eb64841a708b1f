/*
 * Runs the registration routines of the safety forms and the survey defect dialogs in one call.
 */
#include "SafetyForms.h"

#include "DlgJobSurveyDefect.h"
#include "FrmSafetyCheck.h"
#include "FrmSafetyCheckAudit.h"
#include "FrmSurveyDetail.h"

void RegisterSafetyForms() {
  RegisterSafetyCheckForms();
  RegisterSafetyCheckAuditForms();
  RegisterSurveyDetailForms();
  RegisterJobSurveyDialogs();
}
