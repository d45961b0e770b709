/*
 * Maps screen pixels to output pixels and back in whole numbers. A changed screen rectangle
 * becomes a span of output pixels, which is then filled from the screen. FirstOutput and Sample
 * must round as a pair, or a partial redraw would miss edge pixels.
 */
#include "platform/driver/sdl/scale.h"

#include <algorithm>
#include <cstring>

namespace platform::driver::sdl {

namespace {

// The first output pixel (counted from the fit's edge) whose sample is screen pixel s or
// beyond: output pixel o samples floor(o * screen / size).
int FirstOutput(std::int64_t s, int size, int screen) {
  // Rounds up: with 640 pixels shown 1000 wide, pixel 3 starts at 3639 / 640 = 5; output 4 still
  // samples pixel 2.
  return static_cast<int>((s * size + screen - 1) / screen);
}

int Sample(int o, int size, int screen) {
  return static_cast<int>(std::int64_t{o} * screen / size);
}

}  // namespace

OutputSpan OutputSpanOf(const common::Fit& fit, int screenWidth, int screenHeight, const Rect& r) {
  if (screenWidth <= 0 || screenHeight <= 0 || fit.w <= 0 || fit.h <= 0) return {};
  const int x0 = FirstOutput(r.x, fit.w, screenWidth);
  // The far edge is the next pixel's start, so adjoining rectangles neither overlap nor leave
  // gaps. Shrunk from 640 to 320, pixel 1 alone gives an empty span.
  const int x1 = FirstOutput(std::int64_t{r.x} + r.w, fit.w, screenWidth);
  const int y0 = FirstOutput(r.y, fit.h, screenHeight);
  const int y1 = FirstOutput(std::int64_t{r.y} + r.h, fit.h, screenHeight);
  return OutputSpan{fit.x + x0, fit.y + y0, x1 - x0, y1 - y0};
}

void ScaleInto(const std::uint32_t* screen, int stride, int screenWidth, int screenHeight,
               const common::Fit& fit, const OutputSpan& span, std::uint32_t* out, int outStride) {
  if (span.w <= 0 || span.h <= 0) return;
  const auto row = [&](int sy) { return screen + static_cast<std::size_t>(sy) * stride; };
  const auto outRow = [&](int i) { return out + static_cast<std::ptrdiff_t>(i) * outStride; };
  const int ox = span.x - fit.x, oy = span.y - fit.y;
  const std::size_t bytes = 4 * static_cast<std::size_t>(span.w);
  if (fit.w == screenWidth && fit.h == screenHeight) {
    for (int i = 0; i < span.h; ++i) std::memcpy(outRow(i), row(oy + i) + ox, bytes);
    return;
  }
  // A fit narrower than the screen gives k = 0 and takes the general path, as do unequal factors.
  const int k = fit.w / screenWidth;
  if (k >= 1 && fit.w == screenWidth * k && fit.h == screenHeight * k) {
    // Whole steps: each screen row widened once, then copied to the rows below it.
    for (int i = 0; i < span.h; ++i) {
      std::uint32_t* o = outRow(i);
      // A span may start inside a block, with no row above it to copy. For k = 3 and oy = 4, row 0
      // is widened, row 1 copied, row 2 widened.
      if ((oy + i) % k != 0 && i > 0) {
        std::memcpy(o, outRow(i - 1), bytes);
        continue;
      }
      const std::uint32_t* in = row((oy + i) / k);
      int x = ox;
      int n = 0;
      // A first source pixel cut by the span's left edge, then whole runs of k.
      while (n < span.w) {
        const std::uint32_t v = in[x / k];
        // With k = 3 and ox = 4 the first run is 2 pixels, then 3 each until the span ends.
        const int run = std::min(k - x % k, span.w - n);
        std::fill_n(o + n, run, v);
        n += run;
        x += run;
      }
    }
    return;
  }
  for (int i = 0; i < span.h; ++i) {
    const std::uint32_t* in = row(Sample(oy + i, fit.h, screenHeight));
    std::uint32_t* o = outRow(i);
    for (int j = 0; j < span.w; ++j) o[j] = in[Sample(ox + j, fit.w, screenWidth)];
  }
}

void ReadBack(const std::uint32_t* out, int outStride, const common::Fit& fit, int screenWidth,
              int screenHeight, std::uint32_t* screen) {
  if (fit.w <= 0 || fit.h <= 0) return;
  for (int sy = 0; sy < screenHeight; ++sy) {
    // When shrunk, the last rows can map past the fit: row 479 of 480 in a height of 240 gives
    // 240, held to 239.
    const int oy = fit.y + std::min(FirstOutput(sy, fit.h, screenHeight), fit.h - 1);
    const std::uint32_t* in = out + static_cast<std::ptrdiff_t>(oy) * outStride;
    std::uint32_t* s = screen + static_cast<std::size_t>(sy) * screenWidth;
    for (int sx = 0; sx < screenWidth; ++sx)
      s[sx] = in[fit.x + std::min(FirstOutput(sx, fit.w, screenWidth), fit.w - 1)];
  }
}

}  // namespace platform::driver::sdl
