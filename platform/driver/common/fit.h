// Where the logical screen lands in the display's pixels: whole-step scaling with
// black bars, so every screen pixel stays a crisp square.
#pragma once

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

}  // namespace platform::driver::common
