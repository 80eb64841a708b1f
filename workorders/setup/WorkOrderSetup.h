#pragma once

// Makes the work orders' set-up windows known by class name: the job type
// form, the job type template editor and the job-status workflow dialog.
// Start-up calls it once, before the main window opens.
void RegisterWorkOrderSetupForms();
