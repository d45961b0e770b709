// What the host (main) tells the platform, and the platform's start and end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/resources.h"

namespace platform {

struct HostOptions {
  std::string driver = "sdl";  // a name of the driver table
  int screenWidth = 0;         // 0: the driver's default
  int screenHeight = 0;
  bool paletteDisplay = false;
  std::string profileDir;  // resolved by the platform when empty
  std::string startIn;     // --start-in; the platform's default when empty
  bool imeOn = true;
  struct Failure {
    std::string call;
    int count = -1;  // -1: every call
    int skip = 0;    // calls that go through first
  };
  std::vector<Failure> failures;
  std::string trace;  // --trace: the file that gets one line per call the module makes
  // Options that belong to a driver ("--script", "--window-id"), for the drivers to read:
  // the name as given in the driver's table, the value when there is one.
  struct DriverOption {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<DriverOption> driverOptions;
  std::string commandLine;   // what WinMain gets (code page 932)
  bool saverSwitch = false;  // the command line runs the saver (/s); not: a desktop program
};

// What the host does with its arguments.
enum class HostAction : std::uint8_t { Run, Help, Version, Error };

// Reads the host options wherever they stand among the arguments (argv[0] is skipped);
// the other arguments, joined by single blanks, become options.commandLine. A bare "--"
// ends the options. On Error, error holds one line saying what is wrong.
HostAction ParseHostOptions(int argc, const char* const* argv, HostOptions& options,
                            std::string& error);

// The --help text, with every driver's options.
std::string HostUsage();

// The --version line: the module's name and description (UTF-8).
std::string ModuleVersion(const ResourceTable& resources);

// Brings the platform up: fault injection, profile folder, driver, font, the module's
// resources, the instance lock. On failure prints one clear line and returns false.
bool Startup(const HostOptions& options, const ResourceTable& resources,
             HINSTANCE& instance, HINSTANCE& previousInstance);

// Tears everything down so that Startup may run again (tests); returns the process
// exit code for the module's exit code (the headless driver may report leftovers).
int Shutdown(int exitCode);

// Between two runs of the module in one process (fuzzers): what the last run left
// (windows, classes, timers, hooks, messages, graphics objects, memory blocks, open
// files, profile texts, faults, the last error) is dropped, and the driver's clock and
// cursor, the input method and the handles start again as after Startup. The driver
// stays open, the font loaded and the lock held, so a run starts from the same state
// as the first at a fraction of a restart's cost.
void ResetForNextRun();

}  // namespace platform
