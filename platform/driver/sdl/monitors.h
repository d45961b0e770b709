// The monitors the full-screen saver covers.
#pragma once

#include <vector>

#include "platform/driver/common/fit.h"

namespace platform::driver::sdl {

// Every monitor in desktop coordinates, the primary one first: SDL's displays, or,
// where SDL sees a single display but the X server joins several screens with
// Xinerama (RandR is off there), Xinerama's heads. Empty before SDL's video is up.
std::vector<common::Fit> Monitors(bool x11);

// The same before SDL is up, from the X server itself: Xinerama's heads (which RandR
// answers too, the primary one first), or the whole X screen where it lists none. Empty
// when no X server answers.
std::vector<common::Fit> XMonitors();

// The desktop area that holds them all.
common::Fit Bounds(const std::vector<common::Fit>& monitors);

}  // namespace platform::driver::sdl
