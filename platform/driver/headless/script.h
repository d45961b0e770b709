// The headless driver's script: one command a line, and the timeline that says when
// each one is due.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/driver.h"

namespace platform::driver::headless {

enum class Op : std::uint8_t {
  Wait, Mouse, Press, Release, Click, DblClick, Key, KeyDown, KeyUp, Type,
  Screenshot, Dump, Fail, Deactivate, Activate,
};

struct Command {
  Op op{};
  int line = 0;
  std::uint32_t ms = 0;        // wait
  int x = 0, y = 0;            // mouse, click, dblclick
  bool hasPoint = false;
  std::uint8_t button = 0;     // press, release, click, dblclick
  std::uint16_t vk = 0;        // key, keydown, keyup
  std::uint8_t mods = 0;
  std::string text;            // type (CP932), screenshot/dump path (UTF-8), fail call
  int count = -1;              // fail: how many calls (-1: all)
  int skip = 0;                // fail: calls that go through first
};

// Parses a whole script. On a bad line: false, and error names the line. The platform's
// services check fault names and turn typed text into code page 932.
bool ParseScript(std::string_view text, std::vector<Command>& out, std::string& error,
                 const Services& services);

// One line; nullopt with an empty error for blank and comment lines.
std::optional<Command> ParseLine(std::string_view line, int lineNumber, std::string& error,
                                 const Services& services);

// The driver events a command makes; cursor is where the pointer stands (and is
// moved by mouse/click/dblclick with a point). keysDown tracks held keys (repeat flag).
std::vector<Event> EventsOf(const Command& c, int& cursorX, int& cursorY,
                            std::vector<std::uint16_t>& keysDown);
// The same into out (emptied first), whose room is used again.
void EventsOf(const Command& c, int& cursorX, int& cursorY, std::vector<std::uint16_t>& keysDown,
              std::vector<Event>& out);

// A command is due as soon as the one before it was carried out; a wait makes the next
// due its length after the moment the wait was reached.
class Timeline {
 public:
  Timeline(std::vector<Command> commands, std::uint32_t start);

  // The next command that is not a wait, if due at now.
  const Command* Due(std::uint32_t now) const;
  void CarriedOut(std::uint32_t now);
  // When the next command (or, with none left, the end of the last wait) is due.
  std::uint32_t NextTime() const;
  bool HasCommands() const;
  bool Finished(std::uint32_t now) const;  // everything done and the last wait over
  int LinesLeft() const;                   // commands not yet carried out (waits too)
  int FirstLineLeft() const;               // 0 when none

 private:
  std::size_t NextCommand() const;  // index of the next non-wait, or size
  std::vector<Command> commands_;
  std::size_t next_ = 0;
  std::uint32_t reached_ = 0;
};

}  // namespace platform::driver::headless
