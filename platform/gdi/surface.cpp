#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/gdi/cached_stores.h"
#include "platform/gdi/display.h"
#include "platform/gdi/prefault.h"
#include "platform/gdi/row_bands.h"

namespace platform::gdi {

int DisplayBytesPerPixel() { return PaletteDisplay() ? 1 : 4; }

DOZAR_PIXEL_LOOP void Surface::FillRow(int y) const {
  // Made real because it is about to be drawn on (the cells of a tiles band): it must
  // stay in the cache.
  const std::uint32_t four = bytesPerPixel == 1 ? (lazyPixel & 0xFF) * 0x01010101u : lazyPixel;
  FillCached(RawRow(y), static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel), four);
}

DOZAR_PIXEL_LOOP void Surface::WriteFill(const Rect& r) const {
  if (r.Empty()) return;
  const std::uint32_t four = bytesPerPixel == 1 ? (lazyPixel & 0xFF) * 0x01010101u : lazyPixel;
  const auto bpp = static_cast<std::size_t>(bytesPerPixel);
  const std::size_t bytes = static_cast<std::size_t>(r.Width()) * bpp;
  for (int y = r.top; y < r.bottom; ++y) FillCached(RawRow(y) + static_cast<std::size_t>(r.left) * bpp, bytes, four);
}

namespace {
// Window-sized surfaces (dialogs, message boxes) hold their fill in a rectangle; the
// slideshow's frames, a picture's size, keep to whole rows.
constexpr std::size_t kHeldFillBytes = std::size_t{1} << 20;
}  // namespace

bool Surface::SmallLazy() const {
  return lazy && !HasRecipe() && !twin && !Pending() && Bytes() < kHeldFillBytes &&
         (heldMode || lazyRowsLeft == height);
}

void Surface::DropHeld(int Rect::*low, int Rect::*high, int from, int to) const {
  Rect& h = heldFill;
  if (from <= h.*low) {
    h.*low = to;
  } else if (to >= h.*high) {
    h.*high = from;
  } else {
    // A band from the middle: the smaller side is written and goes with it.
    Rect side = h;
    if (from - h.*low <= h.*high - to) {
      side.*high = from;
      h.*low = to;
    } else {
      side.*low = to;
      h.*high = from;
    }
    WriteFill(side);
  }
  if (h.Empty()) lazy = heldMode = false;
}

void Surface::PrepareSpan(const Rect& r, bool overwrite) const {
  // Big surfaces keep to whole rows, in bands, fetched ahead; so does a surface whose
  // rows have been written one by one already.
  if (!SmallLazy()) {
    Prepare(r.top, r.bottom);
    return;
  }
  ForgetCells();
  if (!heldMode) {
    heldMode = true;
    heldFill = Bounds();
    lazyRowsLeft = 0;  // no recipe starts on it
  }
  const Rect& h = heldFill;
  const Rect in = Intersect(r, h);
  if (in.Empty()) return;
  if (!overwrite) WriteFill(in);
  if (in.left == h.left && in.right == h.right) {
    DropHeld(&Rect::top, &Rect::bottom, in.top, in.bottom);
  } else if (in.top == h.top && in.bottom == h.bottom) {
    DropHeld(&Rect::left, &Rect::right, in.left, in.right);
  } else {
    // The rest of its rows written (rows are written fastest whole), they go.
    WriteFill(Rect{h.left, in.top, in.left, in.bottom});
    WriteFill(Rect{in.right, in.top, h.right, in.bottom});
    DropHeld(&Rect::top, &Rect::bottom, in.top, in.bottom);
  }
}

bool Surface::HoldsFill(const Rect& r) const {
  if (!SmallLazy()) return false;
  if (!heldMode) return true;
  return r.left >= heldFill.left && r.right <= heldFill.right && r.top >= heldFill.top && r.bottom <= heldFill.bottom;
}

