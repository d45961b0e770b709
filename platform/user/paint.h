// Update regions and the WM_PAINT that they make.
#pragma once

#include <vector>

#include "platform/api.h"

namespace platform::user {

// Marks a window and its descendants wholly invalid (erase and frame too).
void InvalidateTree(HWND window);
// A screen area that a window uncovered (hidden, destroyed or moved away): the part of
// it on window, a top-level window, is invalidated and erased, and its frame redrawn
// where the area touches it. Nothing else of the window is repainted.
void InvalidateUncovered(HWND window, const RECT& screenArea);
// The parts of before that after does not cover (at most four rectangles).
std::vector<RECT> RectMinus(const RECT& before, const RECT& after);
// The first window, parents before children, front to back, that needs painting
// (within filter's tree when filter is nonzero); 0 when none.
HWND WindowNeedingPaint(HWND filter);
// A window may need painting that did not: shown, or records made anew.
void PaintMayBeDue();
// A WM_PAINT was taken off the queue: it is not made again until the window is
// invalidated anew, even when nobody painted (a loop that drains the queue ends).
void PaintHandedOut(HWND window);

}  // namespace platform::user
