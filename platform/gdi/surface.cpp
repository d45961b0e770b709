#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/display.h"

namespace platform::gdi {

int DisplayBytesPerPixel() { return PaletteDisplay() ? 1 : 4; }

void Surface::Settle() const {
  if (!Pending()) return;
  pending->active = false;
  for (int y = 0; y < height; ++y) pending->Span(0, y, width, RawRow(y), bytesPerPixel);
}

std::uint32_t Surface::Get(int x, int y) const {
  if (Pending()) return pending->Pixel(x, y);
  const std::uint8_t* row = Row(y);
  if (bytesPerPixel == 1) return row[x];
  std::uint32_t v;
  std::memcpy(&v, row + 4 * static_cast<std::size_t>(x), 4);
  return v;
}

void Surface::Put(int x, int y, std::uint32_t pixel) {
  std::uint8_t* row = Row(y);
  if (bytesPerPixel == 1) {
    row[x] = static_cast<std::uint8_t>(pixel);
  } else {
    std::memcpy(row + 4 * static_cast<std::size_t>(x), &pixel, 4);
  }
}

void Surface::Fill(const Rect& r, std::uint32_t pixel) {
  if (r.Empty()) return;
  if (r.left == 0 && r.top == 0 && r.right == width && r.bottom == height) Discard();
  const std::size_t w = static_cast<std::size_t>(r.Width());
  if (bytesPerPixel == 1) {
    for (int y = r.top; y < r.bottom; ++y) std::memset(Row(y) + r.left, static_cast<int>(pixel & 0xFF), w);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    auto* p = reinterpret_cast<std::uint32_t*>(Row(y)) + r.left;
    if (w <= 16) {
      for (std::size_t i = 0; i < w; ++i) p[i] = pixel;  // mosaic blocks: short rows
    } else {
      std::fill_n(p, w, pixel);
    }
  }
}

namespace {

// A few freed buffers of the sizes in use; bounded so it never holds much.
constexpr std::size_t kPoolEntries = 6;
constexpr std::size_t kPoolBytes = 64u << 20;
std::vector<std::unique_ptr<Surface>>& Pool() {
  static std::vector<std::unique_ptr<Surface>> pool;
  return pool;
}

}  // namespace

std::unique_ptr<Surface> MakeSurface(int width, int height, bool clear, std::uint32_t pixel) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return {};
  const int bpp = DisplayBytesPerPixel();
  // Rows padded to whole words so 8-bit rows stay aligned too.
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 3) & ~std::size_t{3};
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  if (bytes > kMaxSurfaceBytes) return {};

  std::unique_ptr<Surface> s;
  auto& pool = Pool();
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    if ((*it)->width == width && (*it)->height == height && (*it)->bytesPerPixel == bpp) {
      s = std::move(*it);
      pool.erase(it);
      break;
    }
  }
  if (!s) {
    s = std::make_unique<Surface>();
    s->storage.reset(new (std::nothrow) std::uint32_t[bytes / 4]);
    if (!s->storage) return {};
    s->width = width;
    s->height = height;
    s->bytesPerPixel = bpp;
    s->stride = stride;
    // A fresh buffer starts black rather than with whatever the heap held.
    if (!clear) std::memset(s->storage.get(), 0, bytes);
  }
  if (clear) s->Fill(s->Bounds(), pixel);
  return s;
}

void RecycleSurface(std::unique_ptr<Surface> surface) {
  if (!surface) return;
  surface->pending.reset();  // a recycled buffer's contents are undefined anyway
  auto& pool = Pool();
  std::size_t total = surface->Bytes();
  for (const auto& p : pool) total += p->Bytes();
  if (total > kPoolBytes) return;  // dropped
  if (pool.size() >= kPoolEntries) pool.erase(pool.begin());
  pool.push_back(std::move(surface));
}

void ClearSurfacePool() { Pool().clear(); }

}  // namespace platform::gdi
