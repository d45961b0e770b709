// Filled and framed rectangles, pattern blits, lines and single pixels.
#include "platform/gdi/draw.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/damage.h"
#include "platform/gdi/display.h"
#include "platform/gdi/palette.h"

namespace platform::gdi {

// On false `pixel` is left unset, so check the result before painting. t.dc must be resolved
// already, since the colour is turned into a pixel for that DC.
bool BrushPixel(const Target& t, HBRUSH brush, std::uint32_t& pixel) {
  if (brush >= 1 && brush <= 31) {
    pixel = ColourToPixel(t.dc, SystemColour(brush - 1));
    return true;
  }
  GdiObject* o = Lookup(brush, ObjKind::Brush);
  if (!o || o->brush.hollow) return false;
  pixel = ColourToPixel(t.dc, o->brush.colour);
  return true;
}

// The top byte stays 0 without a palette, so DSTINVERT, which XORs with this, flips only the
// colour bits.
std::uint32_t WhitePixel() { return PaletteDisplay() ? 0xFFu : 0x00FFFFFFu; }
std::uint32_t BlackPixel() { return 0; }

namespace {

// Orders the edges before it shifts and clips, so a reversed rectangle is drawn and not lost as
// empty: l = 5, r = 2 with offX = 10 becomes columns 12 to 14. The result is in surface
// coordinates and must not be shifted again.
Rect Logical(const Target& t, int l, int top, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < top) std::swap(top, b);
  return Intersect(Rect{l + t.offX, top + t.offY, r + t.offX, b + t.offY}, t.clip);
}

// r must already be clipped, as Logical returns it. A second pass with the same value restores the
// old pixels.
void XorFill(Surface& s, const Rect& r, std::uint32_t value) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) s.Put(x, y, s.Get(x, y) ^ value);
}

bool PenPixel(const Target& t, std::uint32_t& pixel) {
  GdiObject* o = Lookup(t.dc->state.pen, ObjKind::Pen);
  if (!o || o->pen.style == PS_NULL) return false;
  pixel = ColourToPixel(t.dc, o->pen.colour);
  return true;
}