DOZAR_PIXEL_LOOP void Surface::PrepareLazy(int top, int bottom) const {
  if (heldMode) {
    // Whatever of a small surface is asked for, all of it is written.
    WriteFill(heldFill);
    lazy = heldMode = false;
    return;
  }
  if (untouched && base == reinterpret_cast<std::uint8_t*>(storage.get())) {
    // Its rows are about to be written a few at a time, over many steps.
    untouched = false;
    PrefaultSoon(storage.get(), Bytes());
  }
  // A whole screen's fill (the black pause) in bands side by side; the rows a few at a
  // time as they are drawn on.
  ForEachBand(bottom - top, static_cast<std::size_t>(width), [&](int first, int last) {
    for (int y = top + first; y < top + last; ++y)
      if (!rowWritten[static_cast<std::size_t>(y)]) FillRow(y);
  });
  for (int y = top; y < bottom; ++y) {
    std::uint8_t& written = rowWritten[static_cast<std::size_t>(y)];
    if (written) continue;
    written = 1;
    --lazyRowsLeft;
  }
  readyTop = top;
  readyBottom = bottom;
  if (lazyRowsLeft <= 0) lazy = false;
}

Surface::~Surface() {
  if (recipeHolder) recipeHolder->WriteRecipe();
  DropRecipe();
  if (twin) Untwin();
}

void Surface::Untwin() const {
  if (twinHoldsMine) {
    twin->twin = nullptr;
    twin = nullptr;
    twinHoldsMine = false;
  } else {
    Unshare();
  }
}

DOZAR_PIXEL_LOOP void Surface::Unshare() const {
  if (!twin) return;
  const Surface& holder = twinHoldsMine ? *twin : *this;
  const Surface& owner = twinHoldsMine ? *this : *twin;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* to = owner.RawRow(y);
    if (holder.LazyRow(y)) {
      if (bytesPerPixel == 1)
        std::memset(to, static_cast<int>(holder.lazyPixel & 0xFF), bytes);
      else
        std::fill_n(reinterpret_cast<std::uint32_t*>(to), width, holder.lazyPixel);
    } else {
      std::memcpy(to, holder.RawRow(y), bytes);
      int a, b;
      if (holder.HoleIn(y, 0, width, a, b)) holder.FillHole(to, a, b);
    }
  }
  owner.lazy = owner.heldMode = false;
  owner.ForgetCells();
  holder.twin = owner.twin = nullptr;
  holder.twinHoldsMine = owner.twinHoldsMine = false;
}

bool Surface::TakeWhole(Surface& from) {
  if (&from == this || from.width != width || from.height != height ||
      from.bytesPerPixel != bytesPerPixel || from.stride != stride || from.Pending() || from.HasRecipe() || twin ||
      from.twin || onLoan || from.onLoan)
    return false;
  Discard();
  std::swap(storage, from.storage);
  std::swap(untouched, from.untouched);
  base = reinterpret_cast<std::uint8_t*>(storage.get());
  from.base = reinterpret_cast<std::uint8_t*>(from.storage.get());
  lazy = from.lazy;
  lazyPixel = from.lazyPixel;
  lazyRowsLeft = from.lazyRowsLeft;
  heldMode = from.heldMode;
  heldFill = from.heldFill;
  readyTop = from.readyTop;
  readyBottom = from.readyBottom;
  std::swap(rowWritten, from.rowWritten);
  from.lazy = from.heldMode = false;
  from.twin = this;
  from.twinHoldsMine = true;
  twin = &from;
  twinHoldsMine = false;
  return true;
}

void Surface::Settle() const {
  if (HasRecipe()) WriteRecipe();
  if (twin && twinHoldsMine) Unshare();
  if (Pending()) {
    pending->active = false;
    pending->Block(0, 0, width, height, RawRow(0), stride, bytesPerPixel);
  }
  if (lazy) PrepareLazy(0, height);
}

