// What the host (main) tells the platform, and the platform's start and end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/api.h"
#include "platform/resources.h"

namespace platform {

struct HostOptions {
  std::string driver = "sdl";  // "sdl" or "headless"
  int screenWidth = 0;         // 0: the driver's default
  int screenHeight = 0;
  bool windowed = false;
  std::string windowId;  // --window-id / $XSCREENSAVER_WINDOW
  bool root = false;
  bool paletteDisplay = false;
  std::string profileDir;  // resolved by the platform when empty
  bool imeOn = true;
  std::string script;  // headless: file, or "-" for standard input
  bool realClock = false;
  std::uint32_t clockStart = 0;
  std::vector<std::pair<std::string, int>> failures;  // call name, count (-1 = all)
  std::string commandLine;                            // what WinMain gets
};

// Brings the platform up: fault injection, profile folder, driver, font, the module's
// resources, the instance lock. On failure prints one clear line and returns false.
bool Startup(const HostOptions& options, const ResourceTable& resources,
             HINSTANCE& instance, HINSTANCE& previousInstance);

// Tears everything down so that Startup may run again (tests); returns the process
// exit code for the module's exit code (the headless driver may report leftovers).
int Shutdown(int exitCode);

}  // namespace platform
