// The millisecond clock: the driver's (virtual or real) once one runs, a steady clock
// before that. Waiting for it belongs to the message loop (user), which shows what was
// drawn first.
#include <chrono>
#include <cstdint>

#include "platform/api.h"
#include "platform/driver/driver.h"

namespace {

DWORD SteadyNow() {
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  return static_cast<DWORD>(ms);
}

}  // namespace

DWORD timeGetTime() {
  if (const auto* d = platform::driver::CurrentOrNull()) return d->now();
  return SteadyNow();
}

DWORD GetTickCount() { return timeGetTime(); }

DWORD GetCurrentTime() { return timeGetTime(); }
