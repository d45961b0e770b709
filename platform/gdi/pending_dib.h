// Pixels that SetDIBits has taken but not yet converted: a copy of the DIB's rows and
// its colour lookup as it stood at the call. A copy out of the surface converts
// straight from them into its destination, so a frame that reads a few cells of a
// picture converts only those cells; anything else settles the whole surface first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gdi {

struct PendingDib {
  bool active = false;
  int bpp = 8;              // 4 or 8
  int height = 0;           // rows, bottom-up as the DIB stores them
  std::size_t stride = 0;   // bytes per DIB row
  std::vector<std::uint8_t> bits;
  std::array<std::uint32_t, 256> lut{};
  std::array<std::uint64_t, 256> pairs{};  // 4-bit: both pixels of a byte at once

  void Take(const std::uint8_t* rows, int bitsPerPixel, int rowCount, std::size_t rowStride,
            const std::uint32_t* colourLut, int bytesPerPixel);
  // n pixels of surface row y from column x into out (pixels of bytesPerPixel bytes).
  void Span(int x, int y, int n, std::uint8_t* out, int bytesPerPixel) const;
  std::uint32_t Pixel(int x, int y) const;
  // A block of n x rows pixels from (x, y) into out, rows outStride bytes apart.
  void Block(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride, int bytesPerPixel) const;
};

// The converters the eager path of SetDIBits shares: n pixels from column x of a DIB row.
void ConvertIndexSpan(const std::uint8_t* row, int bpp, int x, int n, const std::uint32_t* lut,
                      std::uint8_t* out, int bytesPerPixel);

}  // namespace platform::gdi
