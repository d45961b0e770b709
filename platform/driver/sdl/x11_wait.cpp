#include "platform/driver/sdl/x11_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace platform::driver::sdl {
namespace {

// After the server sent anything, SDL is asked again this soon even when nothing more
// comes: it hands on a change of focus only a while (200 ms) after the server told it.
constexpr int kSettleMs = 250;
// And at least this often, when awake anyway: it keeps the server's screen saver away
// (once 30 s have passed since it last did). Each turn runs SDL's code anew, which costs
// a held picture's batch of steps twice over.
constexpr int kQuietMs = 10000;

struct Watch {
  Display* display = nullptr;
  int fd = -1;
  unsigned long seenRequest = 0;  // Xlib's next request number when SDL was last asked
  bool traffic = false;
  bool busy = false;      // the server sent something since SDL was last asked
  bool settling = false;  // nextPump is worth a wake-up of its own
  std::uint32_t nextPump = 0;
};

Watch watch;

}  // namespace

bool AttachInputWait(SDL_Window* window) {
  DetachInputWait();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  watch.display = info.info.x11.display;
  watch.fd = ConnectionNumber(watch.display);
  // Nothing is known yet of what SDL has read: it is asked at the first wait.
  watch.traffic = true;
  return true;
}

void DetachInputWait() { watch = Watch{}; }

bool InputWaitAttached() { return watch.display != nullptr; }

void NoteXTraffic() { watch.traffic = true; }

bool PumpDue(std::uint32_t now) {
  if (QLength(watch.display) > 0) {
    watch.busy = true;
    return true;
  }
  // Whatever SDL could queue by itself comes of calls that talk to the server too, and
  // the replies to them may have brought events along.
  return watch.traffic || NextRequest(watch.display) != watch.seenRequest ||
         static_cast<std::int32_t>(now - watch.nextPump) >= 0;
}

int CapWait(std::uint32_t now, int timeoutMs) {
  if (!watch.settling) return timeoutMs;
  const auto left = static_cast<std::int32_t>(watch.nextPump - now);
  return std::clamp(left, 0, timeoutMs);
}

bool AwaitX(int timeoutMs) {
  pollfd p{watch.fd, POLLIN, 0};
  // A signal ends the wait (EINTR): the caller looks at its flag.
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  watch.busy = true;
  return true;
}

void NotePumped(std::uint32_t now, bool handed) {
  watch.settling = watch.busy || handed;
  watch.nextPump = now + (watch.settling ? kSettleMs : kQuietMs);
  watch.seenRequest = NextRequest(watch.display);
  watch.traffic = false;
  watch.busy = false;
}

}  // namespace platform::driver::sdl
