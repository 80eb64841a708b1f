#pragma once

// Registers the forms of every subsystem the program is built with, so the
// main window, the task pane and the tool bar can open them by class name.
void RegisterProgramForms();
