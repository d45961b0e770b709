// Block copies between DCs of the same surface format, the general path: real rows
// (every deferred pixel made real first), one tight loop per raster operation, clipped
// at every edge of both sides. BitBlt and StretchBlt try the fast ways first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/fast_copy.h"

namespace platform::gdi {
namespace {

enum class Op { Copy, Or, And, Xor, NotCopy };

bool SourceOp(DWORD rop, Op& op) {
  switch (rop) {
    case SRCCOPY: op = Op::Copy; return true;
    case SRCPAINT: op = Op::Or; return true;
    case SRCAND: op = Op::And; return true;
    case SRCINVERT: op = Op::Xor; return true;
    case NOTSRCCOPY: op = Op::NotCopy; return true;
    default: return false;
  }
}

bool NeedsNoSource(DWORD rop) {
  return rop == PATCOPY || rop == PATINVERT || rop == BLACKNESS || rop == WHITENESS ||
         rop == DSTINVERT;
}

// What the stretches reuse from call to call: the column and row maps, and the copy
// that a stretch within one surface reads from.
struct StretchBuffers {
  std::vector<int> cols, rows;
  std::unique_ptr<Surface> copy;
} stretchBuffers;

template <typename P>
void CombineRow(P* d, const P* s, int n, Op op, P mask) {
  switch (op) {
    case Op::Copy:
      // The blocks of a tiles frame are a few pixels wide: a loop beats a call there.
      if (n <= 16 && (d + n <= s || s + n <= d)) {
        for (int i = 0; i < n; ++i) d[i] = s[i];
      } else {
        std::memmove(d, s, sizeof(P) * static_cast<std::size_t>(n));
      }
      break;
    case Op::Or: for (int i = 0; i < n; ++i) d[i] = static_cast<P>(d[i] | s[i]); break;
    case Op::And: for (int i = 0; i < n; ++i) d[i] = static_cast<P>(d[i] & s[i]); break;
    case Op::Xor: for (int i = 0; i < n; ++i) d[i] = static_cast<P>(d[i] ^ s[i]); break;
    case Op::NotCopy: for (int i = 0; i < n; ++i) d[i] = static_cast<P>(~s[i] & mask); break;
  }
}

template <typename P>
void CopyRect(Surface& dst, const Rect& d, const Surface& src, int srcLeft, int srcTop, Op op) {
  const int n = d.Width();
  const P mask = static_cast<P>(WhitePixel());
  // Within one surface a copy downward must run from the bottom up.
  const bool upward = &dst == &src && srcTop < d.top;
  for (int k = 0; k < d.Height(); ++k) {
    const int row = upward ? d.Height() - 1 - k : k;
    P* dp = reinterpret_cast<P*>(dst.Row(d.top + row)) + d.left;
    const P* sp = reinterpret_cast<const P*>(src.Row(srcTop + row)) + srcLeft;
    CombineRow(dp, sp, n, op, mask);
  }
}

template <typename P>
void FillOp(Surface& dst, const Rect& d, std::uint32_t pixel, Op op) {
  if (op == Op::Copy) {
    dst.Fill(d, pixel);
    return;
  }
  const P mask = static_cast<P>(WhitePixel());
  const P v = static_cast<P>(pixel);
  for (int y = d.top; y < d.bottom; ++y) {
    P* p = reinterpret_cast<P*>(dst.Row(y)) + d.left;
    for (int i = 0; i < d.Width(); ++i) {
      switch (op) {
        case Op::Copy: p[i] = v; break;
        case Op::Or: p[i] = static_cast<P>(p[i] | v); break;
        case Op::And: p[i] = static_cast<P>(p[i] & v); break;
        case Op::Xor: p[i] = static_cast<P>(p[i] ^ v); break;
        case Op::NotCopy: p[i] = static_cast<P>(~v & mask); break;
      }
    }
  }
}

template <typename P>
void StretchRows(Surface& dst, const Rect& d, const Surface& src, const std::vector<int>& cols,
                 const std::vector<int>& rows, Op op) {
  const P mask = static_cast<P>(WhitePixel());
  for (int y = d.top; y < d.bottom; ++y) {
    const int sy = rows[static_cast<std::size_t>(y - d.top)];
    if (sy < 0) continue;
    P* dp = reinterpret_cast<P*>(dst.Row(y));
    const P* sp = reinterpret_cast<const P*>(src.Row(sy));
    for (int x = d.left; x < d.right; ++x) {
      const int sx = cols[static_cast<std::size_t>(x - d.left)];
      if (sx < 0) continue;
      const P s = sp[sx];
      switch (op) {
        case Op::Copy: dp[x] = s; break;
        case Op::Or: dp[x] = static_cast<P>(dp[x] | s); break;
        case Op::And: dp[x] = static_cast<P>(dp[x] & s); break;
        case Op::Xor: dp[x] = static_cast<P>(dp[x] ^ s); break;
        case Op::NotCopy: dp[x] = static_cast<P>(~s & mask); break;
      }
    }
  }
}

}  // namespace
}  // namespace platform::gdi

