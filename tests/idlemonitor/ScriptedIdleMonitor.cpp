// A stand-in of the idle-monitor library whose input times the test sets.
// Built once complete and once without each entry point in turn.
#include "ScriptedIdleMonitor.h"

#define IDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
TScriptedIdleMonitor ownRecord;
TScriptedIdleMonitor *record = &ownRecord;
} // namespace

IDLE_EXPORT void ScriptIdleMonitor(TScriptedIdleMonitor *script) { record = script ? script : &ownRecord; }

#ifndef WITHOUT_GetKbdTime
IDLE_EXPORT std::uint32_t GetKbdTime() { return record->KbdTime; }
#endif

#ifndef WITHOUT_GetMouseTime
IDLE_EXPORT std::uint32_t GetMouseTime() { return record->MouseTime; }
#endif

#ifndef WITHOUT_InstallMonitor
IDLE_EXPORT int InstallMonitor() {
  ++record->InstallCalls;
  return record->InstallResult;
}
#endif

#ifndef WITHOUT_UninstallMonitor
IDLE_EXPORT int UninstallMonitor() {
  ++record->UninstallCalls;
  return record->UninstallResult;
}
#endif

#ifndef WITHOUT_GetCurrentFocus
IDLE_EXPORT unsigned long GetCurrentFocus() { return 0; }
#endif

#ifndef WITHOUT_GetProcessId
IDLE_EXPORT long long GetProcessId() { return 1; }
#endif

#ifndef WITHOUT_GetCurCaretPos
IDLE_EXPORT int GetCurCaretPos() { return 0; }
#endif
