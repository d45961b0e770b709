// What the graphics layer and the drivers ask of the window manager.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"

namespace platform::user {

struct WindowGeometry {
  HWND topLevel = 0;         // the top-level window that owns the surface
  bool visible = false;      // the window and all its ancestors are visible
  RECT windowRect{};         // screen coordinates
  RECT clientRect{};         // screen coordinates
};
bool QueryWindow(HWND window, WindowGeometry& out);

// Top-level windows, front to back (topmost first, owned windows above owners).
std::vector<HWND> TopLevelWindowsFrontToBack();

// The state dump of the headless driver (JSON, UTF-8).
std::string DumpStateJson();

// Feeds one driver event into the input queue.
void PostDriverEvent(const driver::Event& event);

int LiveWindowCount();
void ResetUser();

}  // namespace platform::user
