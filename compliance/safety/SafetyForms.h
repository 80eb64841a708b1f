#pragma once

// Makes the safety checklist, audit and survey template forms, and the job
// form's survey defect dialogs, known by class name.
void RegisterSafetyForms();
