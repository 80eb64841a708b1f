#pragma once

#include <QtGlobal>

// The entry points of the idle-monitor library, all without arguments. The
// program resolves them by name and treats the library as absent unless all
// seven are there.
extern "C" {
// Tick count of the last key press or release in this program.
Q_DECL_EXPORT quint32 GetKbdTime();
// Tick count of the last mouse press, release, move or wheel turn.
Q_DECL_EXPORT quint32 GetMouseTime();
// Starts watching input; non-zero on success.
Q_DECL_EXPORT int InstallMonitor();
// Stops watching input; non-zero on success.
Q_DECL_EXPORT int UninstallMonitor();
// Nothing to report here: always 0.
Q_DECL_EXPORT quintptr GetCurrentFocus();
Q_DECL_EXPORT qint64 GetProcessId();
// Nothing to report here: always 0.
Q_DECL_EXPORT int GetCurCaretPos();
}
