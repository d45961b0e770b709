// The real display: SDL2 window, full screen or inside a foreign X window.
#include "platform/driver/driver.h"

#include <cstdio>

namespace platform::driver {
namespace {

bool Open(const HostOptions&) {
  std::fprintf(stderr, "dozar: cannot open the display (not ready); use --driver=headless\n");
  return false;
}
void Close() {}
void ScreenSize(int& w, int& h) { w = 640; h = 480; }
std::uint32_t Now() { return 0; }
bool NextEvent(Event&, std::optional<std::uint32_t>) { return false; }
void WaitUntil(std::uint32_t) {}
void Present(const Frame&) {}
void SetCursorPos(int, int) {}
void ShowCursor(bool) {}
void SetImeEnabled(bool) {}
void SetExclusive(bool) {}

const Driver kSdl{"sdl", Open, Close, ScreenSize, Now, NextEvent, WaitUntil, Present,
                  SetCursorPos, ShowCursor, SetImeEnabled, SetExclusive};

}  // namespace

const Driver* SdlDriver() { return &kSdl; }

}  // namespace platform::driver