void PutClipped(const Target& t, int x, int y, std::uint32_t pixel) {
  if (x >= t.clip.left && x < t.clip.right && y >= t.clip.top && y < t.clip.bottom)
    t.surface->Put(x, y, pixel);
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

int FillRect(HDC dc, LPCRECT rect, HBRUSH brush) {
  Target t;
  std::uint32_t pixel;
  if (!rect || !Resolve(dc, t) || !BrushPixel(t, brush, pixel)) return 0;
  const Rect r = Logical(t, rect->left, rect->top, rect->right, rect->bottom);
  t.surface->Fill(r, pixel);
  Touched(t, r);
  return 1;
}

BOOL platform::gdi::FillSolid(HDC dc, const RECT& rect, COLORREF colour) { return FillSolidRects(dc, &rect, 1, colour); }

// The DC and the colour are resolved once for the whole list, while each rectangle is clipped and
// reported by itself, so gaps between them are not marked as changed.
BOOL platform::gdi::FillSolidRects(HDC dc, const RECT* rects, int count, COLORREF colour) {
  Target t;
  if (!Resolve(dc, t)) return FALSE;
  const std::uint32_t pixel = ColourToPixel(t.dc, colour);
  for (int i = 0; i < count; ++i) {
    const RECT& rect = rects[i];
    const Rect r = Logical(t, rect.left, rect.top, rect.right, rect.bottom);
    t.surface->Fill(r, pixel);
    Touched(t, r);
  }
  return TRUE;
}

BOOL platform::gdi::FillRowsWith(HDC dc, const RECT& rect, const COLORREF* colours) {
  Target t;
  const int n = rect.right - rect.left;
  // An empty rect counts as done; one wider than the pixel array, or a DC that can't be resolved,
  // gives FALSE.
  if (n <= 0 || n > kMostRowColours || rect.bottom <= rect.top || !Resolve(dc, t)) return n <= 0 || rect.bottom <= rect.top;
  const Rect whole{rect.left + t.offX, rect.top + t.offY, rect.right + t.offX, rect.bottom + t.offY};
  const Rect r = Intersect(whole, t.clip);
  if (r.Empty()) return TRUE;
  std::uint32_t pixels[kMostRowColours];
  for (int i = 0; i < n; ++i) pixels[i] = ColourToPixel(t.dc, colours[i]);
  // Skips the colours of columns clipped off at the left: whole.left = 10 and r.left = 13 start at
  // pixels[3].
  t.surface->FillRows(r, pixels + (r.left - whole.left));
  Touched(t, r);
  return TRUE;
}

BOOL platform::gdi::DotFrame(HDC dc, const RECT& rect, COLORREF colour) {
  Target t;
  if (!Resolve(dc, t)) return FALSE;
  const std::uint32_t pixel = ColourToPixel(t.dc, colour);
  const auto dot = [&](int x, int y) {
    const int sx = x + t.offX, sy = y + t.offY;
    if (sx < t.clip.left || sx >= t.clip.right || sy < t.clip.top || sy >= t.clip.bottom) return;
    t.surface->Put(sx, sy, pixel);
  };
  const int l = rect.left, tp = rect.top, r = rect.right, b = rect.bottom;
  for (int x = l; x < r; x += 2) {
    dot(x, tp);
    dot(x, b - 1);
  }
  for (int y = tp; y < b; y += 2) {
    dot(l, y);
    dot(r - 1, y);
  }
  // The four edges' dots, each within its line.
  const auto line = [&](int x0, int y0, int x1, int y1) {
    Touched(t, Intersect(Rect{x0 + t.offX, y0 + t.offY, x1 + t.offX, y1 + t.offY}, t.clip));
  };
  if (r > l && b > tp) {
    line(l, tp, r, tp + 1);
    line(l, b - 1, r, b);
    line(l, tp, l + 1, b);
    line(r - 1, tp, r, b);
  }
  return TRUE;
}

int FrameRect(HDC dc, LPCRECT rect, HBRUSH brush) {
  Target t;
  std::uint32_t pixel;
  if (!rect || !Resolve(dc, t) || !BrushPixel(t, brush, pixel)) return 0;
  const int l = rect->left, tp = rect->top, r = rect->right, b = rect->bottom;
  // Must precede the fills: Logical would swap a reversed rectangle's edges and paint it anyway.
  if (r <= l || b <= tp) return 1;
  t.surface->Fill(Logical(t, l, tp, r, tp + 1), pixel);
  t.surface->Fill(Logical(t, l, b - 1, r, b), pixel);
  t.surface->Fill(Logical(t, l, tp, l + 1, b), pixel);
  t.surface->Fill(Logical(t, r - 1, tp, r, b), pixel);
  Touched(t, Logical(t, l, tp, r, b));
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Target t;
  if (!Resolve(dc, t)) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  std::uint32_t pixel;
  const bool pen = PenPixel(t, pixel);
  // The pen's frame takes the outermost pixels, so the fill shrinks by one on each side: 10 wide
  // leaves 8. Without a pen the fill covers all 10.
  const int inset = pen ? 1 : 0;
  std::uint32_t fill;
  if (BrushPixel(t, t.dc->state.brush, fill))
    t.surface->Fill(Logical(t, left + inset, top + inset, right - inset, bottom - inset), fill);
  if (pen && right > left && bottom > top) {
    t.surface->Fill(Logical(t, left, top, right, top + 1), pixel);
    t.surface->Fill(Logical(t, left, bottom - 1, right, bottom), pixel);
    t.surface->Fill(Logical(t, left, top, left + 1, bottom), pixel);
    t.surface->Fill(Logical(t, right - 1, top, right, bottom), pixel);
  }
  Touched(t, Logical(t, left, top, right, bottom));
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  Target t;
  if (!Resolve(dc, t)) return FALSE;
  // A negative width or height reaches left or up from x, y: x = 10, width = -4 gives columns 6 to
  // 9.
  const Rect r = Logical(t, x, y, x + width, y + height);
  std::uint32_t pixel = 0;
  switch (rop) {
    case PATCOPY:
      if (!BrushPixel(t, t.dc->state.brush, pixel)) return TRUE;
      t.surface->Fill(r, pixel);
      break;
    case PATINVERT:
      if (!BrushPixel(t, t.dc->state.brush, pixel)) return TRUE;
      XorFill(*t.surface, r, pixel);
      break;
    case BLACKNESS: t.surface->Fill(r, BlackPixel()); break;
    case WHITENESS: t.surface->Fill(r, WhitePixel()); break;
    // On a palette display this flips the index, not the colour: 3 becomes 252.
    case DSTINVERT: XorFill(*t.surface, r, WhitePixel()); break;
    default: return FALSE;
  }
  Touched(t, r);
  return TRUE;
}

DWORD MoveTo(HDC dc, int x, int y) {
  DcData* d = LookupDc(dc);
  if (!d) return 0;
  // Packs the old position, x in the low word and y in the high one, each cut to 16 bits: (3, -1)
  // gives 0xFFFF0003. The DC is only looked up, not resolved, so the position moves even with no
  // surface to draw on.
  const DWORD old = static_cast<DWORD>(
      MAKELONG(static_cast<WORD>(d->state.posX), static_cast<WORD>(d->state.posY)));
  d->state.posX = x;
  d->state.posY = y;
  return old;
}

BOOL LineTo(HDC dc, int x, int y) {
  Target t;
  if (!Resolve(dc, t)) return FALSE;
  DcState& s = t.dc->state;
  std::uint32_t pixel;
  if (PenPixel(t, pixel)) {
    // Bresenham from the current position; the end point is left out.
    int x0 = s.posX + t.offX, y0 = s.posY + t.offY;
    const int x1 = x + t.offX, y1 = y + t.offY;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // err weighs the two axes so that one or both step each time: (0,0) to (3,1) has dx = 3, dy =
    // -1, err = 2 and plots (0,0), (1,0), (2,1).
    int err = dx + dy;
    // Taken before the loop, which moves x0 and y0. The + 1 turns the inclusive ends into
    // exclusive edges.
    const Rect span = Intersect(Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1},
                                t.clip);
    while (x0 != x1 || y0 != y1) {
      // Clipping each pixel rather than the end points keeps the slope of the whole line.
      PutClipped(t, x0, y0, pixel);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
    Touched(t, span);
  }
  // Moves even when no pen draws, and stays in logical coordinates, so the next LineTo starts with
  // the pixel left out here.
  s.posX = x;
  s.posY = y;
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Target t;
  if (!Resolve(dc, t)) return 0xFFFFFFFFu;
  const int sx = x + t.offX, sy = y + t.offY;
  if (sx < t.clip.left || sx >= t.clip.right || sy < t.clip.top || sy >= t.clip.bottom)
    return 0xFFFFFFFFu;
  const std::uint32_t pixel = ColourToPixel(t.dc, colour);
  t.surface->Put(sx, sy, pixel);
  Touched(t, Rect{sx, sy, sx + 1, sy + 1});
  // Converted back from the stored pixel, so the caller learns the colour the display holds, which
  // may differ from the one asked for.
  return PixelToColour(pixel);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Target t;
  if (!Resolve(dc, t)) return 0xFFFFFFFFu;
  const int sx = x + t.offX, sy = y + t.offY;
  if (sx < t.clip.left || sx >= t.clip.right || sy < t.clip.top || sy >= t.clip.bottom)
    return 0xFFFFFFFFu;
  return PixelToColour(t.surface->Get(sx, sy));
}
