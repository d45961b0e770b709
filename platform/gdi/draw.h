// Pixel values of brushes and pens, and the few raster operations we know.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "platform/gdi/dc.h"

namespace platform::gdi {

// The pixel a brush paints on target; false for a hollow or unknown brush. Brush
// values 1..31 stand for system colours (COLOR_* + 1), as class brushes use them.
bool BrushPixel(const Target& t, HBRUSH brush, std::uint32_t& pixel);
std::uint32_t WhitePixel();  // all colour bits set: 0xFFFFFF or index 255
std::uint32_t BlackPixel();

}  // namespace platform::gdi
