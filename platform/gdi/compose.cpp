// The screen, composed from the top-level windows' surfaces back to front over the
// desktop. Index surfaces go through the system palette as it is at this moment, so a
// palette animation shows without any redraw. Only what changed since the last present
// is composed again, into one screen buffer kept from present to present; a window
// that covers the whole true-colour screen is handed to the driver as it is, and while
// it covers it one to one it draws straight in the driver's output buffer when the
// driver lends it one, so that a present copies nothing.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/driver/driver.h"
#include "platform/gdi/damage.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/window_surface.h"

namespace platform::gdi {

namespace {

constexpr std::uint32_t kDesktop = 0x00008080;  // teal, the classic desktop

struct Layer {
  Surface* surface;  // null: a window not drawn in yet, blank
  int x, y;    // the window's top-left on the screen
  Rect shown;  // screen coordinates
};

struct Screen {
  DamageRegion damage;
  // The composed screen between presents; valid only while `composed` says so (a
  // present straight from a window's surface leaves it behind).
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  bool composed = false;
  std::vector<Layer> layers;  // reused: no allocation per present
  std::array<driver::Rect, DamageRegion::kCapacity> out{};
};

Screen& S() {
  static Screen s;
  return s;
}

// The driver's output buffer, lent to the surface of the window that covers the screen.
struct Loan {
  Surface* surface = nullptr;
  const driver::Driver* lender = nullptr;
  bool shown = false;  // presented since it was last drawn in: the driver may be reading it
};
Loan loan;

void AwaitLoan() {
  if (!loan.shown) return;
  loan.shown = false;
  if (loan.lender == driver::CurrentOrNull() && loan.lender->awaitOutput) loan.lender->awaitOutput();
}

// The lent buffer goes back; the surface draws in its own storage again (with its pixels
// when keep says so).
void EndLoan(bool keep) {
  if (!loan.surface) return;
  loan.surface->EndLoan(keep);
  // A driver that is no longer the current one has closed, and its buffer with it.
  if (loan.lender == driver::CurrentOrNull() && loan.lender->returnOutput) loan.lender->returnOutput();
  loan = Loan{};
}

// Borrows the output buffer for a surface that covers the whole screen one to one. True
// when the surface now draws in it (and all of it is to be shown).
bool Borrow(Surface& surface) {
  const driver::Driver* d = driver::CurrentOrNull();
  if (!d || !d->lendOutput || !d->present) return false;
  driver::OutputBuffer b;
  if (!d->lendOutput(b)) return false;
  if (!b.pixels || b.width != surface.width || b.height != surface.height || b.stride < b.width) {
    if (d->returnOutput) d->returnOutput();
    return false;
  }
  surface.Lend(b.pixels, 4 * static_cast<std::size_t>(b.stride));
  loan = Loan{&surface, d};
  return true;
}

Rect ScreenBounds() { return Rect{0, 0, ScreenWidth(), ScreenHeight()}; }

// One window's rows onto the screen.
void DrawLayer(const Layer& l, std::uint32_t* pixels, int width, const std::array<std::uint32_t, 256>& lut) {
  const int n = l.shown.Width();
  const std::uint32_t blank = DisplayBytesPerPixel() == 4 ? BlankPixel() : lut[BlankPixel() & 0xFF];
  for (int y = l.shown.top; y < l.shown.bottom; ++y) {
    std::uint32_t* out = pixels + static_cast<std::size_t>(y) * width + l.shown.left;
    if (l.surface)
      l.surface->ReadRow(l.shown.left - l.x, y - l.y, n, out, lut);
    else
      std::fill_n(out, n, blank);
  }
}

// The visible windows over `area`, front to back, down to the first that covers it
// whole (windows are opaque: nothing behind that one shows). True when one covers it.
bool LayersOver(const Rect& area, std::vector<Layer>& layers) {
  layers.clear();
  for (HWND window : TopLevelOrder()) {
    const WindowGeometry* g = FindWindowGeometry(window);
    if (!g || !g->visible) continue;
    Surface* s = FindWindowSurface(window);
    int w = 0, h = 0;
    if (s) {
      w = s->width;
      h = s->height;
    } else if (!ShowsBlank(window, w, h)) {
      continue;
    }
    const int wx = g->windowRect.left, wy = g->windowRect.top;
    const Rect r = Intersect(Rect{wx, wy, wx + w, wy + h}, area);
    if (r.Empty()) continue;
    layers.push_back(Layer{s, wx, wy, r});
    if (r.left == area.left && r.top == area.top && r.right == area.right && r.bottom == area.bottom) return true;
  }
  return false;
}

void ComposeArea(const Rect& area, std::uint32_t* pixels, int width, std::vector<Layer>& layers) {
  const auto& lut = SystemPaletteRgb();
  if (!LayersOver(area, layers)) {
    for (int y = area.top; y < area.bottom; ++y)
      std::fill_n(pixels + static_cast<std::size_t>(y) * width + area.left, area.Width(), kDesktop);
  }
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) DrawLayer(*it, pixels, width, lut);
}

}  // namespace

