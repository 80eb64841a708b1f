#include "Schedules.h"

void RegisterScheduleForms() {
}
