// A block of pixels in the display's format: 0x00RRGGBB words on the true-colour
// display, one system-palette index a byte on the palette display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/pending_dib.h"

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

// Largest surface we hand out: a forged size never makes us ask for gigabytes.
constexpr int kMaxSurfaceSide = 16384;
constexpr std::size_t kMaxSurfaceBytes = 256u << 20;

struct Surface {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;  // 4 or 1
  std::size_t stride = 0;  // bytes per row
  std::unique_ptr<std::uint32_t[]> storage;  // word-aligned, read bytewise when 8-bit
  // Pixels still held as a DIB (SetDIBits); storage is stale while it is active.
  mutable std::unique_ptr<PendingDib> pending;

  bool Pending() const { return pending && pending->active; }
  // Converts pending pixels into storage; every access to the pixels goes through it.
  void Settle() const;
  // Forgets pending pixels that are about to be overwritten whole.
  void Discard() { if (pending) pending->active = false; }

  std::uint8_t* Row(int y) {
    if (Pending()) Settle();
    return RawRow(y);
  }
  const std::uint8_t* Row(int y) const {
    if (Pending()) Settle();
    return RawRow(y);
  }
  std::uint8_t* RawRow(int y) const {
    return reinterpret_cast<std::uint8_t*>(storage.get()) + stride * static_cast<std::size_t>(y);
  }
  Rect Bounds() const { return Rect{0, 0, width, height}; }
  std::size_t Bytes() const { return stride * static_cast<std::size_t>(height); }

  std::uint32_t Get(int x, int y) const;
  void Put(int x, int y, std::uint32_t pixel);
  void Fill(const Rect& r, std::uint32_t pixel);  // r already clipped
};

// A surface of the display's format; null when the size is over the bounds or memory
// runs out. `clear` fills it with `pixel`; otherwise the contents are undefined (the
// platform's rule for new bitmaps), which lets recycled buffers skip the clearing.
std::unique_ptr<Surface> MakeSurface(int width, int height, bool clear, std::uint32_t pixel = 0);
// Hands a buffer back to the small pool of same-sized buffers (bitmaps come and go
// with every frame of the slideshow).
void RecycleSurface(std::unique_ptr<Surface> surface);
void ClearSurfacePool();

int DisplayBytesPerPixel();

}  // namespace platform::gdi
