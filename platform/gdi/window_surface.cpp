#include "platform/gdi/window_surface.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/user/user.h"

namespace platform::gdi {

namespace {

struct Surfaces {
  std::unordered_map<HWND, std::unique_ptr<Surface>> windows;
  std::unique_ptr<Surface> screen;
};

Surfaces& S() {
  static Surfaces s;
  return s;
}

// New window areas show white until the window paints them.
std::uint32_t BlankPixel() { return ColourToPixel(nullptr, RGB(255, 255, 255)); }

// Resizes keeping what overlaps, so a window that grows keeps its picture.
void Resize(std::unique_ptr<Surface>& s, int w, int h) {
  if (s && s->width == w && s->height == h) return;
  auto fresh = MakeSurface(w, h, true, BlankPixel());
  if (!fresh) {
    s.reset();
    return;
  }
  if (s && s->bytesPerPixel == fresh->bytesPerPixel) {
    const int cw = std::min(w, s->width), ch = std::min(h, s->height);
    for (int y = 0; y < ch; ++y)
      std::memcpy(fresh->Row(y), s->Row(y), static_cast<std::size_t>(cw) * s->bytesPerPixel);
  }
  s = std::move(fresh);
}

bool TopLevelSize(HWND window, int& w, int& h) {
  user::WindowGeometry g;
  if (!user::QueryWindow(window, g) || g.topLevel != window) return false;
  w = std::max(1, g.windowRect.right - g.windowRect.left);
  h = std::max(1, g.windowRect.bottom - g.windowRect.top);
  return true;
}

}  // namespace

Surface* FindWindowSurface(HWND topLevel) {
  auto& m = S().windows;
  auto it = m.find(topLevel);
  return it == m.end() ? nullptr : it->second.get();
}

Surface* WindowSurface(HWND topLevel) {
  if (Surface* s = FindWindowSurface(topLevel)) return s;
  int w, h;
  if (!TopLevelSize(topLevel, w, h)) return nullptr;
  auto& slot = S().windows[topLevel];
  Resize(slot, w, h);
  if (!slot) {
    S().windows.erase(topLevel);
    return nullptr;
  }
  return slot.get();
}

Surface* ScreenSurface() {
  auto& s = S().screen;
  if (!s || s->width != ScreenWidth() || s->height != ScreenHeight() ||
      s->bytesPerPixel != DisplayBytesPerPixel())
    s = MakeSurface(ScreenWidth(), ScreenHeight(), true, 0);
  return s.get();
}

void ResetWindowSurfaces() {
  S().windows.clear();
  S().screen.reset();
}

void WindowChanged(HWND window) {
  int w, h;
  if (TopLevelSize(window, w, h)) {
    auto& slot = S().windows[window];
    Resize(slot, w, h);
    if (!slot) S().windows.erase(window);
  }
  MarkScreenDirty();
}

void WindowDestroyed(HWND window) {
  if (S().windows.erase(window) > 0) MarkScreenDirty();
}

}  // namespace platform::gdi
