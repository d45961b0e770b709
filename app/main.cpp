// The host: reads the host options, brings the platform up, runs WinMain with the
// rest of the arguments as its command line, and returns its exit code.
#include <cstdio>
#include <string>

#include "platform/host.h"
#include "resources/module_resources.h"
#include "shell/winmain.h"

namespace {
constexpr int kUsageError = 2;
}  // namespace

int main(int argc, char** argv) {
  platform::HostOptions options;
  std::string error;
  switch (platform::ParseHostOptions(argc, argv, options, error)) {
    case platform::HostAction::Help:
      std::fputs(platform::HostUsage().c_str(), stdout);
      return 0;
    case platform::HostAction::Version:
      std::printf("%s\n", platform::ModuleVersion(DozarResources()).c_str());
      return 0;
    case platform::HostAction::Error:
      std::fprintf(stderr, "dozar: %s\n(try 'dozar --help')\n", error.c_str());
      return kUsageError;
    case platform::HostAction::Run:
      break;
  }
  HINSTANCE instance = 0, previous = 0;
  if (!platform::Startup(options, DozarResources(), instance, previous)) return kUsageError;
  std::string line = options.commandLine;
  int code = WinMain(instance, previous, line.data(), SW_SHOWNORMAL);
  return platform::Shutdown(code);
}
