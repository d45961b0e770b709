// The sdl driver's host options, with the spellings that xscreensaver's own programs
// take ("-window-id ID", "-root", "-window").
#include "platform/driver/sdl/sdl_options.h"

#include <cstdlib>

#include "platform/driver/sdl/x11_window.h"

namespace platform::driver::sdl {
namespace {

const Option kOptions[] = {
    {"--windowed", "-window", false, "--windowed",
     "show the screen in a desktop window (the default outside the saver)"},
    {"--window-id", "-window-id", true, "--window-id=ID",
     "draw into that X window, as screen-saver managers ask (also $XSCREENSAVER_WINDOW)"},
    {"--root", "-root", false, "--root", "draw into the X root window"},
};

}  // namespace

std::span<const Option> Options() { return kOptions; }

std::string ReadOptions(const HostOptions& options, Settings& s) {
  s = Settings{};
  bool windowedGiven = false;
  for (const auto& [name, value] : options.driverOptions) {
    if (name == "--windowed" || name == "--root") {
      if (value) return name + " takes no value";
      (name == "--root" ? s.root : windowedGiven) = true;
    } else if (name == "--window-id") {
      unsigned long xid = 0;
      if (!value || value->empty()) return "--window-id needs a value";
      if (!ParseWindowId(*value, xid))
        return "bad window id \"" + *value + "\" (a number such as 0x2c00007)";
      s.windowId = *value;
    }
  }
  // Managers name their window in $XSCREENSAVER_WINDOW and may still pass -root
  // (xsecurelock does): as for xscreensaver's own programs, the root is then theirs.
  if (s.windowId.empty()) {
    if (const char* id = std::getenv("XSCREENSAVER_WINDOW"); id != nullptr && *id != '\0') {
      s.windowId = id;
      s.root = false;
    }
  }
  // The configuration dialog belongs in a desktop window.
  s.windowed = windowedGiven || (!s.Foreign() && !options.saverSwitch);
  return "";
}

}  // namespace platform::driver::sdl