namespace platform::gdi {

BOOL BlitTargets(const Target& dt, int x, int y, int width, int height, const Target& st,
                 int srcX, int srcY, int srcW, int srcH, DWORD rop) {
  Op op;
  if (!SourceOp(rop, op)) return FALSE;
  if (width == 0 || height == 0) return TRUE;
  if (dt.surface->bytesPerPixel != st.surface->bytesPerPixel) return FALSE;
  const bool wide = dt.surface->bytesPerPixel == 4;
  const int dx0 = x + dt.offX, dy0 = y + dt.offY;
  const int sx0 = srcX + st.offX, sy0 = srcY + st.offY;

  if (width == srcW && height == srcH) {
    if (width < 0 || height < 0) return TRUE;
    const int deltaX = sx0 - dx0, deltaY = sy0 - dy0;
    Rect d = Intersect(Rect{dx0, dy0, dx0 + width, dy0 + height}, dt.clip);
    // What the source cannot supply is left as it was.
    d = Intersect(d, Rect{st.clip.left - deltaX, st.clip.top - deltaY, st.clip.right - deltaX,
                          st.clip.bottom - deltaY});
    if (d.Empty()) return TRUE;
    if (wide)
      CopyRect<std::uint32_t>(*dt.surface, d, *st.surface, d.left + deltaX, d.top + deltaY, op);
    else
      CopyRect<std::uint8_t>(*dt.surface, d, *st.surface, d.left + deltaX, d.top + deltaY, op);
    Touched(dt, d);
    return TRUE;
  }

  if (width < 0 || height < 0 || srcW <= 0 || srcH <= 0) return FALSE;  // no mirroring
  const Rect d = Intersect(Rect{dx0, dy0, dx0 + width, dy0 + height}, dt.clip);
  if (d.Empty()) return TRUE;

  if (srcW == 1 && srcH == 1) {
    // One source pixel: the block is a fill.
    if (sx0 < st.clip.left || sx0 >= st.clip.right || sy0 < st.clip.top || sy0 >= st.clip.bottom)
      return TRUE;
    const std::uint32_t pixel = st.surface->Get(sx0, sy0);
    if (wide)
      FillOp<std::uint32_t>(*dt.surface, d, pixel, op);
    else
      FillOp<std::uint8_t>(*dt.surface, d, pixel, op);
    Touched(dt, d);
    return TRUE;
  }

  // Nearest neighbour; destination pixels whose source lies outside are left alone.
  std::vector<int>& cols = stretchBuffers.cols;
  std::vector<int>& rows = stretchBuffers.rows;
  cols.resize(static_cast<std::size_t>(d.Width()));
  rows.resize(static_cast<std::size_t>(d.Height()));
  for (int i = 0; i < d.Width(); ++i) {
    const long long rel = d.left + i - dx0;
    const int sx = sx0 + static_cast<int>(rel * srcW / width);
    cols[static_cast<std::size_t>(i)] = sx >= st.clip.left && sx < st.clip.right ? sx : -1;
  }
  for (int j = 0; j < d.Height(); ++j) {
    const long long rel = d.top + j - dy0;
    const int sy = sy0 + static_cast<int>(rel * srcH / height);
    rows[static_cast<std::size_t>(j)] = sy >= st.clip.top && sy < st.clip.bottom ? sy : -1;
  }
  const Surface* from = st.surface;
  if (dt.surface == st.surface) {
    // A stretch within one surface reads from a copy, so it never reads its own output.
    auto& copy = stretchBuffers.copy;
    const Surface& s = *st.surface;
    if (!copy || copy->width != s.width || copy->height != s.height || copy->bytesPerPixel != s.bytesPerPixel)
      copy = MakeSurface(s.width, s.height, false);
    if (!copy) return FALSE;
    const std::size_t bytes = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.bytesPerPixel);
    for (int row = 0; row < s.height; ++row) std::memcpy(copy->Row(row), s.Row(row), bytes);
    from = copy.get();
  }
  if (wide)
    StretchRows<std::uint32_t>(*dt.surface, d, *from, cols, rows, op);
  else
    StretchRows<std::uint8_t>(*dt.surface, d, *from, cols, rows, op);
  Touched(dt, d);
  return TRUE;
}

void Surface::WriteRecipe() const { FastCopy::Replay(const_cast<Surface&>(*this)); }

BOOL GeneralBlit(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcW, int srcH,
                 DWORD rop) {
  if (NeedsNoSource(rop)) return PatBlt(dst, x, y, width, height, rop);
  Target dt, st;
  if (!Resolve(dst, dt) || !Resolve(src, st)) return FALSE;
  return BlitTargets(dt, x, y, width, height, st, srcX, srcY, srcW, srcH, rop);
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {
// Out of line, so that the fast ways stay small (no big stack frame, few saved
// registers): a tiles or mosaic frame makes tens of thousands of calls.
[[gnu::noinline]] BOOL General(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcW,
                               int srcH, DWORD rop) {
  return GeneralBlit(dst, x, y, width, height, src, srcX, srcY, srcW, srcH, rop);
}
}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  BOOL result;
  if (TryFastCopy(dst, x, y, width, height, src, srcX, srcY, width, height, rop, result)) return result;
  return General(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcW, int srcH,
                DWORD rop) {
  BOOL result;
  if (TryFastCopy(dst, x, y, width, height, src, srcX, srcY, srcW, srcH, rop, result)) return result;
  return General(dst, x, y, width, height, src, srcX, srcY, srcW, srcH, rop);
}
