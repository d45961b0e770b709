// What the window manager and the drivers ask of the graphics layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"

namespace platform::gdi {

// Display mode: true colour, or a 256-colour palette device.
void InitDisplay(int screenWidth, int screenHeight, bool paletteDisplay);
bool PaletteDisplay();

// Loads the system font; prints one clear line and returns false when it is missing.
bool InitText();

// The window manager tells the graphics layer about top-level windows; a window's
// surface follows its size and is dropped when the window goes.
void WindowChanged(HWND topLevel);
void WindowDestroyed(HWND window);

// The composed screen, top row first, 0x00RRGGBB.
void ComposeScreen(std::vector<std::uint32_t>& pixels, int& width, int& height);
void MarkScreenDirty();
// Composes and hands the screen to the driver when something changed since last time.
void PresentIfDirty();
bool WriteScreenshotPng(const std::string& utf8Path);  // one line on stderr on failure

int LiveDcCount();
int LiveBitmapCount();
int LivePaletteCount();
int LiveBrushCount();
void ResetGdi();

}  // namespace platform::gdi