void Surface::ReadRow(int x, int y, int n, std::uint32_t* out, const std::array<std::uint32_t, 256>& lut) const {
  if (HasRecipe()) WriteRecipe();
  // A source whose pixels its twin holds reads them there, with the twin's fill state.
  const Surface& from = twin && twinHoldsMine ? *twin : *this;
  if (from.Pending()) {
    if (bytesPerPixel == 4) {
      from.pending->Span(x, y, n, reinterpret_cast<std::uint8_t*>(out), 4);
      return;
    }
    std::uint8_t chunk[256];
    for (int done = 0; done < n;) {
      const int k = std::min(n - done, 256);
      from.pending->Span(x + done, y, k, chunk, 1);
      for (int i = 0; i < k; ++i) out[done + i] = lut[chunk[i]];
      done += k;
    }
    return;
  }
  if (from.LazyRow(y)) {
    std::fill_n(out, n, bytesPerPixel == 4 ? from.lazyPixel : lut[from.lazyPixel & 0xFF]);
    return;
  }
  const std::uint8_t* in = from.RawRow(y);
  if (bytesPerPixel == 4) {
    std::memcpy(out, in + 4 * static_cast<std::size_t>(x), 4 * static_cast<std::size_t>(n));
  } else {
    in += x;
    for (int i = 0; i < n; ++i) out[i] = lut[in[i]];
  }
  int a, b;
  if (from.HoleIn(y, x, n, a, b))
    std::fill(out + (a - x), out + (b - x), bytesPerPixel == 4 ? from.lazyPixel : lut[from.lazyPixel & 0xFF]);
}

void Surface::PrepareRead(int top, int bottom) const {
  Readable();
  if (Pending()) Settle();
  if (lazy) PrepareLazy(top, bottom);
}

void Surface::DropRecipe() const {
  if (recipe.source && recipe.source->recipeHolder == this) recipe.source->recipeHolder = nullptr;
  recipe = Recipe{};
}

void Surface::Discard() {
  ForgetCells();
  DropRecipe();
  if (twin) Untwin();
  if (pending) pending->active = false;
  lazy = heldMode = false;
}

namespace {
// True-colour rows read through no lookup.
const std::array<std::uint32_t, 256> kNoLookup{};
}  // namespace

void Surface::MoveTo(std::uint8_t* to, std::size_t toStride, bool keep) {
  if (keep)
    for (int y = 0; y < height; ++y)
      ReadRow(0, y, width, reinterpret_cast<std::uint32_t*>(to + toStride * static_cast<std::size_t>(y)), kNoLookup);
  Discard();
  stride = toStride;
  base = to;
}

void Surface::Lend(std::uint32_t* pixels, std::size_t strideBytes) {
  if (onLoan || bytesPerPixel != 4 || !pixels || strideBytes < 4 * static_cast<std::size_t>(width)) return;
  ownStride = stride;
  MoveTo(reinterpret_cast<std::uint8_t*>(pixels), strideBytes, true);
  onLoan = true;
}

void Surface::EndLoan(bool keep) {
  if (!onLoan) return;
  MoveTo(reinterpret_cast<std::uint8_t*>(storage.get()), ownStride, keep);
  onLoan = false;
}

void Surface::CopyPending(const Surface& from) {
  if (recipeHolder) recipeHolder->WriteRecipe();
  Discard();
  if (!pending) pending = std::make_unique<PendingDib>();
  pending->CopyFrom(*from.pending);  // the rows' buffer is used again
}

void Surface::TakeDib(const std::uint8_t* rows, int bitsPerPixel, std::size_t rowStride, const std::uint32_t* colourLut) {
  if (recipeHolder) recipeHolder->WriteRecipe();
  Discard();
  if (!pending) pending = std::make_unique<PendingDib>();
  pending->Take(rows, bitsPerPixel, height, rowStride, colourLut, bytesPerPixel);
}

std::uint32_t Surface::Get(int x, int y) const {
  Readable();
  if (Pending()) return pending->Pixel(x, y);
  if (LazyRow(y)) return lazyPixel;
  int a, b;
  if (HoleIn(y, x, 1, a, b)) return lazyPixel;
  const std::uint8_t* row = RawRow(y);
  if (bytesPerPixel == 1) return row[x];
  std::uint32_t v;
  std::memcpy(&v, row + 4 * static_cast<std::size_t>(x), 4);
  return v;
}

void Surface::Put(int x, int y, std::uint32_t pixel) {
  PrepareSpan(Rect{x, y, x + 1, y + 1}, true);
  std::uint8_t* row = RawRow(y);
  if (bytesPerPixel == 1) {
    row[x] = static_cast<std::uint8_t>(pixel);
  } else {
    std::memcpy(row + 4 * static_cast<std::size_t>(x), &pixel, 4);
  }
}

