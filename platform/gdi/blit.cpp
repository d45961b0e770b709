// Block copies between DCs of the same surface format: rows with memmove for SRCCOPY,
// one tight loop per raster operation otherwise; clipped at every edge of both sides.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"

namespace platform::gdi {
namespace {

enum class Op { Copy, Or, And, Xor, NotCopy };

inline int Max3(int a, int b, int c) {
  const int m = a > b ? a : b;
  return m > c ? m : c;
}
inline int Min3(int a, int b, int c) {
  const int m = a < b ? a : b;
  return m < c ? m : c;
}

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

// Short rows (a tiles frame copies 4,800 blocks a few pixels wide) are copied inline
// rather than through a library call.
inline void CopyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  if (n > 64) {
    std::memcpy(d, s, n);
    return;
  }
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
  for (; i + 4 <= n; i += 4) std::memcpy(d + i, s + i, 4);
  for (; i < n; ++i) d[i] = s[i];
}

// A mosaic block (a few pixels wide, on a surface with nothing deferred): whole
// 16-byte stores where they fit, the rest a pixel at a time.
inline void FillSmall(Surface& s, const Rect& d, std::uint32_t pixel) {
  const int n = d.Width();
  const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(s.bytesPerPixel);
  const std::uint32_t four = s.bytesPerPixel == 1 ? (pixel & 0xFF) * 0x01010101u : pixel;
  std::uint32_t pattern[4] = {four, four, four, four};
  std::uint8_t* row = s.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(s.bytesPerPixel);
  const std::size_t stride = s.stride;
  const int rows = d.Height();
  // Eight pixels, the usual block: fixed stores, no inner loop.
  if (bytes == 32) {
    for (int y = 0; y < rows; ++y, row += stride) {
      std::memcpy(row, pattern, 16);
      std::memcpy(row + 16, pattern, 16);
    }
    return;
  }
  if (bytes == 8) {
    for (int y = 0; y < rows; ++y, row += stride) std::memcpy(row, pattern, 8);
    return;
  }
  for (int y = 0; y < rows; ++y, row += stride) {
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) std::memcpy(row + i, pattern, 16);
    for (; i + 4 <= bytes; i += 4) std::memcpy(row + i, pattern, 4);
    for (; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(four);
  }
}

void FillPixels(std::uint8_t* d, int n, int bytesPerPixel, std::uint32_t pixel) {
  if (bytesPerPixel == 1 || (pixel & 0xFF) * 0x01010101u == pixel)
    std::memset(d, static_cast<int>(pixel & 0xFF), static_cast<std::size_t>(n) * static_cast<std::size_t>(bytesPerPixel));
  else
    std::fill_n(reinterpret_cast<std::uint32_t*>(d), n, pixel);
}

// SRCCOPY of d (clipped on both sides) from src at (left + deltaX, top + deltaY) between
// two surfaces of one format. Deferred pixels of the source are made straight into the
// destination: a picture not yet converted is converted there, rows of a fill not yet
// written are filled there.
[[gnu::always_inline]] inline void CopyRows(Surface& dst, const Rect& d, Surface& src, int deltaX, int deltaY) {
  const int bpp = dst.bytesPerPixel;
  const int n = d.Width(), rows = d.Height();
  const int sx = d.left + deltaX, sy = d.top + deltaY;
  src.Readable();
  if (d.left == 0 && d.top == 0 && d.right == dst.width && d.bottom == dst.height) {
    // A whole frame onto a window of its size: hand the buffer over, copy nothing.
    if (sx == 0 && sy == 0 && n == src.width && rows == src.height && dst.TakeWhole(src)) return;
    dst.Discard();  // nothing of what it held survives
  } else {
    dst.Prepare(d.top, d.bottom);
  }
  std::uint8_t* dp = dst.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(bpp);
  const std::size_t ds = dst.stride;
  if (src.Pending()) {
    src.pending->Cell(sx, sy, n, rows, dp, ds, bpp);
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(bpp);
  if (src.lazy) {
    for (int k = 0; k < rows; ++k, dp += ds) {
      if (src.LazyRow(sy + k))
        FillPixels(dp, n, bpp, src.lazyPixel);
      else
        std::memcpy(dp, src.RawRow(sy + k) + static_cast<std::size_t>(sx) * static_cast<std::size_t>(bpp), bytes);
    }
    return;
  }
  const std::uint8_t* sp = src.RawRow(sy) + static_cast<std::size_t>(sx) * static_cast<std::size_t>(bpp);
  const std::size_t ss = src.stride;
  for (int k = 0; k < rows; ++k, dp += ds, sp += ss) CopyBytes(dp, sp, bytes);
}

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
    if (op == Op::Copy && dt.surface != st.surface) {
      CopyRows(*dt.surface, d, *st.surface, deltaX, deltaY);
      Touched(dt, d);
      return TRUE;
    }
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
  static std::vector<int> cols, rows;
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
  static Surface scratch;
  if (dt.surface == st.surface) {
    // A stretch within one surface reads from a copy, so it never reads its own output.
    if (scratch.Bytes() < st.surface->Bytes() || !scratch.storage)
      scratch.storage.reset(new std::uint32_t[st.surface->Bytes() / 4]);
    scratch.width = st.surface->width;
    scratch.height = st.surface->height;
    scratch.bytesPerPixel = st.surface->bytesPerPixel;
    scratch.stride = st.surface->stride;
    st.surface->Settle();
    std::memcpy(scratch.storage.get(), st.surface->storage.get(), st.surface->Bytes());
    from = &scratch;
  }
  if (wide)
    StretchRows<std::uint32_t>(*dt.surface, d, *from, cols, rows, op);
  else
    StretchRows<std::uint8_t>(*dt.surface, d, *from, cols, rows, op);
  Touched(dt, d);
  return TRUE;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The general paths, out of line so that the fast ones below stay small (no big stack
// frame, few saved registers): a tiles or mosaic frame makes tens of thousands of calls.
[[gnu::noinline]] BOOL GeneralBlit(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                   int srcW, int srcH, DWORD rop) {
  if (NeedsNoSource(rop)) return PatBlt(dst, x, y, width, height, rop);
  Target dt, st;
  if (!Resolve(dst, dt) || !Resolve(src, st)) return FALSE;
  return BlitTargets(dt, x, y, width, height, st, srcX, srcY, srcW, srcH, rop);
}

// The plain surfaces behind the last pair of DCs a blit was given: the cells of one
// frame all go between the same two DCs, so their lookups are made once.
struct PlainPair {
  HDC dst = 0, src = 0;
  std::uint64_t epoch = 0;
  Surface* ds = nullptr;  // both null unless both DCs are plain memory DCs
  Surface* ss = nullptr;
};

inline bool LookupPlainPair(PlainPair& memo, HDC dst, HDC src) {
  if (dst != memo.dst || src != memo.src || memo.epoch != objectEpoch) {
    const DcData* dd = LookupDc(dst);
    const DcData* sd = LookupDc(src);
    const bool plain = dd && sd && dd->plain && sd->plain;
    memo = PlainPair{dst, src, objectEpoch, plain ? dd->plain : nullptr, plain ? sd->plain : nullptr};
  }
  return memo.ds != nullptr;
}

PlainPair copyPair, stretchPair;

[[gnu::noinline]] void CopyRowsOutOfLine(Surface& dst, const Rect& d, Surface& src, int deltaX, int deltaY) {
  CopyRows(dst, d, src, deltaX, deltaY);
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
            DWORD rop) {
  if (rop == SRCCOPY) {
    // Between two plain memory DCs (a tiles frame makes thousands of these): no
    // resolving, the clip against both bitmaps inline.
    if (LookupPlainPair(copyPair, dst, src) && copyPair.ds != copyPair.ss) {
      Surface& ds = *copyPair.ds;
      Surface& ss = *copyPair.ss;
      if (width <= 0 || height <= 0) return width == 0 || height == 0 || ds.bytesPerPixel == ss.bytesPerPixel;
      if (ds.bytesPerPixel != ss.bytesPerPixel) return FALSE;
      const int deltaX = srcX - x, deltaY = srcY - y;
      // Plain compares: std::max of a list goes through memory here.
      const Rect d{Max3(x, 0, -deltaX), Max3(y, 0, -deltaY), Min3(x + width, ds.width, ss.width - deltaX),
                   Min3(y + height, ds.height, ss.height - deltaY)};
      if (d.Empty()) return TRUE;
      const int n = d.Width(), rows = d.Height();
      // A cell of a picture not yet converted onto rows ready for it: converted in place.
      if (n <= 8 && rows <= 8 && ss.Pending() && !ss.twin && !ds.twin && !ds.Pending() &&
          (!ds.lazy || (d.top >= ds.readyTop && d.bottom <= ds.readyBottom))) {
        ss.pending->Cell(d.left + deltaX, d.top + deltaY, n, rows,
                         ds.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(ds.bytesPerPixel),
                         ds.stride, ds.bytesPerPixel);
        return TRUE;
      }
      CopyRowsOutOfLine(ds, d, ss, deltaX, deltaY);
      return TRUE;
    }
  }
  return GeneralBlit(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcW, int srcH, DWORD rop) {
  if (rop == SRCCOPY && srcW == 1 && srcH == 1 && width > 0 && height > 0) {
    // One pixel over a block between plain memory DCs (a mosaic frame): a fill.
    if (LookupPlainPair(stretchPair, dst, src)) {
      Surface& ds = *stretchPair.ds;
      const Surface& ss = *stretchPair.ss;
      if (ds.bytesPerPixel != ss.bytesPerPixel) return FALSE;
      const Rect d = Intersect(Rect{x, y, x + width, y + height}, ds.Bounds());
      if (d.Empty() || srcX < 0 || srcY < 0 || srcX >= ss.width || srcY >= ss.height) return TRUE;
      // The sample straight from a picture not yet converted, without the calls.
      const std::uint32_t pixel = ss.Pending() && !ss.twin ? ss.pending->Pixel(srcX, srcY) : ss.Get(srcX, srcY);
      if (d.Width() <= 16 && !ds.Deferred() && d.Width() < ds.width)
        FillSmall(ds, d, pixel);
      else
        ds.Fill(d, pixel);
      return TRUE;
    }
  }
  return GeneralBlit(dst, x, y, width, height, src, srcX, srcY, srcW, srcH, rop);
}
