/*
 * Collects monitor rectangles from SDL or straight from the X server, and merges them into one
 * enclosing area. Both X routes share one Xinerama query and open a short-lived connection of
 * their own, closed before they return.
 */
#include "platform/driver/sdl/monitors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>

namespace platform::driver::sdl {
namespace {

// Empty when the extension is absent or inactive. The connection stays the caller's to close.
std::vector<common::Fit> XineramaHeads(Display* display) {
  std::vector<common::Fit> heads;
  int events = 0, errors = 0, count = 0;
  if (XineramaQueryExtension(display, &events, &errors) && XineramaIsActive(display)) {
    if (XineramaScreenInfo* info = XineramaQueryScreens(display, &count)) {
      for (int i = 0; i < count; ++i)
        heads.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
      // Xlib allocated the array, so it is released here once its values are copied.
      XFree(info);
    }
  }
  return heads;
}

std::vector<common::Fit> XineramaHeads() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  std::vector<common::Fit> heads = XineramaHeads(display);
  XCloseDisplay(display);
  return heads;
}

}  // namespace

std::vector<common::Fit> XMonitors() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  std::vector<common::Fit> heads = XineramaHeads(display);
  if (heads.empty()) {
    const int screen = DefaultScreen(display);
    heads.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  }
  XCloseDisplay(display);
  return heads;
}

// A negative count, SDL's error result, skips the loop and leaves the list empty.
std::vector<common::Fit> Monitors(bool x11) {
  std::vector<common::Fit> monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) monitors.push_back({r.x, r.y, r.w, r.h});
  }
  if (monitors.size() <= 1 && x11) {
    std::vector<common::Fit> heads = XineramaHeads();
    // A lone head adds nothing, so SDL's own answer stands.
    if (heads.size() > 1) return heads;
  }
  return monitors;
}

// Compares edges, not sizes: {0,0,1920,1080} and {-1280,0,1280,1024} give {-1280,0,3200,1080}.
// Gaps between monitors are included.
common::Fit Bounds(const std::vector<common::Fit>& monitors) {
  if (monitors.empty()) return {};
  int left = monitors[0].x, top = monitors[0].y;
  int right = left + monitors[0].w, bottom = top + monitors[0].h;
  for (const common::Fit& m : monitors) {
    left = std::min(left, m.x);
    top = std::min(top, m.y);
    right = std::max(right, m.x + m.w);
    bottom = std::max(bottom, m.y + m.h);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace platform::driver::sdl