namespace {

// Pixels [0, n) at p set to a pixel whose copies fill `wide` and `half`: the short runs
// of a glyph in a few stores of the pattern's width, the last one overlapping the one
// before, in place of a store (and a sanitizer's check) per pixel.
typedef std::uint32_t Pixels4 __attribute__((vector_size(16)));

template <typename Wide, typename Half, typename Pixel>
[[gnu::always_inline]] inline void PutRun(std::uint8_t* p, std::size_t n, Wide wide, Half half, Pixel one) {
  constexpr std::size_t kWide = sizeof(Wide) / sizeof(Pixel), kHalf = sizeof(Half) / sizeof(Pixel);
  if (n >= kWide) {
    for (std::size_t i = 0; i + kWide < n; i += kWide)
      std::memcpy(p + i * sizeof(Pixel), &wide, sizeof wide);
    std::memcpy(p + (n - kWide) * sizeof(Pixel), &wide, sizeof wide);
  } else if (n >= kHalf) {
    std::memcpy(p, &half, sizeof half);
    std::memcpy(p + (n - kHalf) * sizeof(Pixel), &half, sizeof half);
  } else {
    for (std::size_t i = 0; i < n; ++i) std::memcpy(p + i * sizeof(Pixel), &one, sizeof one);
  }
}

// The pixels of the runs inside `in`, relative to (x, y), row 0 at origin. Only locals
// are used: a pixel store may alias any member, which would be read again (and checked
// again) after each one.
template <typename Wide, typename Half, typename Pixel>
[[gnu::always_inline]] inline void PutRunsIn(std::uint8_t* origin, std::size_t step, int x, int y,
                                             const std::uint64_t* runs, std::size_t along, std::size_t down,
                                             const Rect& in, Wide wide, Half half, Pixel one) {
  const int left = in.left, right = in.right, top = in.top, bottom = in.bottom;
  const std::uint64_t* const downFrom = runs + along;
  for (const std::uint64_t* p = runs; p < downFrom; ++p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);  // one load, one check
    const PixelRun run = UnpackRun(word);
    const int row = y + run.dy;
    if (row < top || row >= bottom) continue;
    const int first = x + run.dx, end = first + run.n;
    const int a = first > left ? first : left, b = end < right ? end : right;
    if (a >= b) continue;
    PutRun(origin + step * static_cast<std::size_t>(row) + static_cast<std::size_t>(a) * sizeof(Pixel),
           static_cast<std::size_t>(b - a), wide, half, one);
  }
  for (const std::uint64_t* p = downFrom; p < downFrom + down; ++p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const PixelRun run = UnpackRun(word);
    const int column = x + run.dx, first = y + run.dy;
    if (column < left || column >= right) continue;
    const int a = first > top ? first : top, b = first + run.n < bottom ? first + run.n : bottom;
    std::uint8_t* q = origin + static_cast<std::size_t>(column) * sizeof(Pixel);
    for (int r = a; r < b; ++r) std::memcpy(q + step * static_cast<std::size_t>(r), &one, sizeof one);
  }
}

}  // namespace

DOZAR_PIXEL_LOOP void Surface::PutRuns(int x, int y, const std::uint64_t* runs, std::size_t along, std::size_t down,
                                       const Rect& box, const Rect& clip, std::uint32_t pixel) {
  // One preparation for the whole line, not one a glyph.
  const Rect in = Intersect(Rect{x + box.left, y + box.top, x + box.right, y + box.bottom}, clip);
  if (in.Empty()) return;
  PrepareSpan(in, false);
  if (bytesPerPixel == 1) {
    const std::uint64_t eight = (pixel & 0xFF) * 0x0101010101010101ull;
    PutRunsIn(base, stride, x, y, runs, along, down, in, eight, static_cast<std::uint32_t>(eight),
              static_cast<std::uint8_t>(pixel));
  } else {
    const Pixels4 four = {pixel, pixel, pixel, pixel};
    PutRunsIn(base, stride, x, y, runs, along, down, in, four, pixel * 0x0000000100000001ull, pixel);
  }
}

