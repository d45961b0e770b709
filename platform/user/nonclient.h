// The non-client look: caption bar, system box, frames and borders.
#pragma once

#include "platform/api.h"

namespace platform::user {

// Draws the frame, border and caption of a top-level window into its surface.
void PaintNonClient(HWND window);

// The system box inside the window's caption, in screen coordinates (empty when the
// window has no system menu).
RECT SystemBoxRect(HWND window);

}  // namespace platform::user
