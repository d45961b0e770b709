// The screen's pixels onto the output, as the fit lays them out: each output pixel shows
// the screen pixel its top-left corner falls on, so any part of the output can be drawn
// again on its own and comes out as it would in a whole redraw.
#pragma once

#include <cstdint>

#include "platform/driver/driver.h"
#include "platform/driver/common/fit.h"

namespace platform::driver::sdl {

// A rectangle of output pixels.
struct OutputSpan {
  int x = 0, y = 0, w = 0, h = 0;
};

// The output pixels that show screen rectangle r (exactly those whose screen pixel lies
// in r).
OutputSpan OutputSpanOf(const common::Fit& fit, int screenWidth, int screenHeight, const Rect& r);

// Writes the output pixels of span from the screen (stride in pixels). out points at the
// span's first pixel; outStride is the output's row length in pixels.
void ScaleInto(const std::uint32_t* screen, int stride, int screenWidth, int screenHeight,
               const common::Fit& fit, const OutputSpan& span, std::uint32_t* out, int outStride);

// The screen read back out of an output laid out by fit (out: the output's first pixel).
// Exact for whole-step scaling; a shrunken output gives the nearest pixels.
void ReadBack(const std::uint32_t* out, int outStride, const common::Fit& fit, int screenWidth,
              int screenHeight, std::uint32_t* screen);

}  // namespace platform::driver::sdl
