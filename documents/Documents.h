#pragma once

// Makes the documents subsystem known to the rest of the program: its
// dialogs in the form registry and the view question of
// TMainDM::OpenDocument. Start-up calls it once, before the main window
// opens (MainDM need not exist yet).
void RegisterDocumentForms();
