#include "platform/driver/common/fit.h"

#include <algorithm>
#include <cstdint>

namespace platform::driver::common {

Fit FitScreen(int outputWidth, int outputHeight, int screenWidth, int screenHeight) {
  Fit fit;
  if (screenWidth <= 0 || screenHeight <= 0) return fit;
  if (outputWidth <= 0 || outputHeight <= 0) {
    fit.w = screenWidth;
    fit.h = screenHeight;
    return fit;
  }
  const int scale = std::min(outputWidth / screenWidth, outputHeight / screenHeight);
  if (scale >= 1) {
    fit.w = screenWidth * scale;
    fit.h = screenHeight * scale;
  } else if (std::int64_t{outputWidth} * screenHeight <= std::int64_t{outputHeight} * screenWidth) {
    // Too big for the output: shrink to the limiting side.
    fit.w = outputWidth;
    fit.h = static_cast<int>(std::int64_t{screenHeight} * outputWidth / screenWidth);
  } else {
    fit.h = outputHeight;
    fit.w = static_cast<int>(std::int64_t{screenWidth} * outputHeight / screenHeight);
  }
  fit.w = std::max(fit.w, 1);
  fit.h = std::max(fit.h, 1);
  fit.x = (outputWidth - fit.w) / 2;
  fit.y = (outputHeight - fit.h) / 2;
  return fit;
}

namespace {

int ToScreenAxis(int o, int origin, int size, int screen) {
  if (size <= 0 || screen <= 0) return 0;
  const std::int64_t offset = std::int64_t{o} - origin;
  if (offset < 0) return 0;
  return static_cast<int>(std::min<std::int64_t>(offset * screen / size, screen - 1));
}

int ToOutputAxis(int s, int origin, int size, int screen) {
  if (screen <= 0) return origin;
  const std::int64_t clamped = std::clamp(s, 0, screen - 1);
  return origin + static_cast<int>((2 * clamped + 1) * size / (2 * std::int64_t{screen}));
}

}  // namespace

void OutputToScreen(const Fit& fit, int screenWidth, int screenHeight, int ox, int oy,
                    int& sx, int& sy) {
  sx = ToScreenAxis(ox, fit.x, fit.w, screenWidth);
  sy = ToScreenAxis(oy, fit.y, fit.h, screenHeight);
}

void ScreenToOutput(const Fit& fit, int screenWidth, int screenHeight, int sx, int sy,
                    int& ox, int& oy) {
  ox = ToOutputAxis(sx, fit.x, fit.w, screenWidth);
  oy = ToOutputAxis(sy, fit.y, fit.h, screenHeight);
}

}  // namespace platform::driver::common
