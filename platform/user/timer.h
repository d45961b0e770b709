// Timers: made into WM_TIMER when fetched, one per due timer.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/api.h"

namespace platform::user {

// The due timer that is most overdue (within filter's tree); fills msg and, when
// remove, schedules its next time (fetch time + period).
bool TakeDueTimer(HWND filter, DWORD now, bool remove, MSG& msg);
// When the next timer is due (any timer when filter is 0).
std::optional<DWORD> NextTimerDue(HWND filter);
TIMERPROC TimerProcOf(HWND window, UINT id);
void KillWindowTimers(HWND window);
void ResetTimers();

}  // namespace platform::user
