/*
 * Makes the schedule, survey schedule and contract forms known through their own registration
 * functions, and registers two dialogs directly, each with a function that creates a new instance.
 */
#include "Schedules.h"

#include "DlgAutoSchedulePrompt.h"
#include "DlgCreateScheduleJobs.h"
#include "FormRegistry.h"
#include "FrmContractDetail.h"
#include "FrmScheduleDetails.h"
#include "FrmSurveySchedule.h"

void RegisterScheduleForms() {
  RegisterScheduleDetailsForms();
  RegisterSurveyScheduleForms();
  RegisterContractForms();
  RegisterFormClass(QStringLiteral("TCreateScheduleJobsDlg"), [] { return new TCreateScheduleJobsDlg; });
  RegisterFormClass(QStringLiteral("TAutoSchedulePromptDlg"), [] { return new TAutoSchedulePromptDlg; });
}
