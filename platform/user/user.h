// What the graphics layer and the drivers ask of the window manager.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/gdi/gdi.h"

namespace platform::user {

// Fills the graphics layer's table of system colours (start-up does it once).
void InitUser();

// The window's geometry as the graphics layer gets it.
using WindowGeometry = gdi::WindowGeometry;
bool QueryWindow(HWND window, WindowGeometry& out);

// Top-level windows, front to back (topmost first, owned windows above owners).
std::vector<HWND> TopLevelWindowsFrontToBack();

// The state dump of the headless driver (JSON, UTF-8); the second form writes it into
// the caller's room.
std::string DumpStateJson();
void DumpStateJson(std::string& text);

// Feeds one driver event into the input queue.
void PostDriverEvent(const driver::Event& event);

int LiveWindowCount();
void ResetUser();

}  // namespace platform::user
