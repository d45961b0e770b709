#include "platform/gdi/window_surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"

namespace platform::gdi {

namespace {

// What is kept of one window, by its handle (handles are small numbers: a lookup is an
// index, and windows that come and go take nothing from the heap).
struct WindowRecord {
  bool known = false;  // the window manager told of it
  WindowGeometry geometry;
  // Its surface has been handed out for drawing: the others are blank.
  bool drawn = false;
  std::unique_ptr<Surface> surface;
};

struct Windows {
  std::vector<WindowRecord> records;
  std::vector<HWND> order;  // top-level windows, front to back
  std::unique_ptr<Surface> screen;

  WindowRecord* Find(HWND h) { return h < records.size() ? &records[h] : nullptr; }
  WindowRecord& Get(HWND h) {
    if (h >= records.size()) records.resize(static_cast<std::size_t>(h) + 1);
    return records[h];
  }
};

Windows& S() {
  static Windows s;
  return s;
}

std::array<COLORREF, kSystemColourCount> systemColours{};

// Resizes keeping what overlaps, so a window that grows keeps its picture; a surface
// still blank (keep false) has nothing to keep.
void Resize(std::unique_ptr<Surface>& s, int w, int h, bool keep) {
  if (s && s->width == w && s->height == h) return;
  EndOutputLoan(s.get(), keep);
  auto fresh = MakeSurface(w, h, true, BlankPixel());
  if (!fresh) {
    s.reset();
    return;
  }
  if (keep && s && s->bytesPerPixel == fresh->bytesPerPixel) {
    const int cw = std::min(w, s->width), ch = std::min(h, s->height);
    for (int y = 0; y < ch; ++y)
      std::memcpy(fresh->Row(y), s->Row(y), static_cast<std::size_t>(cw) * s->bytesPerPixel);
  }
  // Windows come and go in the same few sizes: their buffers are used again.
  RecycleSurface(std::exchange(s, std::move(fresh)));
}

bool TopLevelSize(HWND window, int& w, int& h) {
  const WindowGeometry* g = FindWindowGeometry(window);
  if (!g || g->topLevel != window) return false;
  w = std::max(1, g->windowRect.right - g->windowRect.left);
  h = std::max(1, g->windowRect.bottom - g->windowRect.top);
  return true;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// New window areas show white until the window paints them.
std::uint32_t BlankPixel() { return ColourToPixel(nullptr, RGB(255, 255, 255)); }

bool ShowsBlank(HWND topLevel, int& width, int& height) {
  const WindowRecord* r = S().Find(topLevel);
  return !(r && r->drawn) && TopLevelSize(topLevel, width, height) &&
         SurfaceSizeAllowed(width, height);
}

const WindowGeometry* FindWindowGeometry(HWND window) {
  const WindowRecord* r = S().Find(window);
  return r && r->known ? &r->geometry : nullptr;
}

std::span<const HWND> TopLevelOrder() { return S().order; }

Surface* FindWindowSurface(HWND topLevel) {
  WindowRecord* r = S().Find(topLevel);
  return r ? r->surface.get() : nullptr;
}

Surface* WindowSurface(HWND topLevel) {
  // Only a window drawn in has a surface: one found is marked already.
  if (Surface* s = FindWindowSurface(topLevel)) return s;
  WindowRecord& r = S().Get(topLevel);
  r.drawn = true;
  ++geometryVersion;
  int w, h;
  if (!TopLevelSize(topLevel, w, h)) return nullptr;
  Resize(r.surface, w, h, false);
  return r.surface.get();
}

Surface* ScreenSurface() {
  auto& s = S().screen;
  if (!s || s->width != ScreenWidth() || s->height != ScreenHeight() ||
      s->bytesPerPixel != DisplayBytesPerPixel())
    s = MakeSurface(ScreenWidth(), ScreenHeight(), true, 0);
  return s.get();
}

void ResetWindowSurfaces() {
  ++geometryVersion;
  for (WindowRecord& r : S().records) {
    if (r.surface) EndOutputLoan(r.surface.get(), false);
    r.surface.reset();
    r.drawn = false;
  }
  S().screen.reset();
}

void SetWindowGeometry(HWND window, const WindowGeometry& g) {
  WindowRecord& r = S().Get(window);
  ++geometryVersion;
  const WindowGeometry old = r.known ? r.geometry : WindowGeometry{};
  r.known = true;
  r.geometry = g;
  if (g.topLevel != window) return;  // a child draws into its top-level's surface
  int w, h;
  // Only a window drawn in has a surface to resize; the others get theirs at the first
  // drawing, at the size they have then.
  if (r.drawn && TopLevelSize(window, w, h)) Resize(r.surface, w, h, true);
  // What it covered and what it covers now show again.
  if (old.visible != g.visible || (g.visible && !SameRect(old.windowRect, g.windowRect))) {
    if (old.visible) DamageScreen(ToRect(old.windowRect));
    if (g.visible) DamageScreen(ToRect(g.windowRect));
  }
}

void SetTopLevelOrder(std::span<const HWND> frontToBack) {
  auto& order = S().order;
  if (std::equal(order.begin(), order.end(), frontToBack.begin(), frontToBack.end())) return;
  // Every visible window that moved in the order (came, went or changed place) shows
  // again where it is: the windows that now cover it, or that it now covers, are there.
  auto damage = [](HWND h) {
    if (const WindowGeometry* g = FindWindowGeometry(h); g && g->visible) DamageScreen(ToRect(g->windowRect));
  };
  const std::size_t n = std::max(order.size(), frontToBack.size());
  for (std::size_t i = 0; i < n; ++i) {
    const HWND was = i < order.size() ? order[i] : 0, now = i < frontToBack.size() ? frontToBack[i] : 0;
    if (was == now) continue;
    if (was) damage(was);
    if (now) damage(now);
  }
  order.assign(frontToBack.begin(), frontToBack.end());
}

void WindowDestroyed(HWND window) {
  WindowRecord* r = S().Find(window);
  if (r == nullptr || !r->known) return;
  ++geometryVersion;
  if (r->geometry.visible && r->geometry.topLevel == window) DamageScreen(ToRect(r->geometry.windowRect));
  r->known = false;
  r->geometry = WindowGeometry{};
  r->drawn = false;
  if (r->surface) {
    EndOutputLoan(r->surface.get(), false);
    RecycleSurface(std::move(r->surface));
  }
}

void ForgetWindows() {
  ++geometryVersion;
  S().order.clear();
  for (WindowRecord& r : S().records)
    if (r.surface) EndOutputLoan(r.surface.get(), false);
  S().records.clear();  // keeps its room
  MarkScreenDirty();
}

void SetSystemColours(std::span<const COLORREF> colours) {
  systemColours.fill(0);
  std::copy_n(colours.begin(), std::min(colours.size(), systemColours.size()), systemColours.begin());
}

COLORREF SystemColour(int index) {
  return index >= 0 && index < kSystemColourCount ? systemColours[static_cast<std::size_t>(index)] : 0;
}

}  // namespace platform::gdi
