// A picture of 16 or 256 colours as the saver reads it: a Windows bitmap file,
// uncompressed, bottom-up, rows padded to 32 bits, a colour table of only the colours used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace photos {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct IndexedPicture {
  int width = 0, height = 0;
  int bits = 8;                       // 8 or 4
  std::vector<Rgb> palette;           // at most 1 << bits entries
  std::vector<std::uint8_t> indices;  // one a pixel, top row first
};

// The file's bytes.
std::vector<std::uint8_t> EncodeBmp(const IndexedPicture& picture);

// Reads back what EncodeBmp writes (and any uncompressed 4- or 8-bit bitmap); false with
// a reason for anything else.
bool DecodeBmp(const std::vector<std::uint8_t>& bytes, IndexedPicture& out, std::string& why);

}  // namespace photos