DOZAR_PIXEL_LOOP void Surface::Fill(const Rect& r, std::uint32_t pixel) {
  if (r.Empty()) return;
  if (r.left == 0 && r.top == 0 && r.right == width && r.bottom == height) {
    // Written only where something reads it or draws over part of a row.
    Discard();
    lazy = true;
    lazyPixel = pixel;
    lazyRowsLeft = height;
    heldMode = false;
    readyTop = readyBottom = 0;
    rowWritten.assign(static_cast<std::size_t>(height), 0);
    return;
  }
  if (pixel == lazyPixel && HoldsFill(r)) return;
  PrepareSpan(r, true);
  const std::size_t w = static_cast<std::size_t>(r.Width());
  if (bytesPerPixel == 1) {
    if (w <= 16) {
      // Mosaic blocks on the palette display: eight bytes a store, no call per row.
      const std::uint64_t eight = (pixel & 0xFF) * 0x0101010101010101ull;
      for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = RawRow(y) + r.left;
        std::size_t i = 0;
        for (; i + 8 <= w; i += 8) std::memcpy(p + i, &eight, 8);
        for (; i < w; ++i) p[i] = static_cast<std::uint8_t>(eight);
      }
      return;
    }
    for (int y = r.top; y < r.bottom; ++y) std::memset(RawRow(y) + r.left, static_cast<int>(pixel & 0xFF), w);
    return;
  }
  // A true-colour mosaic block (up to 64 pixels): the block after it along the row,
  // fetched ahead. (Index rows are a quarter as long; fetching did them no good.)
  const std::size_t next = w <= 64 ? 4 * w : 0;
  if (w <= 2) {
    // A frame's or border's column: a store a row, a stride apart, nothing fetched.
    std::uint8_t* p = RawRow(r.top) + 4 * static_cast<std::size_t>(r.left);
    const std::uint64_t two = pixel * 0x100000001ull;
    if (w == 1) {
      for (int y = r.top; y < r.bottom; ++y, p += stride) std::memcpy(p, &pixel, 4);
    } else {
      for (int y = r.top; y < r.bottom; ++y, p += stride) std::memcpy(p, &two, 8);
    }
    return;
  }
  if (w <= 16) {
    for (int y = r.top; y < r.bottom; ++y) {
      auto* p = reinterpret_cast<std::uint32_t*>(RawRow(y)) + r.left;
      FetchForWriting(reinterpret_cast<std::uint8_t*>(p), 2 * next, next);
      for (std::size_t i = 0; i < w; ++i) p[i] = pixel;  // mosaic blocks: short rows
    }
    return;
  }
  // One row filled, the others copied from it: a plain copy, where a loop of stores
  // costs a check per pixel in the instrumented builds.
  auto* first = reinterpret_cast<std::uint32_t*>(RawRow(r.top)) + r.left;
  FetchForWriting(reinterpret_cast<std::uint8_t*>(first), 2 * next, next);
  FillCached(reinterpret_cast<std::uint8_t*>(first), w * 4, pixel);
  for (int y = r.top + 1; y < r.bottom; ++y) {
    FetchForWriting(RawRow(y) + 4 * static_cast<std::size_t>(r.left), 2 * next, next);
    std::memcpy(reinterpret_cast<std::uint32_t*>(RawRow(y)) + r.left, first, w * 4);
  }
}

DOZAR_PIXEL_LOOP void Surface::FillRows(const Rect& r, const std::uint32_t* pixels) {
  if (r.Empty() || r.Width() > 16) return;
  PrepareSpan(r, true);
  const auto bpp = static_cast<std::size_t>(bytesPerPixel);
  const std::size_t bytes = static_cast<std::size_t>(r.Width()) * bpp;
  std::uint8_t row[64];
  if (bpp == 1)
    for (int i = 0; i < r.Width(); ++i) row[i] = static_cast<std::uint8_t>(pixels[i]);
  else
    std::memcpy(row, pixels, bytes);
  std::uint8_t* p = RawRow(r.top) + static_cast<std::size_t>(r.left) * bpp;
  const std::size_t step = stride;
  // A frame's side (four pixels) in one store a row, from a value held in a register (a
  // copy from memory would be a call to a checked copy under the sanitizers).
  if (bytes == 16) {
    Pixels4 four;
    std::memcpy(&four, row, 16);
    for (int y = r.top; y < r.bottom; ++y, p += step) std::memcpy(p, &four, 16);
  } else if (bytes == 4) {
    std::uint32_t four;
    std::memcpy(&four, row, 4);
    for (int y = r.top; y < r.bottom; ++y, p += step) std::memcpy(p, &four, 4);
  } else {
    for (int y = r.top; y < r.bottom; ++y, p += step) std::memcpy(p, row, bytes);
  }
}

