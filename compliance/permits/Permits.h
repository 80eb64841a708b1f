#pragma once

// Registers the building permit and safety data sheet forms.
void RegisterPermitForms();
