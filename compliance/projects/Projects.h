#pragma once

// Makes the project and training course forms known by class name.
void RegisterProjectForms();
