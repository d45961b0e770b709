// A block of pixels in the display's format: 0x00RRGGBB words on the true-colour
// display, one system-palette index a byte on the palette display.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/pending_dib.h"

// Pixel loops gain nothing from the fuzzers' coverage: every pass through them would
// cost a callback and make the hit counts of a paint into noise. They keep every
// other check of the sanitizers.
#if defined(__clang__)
#define DOZAR_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define DOZAR_PIXEL_LOOP
#endif

namespace platform::gdi {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
inline Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
               a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  return r.Empty() ? Rect{} : r;
}

// A run for Surface::PutRuns, in one word (read in one load): n pixels from column dx
// of row dy, along the row or down the column.
struct PixelRun {
  int dx = 0, dy = 0, n = 0;
};
constexpr std::uint64_t PackRun(const PixelRun& r) {
  return static_cast<std::uint32_t>(r.dx) | std::uint64_t{static_cast<std::uint16_t>(r.dy)} << 32 |
         std::uint64_t{static_cast<std::uint16_t>(r.n)} << 48;
}
constexpr PixelRun UnpackRun(std::uint64_t run) {
  return PixelRun{static_cast<std::int32_t>(static_cast<std::uint32_t>(run)), static_cast<std::int16_t>(run >> 32),
                  static_cast<int>(run >> 48)};
}

// Largest surface we hand out: a forged size never makes us ask for gigabytes.
constexpr int kMaxSurfaceSide = 16384;
constexpr std::size_t kMaxSurfaceBytes = 256u << 20;
// Whether MakeSurface would hand out a surface of this size in the display's format.
bool SurfaceSizeAllowed(int width, int height);

// The pixels may be held back three ways until something reads them: a picture not yet
// converted (SetDIBits of the whole surface), a fill of the whole surface not yet
// written, or a buffer lent to the surface that a whole copy went to. A window's surface
// may also draw for a while in storage lent from outside (the driver's output buffer)
// in place of its own. Only this file's
// operations and the fast paths (fast_copy.h, which copies from surface to surface with
// them) see those states; everything else reads and writes real rows through Row, Get,
// Put, Fill and ReadRow.
class Surface {
 public:
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;   // 4 or 1
  std::size_t stride = 0;  // bytes per row

  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  Rect Bounds() const { return Rect{0, 0, width, height}; }
  std::size_t Bytes() const { return stride * static_cast<std::size_t>(height); }

  // Row y made real, for drawing on it / reading it.
  std::uint8_t* Row(int y) {
    if (Deferred()) MakeReal(true);
    return RawRow(y);
  }
  const std::uint8_t* Row(int y) const {
    if (Deferred()) MakeReal(false);
    return RawRow(y);
  }
  std::uint32_t Get(int x, int y) const;
  void Put(int x, int y, std::uint32_t pixel);
  void Fill(const Rect& r, std::uint32_t pixel);  // r already clipped
  // Every row of r (already clipped, at most 16 wide) set to pixels[0 .. r.Width()).
  void FillRows(const Rect& r, const std::uint32_t* pixels);
  // The pixels of a line of text's glyphs set to pixel where they fall inside clip
  // (already inside the surface): runs made by PackRun, relative to (x, y), the first
  // `along` of them along rows and the `down` after them down columns (a glyph's upright
  // strokes are mostly one pixel wide). box holds them all, relative to (x, y).
  void PutRuns(int x, int y, const std::uint64_t* runs, std::size_t along, std::size_t down, const Rect& box,
               const Rect& clip, std::uint32_t pixel);

  // n pixels of row y from column x as 0x00RRGGBB (index pixels through lut), whatever
  // is deferred, changing nothing.
  void ReadRow(int x, int y, int n, std::uint32_t* out, const std::array<std::uint32_t, 256>& lut) const;
  // Makes rows [top, bottom) real in storage for reading them in place: afterwards
  // ReadableRow gives them (a true-colour surface handed to the driver as it is).
  void PrepareRead(int top, int bottom) const;
  const std::uint32_t* ReadableRow(int y) const { return reinterpret_cast<const std::uint32_t*>(RawRow(y)); }

  // The whole surface from a DIB's rows (bitsPerPixel 4 or 8, bottom-up), kept as they
  // are and converted through colourLut when read.
  void TakeDib(const std::uint8_t* rows, int bitsPerPixel, std::size_t rowStride, const std::uint32_t* colourLut);
  // Forgets every deferred state: the contents become whatever storage holds.
  void Discard();

