#include "platform/gdi/window_surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"

namespace platform::gdi {

namespace {

struct Windows {
  std::unordered_map<HWND, WindowGeometry> geometry;
  std::vector<HWND> order;  // top-level windows, front to back
  std::unordered_map<HWND, std::unique_ptr<Surface>> surfaces;
  // Windows whose surface has been handed out for drawing: the others are blank.
  std::unordered_set<HWND> drawn;
  std::unique_ptr<Surface> screen;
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
  return !S().drawn.contains(topLevel) && TopLevelSize(topLevel, width, height) &&
         SurfaceSizeAllowed(width, height);
}

const WindowGeometry* FindWindowGeometry(HWND window) {
  auto& m = S().geometry;
  auto it = m.find(window);
  return it == m.end() ? nullptr : &it->second;
}

std::span<const HWND> TopLevelOrder() { return S().order; }

Surface* FindWindowSurface(HWND topLevel) {
  auto& m = S().surfaces;
  auto it = m.find(topLevel);
  return it == m.end() ? nullptr : it->second.get();
}

Surface* WindowSurface(HWND topLevel) {
  // Only a window drawn in has a surface: one found is marked already.
  if (Surface* s = FindWindowSurface(topLevel)) return s;
  S().drawn.insert(topLevel);
  int w, h;
  if (!TopLevelSize(topLevel, w, h)) return nullptr;
  auto& slot = S().surfaces[topLevel];
  Resize(slot, w, h, false);
  if (!slot) {
    S().surfaces.erase(topLevel);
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
  for (const auto& [window, surface] : S().surfaces) EndOutputLoan(surface.get(), false);
  S().surfaces.clear();
  S().drawn.clear();
  S().screen.reset();
}

void SetWindowGeometry(HWND window, const WindowGeometry& g) {
  auto& slot = S().geometry[window];
  const WindowGeometry old = slot;
  slot = g;
  if (g.topLevel != window) return;  // a child draws into its top-level's surface
  int w, h;
  // Only a window drawn in has a surface to resize; the others get theirs at the first
  // drawing, at the size they have then.
  if (S().drawn.contains(window) && TopLevelSize(window, w, h)) {
    auto& surface = S().surfaces[window];
    Resize(surface, w, h, true);
    if (!surface) S().surfaces.erase(window);
  }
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
  auto it = S().geometry.find(window);
  if (it == S().geometry.end()) return;
  if (it->second.visible && it->second.topLevel == window) DamageScreen(ToRect(it->second.windowRect));
  S().geometry.erase(it);
  S().drawn.erase(window);
  if (auto s = S().surfaces.find(window); s != S().surfaces.end()) {
    EndOutputLoan(s->second.get(), false);
    RecycleSurface(std::move(s->second));
    S().surfaces.erase(s);
  }
}

void ForgetWindows() {
  S().geometry.clear();
  S().order.clear();
  for (const auto& [window, surface] : S().surfaces) EndOutputLoan(surface.get(), false);
  S().surfaces.clear();
  S().drawn.clear();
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
