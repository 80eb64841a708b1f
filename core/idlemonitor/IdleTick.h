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

// The later of two ticks, across the wrap of the count: two stamps are never
// half the range (about 24.8 days) apart.
inline std::uint32_t LaterIdleTick(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b) >= 0 ? a : b;
}
