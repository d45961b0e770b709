// Pixels that SetDIBits has taken but not yet converted: a copy of the DIB's rows and
// its colour lookup as it stood at the call. A copy out of the surface converts
// straight from them into its destination, so a frame that reads a few cells of a
// picture converts only those cells; anything else settles the whole surface first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform::gdi {

// Bytes that are written before they are read: a vector of them grows without zeroing
// what is about to be overwritten (the first touch of a fresh buffer is then the copy,
// done in bands).
template <typename T>
struct Uninitialised : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Uninitialised<U>;
  };
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

struct PendingDib {
  bool active = false;
  int bpp = 8;              // 4 or 8
  int height = 0;           // rows, bottom-up as the DIB stores them
  std::size_t stride = 0;   // bytes per DIB row
  // Names what the rows and the lookup hold: equal stamps, equal pixels. A picture
  // taken again unchanged (the slideshow sets the same picture at every frame) keeps
  // its stamp; 0 for none.
  std::uint64_t stamp = 0;
  int takenFor = 0;         // the bytes per pixel the lookups were made for
  std::vector<std::uint8_t, Uninitialised<std::uint8_t>> bits;
  std::array<std::uint32_t, 256> lut{};
  // 4-bit: both pixels of a byte at once (two words, or two bytes in the low half on
  // the palette display).
  std::array<std::uint64_t, 256> pairs{};
  // On the palette display: the lookup as bytes, for the vector paths.
  std::array<std::uint8_t, 256> bytes{};

  void Take(const std::uint8_t* rows, int bitsPerPixel, int rowCount, std::size_t rowStride,
            const std::uint32_t* colourLut, int bytesPerPixel);
  // The same DIB as `from`, its rows copied into this one's buffer.
  void CopyFrom(const PendingDib& from);
  // Room for `size` bytes of rows ahead of the picture that will need it, its pages
  // asked for on the helper thread (prefault.h).
  void Reserve(std::size_t size);
  // n pixels of surface row y from column x into out (pixels of bytesPerPixel bytes).
  void Span(int x, int y, int n, std::uint8_t* out, int bytesPerPixel) const;
  // A block of n x rows pixels from (x, y) into out, rows outStride bytes apart; a big
  // one in bands on several threads.
  void Block(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride, int bytesPerPixel) const;
  // The same for the few-pixel cells of a tiles frame, inline: thousands a frame, where
  // a call and its dispatch cost more than the pixels. Each width up to 9 (the last
  // entering frame's cells overlap by one) has its own unrolled copy; a frame's cells
  // all share one width, so the switch predicts well.
  static constexpr int kLargestCell = 9;
  [[gnu::always_inline]] void Cell(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride,
                                   int bytesPerPixel) const {
    if (n > kLargestCell || rows > kLargestCell) {
      Block(x, y, n, rows, out, outStride, bytesPerPixel);
      return;
    }
    const std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
    switch (n) {
      case 1: CellOf<1>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 2: CellOf<2>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 3: CellOf<3>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 4: CellOf<4>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 5: CellOf<5>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 6: CellOf<6>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 7: CellOf<7>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 8: CellOf<8>(row, x, rows, out, outStride, bytesPerPixel); break;
      case 9: CellOf<9>(row, x, rows, out, outStride, bytesPerPixel); break;
      default: break;
    }
  }
  // One pixel (a mosaic block's sample).
  std::uint32_t Pixel(int x, int y) const {
    const std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
    const int index = bpp == 8 ? row[x] : (x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    return lut[static_cast<std::size_t>(index)];
  }

 private:
  // Rows of stride x height bytes into bits (stride and height already set); with
  // `compare`, rows already there as they are stay untouched. True when any changed.
  bool CopyRows(const std::uint8_t* rows, bool compare);
  void BlockRows(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride, int bytesPerPixel) const;
  // Stores go straight to the destination: gathering a row in a local array and
  // copying it out stalls on store forwarding.
  template <int N>
  [[gnu::always_inline]] void CellOf(const std::uint8_t* row, int x, int rows, std::uint8_t* out,
                                     std::size_t outStride, int bytesPerPixel) const {
    const std::uint32_t* table = lut.data();
    if (bpp == 8) {
      row += x;
      if (bytesPerPixel == 4) {
        for (int r = 0; r < rows; ++r, row -= stride, out += outStride) {
          auto* o = reinterpret_cast<std::uint32_t*>(out);
#pragma GCC unroll 9
          for (int i = 0; i < N; ++i) o[i] = table[row[i]];
        }
      } else {
        for (int r = 0; r < rows; ++r, row -= stride, out += outStride)
#pragma GCC unroll 9
          for (int i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(table[row[i]]);
      }
      return;
    }
    if (!(x & 1)) {
      // From a whole byte: both pixels of each through the pair table, an odd last
      // pixel from its high half.
      const std::uint8_t* from = row + (x >> 1);
      const std::uint64_t* two = pairs.data();
      for (int r = 0; r < rows; ++r, from -= stride, out += outStride) {
        if (bytesPerPixel == 4) {
#pragma GCC unroll 4
          for (int i = 0; i < N / 2; ++i) std::memcpy(out + 8 * i, &two[from[i]], 8);
          if (N & 1) reinterpret_cast<std::uint32_t*>(out)[N - 1] = table[from[N / 2] >> 4];
        } else {
#pragma GCC unroll 4
          for (int i = 0; i < N / 2; ++i) std::memcpy(out + 2 * i, &two[from[i]], 2);  // first pixel low
          if (N & 1) out[N - 1] = static_cast<std::uint8_t>(table[from[N / 2] >> 4]);
        }
      }
      return;
    }
    for (int r = 0; r < rows; ++r, row -= stride, out += outStride)
      for (int i = 0; i < N; ++i) {
        const int c = x + i;
        const std::uint8_t b = row[c >> 1];
        const std::uint32_t v = table[c & 1 ? b & 0x0F : b >> 4];
        if (bytesPerPixel == 4)
          std::memcpy(out + 4 * i, &v, 4);
        else
          out[i] = static_cast<std::uint8_t>(v);
      }
  }
};

// The converters the eager path of SetDIBits shares: n pixels from column x of a DIB row.
void ConvertIndexSpan(const std::uint8_t* row, int bpp, int x, int n, const std::uint32_t* lut,
                      std::uint8_t* out, int bytesPerPixel);

}  // namespace platform::gdi