namespace {

// A few freed buffers of the sizes in use (besides the slideshow's frames, the dialogs,
// message boxes and the help window come and go, each of its own size); bounded so it
// never holds much, but room for the frame and the source of a screen-sized picture at
// 3840 x 2160 (33 MB each): a buffer dropped is mapped afresh at the next step, a page
// fault for every 4 KB of it.
constexpr std::size_t kPoolEntries = 12;
constexpr std::size_t kPoolBytes = 96u << 20;
std::vector<std::unique_ptr<Surface>>& Pool() {
  static std::vector<std::unique_ptr<Surface>> pool;
  return pool;
}

// Rows padded to whole words so 8-bit rows stay aligned too.
std::size_t StrideFor(int width, int bpp) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 3) & ~std::size_t{3};
}

}  // namespace

bool SurfaceSizeAllowed(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         StrideFor(width, DisplayBytesPerPixel()) * static_cast<std::size_t>(height) <= kMaxSurfaceBytes;
}

std::unique_ptr<Surface> MakeSurface(int width, int height, bool clear, std::uint32_t pixel) {
  if (!SurfaceSizeAllowed(width, height)) return {};
  const int bpp = DisplayBytesPerPixel();
  const std::size_t stride = StrideFor(width, bpp);
  const std::size_t bytes = stride * static_cast<std::size_t>(height);

  std::unique_ptr<Surface> s;
  auto& pool = Pool();
  // The most recently freed buffer first: it is the likeliest to be in the cache still.
  for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
    if ((*it)->width == width && (*it)->height == height && (*it)->bytesPerPixel == bpp) {
      s = std::move(*it);
      pool.erase(std::next(it).base());
      break;
    }
  }
  if (!s) {
    s = std::make_unique<Surface>();
    s->storage.reset(new (std::nothrow) std::uint32_t[bytes / 4]);
    if (!s->storage) return {};
    s->untouched = bytes >= kPrefaultBytes;
    s->base = reinterpret_cast<std::uint8_t*>(s->storage.get());
    s->width = width;
    s->height = height;
    s->bytesPerPixel = bpp;
    s->stride = stride;
    // A fresh buffer starts black rather than with whatever the heap held.
    if (!clear) s->Fill(s->Bounds(), 0);
  }
  if (clear) s->Fill(s->Bounds(), pixel);
  return s;
}

void Surface::MakeRoomForPicture() {
  if (!pending) pending = std::make_unique<PendingDib>();
  // An 8-bit row is the larger: the width rounded up to whole words.
  pending->Reserve(((static_cast<std::size_t>(width) + 3) & ~std::size_t{3}) * static_cast<std::size_t>(height));
}

void RecycleSurface(std::unique_ptr<Surface> surface, bool bitmap) {
  if (!surface) return;
  surface->EndLoan(false);  // only its own buffer goes into the pool
  surface->Discard();  // a recycled buffer's contents are undefined anyway
  // A DIB buffer stays with the surface: the next picture of that size reuses it.
  auto& pool = Pool();
  std::size_t total = surface->Bytes();
  for (const auto& p : pool) total += p->Bytes();
  if (total > kPoolBytes) return;  // dropped
  if (pool.size() >= kPoolEntries) pool.erase(pool.begin());
  if (bitmap && surface->Bytes() >= kPrefaultBytes) surface->MakeRoomForPicture();
  pool.push_back(std::move(surface));
}

void ClearSurfacePool() { Pool().clear(); }

}  // namespace platform::gdi
