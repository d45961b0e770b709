// The fast ways through BitBlt and StretchBlt, all in this one file: the public calls
// try TryFastCopy first and take the general path (GeneralBlit, blit.cpp) when it
// declines. Only here do blits see a surface's deferred states (a picture not yet
// converted, a fill not yet written, a buffer lent to a twin); each fast way leaves
// every pixel as the general path would, which a differential test holds them to.
//
// The slideshow's frames are what they serve: a tiles frame copies thousands of cells
// of a few pixels between two plain memory DCs, a mosaic frame fills thousands of
// blocks with one source pixel each, and every frame is copied whole onto the window.
// Included by blit.cpp only; inline so that a cell costs no call.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/api.h"
#include "platform/gdi/cached_stores.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/row_bands.h"
#include "platform/gdi/surface.h"

namespace platform::gdi {

class FastCopy {
 public:
  // SRCCOPY of d (clipped on both sides) from src at (left + deltaX, top + deltaY)
  // between two surfaces of one format. Deferred pixels of the source are made straight
  // into the destination: a picture not yet converted is converted there, rows of a
  // fill not yet written are filled there; a whole copy takes the source's buffer.
  [[gnu::always_inline]] static void CopyRows(Surface& dst, const Rect& d, Surface& src, int deltaX, int deltaY) {
    const int bpp = dst.bytesPerPixel;
    const int n = d.Width(), rows = d.Height();
    const int sx = d.left + deltaX, sy = d.top + deltaY;
    if (dst.onLoan && CopyCells(dst, d, src, sx, sy)) return;
    if (src.HasRecipe()) {
      // A tiles or mosaic frame, done, copied whole: written straight into the
      // destination, each pixel once. Only a tiles frame that could hand its buffer over
      // whole (not onto lent storage) is written out in its own rows first, as cheap as
      // writing it there, and then handed over. Any other copy writes it out first.
      const bool wholeDst = d.left == 0 && d.top == 0 && d.right == dst.width && d.bottom == dst.height;
      const bool handOver = src.recipe.kind == Surface::Recipe::Kind::Cells && wholeDst && src.width == dst.width &&
                            src.height == dst.height && src.stride == dst.stride && !src.onLoan && !dst.onLoan &&
                            !src.twin && !dst.twin;
      if (sx == 0 && sy == 0 && n == src.width && rows == src.height && RecipeDone(src) && !handOver) {
        if (wholeDst)
          dst.Discard();
        else
          dst.Prepare(d.top, d.bottom);
        WriteRecipeInto(src, dst.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(bpp),
                        dst.stride, bpp);
        return;
      }
      src.WriteRecipe();
    }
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
        int a, b;
        if (src.LazyRow(sy + k)) {
          FillPixels(dp, n, bpp, src.lazyPixel);
        } else {
          std::memcpy(dp, src.RawRow(sy + k) + static_cast<std::size_t>(sx) * static_cast<std::size_t>(bpp), bytes);
          if (src.HoleIn(sy + k, sx, n, a, b)) src.FillHole(dp, a - sx, b - sx);
        }
      }
      return;
    }
    const std::uint8_t* sp = src.RawRow(sy) + static_cast<std::size_t>(sx) * static_cast<std::size_t>(bpp);
    const std::size_t ss = src.stride;
    for (int k = 0; k < rows; ++k, dp += ds, sp += ss) CopyBytes(dp, sp, bytes);
  }

  // Between two plain memory surfaces (PlainCopy's slow way). A whole picture not yet
  // converted onto a bitmap of its size stays unconverted there: a frame that is then
  // copied onto the window is converted once, straight into the window.
  [[gnu::noinline]] static void CopyRowsOutOfLine(Surface& dst, const Rect& d, Surface& src, int deltaX, int deltaY) {
    if (deltaX == 0 && deltaY == 0 && d.left == 0 && d.top == 0 && d.right == dst.width && d.bottom == dst.height &&
        src.width == dst.width && src.height == dst.height && src.Pending() && !src.twin && !dst.twin &&
        !dst.onLoan) {
      dst.CopyPending(src);
      return;
    }
    CopyRows(dst, d, src, deltaX, deltaY);
  }

  // An equal-sized SRCCOPY between two plain memory DCs: clipped against both bitmaps
  // inline; a cell of a picture not yet converted onto rows ready for it is converted
  // in place.
  [[gnu::always_inline]] static BOOL PlainCopy(Surface& ds, Surface& ss, int x, int y, int width, int height,
                                               int srcX, int srcY) {
    if (width <= 0 || height <= 0) return width == 0 || height == 0 || ds.bytesPerPixel == ss.bytesPerPixel;
    if (ds.bytesPerPixel != ss.bytesPerPixel) return FALSE;
    if (RecordCell(ds, ss, x, y, width, height, srcX, srcY)) return TRUE;
    const int deltaX = srcX - x, deltaY = srcY - y;
    // Plain compares: std::max of a list goes through memory here.
    const Rect d{Max3(x, 0, -deltaX), Max3(y, 0, -deltaY), Min3(x + width, ds.width, ss.width - deltaX),
                 Min3(y + height, ds.height, ss.height - deltaY)};
    if (d.Empty()) return TRUE;
    const int n = d.Width(), rows = d.Height();
    if (n <= PendingDib::kLargestCell && rows <= PendingDib::kLargestCell && ss.Pending() && !ss.twin && !ds.twin && !ds.Pending() &&
        (!ds.lazy || (d.top >= ds.readyTop && d.bottom <= ds.readyBottom))) {
      ss.pending->Cell(d.left + deltaX, d.top + deltaY, n, rows,
                       ds.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(ds.bytesPerPixel),
                       ds.stride, ds.bytesPerPixel);
      return TRUE;
    }
    CopyRowsOutOfLine(ds, d, ss, deltaX, deltaY);
    return TRUE;
  }

  // One source pixel over a block between plain memory DCs (a mosaic block): a fill.
  [[gnu::always_inline]] static BOOL PlainFill(Surface& ds, const Surface& ss, int x, int y, int width, int height,
                                               int srcX, int srcY) {
    if (ds.bytesPerPixel != ss.bytesPerPixel) return FALSE;
    if (RecordBlock(ds, ss, x, y, width, height, srcX, srcY)) return TRUE;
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

  // An equal-sized SRCCOPY between other DCs (a frame onto the window): resolved, then
  // clipped as the general path clips, then copied as above.
  [[gnu::noinline]] static bool ResolvedCopy(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY) {
    if (width <= 0 || height <= 0) return false;
    Target dt, st;
    if (!Resolve(dst, dt) || !Resolve(src, st) || dt.surface == st.surface ||
        dt.surface->bytesPerPixel != st.surface->bytesPerPixel)
      return false;
    const int dx0 = x + dt.offX, dy0 = y + dt.offY;
    const int deltaX = srcX + st.offX - dx0, deltaY = srcY + st.offY - dy0;
    Rect d = Intersect(Rect{dx0, dy0, dx0 + width, dy0 + height}, dt.clip);
    d = Intersect(d, Rect{st.clip.left - deltaX, st.clip.top - deltaY, st.clip.right - deltaX,
                          st.clip.bottom - deltaY});
    if (d.Empty()) return true;
    CopyRows(*dt.surface, d, *st.surface, deltaX, deltaY);
    Touched(dt, d);
    return true;
  }

  // The recipe replayed into its own rows, cell by cell or block by block as the calls
  // came (Surface::WriteRecipe).
  static void Replay(Surface& s) {
    if (RecipeDone(s)) {
      // A whole frame in bands, as when written into a window; the rows of a tiles frame
      // under its cells hold the fill alone and stay to be written when read.
      const Surface::Recipe& r = s.recipe;
      if (r.kind == Surface::Recipe::Kind::Cells && r.w < 8) {
        ForEachBand((s.height + 7) / 8, static_cast<std::size_t>(s.width) * 8, [&](int first, int last) {
          WriteCellRows(s, *r.source->pending, first * 8, std::min(s.height, last * 8), s.RawRow(0), s.stride,
                        s.bytesPerPixel, false);
        });
        for (int y0 = 0; y0 < s.height; y0 += 8)
          for (int y = y0; y < std::min(y0 + r.w, s.height); ++y) {
            s.rowWritten[static_cast<std::size_t>(y)] = 1;
            --s.lazyRowsLeft;
          }
        s.readyTop = s.readyBottom = 0;
        s.lazy = s.lazyRowsLeft > 0;
      } else {
        WriteRecipeInto(s, s.RawRow(0), s.stride, s.bytesPerPixel);
        s.lazy = false;
      }
      s.DropRecipe();
      s.untouched = false;
      return;
    }
    const Surface::Recipe r = s.recipe;
    s.DropRecipe();
    const PendingDib& picture = *r.source->pending;
    const int bpp = s.bytesPerPixel;
    for (int y = 0, x = 0; y < r.nextY || (y == r.nextY && x < r.nextX);) {
      if (r.kind == Surface::Recipe::Kind::Cells) {
        const Rect d = Intersect(Rect{x, y, x + r.w, y + r.w}, s.Bounds());
        s.Prepare(d.top, d.bottom);
        picture.Cell(d.left, d.top, d.Width(), d.Height(),
                     s.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(bpp), s.stride, bpp);
        x += 8;
        if (x >= s.width) x = 0, y += 8;
      } else {
        const int bw = std::min(r.w, s.width - x), bh = std::min(r.h, s.height - y);
        s.Fill(Rect{x, y, x + bw, y + bh}, picture.Pixel(x + bw / 2, y + bh / 2));
        x += r.w;
        if (x >= s.width) x = 0, y += r.h;
      }
    }
  }

 private:
  static bool RecipeDone(const Surface& s) { return s.recipe.nextY >= s.height; }

  // A source a recipe may read: a picture not yet converted, of the frame's size.
  static bool RecipeSource(const Surface& ds, const Surface& ss) {
    return &ss != &ds && ss.Pending() && !ss.twin && !ss.recipeHolder && ss.width == ds.width &&
           ss.height == ds.height && !ds.twin && !ds.onLoan && !ds.HasRecipe();
  }

  // A cell of a tiles frame: the square at the same place of the picture. The first, at
  // the top left of a surface with nothing written since its whole fill, starts a recipe;
  // the next one where the recipe expects it goes on with it. True when recorded; any
  // other copy onto a recipe writes it out first.
  [[gnu::always_inline]] static bool RecordCell(Surface& ds, Surface& ss, int x, int y, int w, int h, int sx, int sy) {
    Surface::Recipe& r = ds.recipe;
    if (r.kind == Surface::Recipe::Kind::Cells && &ss == r.source && x == r.nextX && y == r.nextY && w == r.w &&
        h == r.w && sx == x && sy == y) {
      r.nextX += 8;
      if (r.nextX >= ds.width) r.nextX = 0, r.nextY += 8;
      return true;
    }
    if (ds.HasRecipe()) {
      ds.WriteRecipe();
      return false;
    }
    if (x != 0 || y != 0 || sx != 0 || sy != 0 || w != h || !ds.lazy || ds.lazyRowsLeft != ds.height ||
        ds.Pending() || !RecipeSource(ds, ss))
      return false;
    r = Surface::Recipe{Surface::Recipe::Kind::Cells, &ss, w, w, 8, 0};
    if (r.nextX >= ds.width) r.nextX = 0, r.nextY = 8;
    ss.recipeHolder = &ds;
    return true;
  }

  // A block of a mosaic frame, filled with the picture's pixel at its centre: the same
  // for blocks that tile the surface from its top left, row by row.
  [[gnu::always_inline]] static bool RecordBlock(Surface& ds, const Surface& ss, int x, int y, int w, int h, int sx, int sy) {
    Surface::Recipe& r = ds.recipe;
    if (r.kind == Surface::Recipe::Kind::Blocks && &ss == r.source && x == r.nextX && y == r.nextY &&
        w == std::min(r.w, ds.width - x) && h == std::min(r.h, ds.height - y) && sx == x + w / 2 && sy == y + h / 2) {
      r.nextX += r.w;
      if (r.nextX >= ds.width) r.nextX = 0, r.nextY += r.h;
      return true;
    }
    if (ds.HasRecipe()) {
      ds.WriteRecipe();
      return false;
    }
    if (x != 0 || y != 0 || w <= 0 || h <= 0 || w > ds.width || h > ds.height || sx != w / 2 || sy != h / 2 ||
        ds.Pending() || !RecipeSource(ds, ss))
      return false;
    r = Surface::Recipe{Surface::Recipe::Kind::Blocks, const_cast<Surface*>(&ss), w, h, w, 0};
    if (r.nextX >= ds.width) r.nextX = 0, r.nextY = h;
    ss.recipeHolder = &ds;
    return true;
  }

  // A done recipe's pixels, rows outStride bytes apart from out: every pixel written
  // once. Cells of 8 or more cover the whole picture. A screen-sized frame is written in
  // bands of whole cell or block rows side by side (row_bands.h): each writes only its own.
  static void WriteRecipeInto(const Surface& s, std::uint8_t* out, std::size_t outStride, int bpp) {
    const Surface::Recipe& r = s.recipe;
    const PendingDib& picture = *r.source->pending;
    const int w = s.width, h = s.height;
    if (r.kind == Surface::Recipe::Kind::Cells && r.w >= 8) {
      picture.Block(0, 0, w, h, out, outStride, bpp);
      return;
    }
    const bool cells = r.kind == Surface::Recipe::Kind::Cells;
    const int unit = cells ? 8 : r.h;  // rows of one band of cells or blocks
    ForEachBand((h + unit - 1) / unit, static_cast<std::size_t>(w) * static_cast<std::size_t>(unit),
                [&](int first, int last) {
                  if (cells)
                    WriteCellRows(s, picture, first * 8, std::min(h, last * 8), out, outStride, bpp, true);
                  else
                    WriteBlockRows(s, picture, first * unit, std::min(h, last * unit), out, outStride, bpp);
                });
  }

  // A tiles frame (a done recipe of cells, its first frame: the fill alone, or the whole
  // picture not yet converted, as at cells of 8) copied whole onto the lent window, the
  // saver's case: where the window shows a frame of the same picture there, only the
  // pixels between the two cell edges are written. False when src is no such frame.
  static bool CopyCells(Surface& dst, const Rect& d, Surface& src, int sx, int sy) {
    if (sx != 0 || sy != 0 || d.Width() != src.width || d.Height() != src.height || src.twin ||
        dst.bytesPerPixel != src.bytesPerPixel)
      return false;
    constexpr std::uint64_t kNoPicture = ~std::uint64_t{0};
    const PendingDib* picture = nullptr;
    int k = 0;
    std::uint64_t stamp = kNoPicture;
    if (src.recipe.kind == Surface::Recipe::Kind::Cells && RecipeDone(src)) {
      picture = src.recipe.source->pending.get();
      k = std::min(src.recipe.w, 8);
    } else if (src.Pending() && !src.HasRecipe() && !src.lazy) {
      picture = src.pending.get();
      k = 8;
    } else if (src.HasRecipe() || src.Pending() || !src.lazy || src.lazyRowsLeft != src.height) {
      return false;
    }
    if (picture) {
      stamp = picture->stamp;
      if (stamp == 0) return false;
    }
    // Pixels outside both frames' cells show the fill in both: it must be the same.
    const Surface::ShownCells was = dst.shownCells;
    const bool known = was.stamp != 0 && was.at.left == d.left && was.at.top == d.top && was.at.right == d.right &&
                       was.at.bottom == d.bottom && (was.k == 0 || k == 0 || was.stamp == stamp) &&
                       (was.fill == src.lazyPixel || std::max(was.k, k) == 8);
    if (d.left == 0 && d.top == 0 && d.right == dst.width && d.bottom == dst.height)
      dst.Discard();
    else
      dst.Prepare(d.top, d.bottom);
    const int bpp = dst.bytesPerPixel;
    std::uint8_t* out = dst.RawRow(d.top) + static_cast<std::size_t>(d.left) * static_cast<std::size_t>(bpp);
    if (known)
      WriteCellChanges(src, picture, was.k, k, out, dst.stride, bpp);
    else if (k == 8)
      picture->Block(0, 0, src.width, src.height, out, dst.stride, bpp);
    else if (picture)
      WriteRecipeInto(src, out, dst.stride, bpp);
    else
      ForEachBand(src.height, static_cast<std::size_t>(src.width), [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) FillPixels(At(out, dst.stride, bpp, 0, y), src.width, bpp, src.lazyPixel);
      });
    dst.shownCells = Surface::ShownCells{stamp, k, src.lazyPixel, d};
    return true;
  }

  // From a tiles frame of cells of edge `from` to one of edge `to` (0 to 8) of the same
  // picture over the same fill: in each cell, the rows and columns between the two edges
  // become picture (growing) or fill (shrinking); nothing else is written.
  static void WriteCellChanges(const Surface& s, const PendingDib* picture, int from, int to, std::uint8_t* out,
                               std::size_t outStride, int bpp) {
    if (from == to) return;
    const int w = s.width, h = s.height;
    ForEachBand((h + 7) / 8, static_cast<std::size_t>(w) * 8, [&](int first, int last) {
      for (int y0 = first * 8; y0 < std::min(h, last * 8); y0 += 8) {
        if (to < from && bpp == 4)
          FillCellRows<std::uint32_t>(y0, std::min(8, h - y0), to, from, s.lazyPixel, w, out, outStride);
        else if (to < from)
          FillCellRows<std::uint8_t>(y0, std::min(8, h - y0), to, from, s.lazyPixel, w, out, outStride);
        else if (picture->bpp == 8 && bpp == 4)
          CellRowsOf<8, std::uint32_t>(*picture, y0, std::min(8, h - y0), from, to, w, out, outStride);
        else if (picture->bpp == 8)
          CellRowsOf<8, std::uint8_t>(*picture, y0, std::min(8, h - y0), from, to, w, out, outStride);
        else if (bpp == 4)
          CellRowsOf<4, std::uint32_t>(*picture, y0, std::min(8, h - y0), from, to, w, out, outStride);
        else
          CellRowsOf<4, std::uint8_t>(*picture, y0, std::min(8, h - y0), from, to, w, out, outStride);
      }
    });
  }

  // In the band of cells from row y0: rows under m get columns [m, M) of each cell, rows
  // [m, M) columns [0, M). A few pixels a cell: plain stores, no call.
  template <typename P>
  static void FillCellRows(int y0, int bandRows, int m, int M, std::uint32_t fill, int w, std::uint8_t* out,
                           std::size_t outStride) {
    const P v = static_cast<P>(fill);
    for (int r = 0; r < std::min(M, bandRows); ++r) {
      const int lo = r < m ? m : 0;
      P* line = reinterpret_cast<P*>(At(out, outStride, sizeof(P), 0, y0 + r));
      for (int x0 = 0; x0 < w; x0 += 8)
        for (int x = x0 + lo, b = std::min(x0 + M, w); x < b; ++x) line[x] = v;
    }
  }

  template <int Bits, typename P>
  static void CellRowsOf(const PendingDib& picture, int y0, int bandRows, int m, int M, int w, std::uint8_t* out,
                         std::size_t outStride) {
    const std::uint32_t* lut = picture.lut.data();
    for (int r = 0; r < std::min(M, bandRows); ++r) {
      const int y = y0 + r, lo = r < m ? m : 0;
      const std::uint8_t* row = picture.bits.data() + picture.stride * static_cast<std::size_t>(picture.height - 1 - y);
      P* line = reinterpret_cast<P*>(At(out, outStride, sizeof(P), 0, y));
      for (int x0 = 0; x0 < w; x0 += 8)
        for (int x = x0 + lo, b = std::min(x0 + M, w); x < b; ++x) {
          const int index = Bits == 8 ? row[x] : (x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
          line[x] = static_cast<P>(lut[index]);
        }
    }
  }

  static std::uint8_t* At(std::uint8_t* out, std::size_t outStride, int bpp, int x, int y) {
    return out + static_cast<std::size_t>(y) * outStride + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
  }

  // Rows [top, bottom) of a tiles frame of cells under 8 pixels (top on a cell's edge);
  // the rows under the cells, all fill, only with `fillRest`.
  static void WriteCellRows(const Surface& s, const PendingDib& picture, int top, int bottom, std::uint8_t* out,
                            std::size_t outStride, int bpp, bool fillRest) {
    const int k = s.recipe.w, w = s.width, h = s.height;
    for (int y0 = top; y0 < bottom; y0 += 8) {
      const int cellRows = std::min(k, h - y0), bandRows = std::min(8, h - y0);
      for (int x0 = 0; x0 < w; x0 += 8)
        picture.Cell(x0, y0, std::min(k, w - x0), cellRows, At(out, outStride, bpp, x0, y0), outStride, bpp);
      for (int row = 0; row < cellRows; ++row) {
        std::uint8_t* line = At(out, outStride, bpp, 0, y0 + row);
        if (bpp == 4) {
          auto* p = reinterpret_cast<std::uint32_t*>(line);
          for (int x0 = k; x0 < w; x0 += 8)
            for (int i = 0, gap = std::min(8 - k, w - x0); i < gap; ++i) p[x0 + i] = s.lazyPixel;
        } else {
          for (int x0 = k; x0 < w; x0 += 8)
            for (int i = 0, gap = std::min(8 - k, w - x0); i < gap; ++i) line[x0 + i] = static_cast<std::uint8_t>(s.lazyPixel);
        }
      }
      if (fillRest)
        for (int row = cellRows; row < bandRows; ++row) FillPixels(At(out, outStride, bpp, 0, y0 + row), w, bpp, s.lazyPixel);
    }
  }

  // Rows [top, bottom) of a mosaic frame (top on a block's edge): each block's first
  // row filled, the others copied from it.
  static void WriteBlockRows(const Surface& s, const PendingDib& picture, int top, int bottom, std::uint8_t* out,
                             std::size_t outStride, int bpp) {
    const Surface::Recipe& r = s.recipe;
    const int w = s.width, h = s.height;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    for (int y0 = top; y0 < bottom; y0 += r.h) {
      const int bh = std::min(r.h, h - y0);
      for (int x0 = 0; x0 < w; x0 += r.w) {
        const int bw = std::min(r.w, w - x0);
        FillPixels(At(out, outStride, bpp, x0, y0), bw, bpp, picture.Pixel(x0 + bw / 2, y0 + bh / 2));
      }
      for (int row = 1; row < bh; ++row)
        std::memcpy(At(out, outStride, bpp, 0, y0 + row), At(out, outStride, bpp, 0, y0), rowBytes);
    }
  }

  static int Max3(int a, int b, int c) {
    const int m = a > b ? a : b;
    return m > c ? m : c;
  }
  static int Min3(int a, int b, int c) {
    const int m = a < b ? a : b;
    return m < c ? m : c;
  }

  // Short rows (a tiles frame copies 4,800 blocks a few pixels wide) are copied inline
  // rather than through a library call.
  static void CopyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    if (n > 64) {
      std::memcpy(d, s, n);
      return;
    }
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
    for (; i + 4 <= n; i += 4) std::memcpy(d + i, s + i, 4);
    for (; i < n; ++i) d[i] = s[i];
  }

  static void FillPixels(std::uint8_t* d, int n, int bytesPerPixel, std::uint32_t pixel) {
    if (bytesPerPixel == 1 || (pixel & 0xFF) * 0x01010101u == pixel)
      std::memset(d, static_cast<int>(pixel & 0xFF), static_cast<std::size_t>(n) * static_cast<std::size_t>(bytesPerPixel));
    else
      std::fill_n(reinterpret_cast<std::uint32_t*>(d), n, pixel);
  }

  // A mosaic block (a few pixels wide, on a surface with nothing deferred): whole
  // 16-byte stores where they fit, the rest a pixel at a time; each row's line a few
  // blocks ahead fetched for writing.
  static void FillSmall(Surface& s, const Rect& d, std::uint32_t pixel) {
    constexpr std::size_t kAhead = 256;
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
        FetchForWriting(row, kAhead, 1);
        std::memcpy(row, pattern, 16);
        std::memcpy(row + 16, pattern, 16);
      }
      return;
    }
    if (bytes == 8) {
      for (int y = 0; y < rows; ++y, row += stride) {
        FetchForWriting(row, kAhead, 1);
        std::memcpy(row, pattern, 8);
      }
      return;
    }
    for (int y = 0; y < rows; ++y, row += stride) {
      FetchForWriting(row, kAhead, 1);
      std::size_t i = 0;
      for (; i + 16 <= bytes; i += 16) std::memcpy(row + i, pattern, 16);
      for (; i + 4 <= bytes; i += 4) std::memcpy(row + i, pattern, 4);
      for (; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(four);
    }
  }
};

