#pragma once

// Registers the maintenance schedules' forms and dialogs by class name.
void RegisterScheduleForms();
