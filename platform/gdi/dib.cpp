// Device-independent bitmaps into surfaces: uncompressed bottom-up DIBs of 1, 4, 8 and
// 24 bits, converted through their colour table as it stands at the call (one lookup
// table per call). The colour table follows a 40-byte info header; biSize is not
// consulted. The bits hold `lines` scan lines of the DIB's stride (width x bits rounded
// up to 4 bytes), as the caller promises: we read stride x min(lines, height - start)
// bytes and never more, whatever the header says.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pending_dib.h"

namespace platform::gdi {
namespace {

struct Dib {
  int width = 0;
  int height = 0;
  int bpp = 0;
  std::size_t stride = 0;
  std::array<std::uint32_t, 256> lut{};
  const DcData* dc = nullptr;
};

bool ReadDib(HDC dc, const BITMAPINFO* info, UINT usage, Dib& dib) {
  if (!info) return false;
  DcData* d = dc ? LookupDc(dc) : nullptr;
  if (dc && !d) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, reinterpret_cast<const std::uint8_t*>(info), sizeof h);  // may be unaligned
  if (h.biCompression != BI_RGB) return false;
  if (h.biWidth <= 0 || h.biWidth > kMaxSurfaceSide) return false;
  if (h.biHeight <= 0 || h.biHeight > kMaxSurfaceSide) return false;  // bottom-up only
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
    return false;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  dib.width = h.biWidth;
  dib.height = h.biHeight;
  dib.bpp = h.biBitCount;
  dib.stride = ((static_cast<std::size_t>(dib.width) * dib.bpp + 31) / 32) * 4;
  dib.dc = d;
  if (dib.bpp == 24) return true;

  const int size = 1 << dib.bpp;
  const int used = h.biClrUsed == 0 ? size : static_cast<int>(std::min<DWORD>(h.biClrUsed, size));
  const auto* table = reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
  std::array<std::uint32_t, 256> colours{};  // entries past the table's count: black
  if (usage == DIB_RGB_COLORS) {
    for (int i = 0; i < used; ++i) {
      const std::uint8_t* q = table + 4 * i;  // blue, green, red, reserved
      colours[static_cast<std::size_t>(i)] =
          (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
    }
  } else {
    // Indices into the DC's palette.
    PaletteData* pal = DcPalette(d);
    for (int i = 0; i < used; ++i) {
      WORD index;
      std::memcpy(&index, table + 2 * i, 2);
      if (index < pal->entries.size()) {
        const auto& e = pal->entries[index];
        colours[static_cast<std::size_t>(i)] =
            (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
      }
    }
  }
  BuildColourLut(d, colours.data(), size, dib.lut.data());
  return true;
}

template <typename P>
void ConvertRow(const Dib& dib, const std::uint8_t* src, P* out, int count) {
  switch (dib.bpp) {
    case 8:
    case 4:
      ConvertIndexSpan(src, dib.bpp, 0, count, dib.lut.data(), reinterpret_cast<std::uint8_t*>(out),
                       static_cast<int>(sizeof(P)));
      break;
    case 1:
      for (int x = 0; x < count; ++x)
        out[x] = static_cast<P>(dib.lut[(src[x >> 3] >> (7 - (x & 7))) & 1]);
      break;
    case 24: {
      std::uint32_t lastRgb = 0xFFFFFFFFu, lastPixel = 0;
      for (int x = 0; x < count; ++x) {
        const std::uint8_t* q = src + 3 * x;
        const std::uint32_t rgb = (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
        if (rgb != lastRgb) {
          lastRgb = rgb;
          BuildColourLut(dib.dc, &rgb, 1, &lastPixel);
        }
        out[x] = static_cast<P>(lastPixel);
      }
      break;
    }
  }
}

// Scan lines [start, start + lines) of the DIB into s, scan line n at row height-1-n.
int Convert(const Dib& dib, const void* bits, UINT start, UINT lines, Surface& s) {
  if (!bits || start >= static_cast<UINT>(dib.height)) return 0;
  const int n = static_cast<int>(std::min<long>(lines, dib.height - static_cast<long>(start)));
  const int count = std::min(dib.width, s.width);
  const auto* base = static_cast<const std::uint8_t*>(bits);
  for (int k = 0; k < n; ++k) {
    const int y = dib.height - 1 - (static_cast<int>(start) + k);
    if (y < 0 || y >= s.height) continue;
    const std::uint8_t* src = base + dib.stride * static_cast<std::size_t>(k);
    if (s.bytesPerPixel == 4)
      ConvertRow(dib, src, reinterpret_cast<std::uint32_t*>(s.Row(y)), count);
    else
      ConvertRow(dib, src, s.Row(y), count);
  }
  return n;
}

// The DIB-sized surface that the calls drawing DIBs onto a DC convert into, kept from
// call to call while the size stays.
std::unique_ptr<Surface> dibScratch;

Surface* Scratch(int w, int h) {
  if (!dibScratch || dibScratch->width != w || dibScratch->height != h ||
      dibScratch->bytesPerPixel != DisplayBytesPerPixel()) {
    RecycleSurface(std::move(dibScratch));
    dibScratch = MakeSurface(w, h, false);
  }
  return dibScratch.get();
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

int SetDIBits(HDC dc, HBITMAP bitmap, UINT startLine, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  BitmapData* b = LookupBitmap(bitmap);
  Dib dib;
  if (!b || !b->surface || !ReadDib(dc, info, usage, dib)) return 0;
  Surface& s = *b->surface;
  if (bits && startLine == 0 && lines >= static_cast<UINT>(dib.height) && dib.width == s.width &&
      dib.height == s.height && (dib.bpp == 8 || dib.bpp == 4)) {
    // The whole bitmap: keep the rows and convert them when they are read.
    s.TakeDib(static_cast<const std::uint8_t*>(bits), dib.bpp, dib.stride, dib.lut.data());
    return dib.height;
  }
  return Convert(dib, bits, startLine, lines, *b->surface);
}

int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                      UINT startLine, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  Target dt;
  Dib dib;
  if (!Resolve(dc, dt) || !ReadDib(dc, info, usage, dib)) return 0;
  Surface* s = Scratch(dib.width, dib.height);
  if (!s) return 0;
  const int n = Convert(dib, bits, startLine, lines, *s);
  if (n == 0) return 0;
  // Only the rows of the band just converted may be read; srcY counts from the bottom.
  Target st;
  st.surface = s;
  st.clip = Intersect(s->Bounds(), Rect{0, dib.height - static_cast<int>(startLine) - n, dib.width,
                                        dib.height - static_cast<int>(startLine)});
  BlitTargets(dt, x, y, width, height, st, srcX, dib.height - srcY - height, width, height,
              SRCCOPY);
  return n;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcW,
                  int srcH, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Target dt;
  Dib dib;
  if (!Resolve(dc, dt) || !ReadDib(dc, info, usage, dib)) return 0;
  Surface* s = Scratch(dib.width, dib.height);
  if (!s) return 0;
  const int n = Convert(dib, bits, 0, static_cast<UINT>(dib.height), *s);
  if (n == 0) return 0;
  Target st;
  st.surface = s;
  st.clip = s->Bounds();
  if (!BlitTargets(dt, x, y, width, height, st, srcX, dib.height - srcY - srcH, srcW, srcH, rop))
    return 0;
  return n;
}