// The plain surfaces behind the last pair of DCs a blit was given: the cells of one
// frame all go between the same two DCs, so their lookups are made once per version
// of the object table.
class PlainPairMemo {
 public:
  // True, with both surfaces, when both DCs are plain memory DCs.
  [[gnu::always_inline]] bool Lookup(HDC dst, HDC src, Surface*& ds, Surface*& ss) {
    if (dst != dst_ || src != src_ || !version_.IsCurrent()) {
      const DcData* dd = LookupDc(dst);
      const DcData* sd = LookupDc(src);
      const bool plain = dd && sd && dd->plain && sd->plain;
      dst_ = dst;
      src_ = src;
      version_ = TableVersion::Current();
      ds_ = plain ? dd->plain : nullptr;
      ss_ = plain ? sd->plain : nullptr;
    }
    ds = ds_;
    ss = ss_;
    return ds_ != nullptr;
  }

 private:
  HDC dst_ = 0, src_ = 0;
  TableVersion version_;
  Surface* ds_ = nullptr;
  Surface* ss_ = nullptr;
};

inline PlainPairMemo copyPair, stretchPair;

// The one entry: true when a fast way did the whole call, with its result in result.
[[gnu::always_inline]] inline bool TryFastCopy(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                                               int srcY, int srcW, int srcH, DWORD rop, BOOL& result) {
  if (rop != SRCCOPY) return false;
  Surface *ds, *ss;
  if (srcW == width && srcH == height) {
    if (copyPair.Lookup(dst, src, ds, ss) && ds != ss) {
      result = FastCopy::PlainCopy(*ds, *ss, x, y, width, height, srcX, srcY);
      return true;
    }
    if (ds == nullptr && FastCopy::ResolvedCopy(dst, x, y, width, height, src, srcX, srcY)) {
      result = TRUE;
      return true;
    }
    return false;
  }
  if (srcW == 1 && srcH == 1 && width > 0 && height > 0 && stretchPair.Lookup(dst, src, ds, ss)) {
    result = FastCopy::PlainFill(*ds, *ss, x, y, width, height, srcX, srcY);
    return true;
  }
  return false;
}

}  // namespace platform::gdi
