#include "Schedules.h"

#include "FrmScheduleDetails.h"

void RegisterScheduleForms() {
  RegisterScheduleDetailsForms();
}
