#include "Schedules.h"

#include "DlgAutoSchedulePrompt.h"
#include "DlgCreateScheduleJobs.h"
#include "FormRegistry.h"

void RegisterScheduleForms() {
  RegisterFormClass(QStringLiteral("TCreateScheduleJobsDlg"), [] { return new TCreateScheduleJobsDlg; });
  RegisterFormClass(QStringLiteral("TAutoSchedulePromptDlg"), [] { return new TAutoSchedulePromptDlg; });
}
