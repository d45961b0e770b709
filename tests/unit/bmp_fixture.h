// Small bitmap files that the module tests write for themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fixture {

// The colour of palette index i in every fixture: red carries the index, so a read
// pixel names its index; green and blue make the colours distinct on a palette display.
inline std::uint8_t Red(int i) { return static_cast<std::uint8_t>(i); }
inline std::uint8_t Green(int i) { return static_cast<std::uint8_t>(255 - i); }
inline std::uint8_t Blue(int i) { return static_cast<std::uint8_t>((i * 37 + 11) & 0xFF); }

struct Bmp {
  int bitCount = 8;
  std::int32_t width = 16;
  std::int32_t height = 16;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  int tableEntries = -1;        // -1: clrUsed, or 2^bitCount when that is 0
  std::int64_t offBits = -1;    // -1: 54 + the table's bytes
  char type[2] = {'B', 'M'};
  // Index of the pixel at (x, y), y counted from the top; rows are written bottom-up.
  std::function<int(int, int)> index = [](int x, int y) { return (x + 3 * y) & 0xFF; };
  std::size_t truncateAt = SIZE_MAX;  // cut the file short here
  std::vector<std::uint8_t> gap;      // bytes between the table and the rows
};

inline int Stride(std::int32_t width) { return width % 4 == 0 ? width : (width / 4 + 1) * 4; }

inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// Bytes of one stored row: rounded up to whole 32-bit words for either depth.
inline int FileStride(const Bmp& b) { return ((b.width * b.bitCount + 31) / 32) * 4; }

// The rows as the file stores them, bottom-up.
inline std::vector<std::uint8_t> Rows(const Bmp& b) {
  std::vector<std::uint8_t> rows;
  if (b.width <= 0 || b.height <= 0 || b.width > 4096 || b.height > 4096) return rows;
  if (b.bitCount != 4 && b.bitCount != 8) return rows;
  const int stride = FileStride(b);
  rows.assign(static_cast<std::size_t>(stride) * b.height, 0);
  for (int fileRow = 0; fileRow < b.height; ++fileRow) {
    int y = b.height - 1 - fileRow;
    std::uint8_t* row = rows.data() + static_cast<std::size_t>(fileRow) * stride;
    for (int x = 0; x < b.width; ++x) {
      int i = b.index(x, y);
      if (b.bitCount == 8) {
        row[x] = static_cast<std::uint8_t>(i);
      } else {
        std::uint8_t& byte = row[x / 2];
        byte = (x % 2 == 0) ? static_cast<std::uint8_t>((byte & 0x0F) | ((i & 0x0F) << 4))
                            : static_cast<std::uint8_t>((byte & 0xF0) | (i & 0x0F));
      }
    }
  }
  return rows;
}

inline int TableEntries(const Bmp& b) {
  if (b.tableEntries >= 0) return b.tableEntries;
  if (b.clrUsed) return static_cast<int>(b.clrUsed);
  return b.bitCount <= 8 ? 1 << b.bitCount : 0;
}

inline std::vector<std::uint8_t> Bytes(const Bmp& b) {
  const int entries = TableEntries(b);
  std::vector<std::uint8_t> rows = Rows(b);
  std::uint32_t off = b.offBits >= 0 ? static_cast<std::uint32_t>(b.offBits)
                                     : static_cast<std::uint32_t>(54 + entries * 4);
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(b.type[0]));
  out.push_back(static_cast<std::uint8_t>(b.type[1]));
  Put32(out, 0);  // bfSize: not looked at
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, off);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(b.width));
  Put32(out, static_cast<std::uint32_t>(b.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(b.bitCount));
  Put32(out, b.compression);
  Put32(out, static_cast<std::uint32_t>(rows.size()));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, b.clrUsed);
  Put32(out, 0);
  for (int i = 0; i < entries; ++i) {
    out.push_back(Blue(i));
    out.push_back(Green(i));
    out.push_back(Red(i));
    out.push_back(0x5A);  // reserved: must survive every fade and blackening
  }
  out.insert(out.end(), b.gap.begin(), b.gap.end());
  out.insert(out.end(), rows.begin(), rows.end());
  if (b.truncateAt < out.size()) out.resize(b.truncateAt);
  return out;
}

inline void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void Write(const std::filesystem::path& path, const Bmp& b) { Write(path, Bytes(b)); }

// A fresh folder of its own under the system's temporary folder.
inline std::filesystem::path TempFolder(const std::string& tag) {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("dozar-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace fixture
