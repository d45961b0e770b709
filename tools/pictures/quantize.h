// From true colour to a palette picture: median cut over a histogram, a few rounds of
// refinement, then Floyd-Steinberg error diffusion along serpentine rows.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/canvas.h"

namespace pictures {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Indexed {
  int width = 0, height = 0;
  std::vector<Rgb> palette;          // at most the colours asked for
  std::vector<std::uint8_t> index;   // top row first
};

Indexed Quantize(const Canvas& canvas, int colours);

}  // namespace pictures
