#pragma once

// Plugs the reporting subsystem into the program: the report data module,
// the Reports menus' runner and the reporting windows the main window opens.
void RegisterReportingForms();
