#pragma once

#include <cstdint>

// What a scripted stand-in of the idle-monitor library answers, and what it
// was asked. The test owns the record, so it outlives the library.
struct TScriptedIdleMonitor {
  std::uint32_t KbdTime = 0;
  std::uint32_t MouseTime = 0;
  int InstallResult = 1;
  int UninstallResult = 1;
  int InstallCalls = 0;
  int UninstallCalls = 0;
};

// Points the library at the test's record; null goes back to its own.
using ScriptIdleMonitorFunc = void (*)(TScriptedIdleMonitor *);
