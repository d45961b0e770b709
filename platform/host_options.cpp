// The host options: read wherever they stand among the arguments, as screen-saver
// managers put them after the saver's own switch ("dozar /s --window-id 0x…"). The
// platform's own options are tabled here; each driver tables its own.
#include <charconv>
#include <string>
#include <string_view>

#include "platform/driver/driver.h"
#include "platform/host.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/services.h"

namespace platform {
namespace {

// Accepts s when the whole text is one decimal number from lo to hi, both ends included: "480"
// passes for 1..8192, while "480x2", "+5" and an empty text fail. Test the result before using
// out, because a number outside the range has already been stored there.
bool Number(std::string_view s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size() && out >= lo && out <= hi;
}

// Compares the whole command line and ignores case, so "/S" counts but "/s" followed by another
// argument does not.
bool IsSaverSwitch(const std::string& commandLine) {
  return lstrcmpi(commandLine.c_str(), "/s") == 0 || lstrcmpi(commandLine.c_str(), "-s") == 0 ||
         lstrcmpi(commandLine.c_str(), "s") == 0;
}

// Reads --fail's value: CALL, CALL:N or CALL:N@K.
std::string ReadFailure(std::string_view value, HostOptions::Failure& f) {
  std::string_view call = value;
  long long n = 0;
  // A value CALL:2@3 is cut at the colon first: the text after '@' gives skip 3 and what stands
  // before it gives count 2. Without a colon the whole value is the name, and count and skip keep
  // their defaults.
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
  // The name is checked last, so on an error f may already hold a count and a skip; the caller
  // drops its local f in that case.
  if (!fault::IsKnownCall(call)) return "--fail: unknown call '" + std::string(call) + "'";
  f.call = std::string(call);
  return "";
}

// value: null when the option came without "=".
using Reader = std::string (*)(const std::string* value, HostOptions& o);

// A row sets either read or text: the parser calls read when there is one and otherwise stores
// through text, so a row with neither would have nowhere to put its value.
struct PlatformOption {
  const char* name;
  const char* usage;
  const char* help;
  Reader read;                      // null: a text value into the field below
  std::string HostOptions::* text = nullptr;  // a folder or file name
};

// The same rows drive the parser and HostUsage, so an option added here is both accepted and
// listed, in table order.
const PlatformOption kOptions[] = {
    {"--driver", "--driver=NAME", "display driver (default sdl; the drivers are below)",
     [](const std::string* v, HostOptions& o) -> std::string {
       // The null test comes first because a bare --driver brings no text to look up.
       if (v == nullptr || driver::Find(*v) == nullptr) {
         std::string names;
         for (const driver::Driver* d : driver::Drivers())
           names += std::string(names.empty() ? "" : " or ") + d->name;
         return "--driver must be " + names;
       }
       o.driver = *v;
       return "";
     }},
    {"--screen", "--screen=WxH", "screen size (default: the driver's)",
     [](const std::string* v, HostOptions& o) -> std::string {
       const std::string_view value = v ? std::string_view(*v) : std::string_view();
       auto x = value.find('x');
       long long w = 0, h = 0;
       // "640x480" splits at index 3 into 640 and 480. Both numbers are checked before either
       // field is written, so a bad height leaves the earlier size as it was.
       if (x == std::string_view::npos || !Number(value.substr(0, x), 1, 8192, w) ||
           !Number(value.substr(x + 1), 1, 8192, h))
         return "--screen must be WIDTHxHEIGHT, e.g. 640x480";
       o.screenWidth = static_cast<int>(w);
       o.screenHeight = static_cast<int>(h);
       return "";
     }},
    {"--palette-display", "--palette-display", "emulate a 256-colour palette display",
     [](const std::string* v, HostOptions& o) -> std::string {
       // An empty value still counts as a value, so "--palette-display=" is refused too.
       if (v != nullptr) return "--palette-display takes no value";
       o.paletteDisplay = true;
       return "";
     }},
    {"--profile-dir", "--profile-dir=DIR", "where control.ini lives",
     nullptr, &HostOptions::profileDir},
    {"--start-in", "--start-in=DIR", "the folder relative picture folders start from",
     nullptr, &HostOptions::startIn},
    {"--ime", "--ime=on|off", "the input method's state at start (default on)",
     [](const std::string* v, HostOptions& o) -> std::string {
       if (v == nullptr || (*v != "on" && *v != "off")) return "--ime must be on or off";
       o.imeOn = *v == "on";
       return "";
     }},
    {"--trace", "--trace=FILE", "one line per call the module makes: name, arguments, result",
     nullptr, &HostOptions::trace},
    {"--fail", "--fail=CALL[:N[@K]]", "make N (default all) calls of CALL fail after K went through",
     [](const std::string* v, HostOptions& o) -> std::string {
       HostOptions::Failure f;
       if (auto e = ReadFailure(v ? std::string_view(*v) : std::string_view(), f); !e.empty()) return e;
       // Repeated --fail options add up, whereas a second --driver or --screen replaces the first.
       o.failures.push_back(std::move(f));
       return "";
     }},
};

// The result points into the static table and stays valid; null sends the parser on to the driver
// options.
const PlatformOption* PlatformOptionNamed(std::string_view name) {
  for (const PlatformOption& p : kOptions)
    if (name == p.name) return &p;
  return nullptr;
}

// The driver option of that name or alias (the first driver that takes it).
const driver::Option* DriverOptionNamed(std::string_view name) {
  for (const driver::Driver* d : driver::Drivers())
    for (const driver::Option& opt : d->options)
      if (name == opt.name || (opt.alias != nullptr && name == opt.alias)) return &opt;
  return nullptr;
}

void UsageLine(std::string& out, const char* usage, const char* help) {
  std::string line = std::string("  ") + usage;
  // Pads the usage to 30 characters so the help texts line up: "  --ime=on|off" has 14 and gets 16
  // spaces. A usage of 30 or more gets one space, so the two texts never touch.
  line.resize(line.size() < 30 ? 30 : line.size() + 1, ' ');
  out += line + help + "\n";
}

}  // namespace

std::string HostUsage() {
  std::string out =
      "usage: dozar [ARGUMENTS...]\n"
      "  the arguments that are no host options are what the saver gets: /s runs the\n"
      "  saver, /c (or anything else) opens its configuration dialog; host options may\n"
      "  stand anywhere, a bare -- ends them\n"
      "host options:\n";
  for (const PlatformOption& p : kOptions) UsageLine(out, p.usage, p.help);
  // The parser handles these two itself, outside kOptions, so their line is written by hand.
  UsageLine(out, "--help, --version", "this text; the module's name and description");
  for (const driver::Driver* d : driver::Drivers()) {
    out += std::string("driver ") + d->name + ": " + d->description + "\n";
    for (const driver::Option& opt : d->options) {
      std::string usage = opt.usage;
      if (opt.alias != nullptr) usage += std::string(", ") + opt.alias;
      UsageLine(out, usage.c_str(), opt.help);
    }
  }
  return out;
}

std::string ModuleVersion(const ResourceTable& r) {
  return std::string(r.moduleName ? r.moduleName : "") + " " +
         (r.moduleDescription ? kernel::Cp932ToUtf8(r.moduleDescription) : std::string());
}

// Takes the host options out of the arguments and joins the rest into the saver's command line.
// The first error ends the parse with its text in error; o may then be partly filled, so its
// contents count only when the result is Run.
HostAction ParseHostOptions(int argc, const char* const* argv, HostOptions& o,
                            std::string& error) {
  error.clear();
  bool optionsEnded = false;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded) {
      if (arg == "--") {  // the rest is the command line, even if it starts with "--"
        optionsEnded = true;
        continue;
      }
      // Returns at once, so arguments after --help are not checked.
      if (arg == "--help") return HostAction::Help;
      if (arg == "--version") return HostAction::Version;
      std::string_view name = arg;
      std::optional<std::string> value;
      // Splits at the first '=', so "--trace=a=b" gives the value "a=b". Arguments without a
      // leading dash are never split.
      if (auto eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("-")) {
        name = arg.substr(0, eq);
        value = std::string(arg.substr(eq + 1));
      }
      if (const PlatformOption* p = PlatformOptionNamed(name)) {
        if (p->read != nullptr) {
          error = p->read(value ? &*value : nullptr, o);
        } else if (!value || value->empty()) {
          error = std::string(p->name) + " needs a value";
        } else {
          o.*(p->text) = *value;
        }
        if (!error.empty()) return HostAction::Error;
        continue;
      }
      if (const driver::Option* d = DriverOptionNamed(name)) {
        // An option with a separate value also takes the next argument, unless that starts with
        // '-'. Advancing i keeps the value out of the saver's command line.
        if (!value && d->separateValue && i + 1 < argc && argv[i + 1][0] != '-')
          value = std::string(argv[++i]);
        // Stored under the option's main name even when its alias was typed, so a driver looks for
        // one spelling.
        o.driverOptions.push_back({d->name, value});
        continue;
      }
      // Only a double dash makes an unknown option an error; "-s" or "/c" falls through to the
      // command line.
      if (arg.starts_with("--")) {
        error = "unknown option " + std::string(name);
        return HostAction::Error;
      }
    }
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  // The platform hands WinMain code page 932 text; our own arguments arrive as UTF-8.
  o.commandLine = kernel::Utf8ToCp932(commandLine);
  // The host options are gone by now, so "/s --ime=off" still leaves exactly "/s" to compare.
  o.saverSwitch = IsSaverSwitch(o.commandLine);
  // Every driver checks its own options now, the chosen one and the others alike, so a
  // bad value never waits for the display to fail first.
  for (const driver::Driver* d : driver::Drivers()) {
    error = d->readOptions(o, DriverServices());
    if (!error.empty()) return HostAction::Error;
  }
  return HostAction::Run;
}

}  // namespace platform
