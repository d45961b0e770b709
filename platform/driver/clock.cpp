// The millisecond clock: the driver's (virtual or real) once one runs, a steady clock
// before that.
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/gdi/gdi.h"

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

void WaitForTime(DWORD target) {
  platform::gdi::PresentIfDirty();
  // Only a target ahead of the clock (as a signed 32-bit distance) is waited for, so
  // the wrap of the clock never turns into a wait of 49 days.
  auto ahead = static_cast<std::int32_t>(target - timeGetTime());
  if (ahead <= 0) return;
  if (const auto* d = platform::driver::CurrentOrNull())
    d->waitUntil(target);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ahead));
}
