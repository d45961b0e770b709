// Headless script text -> the parser, the events of every command, and the timeline
// walked to its end. A script either parses whole or names one bad line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "platform/driver/headless/script.h"
#include "platform/services.h"

using namespace platform::driver::headless;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Command> commands;
  std::string error;
  const bool ok = ParseScript(text, commands, error, platform::DriverServices());
  if (!ok) {
    if (error.empty()) fuzz::Fail("a refused script gives no reason");
    return 0;
  }
  int cursorX = 320, cursorY = 240;
  std::vector<std::uint16_t> keysDown;
  int lastLine = 0;
  for (const Command& c : commands) {
    if (c.line <= lastLine) fuzz::Fail("commands out of line order");
    lastLine = c.line;
    (void)EventsOf(c, cursorX, cursorY, keysDown);
  }
  // Each line again on its own: the same verdict as inside the whole script.
  std::size_t start = 0;
  int line = 1;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string lineError;
    (void)ParseLine(text.substr(start, end - start), line, lineError, platform::DriverServices());
    if (!lineError.empty()) fuzz::Fail("a line refused alone was taken in the script");
    start = end + 1;
    ++line;
  }
  // The timeline: carrying out every command as it falls due ends the script, with
  // the clock never running backwards (it may wrap).
  Timeline timeline(commands, 0xFFFFFF00u);
  std::uint32_t now = 0xFFFFFF00u;
  for (std::size_t guard = 0; guard <= commands.size() * 2 + 2; ++guard) {
    if (timeline.Finished(now)) return 0;
    if (timeline.Due(now)) {
      timeline.CarriedOut(now);
      continue;
    }
    const std::uint32_t next = timeline.NextTime();
    if (static_cast<std::int32_t>(next - now) < 0) fuzz::Fail("the timeline asks for the past");
    now = next;
  }
  fuzz::Fail("the timeline never finished");
}
