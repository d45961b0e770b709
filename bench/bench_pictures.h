// Pictures for the benchmarks and the memory check: uncompressed bottom-up bitmap files
// of 4 or 8 bits with a full colour table, busy enough that no row is uniform.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Colour of table entry i: distinct for every index and clear of the static colours,
// so that a palette display gives each entry a slot of its own.
inline std::uint8_t Red(int i) { return static_cast<std::uint8_t>(i); }
inline std::uint8_t Green(int i) { return static_cast<std::uint8_t>(255 - i); }
inline std::uint8_t Blue(int i) { return static_cast<std::uint8_t>((i * 37 + 11) & 0xFF); }

// Index at (x, y), y from the top: a diagonal ramp broken up by a fine checker.
inline int PictureIndex(int x, int y, int width, int bits, int seed) {
  const int ramp = (x * 255 / (width > 1 ? width - 1 : 1) + y / 2 + seed * 29) & 0xFF;
  const int v = ramp ^ ((x ^ y) & 7);
  return bits == 8 ? v & 0xFF : (v >> 4) & 0x0F;
}

inline int FileStride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The file's bytes: 14-byte file header, 40-byte info header, table, rows.
inline std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, int seed = 0) {
  const int colours = 1 << bits;
  const int stride = FileStride(width, bits);
  const std::uint32_t offBits = 54 + 4u * colours;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride) * height;
  std::vector<std::uint8_t> out;
  out.reserve(offBits + imageBytes);
  auto put16 = [&](std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  put32(offBits + imageBytes);
  put32(0);
  put32(offBits);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(static_cast<std::uint32_t>(bits));
  put32(0);  // BI_RGB
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int i = 0; i < colours; ++i) {
    // A 4-bit table spreads its sixteen entries over the same colour rule.
    const int c = bits == 8 ? i : i * 17;
    out.push_back(Blue(c));
    out.push_back(Green(c));
    out.push_back(Red(c));
    out.push_back(0);
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const int y = height - 1 - fileRow;
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      const int v = PictureIndex(x, y, width, bits, seed);
      if (bits == 8)
        row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
      else
        row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? v : v << 4);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

inline bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace bench
