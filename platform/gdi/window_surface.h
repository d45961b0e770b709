// Every top-level window keeps a surface of its window rectangle's size; its client
// and child windows draw into it with an offset. The screen DC (GetDC(0)) has a
// screen-sized surface of its own that is never shown.
#pragma once

#include <vector>

#include "platform/api.h"
#include "platform/gdi/surface.h"

namespace platform::gdi {

// The surface of a top-level window; made (sized to its window rectangle) when missing.
Surface* WindowSurface(HWND topLevel);
// Existing surface only.
Surface* FindWindowSurface(HWND topLevel);
Surface* ScreenSurface();
void ResetWindowSurfaces();

}  // namespace platform::gdi
