// How the composed screen reaches the window: only what changed, either written straight
// into the window's own surface or uploaded into a texture that a renderer scales.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/driver/common/fit.h"
#include "platform/driver/driver.h"
#include "platform/driver/sdl/renderer_choice.h"

namespace platform::driver::sdl {

// Sets up drawing into window for a screen of that size; false (SDL_GetError() says why)
// when nothing can draw there. A probe that finds OpenGL done in software falls back to
// the window's surface. monitors: each monitor's area of the window, in window
// coordinates (empty: the window is one monitor); each shows the whole screen.
bool OpenPresenter(SDL_Window* window, int screenWidth, int screenHeight, PresentPath path,
                   const std::vector<common::Fit>& monitors = {});
void ClosePresenter();

// Shows the frame's damaged rectangles (the whole frame the first time and after the
// output changed).
void PresentFrame(const Frame& frame);

// The window was exposed: show again what it last showed.
void RedrawOutput();
// The window's size changed: lay the screen out anew and show it again.
void OutputResized();

// Where the screen lands on each monitor in a w x h output of the window (its pixels, or
// its own units for the mouse).
std::vector<common::MonitorFit> ScreenFits(int w, int h);

// The window's surface lent as the screen's own buffer, while it shows the screen one to
// one (the surface path, one monitor, no scaling, no bars); false otherwise. Frames drawn
// in it are shown without a copy. Before the surface is replaced or freed, reclaim (set
// at open) is called, and the borrower gives it back with ReturnOutput.
bool LendOutput(OutputBuffer& buffer);
void ReturnOutput();
void SetOutputReclaim(void (*reclaim)());
// Where MIT-SHM serves the window, the lent buffer is our own shared one, and a present
// returns while the X server may still be reading it: AwaitOutput waits until it has
// done (the platform calls it before it draws in the buffer again); AwaitOutputFor waits
// at most ms milliseconds, true when it is done.
void AwaitOutput();
bool OutputBusy();
bool AwaitOutputFor(int ms);

// The path in use, once open ("surface", or the renderer's name).
const char* PresenterName();

}  // namespace platform::driver::sdl
