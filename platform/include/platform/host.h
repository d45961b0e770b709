// What the host (main) tells the platform, and the platform's start and end.
#pragma once

#include <cstdint>
#include <string>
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
  std::string startIn;     // --start-in; the platform's default when empty
  bool imeOn = true;
  std::string script;  // headless: file, or "-" for standard input
  bool realClock = false;
  std::uint32_t clockStart = 0;
  struct Failure {
    std::string call;
    int count = -1;  // -1: every call
    int skip = 0;    // calls that go through first
  };
  std::vector<Failure> failures;
  std::string commandLine;  // what WinMain gets (code page 932)
};

// What the host does with its arguments.
enum class HostAction : std::uint8_t { Run, Help, Version, Error };

// Reads the host options wherever they stand among the arguments (argv[0] is skipped);
// the other arguments, joined by single blanks, become options.commandLine. A bare "--"
// ends the options. On Error, error holds one line saying what is wrong.
HostAction ParseHostOptions(int argc, const char* const* argv, HostOptions& options,
                            std::string& error);

// The --help text.
const char* HostUsage();

// Brings the platform up: fault injection, profile folder, driver, font, the module's
// resources, the instance lock. On failure prints one clear line and returns false.
bool Startup(const HostOptions& options, const ResourceTable& resources,
             HINSTANCE& instance, HINSTANCE& previousInstance);

// Tears everything down so that Startup may run again (tests); returns the process
// exit code for the module's exit code (the headless driver may report leftovers).
int Shutdown(int exitCode);

}  // namespace platform
