// The saver's own picture format, written and read back.
#include "tools/dozar_pictures/bmp_file.h"

#include <cstring>

namespace photos {
namespace {

// Converts between an IndexedPicture, one byte a pixel with the top row first, and the bytes of a
// BMP file, with packed pixels and the bottom row first. EncodeBmp appends the headers and colour
// table through Put16 and Put32, low byte first, then fills in the rows. DecodeBmp reads fixed
// header offsets with Get32 and checks them before it touches the output. Both take the row length
// from Stride, so they agree on the padding.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
std::uint32_t Get32(const std::uint8_t* p) {
  // The top byte is widened before the shift, since a value of 128 or more shifted by 24 does not
  // fit a signed int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Rounds up to whole 32-bit units: 5 pixels of 4 bits are 20 bits, so 4 bytes; 5 of 8 bits are 40,
// so 8 bytes.
std::size_t Stride(int width, int bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

}  // namespace

// The caller must supply width times height indices; the copy below does not check.
std::vector<std::uint8_t> EncodeBmp(const IndexedPicture& p) {
  const std::uint32_t colours = static_cast<std::uint32_t>(p.palette.size());
  const std::size_t stride = Stride(p.width, p.bits);
  // The loader takes the colour table from byte 54 up to bfOffBits, and biClrUsed
  // entries of it into the palette: a table of exactly the colours used keeps the
  // other slots of a palette display free.
  const std::uint32_t offBits = 14 + 40 + 4 * colours;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(p.height));
  std::vector<std::uint8_t> out;
  out.reserve(offBits + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offBits + imageSize);
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.height));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(p.bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, colours);
  Put32(out, colours);
  for (const Rgb& c : p.palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  // The zeros serve as row padding and as the blank bytes into which the 4-bit branch ORs its
  // pixels.
  out.resize(offBits + imageSize, 0);
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* row = out.data() + offBits + static_cast<std::size_t>(p.height - 1 - y) * stride;
    const std::uint8_t* src = p.indices.data() + static_cast<std::size_t>(y) * p.width;
    if (p.bits == 8) {
      std::memcpy(row, src, static_cast<std::size_t>(p.width));
    } else {
      // The left pixel of each pair goes into the high four bits, the right one into the low four.
      for (int x = 0; x < p.width; ++x)
        row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? (src[x] & 15) : (src[x] & 15) << 4);
    }
  }
  return out;
}

bool DecodeBmp(const std::vector<std::uint8_t>& bytes, IndexedPicture& out, std::string& why) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return why = "not a bitmap file", false;
  const std::uint32_t offBits = Get32(&bytes[10]);
  const std::uint8_t* info = &bytes[14];
  const auto width = static_cast<std::int32_t>(Get32(info + 4));
  const auto height = static_cast<std::int32_t>(Get32(info + 8));
  const int bits = info[14] | info[15] << 8;
  const std::uint32_t compression = Get32(info + 16);
  std::uint32_t used = Get32(info + 32);
  if (Get32(info) != 40 || (bits != 4 && bits != 8) || compression != 0)
    return why = "not an uncompressed 4- or 8-bit bitmap", false;
  // A negative height, which marks a top-down bitmap, is refused here too.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return why = "bad size", false;
  // Zero in this field stands for a full table, 16 or 256 entries.
  if (used == 0) used = 1u << bits;
  // The table must end before the pixels start: 16 colours need an offset of at least 54 + 64 =
  // 118.
  if (used > (1u << bits) || offBits < 54 + 4 * used) return why = "bad colour table", false;
  const std::size_t stride = Stride(width, bits);
  if (bytes.size() < offBits + stride * static_cast<std::size_t>(height)) return why = "cut short", false;
  // All checks are done, so a refused file leaves the output as it was.
  out.width = width;
  out.height = height;
  out.bits = bits;
  out.palette.resize(used);
  for (std::uint32_t i = 0; i < used; ++i) {
    const std::uint8_t* q = &bytes[54 + 4 * i];
    out.palette[i] = Rgb{q[2], q[1], q[0]};
  }
  out.indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = &bytes[offBits + static_cast<std::size_t>(height - 1 - y) * stride];
    std::uint8_t* dst = out.indices.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) dst[x] = bits == 8 ? row[x] : (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
  }
  return true;
}

}  // namespace photos