void MarkScreenDirty() { S().damage.Add(ScreenBounds()); }

void DamageScreen(const Rect& r) { S().damage.Add(Intersect(r, ScreenBounds())); }

void ComposeScreen(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  width = ScreenWidth();
  height = ScreenHeight();
  pixels.resize(static_cast<std::size_t>(width) * height);
  std::vector<Layer> layers;
  ComposeArea(ScreenBounds(), pixels.data(), width, layers);
}

bool ComposeChanges(driver::Frame& frame) {
  Screen& s = S();
  if (s.damage.Empty()) return false;
  const Rect screen = ScreenBounds();
  if (s.width != screen.right || s.height != screen.bottom) {
    s.width = screen.right;
    s.height = screen.bottom;
    s.composed = false;
    s.damage.Clear();
    s.damage.Add(screen);
  }
  frame = driver::Frame{};
  frame.width = s.width;
  frame.height = s.height;

  // The saver's case: one window over the whole true-colour screen. Its changed rows
  // are made real and the driver reads them in place, through the window's row stride;
  // drawn in the driver's own buffer while it lies on the screen one to one.
  const bool covered = !PaletteDisplay() && LayersOver(screen, s.layers) && s.layers.size() == 1 &&
                       s.layers.front().surface && s.layers.front().surface->bytesPerPixel == 4;
  const Layer* cover = covered ? &s.layers.front() : nullptr;
  const bool oneToOne = cover && cover->x == 0 && cover->y == 0 && cover->surface->width == s.width &&
                        cover->surface->height == s.height;
  if (loan.surface && (!oneToOne || cover->surface != loan.surface)) EndLoan(true);
  if (oneToOne && !loan.surface && Borrow(*cover->surface)) {
    s.damage.Clear();
    s.damage.Add(screen);
  }
  if (cover) {
    const Layer& l = *cover;
    if (l.surface == loan.surface) AwaitLoan();  // making rows real writes them
    for (const Rect& r : s.damage.Rects()) l.surface->PrepareRead(r.top - l.y, r.bottom - l.y);
    frame.pixels = l.surface->ReadableRow(-l.y) - l.x;
    frame.stride = static_cast<int>(l.surface->stride / 4);
    s.composed = false;
  }
  if (!frame.pixels) {
    if (!s.composed) {
      // Nothing kept from before: the whole screen, once.
      s.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
      s.damage.Clear();
      s.damage.Add(screen);
      s.composed = true;
    }
    for (const Rect& r : s.damage.Rects()) ComposeArea(r, s.pixels.data(), s.width, s.layers);
    frame.pixels = s.pixels.data();
  }
  std::size_t n = 0;
  for (const Rect& r : s.damage.Rects()) s.out[n++] = driver::Rect{r.left, r.top, r.Width(), r.Height()};
  frame.damage = std::span<const driver::Rect>(s.out.data(), n);
  s.damage.Clear();
  return true;
}

void PresentIfDirty() {
  const driver::Driver* d = driver::CurrentOrNull();
  if (!d || !d->present) return;
  driver::Frame f;
  if (!ComposeChanges(f)) return;
  d->present(f);
  if (loan.surface) loan.shown = true;
}

void AwaitOutput(const Surface* surface) {
  if (loan.surface == surface) AwaitLoan();
}

void EndOutputLoan(const Surface* surface, bool keep) {
  if (loan.surface && loan.surface == surface) EndLoan(keep);
}

void ReclaimOutput() { EndLoan(true); }

void ResetScreen() {
  Screen& s = S();
  s.damage.Clear();
  s.damage.Add(ScreenBounds());
  s.composed = false;
}

}  // namespace platform::gdi
