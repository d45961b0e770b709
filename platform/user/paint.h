// Update regions and the WM_PAINT that they make.
#pragma once

#include "platform/api.h"

namespace platform::user {

// Marks a window and its descendants wholly invalid (erase and frame too).
void InvalidateTree(HWND window);
// The first window, parents before children, front to back, that needs painting
// (within filter's tree when filter is nonzero); 0 when none.
HWND WindowNeedingPaint(HWND filter);
// A WM_PAINT was taken off the queue: it is not made again until the window is
// invalidated anew, even when nobody painted (a loop that drains the queue ends).
void PaintHandedOut(HWND window);
void ResetPaint();

}  // namespace platform::user
