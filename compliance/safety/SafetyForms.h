#pragma once

// Makes the safety checklist, audit and survey template forms known by
// class name.
void RegisterSafetyForms();
