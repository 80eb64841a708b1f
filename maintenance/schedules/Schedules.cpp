#include "Schedules.h"

#include "FrmSurveySchedule.h"

void RegisterScheduleForms() {
  RegisterSurveyScheduleForms();
}
