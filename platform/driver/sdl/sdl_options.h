// The sdl driver's host options: where the screen is shown.
#pragma once

#include <span>
#include <string>

#include "platform/driver/driver.h"

namespace platform::driver::sdl {

struct Settings {
  bool windowed = false;  // a desktop window (given, or the default outside the saver)
  bool root = false;      // the root window
  std::string windowId;   // a manager's window: --window-id or $XSCREENSAVER_WINDOW
  bool Foreign() const { return root || !windowId.empty(); }
};

std::span<const Option> Options();

// Reads the driver's options (and $XSCREENSAVER_WINDOW, the manager's window when no
// option names one); an error line, or empty.
std::string ReadOptions(const HostOptions& options, Settings& settings);

}  // namespace platform::driver::sdl
