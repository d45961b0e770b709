/*
 * Places a screen inside an output area in proportion and centred, and converts points between the
 * two. FitScreen computes one placement, and FitScreenOnMonitors repeats it for each distinct
 * monitor. MonitorAt picks the entry of that list for a point, whose screen fit then goes to the
 * converters with the same screen size.
 */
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
  // Whole-number scales are preferred: 640x480 on 1920x1080 gives min(3, 2) = 2, so 1280x960 at
  // (320, 60).
  const int scale = std::min(outputWidth / screenWidth, outputHeight / screenHeight);
  if (scale >= 1) {
    fit.w = screenWidth * scale;
    fit.h = screenHeight * scale;
  } else if (std::int64_t{outputWidth} * screenHeight <= std::int64_t{outputHeight} * screenWidth) {
    // Too big for the output: shrink to the limiting side.
    fit.w = outputWidth;
    // For 640x480 on 320x400 the width limits, and the height becomes 480 * 320 / 640 = 240. The
    // products are 64-bit so that large sizes do not overflow.
    fit.h = static_cast<int>(std::int64_t{screenHeight} * outputWidth / screenWidth);
  } else {
    fit.h = outputHeight;
    fit.w = static_cast<int>(std::int64_t{screenWidth} * outputHeight / screenHeight);
  }
  // Shrinking can round a side down to 0, as for 640x480 on an output 1 pixel wide.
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
  // Points before the fit give 0 and points past it the last pixel.
  return static_cast<int>(std::min<std::int64_t>(offset * screen / size, screen - 1));
}

int ToOutputAxis(int s, int origin, int size, int screen) {
  if (screen <= 0) return origin;
  const std::int64_t clamped = std::clamp(s, 0, screen - 1);
  // Aims at the middle of the pixel's span, so the point converts back to the same pixel: with
  // origin 320, size 1280 and screen 640, pixel 1 gives 323, and 3 * 640 / 1280 is 1 again.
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

std::vector<MonitorFit> FitScreenOnMonitors(const std::vector<Fit>& monitors, int outputWidth,
                                            int outputHeight, int screenWidth, int screenHeight) {
  std::vector<MonitorFit> fits;
  for (const Fit& m : monitors) {
    if (m.w <= 0 || m.h <= 0) continue;
    if (std::any_of(fits.begin(), fits.end(), [&](const MonitorFit& o) {
          return o.monitor.x == m.x && o.monitor.y == m.y && o.monitor.w == m.w && o.monitor.h == m.h;
        }))
      continue;
    Fit screen = FitScreen(m.w, m.h, screenWidth, screenHeight);
    screen.x += m.x;
    screen.y += m.y;
    fits.push_back({m, screen});
  }
  // Without a usable monitor the whole output stands in, so the list is never empty.
  if (fits.empty())
    fits.push_back({{0, 0, outputWidth, outputHeight},
                    FitScreen(outputWidth, outputHeight, screenWidth, screenHeight)});
  return fits;
}

// The distance is 0 inside a monitor; a point in a gap goes to the nearest one, and the earlier
// entry wins a tie.
std::size_t MonitorAt(const std::vector<MonitorFit>& fits, int ox, int oy) {
  std::size_t best = 0;
  std::int64_t bestDistance = -1;
  for (std::size_t i = 0; i < fits.size(); ++i) {
    const Fit& m = fits[i].monitor;
    const std::int64_t dx = ox < m.x ? m.x - ox : ox >= m.x + m.w ? ox - (m.x + m.w - 1) : 0;
    const std::int64_t dy = oy < m.y ? m.y - oy : oy >= m.y + m.h ? oy - (m.y + m.h - 1) : 0;
    const std::int64_t distance = dx * dx + dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace platform::driver::common
