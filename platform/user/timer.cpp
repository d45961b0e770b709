// Timers. A timer message is made when it is fetched, one per due timer; the next
// one is due a period after that fetch, so a slow handler never piles them up.
#include "platform/user/timer.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/fault.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

// A timer is known by window and id together. Window 0 marks one that belongs to no window.
struct Timer {
  HWND window;
  UINT id;
  DWORD period;
  TIMERPROC proc;
  DWORD due;
};

std::vector<Timer> timers;
UINT nextFreeId = 1;

// Signed distance, so the 32-bit wrap of the clock changes nothing.
std::int32_t Until(DWORD due, DWORD now) { return static_cast<std::int32_t>(due - now); }

bool ForFilter(HWND w, HWND filter) { return filter == 0 || w == filter || IsChild(filter, w); }

}  // namespace

bool TakeDueTimer(HWND filter, DWORD now, bool remove, MSG& msg) {
  Timer* best = nullptr;
  for (auto& t : timers) {
    // A timer due exactly now counts as due. Across the clock's wrap, due 0xFFFFFFF0 and now 0x10
    // give -32, so it is 32 ms late.
    if (!ForFilter(t.window, filter) || Until(t.due, now) > 0) continue;
    if (best == nullptr || Until(t.due, now) < Until(best->due, now)) best = &t;
  }
  if (best == nullptr) return false;
  msg = MSG{best->window, WM_TIMER, best->id, 0, now, POINT{}};
  GetCursorPos(&msg.pt);
  // Counted from the fetch: period 100, due at 1000 and fetched at 1250 gives 1350. A mere peek
  // leaves the timer due.
  if (remove) best->due = now + best->period;
  return true;
}

std::optional<DWORD> NextTimerDue(HWND filter) {
  std::optional<DWORD> best;
  DWORD now = timeGetTime();
  for (const auto& t : timers) {
    if (!ForFilter(t.window, filter)) continue;
    // Compared by distance from now, since the raw values would sort wrongly around the wrap. The
    // result may lie in the past.
    if (!best || Until(t.due, now) < Until(*best, now)) best = t.due;
  }
  return best;
}

// Null means either no such timer or one without a procedure.
TIMERPROC TimerProcOf(HWND window, UINT id) {
  for (const auto& t : timers)
    if (t.window == window && t.id == id) return t.proc;
  return nullptr;
}

void KillWindowTimers(HWND window) {
  std::erase_if(timers, [&](const Timer& t) { return t.window == window; });
}

void ResetTimers() {
  timers.clear();
  nextFreeId = 1;
}

}  // namespace platform::user

using namespace platform::user;

static UINT SetTimerUntraced(HWND window, UINT id, UINT elapse, TIMERPROC proc) {
  if (platform::fault::ShouldFail(platform::fault::Call::SetTimer)) return 0;
  if (window != 0 && FindWindow(window) == nullptr) return 0;
  if (window == 0 && proc == nullptr) return 0;  // nobody could receive it
  // A period of 0 would make the timer due again in the same tick it was fetched.
  DWORD period = std::max<DWORD>(1, elapse);
  DWORD due = timeGetTime() + period;
  if (window != 0) {
    for (auto& t : timers)
      if (t.window == window && t.id == id) {
        // Setting a known timer again replaces it where it stands and restarts its period, so the
        // limit below does not apply.
        t = Timer{window, id, period, proc, due};
        // Id 0 is allowed with a window, but a result of 0 means failure, so 1 is returned. The
        // timer is still stored, and killed, under 0.
        return id ? id : 1;
      }
    if (timers.size() >= 1024) return 0;
    timers.push_back(Timer{window, id, period, proc, due});
    return id ? id : 1;
  }
  // Without a window the platform hands out the id.
  UINT newId = nextFreeId++;
  // After a wrap 0 is skipped, because the caller would take it for a failure.
  if (nextFreeId == 0) nextFreeId = 1;
  timers.push_back(Timer{0, newId, period, proc, due});
  return newId;
}

static BOOL KillTimerUntraced(HWND window, UINT id) {
  auto before = timers.size();
  std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  return timers.size() != before ? TRUE : FALSE;
}

UINT SetTimer(HWND window, UINT id, UINT elapse, TIMERPROC proc) {
  DOZAR_TRACE(t, "SetTimer", window, id, elapse, proc);
  return t(SetTimerUntraced(window, id, elapse, proc));
}

BOOL KillTimer(HWND window, UINT id) {
  DOZAR_TRACE(t, "KillTimer", window, id);
  return t(KillTimerUntraced(window, id));
}
