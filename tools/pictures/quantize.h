// From true colour to a palette picture: median cut over a histogram, a few rounds of
// refinement, then Floyd-Steinberg error diffusion along serpentine rows.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/dozar_pictures/bmp_file.h"
#include "tools/pictures/canvas.h"

namespace pictures {

using photos::IndexedPicture;
using photos::Rgb;

// At most `colours` entries (16 or fewer: a 4-bit picture).
IndexedPicture Quantize(const Canvas& canvas, int colours);

}  // namespace pictures
