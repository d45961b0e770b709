// Pixels that SetDIBits has taken but not yet converted: a copy of the DIB's rows and
// its colour lookup as it stood at the call. A copy out of the surface converts
// straight from them into its destination, so a frame that reads a few cells of a
// picture converts only those cells; anything else settles the whole surface first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gdi {

struct PendingDib {
  bool active = false;
  int bpp = 8;              // 4 or 8
  int height = 0;           // rows, bottom-up as the DIB stores them
  std::size_t stride = 0;   // bytes per DIB row
  std::vector<std::uint8_t> bits;
  std::array<std::uint32_t, 256> lut{};
  // 4-bit: both pixels of a byte at once (two words, or two bytes in the low half on
  // the palette display).
  std::array<std::uint64_t, 256> pairs{};
  // 8-bit pictures on the palette display: the lookup as bytes, for the vector path.
  std::array<std::uint8_t, 256> bytes{};

  void Take(const std::uint8_t* rows, int bitsPerPixel, int rowCount, std::size_t rowStride,
            const std::uint32_t* colourLut, int bytesPerPixel);
  // n pixels of surface row y from column x into out (pixels of bytesPerPixel bytes).
  void Span(int x, int y, int n, std::uint8_t* out, int bytesPerPixel) const;
  std::uint32_t Pixel(int x, int y) const;
  // A block of n x rows pixels from (x, y) into out, rows outStride bytes apart.
  void Block(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride, int bytesPerPixel) const;
  // The same for the few-pixel cells of a tiles frame, inline: thousands a frame, where
  // a call and its dispatch cost more than the pixels.
  void Cell(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride, int bytesPerPixel) const {
    if (n > 8 || rows > 8) {
      Block(x, y, n, rows, out, outStride, bytesPerPixel);
      return;
    }
    const std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
    const std::uint32_t* table = lut.data();
    if (bpp == 8) {
      row += x;
      if (bytesPerPixel == 4) {
        for (int r = 0; r < rows; ++r, row -= stride, out += outStride) {
          auto* o = reinterpret_cast<std::uint32_t*>(out);
          for (int i = 0; i < n; ++i) o[i] = table[row[i]];
        }
      } else {
        for (int r = 0; r < rows; ++r, row -= stride, out += outStride)
          for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(table[row[i]]);
      }
      return;
    }
    if (!(x & 1) && !(n & 1)) {
      // Whole bytes: both pixels of each through the pair table.
      const std::uint8_t* from = row + (x >> 1);
      const int count = n >> 1;
      const std::uint64_t* two = pairs.data();
      for (int r = 0; r < rows; ++r, from -= stride, out += outStride)
        for (int i = 0; i < count; ++i) {
          const std::uint64_t v = two[from[i]];
          if (bytesPerPixel == 4)
            std::memcpy(out + 8 * i, &v, 8);
          else
            std::memcpy(out + 2 * i, &v, 2);  // little-endian: the first pixel in the low byte
        }
      return;
    }
    for (int r = 0; r < rows; ++r, row -= stride, out += outStride)
      for (int i = 0; i < n; ++i) {
        const int c = x + i;
        const std::uint8_t b = row[c >> 1];
        const std::uint32_t v = table[c & 1 ? b & 0x0F : b >> 4];
        if (bytesPerPixel == 4)
          reinterpret_cast<std::uint32_t*>(out)[i] = v;
        else
          out[i] = static_cast<std::uint8_t>(v);
      }
  }
  std::uint32_t PixelInline(int x, int y) const {
    const std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
    const int index = bpp == 8 ? row[x] : (x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    return lut[static_cast<std::size_t>(index)];
  }
};

// The converters the eager path of SetDIBits shares: n pixels from column x of a DIB row.
void ConvertIndexSpan(const std::uint8_t* row, int bpp, int x, int n, const std::uint32_t* lut,
                      std::uint8_t* out, int bytesPerPixel);

}  // namespace platform::gdi
