#pragma once

#include <QElapsedTimer>
#include <cstdint>

// The tick count of idle handling: milliseconds of the monotonic clock cut to
// 32 bits, so it wraps after about 49.7 days. The library stamps input with
// it and the program reads the current time with it; both must agree.
inline std::uint32_t IdleMonitorTick() {
  QElapsedTimer clock;
  clock.start();
  return static_cast<std::uint32_t>(clock.msecsSinceReference());
}
