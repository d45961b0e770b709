// The screen, composed from the top-level windows' surfaces back to front over the
// desktop. Index surfaces go through the system palette as it is at this moment, so a
// palette animation shows without any redraw.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/driver/driver.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/window_surface.h"

namespace platform::gdi {

namespace {
constexpr std::uint32_t kDesktop = 0x00008080;  // teal, the classic desktop
bool dirty = true;
}  // namespace

void MarkScreenDirty() { dirty = true; }

namespace {

struct Layer {
  const Surface* surface;
  int x, y;    // the window's top-left on the screen
  Rect shown;  // screen coordinates
};

// One window's rows onto the screen. Rows of a whole fill not yet written (a tiles
// frame's black rows) are filled here rather than first in the window's own pixels.
void DrawLayer(const Layer& l, std::vector<std::uint32_t>& pixels, int width,
               const std::array<std::uint32_t, 256>& lut) {
  const Surface& s = *l.surface;
  const int n = l.shown.Width();
  const bool direct = !s.Pending() && !(s.twin && s.twinHoldsMine);
  for (int y = l.shown.top; y < l.shown.bottom; ++y) {
    std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * width + l.shown.left;
    const int sy = y - l.y;
    if (direct && s.LazyRow(sy)) {
      std::fill_n(out, n, s.bytesPerPixel == 4 ? s.lazyPixel : lut[s.lazyPixel & 0xFF]);
      continue;
    }
    const std::uint8_t* in = direct ? s.RawRow(sy) : s.Row(sy);
    if (s.bytesPerPixel == 4) {
      std::memcpy(out, in + 4 * static_cast<std::size_t>(l.shown.left - l.x),
                  4 * static_cast<std::size_t>(n));
    } else {
      in += l.shown.left - l.x;
      for (int i = 0; i < n; ++i) out[i] = lut[in[i]];
    }
  }
}

}  // namespace

void ComposeScreen(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  width = ScreenWidth();
  height = ScreenHeight();
  const Rect screen{0, 0, width, height};
  const auto& lut = SystemPaletteRgb();
  // Front to back, down to the first window that covers the whole screen: windows are
  // opaque, so nothing behind that one (the desktop included) can show.
  static std::vector<Layer> layers;
  layers.clear();
  bool covered = false;
  for (HWND window : TopLevelOrder()) {
    const WindowGeometry* g = FindWindowGeometry(window);
    if (!g || !g->visible) continue;
    const Surface* s = FindWindowSurface(window);
    if (!s) continue;
    const int wx = g->windowRect.left, wy = g->windowRect.top;
    const Rect r = Intersect(Rect{wx, wy, wx + s->width, wy + s->height}, screen);
    if (r.Empty()) continue;
    layers.push_back(Layer{s, wx, wy, r});
    if (r.left == 0 && r.top == 0 && r.right == width && r.bottom == height) {
      covered = true;
      break;
    }
  }
  if (covered)
    pixels.resize(static_cast<std::size_t>(width) * height);
  else
    pixels.assign(static_cast<std::size_t>(width) * height, kDesktop);
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) DrawLayer(*it, pixels, width, lut);
}

void PresentIfDirty() {
  const driver::Driver* d = driver::CurrentOrNull();
  if (!dirty || !d || !d->present) return;
  static std::vector<std::uint32_t> frame;
  driver::Frame f;
  ComposeScreen(frame, f.width, f.height);
  f.pixels = frame.data();
  dirty = false;
  d->present(f);
}

}  // namespace platform::gdi
