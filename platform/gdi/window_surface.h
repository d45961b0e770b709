// What the graphics layer keeps of each window: the geometry that the window manager
// pushes, and for a top-level window a surface of its window rectangle's size, into
// which its client and child windows draw with an offset. The screen DC (GetDC(0)) has
// a screen-sized surface of its own that is never shown.
#pragma once

#include <cstdint>
#include <span>

#include "platform/api.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace platform::gdi {

inline Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The window's record; null for a window the window manager never told us of.
const WindowGeometry* FindWindowGeometry(HWND window);
// Top-level windows front to back, as last pushed.
std::span<const HWND> TopLevelOrder();

// Moves on whenever a window's geometry or surface may have changed: what was worked
// out from them and kept with a version stays good exactly while it is current.
inline std::uint64_t geometryVersion = 1;

// The surface of a top-level window; made (sized to its window rectangle) when missing.
Surface* WindowSurface(HWND topLevel);
// Existing surface only.
Surface* FindWindowSurface(HWND topLevel);
// A top-level window has a surface only once something draws in it (windows are made
// at one size and moved to another before they paint, and some never paint): until
// then it shows blank, white, at its size. True, with that size, for such a window.
bool ShowsBlank(HWND topLevel, int& width, int& height);
// The blank pixel in the display's format.
std::uint32_t BlankPixel();
Surface* ScreenSurface();
void ResetWindowSurfaces();

// A rectangle of the screen changed (screen coordinates; clipped here).
void DamageScreen(const Rect& screenRect);
// Forgets the kept screen: the next present composes it whole.
void ResetScreen();
// The surface is about to be resized or freed: if it draws in the driver's lent output
// buffer, the buffer goes back (with its pixels moved back to the surface when keep).
void EndOutputLoan(const Surface* surface, bool keep);
// Before drawing in a window's surface: one that draws in the driver's buffer waits until
// the driver has done reading the last present of it.
void AwaitOutput(const Surface* surface);

}  // namespace platform::gdi
