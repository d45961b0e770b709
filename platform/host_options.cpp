// The host options: read wherever they stand among the arguments, as screen-saver
// managers put them after the saver's own switch ("dozar /s --window-id 0x…").
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"

namespace platform {
namespace {

const char kUsage[] =
    "usage: dozar [HOST OPTIONS] [COMMAND LINE...]\n"
    "  COMMAND LINE   what the saver gets: /s runs the saver, /c (or anything else)\n"
    "                 opens its configuration dialog; host options may stand anywhere,\n"
    "                 a bare -- ends them\n"
    "host options:\n"
    "  --driver=sdl|headless     display driver (default sdl)\n"
    "  --screen=WxH              screen size (headless default 640x480)\n"
    "  --windowed, -window       sdl: show the screen in a desktop window\n"
    "  --window-id=ID, --root    sdl on X11: draw into that window / the root window\n"
    "                            (also -window-id ID, --window-id ID, -root)\n"
    "  --palette-display         emulate a 256-colour palette display\n"
    "  --profile-dir=DIR         where control.ini lives\n"
    "  --start-in=DIR            the folder relative picture folders start from\n"
    "  --ime=on|off              the input method's state at start (default on)\n"
    "  --script=FILE             headless: the input script ('-' for standard input)\n"
    "  --clock=virtual|real      headless: the clock (default virtual)\n"
    "  --clock-start=MS          headless: the clock's first value\n"
    "  --fail=CALL[:N[@K]]       make N (default all) calls of CALL fail after K go through\n"
    "  --help, --version\n";

bool Number(std::string_view s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size() && out >= lo && out <= hi;
}

bool IsSaverSwitch(const std::string& commandLine) {
  return lstrcmpi(commandLine.c_str(), "/s") == 0 || lstrcmpi(commandLine.c_str(), "-s") == 0 ||
         lstrcmpi(commandLine.c_str(), "s") == 0;
}

// The single-dash spellings that xscreensaver's own programs take.
std::string_view LongForm(std::string_view arg) {
  if (arg == "-window-id") return "--window-id";
  if (arg.starts_with("-window-id=")) return arg.substr(1);
  if (arg == "-root") return "--root";
  if (arg == "-window") return "--windowed";
  return arg;
}

// Options whose value may come as the next argument ("--window-id 0x1234").
bool TakesSeparateValue(std::string_view name) { return name == "--window-id"; }

// Reads --fail's value: CALL, CALL:N or CALL:N@K.
std::string ReadFailure(std::string_view value, HostOptions::Failure& f) {
  std::string_view call = value;
  long long n = 0;
  if (auto colon = value.find(':'); colon != std::string_view::npos) {
    call = value.substr(0, colon);
    std::string_view count = value.substr(colon + 1);
    if (auto at = count.find('@'); at != std::string_view::npos) {
      if (!Number(count.substr(at + 1), 0, 1000000, n))
        return "--fail=CALL:N@K needs a number of calls to skip, 0 or more";
      f.skip = static_cast<int>(n);
      count = count.substr(0, at);
    }
    if (!Number(count, 1, 1000000, n)) return "--fail=CALL:N needs a count of 1 or more";
    f.count = static_cast<int>(n);
  }
  if (!fault::IsKnownCall(call)) return "--fail: unknown call '" + std::string(call) + "'";
  f.call = std::string(call);
  return "";
}

// Reads one "--name[=value]" option into the record; an empty result means success.
std::string ReadOption(std::string_view name, std::string_view value, bool hasValue,
                       HostOptions& o, bool& windowedGiven) {
  auto needValue = [&]() -> std::string {
    return hasValue && !value.empty() ? "" : std::string(name) + " needs a value";
  };
  auto noValue = [&]() -> std::string {
    return hasValue ? std::string(name) + " takes no value" : "";
  };
  long long n = 0;
  if (name == "--driver") {
    if (value != "sdl" && value != "headless") return "--driver must be sdl or headless";
    o.driver = std::string(value);
  } else if (name == "--screen") {
    auto x = value.find('x');
    long long w = 0, h = 0;
    if (x == std::string_view::npos || !Number(value.substr(0, x), 1, 8192, w) ||
        !Number(value.substr(x + 1), 1, 8192, h))
      return "--screen must be WIDTHxHEIGHT, e.g. 640x480";
    o.screenWidth = static_cast<int>(w);
    o.screenHeight = static_cast<int>(h);
  } else if (name == "--windowed") {
    if (auto e = noValue(); !e.empty()) return e;
    o.windowed = true;
    windowedGiven = true;
  } else if (name == "--window-id") {
    if (auto e = needValue(); !e.empty()) return e;
    o.windowId = std::string(value);
  } else if (name == "--root") {
    if (auto e = noValue(); !e.empty()) return e;
    o.root = true;
  } else if (name == "--palette-display") {
    if (auto e = noValue(); !e.empty()) return e;
    o.paletteDisplay = true;
  } else if (name == "--profile-dir") {
    if (auto e = needValue(); !e.empty()) return e;
    o.profileDir = std::string(value);
  } else if (name == "--start-in") {
    if (auto e = needValue(); !e.empty()) return e;
    o.startIn = std::string(value);
  } else if (name == "--ime") {
    if (value != "on" && value != "off") return "--ime must be on or off";
    o.imeOn = value == "on";
  } else if (name == "--script") {
    if (auto e = needValue(); !e.empty()) return e;
    o.script = std::string(value);
  } else if (name == "--clock") {
    if (value != "virtual" && value != "real") return "--clock must be virtual or real";
    o.realClock = value == "real";
  } else if (name == "--clock-start") {
    if (!Number(value, 0, 0xFFFFFFFFLL, n)) return "--clock-start must be a number from 0 to 4294967295";
    o.clockStart = static_cast<std::uint32_t>(n);
  } else if (name == "--fail") {
    HostOptions::Failure f;
    if (auto e = ReadFailure(value, f); !e.empty()) return e;
    o.failures.push_back(std::move(f));
  } else {
    return "unknown option " + std::string(name);
  }
  return "";
}

}  // namespace

const char* HostUsage() { return kUsage; }

HostAction ParseHostOptions(int argc, const char* const* argv, HostOptions& o,
                            std::string& error) {
  error.clear();
  bool windowedGiven = false;
  bool optionsEnded = false;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsEnded) {
      if (arg == "--") {  // the rest is the command line, even if it starts with "--"
        optionsEnded = true;
        continue;
      }
      arg = LongForm(arg);
      if (arg == "--help") return HostAction::Help;
      if (arg == "--version") return HostAction::Version;
      if (arg.starts_with("--")) {
        std::string_view name = arg, value;
        bool hasValue = false;
        if (auto eq = arg.find('='); eq != std::string_view::npos) {
          name = arg.substr(0, eq);
          value = arg.substr(eq + 1);
          hasValue = true;
        } else if (TakesSeparateValue(name) && i + 1 < argc && argv[i + 1][0] != '-') {
          value = argv[++i];
          hasValue = true;
        }
        error = ReadOption(name, value, hasValue, o, windowedGiven);
        if (!error.empty()) return HostAction::Error;
        continue;
      }
    }
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  // The platform hands WinMain code page 932 text; our own arguments arrive as UTF-8.
  o.commandLine = kernel::Utf8ToCp932(commandLine);
  if (o.windowId.empty() && !o.root) {
    if (const char* id = std::getenv("XSCREENSAVER_WINDOW"); id != nullptr && *id != '\0')
      o.windowId = id;
  }
  if (o.driver == "sdl" && !windowedGiven && o.windowId.empty() && !o.root &&
      !IsSaverSwitch(o.commandLine))
    o.windowed = true;  // the configuration dialog belongs in a desktop window
  return HostAction::Run;
}

}  // namespace platform
