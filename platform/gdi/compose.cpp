// The screen, composed from the top-level windows' surfaces back to front over the
// desktop. Index surfaces go through the system palette as it is at this moment, so a
// palette animation shows without any redraw.
#include <algorithm>
#include <cstring>

#include "platform/driver/driver.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/window_surface.h"
#include "platform/user/user.h"

namespace platform::gdi {

namespace {
constexpr std::uint32_t kDesktop = 0x00008080;  // teal, the classic desktop
bool dirty = true;
}  // namespace

void MarkScreenDirty() { dirty = true; }

void ComposeScreen(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  width = ScreenWidth();
  height = ScreenHeight();
  pixels.assign(static_cast<std::size_t>(width) * height, kDesktop);
  const auto& lut = SystemPaletteRgb();
  const std::vector<HWND> order = user::TopLevelWindowsFrontToBack();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    user::WindowGeometry g;
    if (!user::QueryWindow(*it, g) || !g.visible) continue;
    const Surface* s = FindWindowSurface(*it);
    if (!s) continue;
    const int wx = g.windowRect.left, wy = g.windowRect.top;
    const Rect r = Intersect(Rect{wx, wy, wx + s->width, wy + s->height}, Rect{0, 0, width, height});
    if (r.Empty()) continue;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * width + r.left;
      const std::uint8_t* in = s->Row(y - wy);
      if (s->bytesPerPixel == 4) {
        std::memcpy(out, in + 4 * static_cast<std::size_t>(r.left - wx), 4 * static_cast<std::size_t>(n));
      } else {
        in += r.left - wx;
        for (int i = 0; i < n; ++i) out[i] = lut[in[i]];
      }
    }
  }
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
