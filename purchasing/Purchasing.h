#pragma once

// Makes the purchasing subsystem known to the rest of the program: the
// accounts dialogs in the form registry and the transmission dialog as the
// runner of transmissions. Start-up calls it once, before the main window
// opens (MainDM need not exist yet).
void RegisterPurchasingForms();
