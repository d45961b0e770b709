// The host: reads the host options, brings the platform up, runs WinMain with the
// rest of the arguments as its command line, and returns its exit code.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/driver/headless/headless.h"
#include "platform/host.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "resources/module_resources.h"
#include "shell/winmain.h"

namespace {

constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: dozar [HOST OPTIONS] [COMMAND LINE...]\n"
    "  COMMAND LINE   what the saver gets: /s runs the saver, /c (or anything else)\n"
    "                 opens its configuration dialog\n"
    "host options:\n"
    "  --driver=sdl|headless     display driver (default sdl)\n"
    "  --screen=WxH              screen size (headless default 640x480)\n"
    "  --windowed                sdl: show the screen in a desktop window\n"
    "  --window-id=ID, --root    sdl on X11: draw into that window / the root window\n"
    "  --palette-display         emulate a 256-colour palette display\n"
    "  --profile-dir=DIR         where control.ini lives\n"
    "  --ime=on|off              the input method's state at start (default on)\n"
    "  --script=FILE             headless: the input script ('-' for standard input)\n"
    "  --clock=virtual|real      headless: the clock (default virtual)\n"
    "  --clock-start=MS          headless: the clock's first value\n"
    "  --fail=CALL[:N]           make the first N (default all) calls of CALL fail\n"
    "  --help, --version\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "dozar: %s\n(try 'dozar --help')\n", message.c_str());
  return kUsageError;
}

bool Number(std::string_view s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size() && out >= lo && out <= hi;
}

bool IsSaverSwitch(const std::string& commandLine) {
  return lstrcmpi(commandLine.c_str(), "/s") == 0 || lstrcmpi(commandLine.c_str(), "-s") == 0 ||
         lstrcmpi(commandLine.c_str(), "s") == 0;
}

// Reads one "--name[=value]" option into the record; an empty result means success.
std::string ReadOption(std::string_view arg, platform::HostOptions& o, bool& windowedGiven) {
  std::string_view name = arg;
  std::string_view value;
  bool hasValue = false;
  if (auto eq = arg.find('='); eq != std::string_view::npos) {
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    hasValue = true;
  }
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
    std::string_view call = value;
    int count = -1;
    if (auto colon = value.find(':'); colon != std::string_view::npos) {
      call = value.substr(0, colon);
      if (!Number(value.substr(colon + 1), 1, 1000000, n)) return "--fail=CALL:N needs a count of 1 or more";
      count = static_cast<int>(n);
    }
    if (!platform::fault::IsKnownCall(std::string(call)))
      return "--fail: unknown call '" + std::string(call) + "'";
    o.failures.emplace_back(std::string(call), count);
  } else {
    return "unknown option " + std::string(name);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  platform::HostOptions options;
  bool windowedGiven = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!arg.starts_with("--")) break;
    if (arg == "--") {  // the rest is the command line, even if it starts with "--"
      ++i;
      break;
    }
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      const platform::ResourceTable& r = DozarResources();
      std::printf("%s %s\n", r.moduleName ? r.moduleName : "",
                  r.moduleDescription ? platform::kernel::Cp932ToUtf8(r.moduleDescription).c_str() : "");
      return 0;
    }
    if (std::string e = ReadOption(arg, options, windowedGiven); !e.empty()) return UsageError(e);
  }
  std::string commandLine;
  for (; i < argc; ++i) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  // The platform hands WinMain code page 932 text; our own arguments arrive as UTF-8.
  options.commandLine = platform::kernel::Utf8ToCp932(commandLine);
  if (options.windowId.empty() && !options.root) {
    if (const char* id = std::getenv("XSCREENSAVER_WINDOW"); id != nullptr && *id != '\0')
      options.windowId = id;
  }
  if (options.driver == "sdl" && !windowedGiven && options.windowId.empty() && !options.root &&
      !IsSaverSwitch(options.commandLine))
    options.windowed = true;  // the configuration dialog belongs in a desktop window

  if (options.driver == "headless" && !options.script.empty()) {
    std::string error;
    if (!platform::driver::headless::PreloadScript(options.script, error)) {
      std::fprintf(stderr, "dozar: %s\n", error.c_str());
      return kUsageError;
    }
  }

  HINSTANCE instance = 0, previous = 0;
  if (!platform::Startup(options, DozarResources(), instance, previous)) return kUsageError;
  std::string line = options.commandLine;
  int code = WinMain(instance, previous, line.data(), SW_SHOWNORMAL);
  return platform::Shutdown(code);
}
