// Where the logical screen lands in the display's pixels: whole-step scaling with
// black bars, so every screen pixel stays a crisp square.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::driver::common {

struct Fit {
  int x = 0, y = 0;  // top-left of the screen image in output pixels
  int w = 0, h = 0;  // its size in output pixels
};

// Scales the screen up by the largest whole factor that fits the output and centres it;
// an output smaller than the screen shrinks it to fit, keeping its shape.
Fit FitScreen(int outputWidth, int outputHeight, int screenWidth, int screenHeight);

// An output point (a mouse position) to the screen pixel under it, clamped to the
// screen, so the bars count as the nearest edge.
void OutputToScreen(const Fit& fit, int screenWidth, int screenHeight, int ox, int oy,
                    int& sx, int& sy);

// The output point at the centre of a screen pixel (where a warped pointer goes).
void ScreenToOutput(const Fit& fit, int screenWidth, int screenHeight, int sx, int sy,
                    int& ox, int& oy);

// Several monitors show the same screen, each fitted on its own so that no picture
// crosses the seam between two. monitors: areas of the output (x, y, w, h); mirrored
// outputs (the same area twice) count once. None: the whole output is one monitor.
struct MonitorFit {
  Fit monitor;  // the monitor's area of the output
  Fit screen;   // where the screen lands on it
};
std::vector<MonitorFit> FitScreenOnMonitors(const std::vector<Fit>& monitors, int outputWidth,
                                            int outputHeight, int screenWidth, int screenHeight);

// The one whose monitor holds the output point (a mouse position), else the one
// nearest to it; 0 when there is none.
std::size_t MonitorAt(const std::vector<MonitorFit>& fits, int ox, int oy);

}  // namespace platform::driver::common