  // Draws from now on in outside storage (true colour; rows strideBytes apart), with its
  // pixels moved there first; its own storage waits. EndLoan goes back to its own
  // storage, with the pixels moved back when keep says so (not when the surface goes).
  void Lend(std::uint32_t* pixels, std::size_t strideBytes);
  void EndLoan(bool keep);
  bool OnLoan() const { return onLoan; }

  // Room ahead for the rows of a whole picture of 4 or 8 bits of this size.
  void MakeRoomForPicture();

 private:
  friend class FastCopy;
  friend std::unique_ptr<Surface> MakeSurface(int, int, bool, std::uint32_t);

  std::unique_ptr<std::uint32_t[]> storage;  // word-aligned, read bytewise when 8-bit
  // Where the rows are: storage, or the lent buffer (whose rows may be wider apart).
  std::uint8_t* base = nullptr;
  bool onLoan = false;
  std::size_t ownStride = 0;  // stride of storage while on loan
  // Pixels still held as a DIB; storage is stale while it is active.
  mutable std::unique_ptr<PendingDib> pending;
  // A fill of the whole surface not yet written: rows not marked in rowWritten still
  // hold lazyPixel everywhere (a tiles frame is cleared, then written in a few rows).
  // Once drawn on, a small surface's fill is held in one rectangle instead (heldMode):
  // storage holds every pixel outside heldFill, and rowWritten is not used. A new
  // window's frame and the fills inside it then write each pixel once, and a face
  // filled with the fill's own pixel writes none.
  mutable bool lazy = false;
  mutable std::uint32_t lazyPixel = 0;
  mutable int lazyRowsLeft = 0;
  mutable std::vector<std::uint8_t> rowWritten;
  mutable bool heldMode = false;
  mutable Rect heldFill;
  // A big buffer made afresh whose rows have not been written a few at a time yet: the
  // first time they are, its pages are asked for ahead (prefault.h).
  mutable bool untouched = false;
  // Rows [readyTop, readyBottom) are all written: the cells of one band of a tiles
  // frame ask for the same rows hundreds of times, and this answers without a loop.
  mutable int readyTop = 0, readyBottom = 0;
  // A whole copy onto a surface of the same size may hand the buffer over instead of
  // copying it: the source's pixels then live in its twin's storage (twinHoldsMine),
  // until either is drawn on or the source is read; a source deleted first costs nothing.
  mutable Surface* twin = nullptr;
  mutable bool twinHoldsMine = false;
  // A tiles or mosaic frame not yet written (fast_copy.h): the cells (edge `w`, every
  // 8 pixels, over the fill not yet written) or the blocks (w x h, each filled with the
  // pixel at its centre) copied onto it so far, in order, from `source`'s picture not yet
  // converted, up to (nextX, nextY). Written out before anything else touches it; copied
  // whole once done, it is written straight into the destination, each pixel once.
  struct Recipe {
    enum class Kind : std::uint8_t { None, Cells, Blocks } kind = Kind::None;
    Surface* source = nullptr;
    int w = 0, h = 0;
    int nextX = 0, nextY = 0;
  };
  mutable Recipe recipe;
  // The surface whose recipe reads my picture: written out before my picture changes
  // or goes.
  mutable Surface* recipeHolder = nullptr;
  // A tiles frame written whole into this lent surface at `at`: cells of edge k (8 or
  // more shows the whole picture, 0 only the fill) of the picture with that stamp over
  // `fill`. The next frame of the same picture writes only the pixels that change.
  // Forgotten at any other write.
  struct ShownCells {
    std::uint64_t stamp = 0;  // 0: nothing known
    int k = 0;
    std::uint32_t fill = 0;
    Rect at;
  };
  mutable ShownCells shownCells;
  void ForgetCells() const { shownCells.stamp = 0; }

