// Icon 100: a framed picture of a mountain under the sun, 32 x 32 in the 16 colours
// of the standard display palette. Drawn by a small constexpr painter so that the
// artwork stays readable as shapes rather than as a wall of numbers.
#include <algorithm>

#include "resources/ids.h"
#include "resources/module_resources.h"

namespace {

// Indices into the standard 16-colour palette.
enum : std::uint8_t {
  kBlack = 0, kMaroon = 1, kGreen = 2, kOlive = 3, kNavy = 4, kPurple = 5, kTeal = 6,
  kSilver = 7, kGray = 8, kRed = 9, kLime = 10, kYellow = 11, kBlue = 12, kFuchsia = 13,
  kAqua = 14, kWhite = 15,
};

constexpr platform::IconResource PaintIcon() {
  platform::IconResource icon{};
  icon.id = IDI_SAVER;
  const RGBQUAD palette[16] = {
      {0x00, 0x00, 0x00, 0}, {0x00, 0x00, 0x80, 0}, {0x00, 0x80, 0x00, 0},
      {0x00, 0x80, 0x80, 0}, {0x80, 0x00, 0x00, 0}, {0x80, 0x00, 0x80, 0},
      {0x80, 0x80, 0x00, 0}, {0xC0, 0xC0, 0xC0, 0}, {0x80, 0x80, 0x80, 0},
      {0x00, 0x00, 0xFF, 0}, {0x00, 0xFF, 0x00, 0}, {0x00, 0xFF, 0xFF, 0},
      {0xFF, 0x00, 0x00, 0}, {0xFF, 0x00, 0xFF, 0}, {0xFF, 0xFF, 0x00, 0},
      {0xFF, 0xFF, 0xFF, 0},
  };
  for (int i = 0; i < 16; ++i) icon.colours[i] = palette[i];

  auto put = [&icon](int x, int y, std::uint8_t colour) {
    icon.pixels[y * 32 + x] = colour;
    icon.mask[y * 32 + x] = 0;
  };
  for (int i = 0; i < 32 * 32; ++i) icon.mask[i] = 1;  // transparent around the frame

  // The frame: rows 3..28, columns 1..30, a dark wooden border with a lit inner edge.
  constexpr int left = 1, top = 3, right = 30, bottom = 28;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int edge = std::min(std::min(x - left, right - x), std::min(y - top, bottom - y));
      if (edge == 0) put(x, y, kBlack);
      else if (edge <= 2) put(x, y, kOlive);
      else if (edge == 3) put(x, y, kYellow);
      else put(x, y, kAqua);  // sky
    }
  }
  // The picture inside the frame: columns 5..26, rows 7..24.
  constexpr int innerLeft = 5, innerRight = 26, innerTop = 7, innerBottom = 24;
  // Sun in the upper right.
  constexpr int sunX = 21, sunY = 11;
  for (int y = innerTop; y <= innerBottom; ++y) {
    for (int x = innerLeft; x <= innerRight; ++x) {
      const int dx = x - sunX, dy = y - sunY;
      if (dx * dx + dy * dy <= 7) put(x, y, kYellow);
      else if (dx * dx + dy * dy <= 12) put(x, y, kWhite);
    }
  }
  // Two mountains, the nearer one in front, with a snow cap on the taller.
  for (int y = innerTop; y <= innerBottom; ++y) {
    for (int x = innerLeft; x <= innerRight; ++x) {
      const int far = 11 + (x > 12 ? x - 12 : 12 - x);      // peak at (12, 11)
      const int near = 15 + (x > 20 ? x - 20 : 20 - x) / 2;  // peak at (20, 15)
      if (y >= near) put(x, y, kGreen);
      else if (y >= far) put(x, y, y <= 13 ? kWhite : kGray);
    }
  }
  // Meadow along the bottom of the picture.
  for (int x = innerLeft; x <= innerRight; ++x) {
    put(x, innerBottom - 1, kLime);
    put(x, innerBottom, kGreen);
  }
  return icon;
}

constexpr platform::IconResource kIcons[] = {PaintIcon()};

}  // namespace

std::span<const platform::IconResource> DozarIcons() { return kIcons; }
