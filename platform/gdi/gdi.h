// What the window manager and the drivers ask of the graphics layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"

namespace platform::gdi {

// Display mode: true colour, or a 256-colour palette device.
void InitDisplay(int screenWidth, int screenHeight, bool paletteDisplay);
bool PaletteDisplay();

// Loads the system font; prints one clear line and returns false when it is missing.
bool InitText();

// What the graphics layer keeps of each window. The window manager pushes a window's
// record whenever any of it may have changed (before it sends the window anything), so
// drawing never has to ask the window manager.
struct WindowGeometry {
  HWND topLevel = 0;     // the top-level window whose surface it draws into
  bool visible = false;  // the window and all its ancestors are visible
  RECT windowRect{};     // screen coordinates
  RECT clientRect{};     // screen coordinates
  RECT clip{};           // screen: what the client areas of its ancestors leave visible
};
void SetWindowGeometry(HWND window, const WindowGeometry& geometry);
// The top-level windows front to back, after every change of their order.
void SetTopLevelOrder(std::span<const HWND> frontToBack);
// A top-level window's surface goes with it.
void WindowDestroyed(HWND window);
void ForgetWindows();

// The system colours (COLOR_* indices), filled by the window manager: brushes 1..31
// (COLOR_* + 1) paint with them.
constexpr int kSystemColourCount = 32;
void SetSystemColours(std::span<const COLORREF> colours);
COLORREF SystemColour(int index);

// The whole screen composed afresh, top row first, 0x00RRGGBB (screenshots).
void ComposeScreen(std::vector<std::uint32_t>& pixels, int& width, int& height);
// Counts the whole screen as changed.
void MarkScreenDirty();
// Composes what changed since the last call and describes it in frame: the screen and
// the rectangles that changed. False when nothing did. The pixels stay valid until the
// next drawing call.
bool ComposeChanges(driver::Frame& frame);
// Composes and hands the screen to the driver when something changed since last time.
void PresentIfDirty();
// The driver wants the output buffer it lent back: nothing draws in it from now on.
void ReclaimOutput();
bool WriteScreenshotPng(const std::string& utf8Path);  // one line on stderr on failure

// FillRect in a colour rather than with a brush: the dialog look draws its faces and
// edges a line at a time, and a brush made and freed for each line costs more than the
// line.
BOOL FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// Several rectangles in one colour, in order (a frame's four edges): the DC is resolved once.
BOOL FillSolidRects(HDC dc, const RECT* rects, int count, COLORREF colour);
// Every row of rect set to the same colours, colours[i] in its column i (up to
// kMostRowColours columns): a frame's side, several lines side by side, in one pass down
// its rows.
constexpr int kMostRowColours = 16;
BOOL FillRowsWith(HDC dc, const RECT& rect, const COLORREF* colours);
// The dotted outline of rect, every other pixel from its top-left corner, in a colour:
// the focus mark, as SetPixel would put it dot by dot (clipped the same).
BOOL DotFrame(HDC dc, const RECT& rect, COLORREF colour);

// Every graphics object and window surface dropped, as ResetGdi does, but the font
// stays loaded and freed buffers stay pooled (their contents are undefined anyway).
void ResetGdiForNextRun();

int LiveDcCount();
int LiveBitmapCount();
int LivePaletteCount();
int LiveBrushCount();
void ResetGdi();

}  // namespace platform::gdi