  std::uint8_t* RawRow(int y) const {
    return base + stride * static_cast<std::size_t>(y);
  }
  bool Pending() const { return pending && pending->active; }
  bool Deferred() const { return lazy || twin || Pending() || HasRecipe(); }
  bool HasRecipe() const { return recipe.kind != Recipe::Kind::None; }
  // Replays the recipe into storage (blit.cpp), or forgets it.
  void WriteRecipe() const;
  void DropRecipe() const;
  // Row y still holds the lazy fill only (not written in storage).
  bool LazyRow(int y) const {
    if (!lazy) return false;
    if (!heldMode) return !rowWritten[static_cast<std::size_t>(y)];
    return y >= heldFill.top && y < heldFill.bottom && heldFill.left == 0 && heldFill.right == width;
  }
  // Of columns [x, x + n) of row y, those [from, to) that still hold the fill in part of a
  // row; false when there are none.
  bool HoleIn(int y, int x, int n, int& from, int& to) const {
    if (!lazy || !heldMode || y < heldFill.top || y >= heldFill.bottom) return false;
    from = std::max(heldFill.left, x);
    to = std::min(heldFill.right, x + n);
    return from < to;
  }
  // Pixels [from, to) of a copy of row pixels at `row` (its first pixel) set to the fill.
  void FillHole(std::uint8_t* row, int from, int to) const {
    if (bytesPerPixel == 1)
      std::fill(row + from, row + to, static_cast<std::uint8_t>(lazyPixel));
    else
      std::fill(reinterpret_cast<std::uint32_t*>(row) + from, reinterpret_cast<std::uint32_t*>(row) + to, lazyPixel);
  }
  // Writes every deferred pixel into storage.
  void Settle() const;
  // Makes rows [top, bottom) real in storage; the others may stay deferred.
  void Prepare(int top, int bottom) const {
    ForgetCells();
    if (HasRecipe()) WriteRecipe();
    if (twin) Unshare();
    if (Pending()) Settle();
    if (lazy && (top < readyTop || bottom > readyBottom)) PrepareLazy(top, bottom);
  }
  // As Prepare for r (clipped, not empty) only: on a small surface the fill may stay
  // held around it. overwrite: every pixel of r is written next, so the fill need not
  // go there first.
  void PrepareSpan(const Rect& r, bool overwrite) const;
  // A small surface whose fill is held, or may be from now on.
  bool SmallLazy() const;
  // Whether every pixel of r (clipped) still holds the fill, not yet written: a fill
  // of the same pixel there (a new window's face erased) has nothing to do.
  bool HoldsFill(const Rect& r) const;
  // The held rectangle loses [from, to) along one axis (rows: &Rect::top, &Rect::bottom;
  // columns: &Rect::left, &Rect::right), a band that spans it the other way; a band from
  // its middle takes the smaller side with it, written.
  void DropHeld(int Rect::*low, int Rect::*high, int from, int to) const;
  // r's pixels set to the fill in storage.
  void WriteFill(const Rect& r) const;
  // Gives a twin its own pixels back and parts the two.
  void Unshare() const;
  // Before reading: a source whose pixels its twin holds takes them back.
  void Readable() const {
    if (HasRecipe()) WriteRecipe();
    if (twin && twinHoldsMine) Unshare();
  }
  // A whole copy of `from` (same size and format) by taking its buffer; false when the
  // two cannot (from still holds a DIB, either has a twin already, or either draws in
  // lent storage, which stays where it is).
  bool TakeWhole(Surface& from);
  void MakeReal(bool writing) const {
    if (writing) ForgetCells();
    if (twin && (writing || twinHoldsMine)) Unshare();
    Settle();
  }
  // Parts from the twin: a source about to be overwritten needs nothing back.
  void Untwin() const;
  void PrepareLazy(int top, int bottom) const;
  // The whole of `from` (same size and format), still a DIB, held as that DIB here too.
  void CopyPending(const Surface& from);
  // Draws from now on in `to` (true colour), with the pixels moved there when keep says.
  void MoveTo(std::uint8_t* to, std::size_t toStride, bool keep);
  void FillRow(int y) const;
};

// A surface of the display's format; null when the size is over the bounds or memory
// runs out. `clear` fills it with `pixel`; otherwise the contents are undefined (the
// platform's rule for new bitmaps), which lets recycled buffers skip the clearing.
std::unique_ptr<Surface> MakeSurface(int width, int height, bool clear, std::uint32_t pixel = 0);
// Hands a buffer back to the small pool of same-sized buffers (bitmaps come and go
// with every frame of the slideshow). A big bitmap's buffer is likely to take a whole
// picture when next handed out: the room for its rows is made ready meanwhile, so
// that the step that sets the picture does not pay for fresh memory.
void RecycleSurface(std::unique_ptr<Surface> surface, bool bitmap = false);
void ClearSurfacePool();

int DisplayBytesPerPixel();

}  // namespace platform::gdi
