// The driver interface: how the platform shows its screen and takes its input.
// A driver is one table of operations; everything host-specific stays behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace platform::driver {

enum class EventType : std::uint8_t {
  MouseMove,   // x, y: screen position
  ButtonDown,  // button, x, y
  ButtonUp,
  KeyDown,  // vk, repeat, mods
  KeyUp,
  Char,        // ch: one code page 932 character, 1 or 2 bytes (lead byte in the high byte)
  Deactivate,  // the program lost the focus of the outside desktop
  Activate,
  Quit,  // SIGTERM / SIGINT / the display window closed: end the run cleanly
  End,   // the run stops at once with the exit code in code (a headless script ran out)
};

enum : std::uint8_t { ButtonLeft = 0, ButtonRight = 1, ButtonMiddle = 2 };
enum : std::uint8_t { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct Event {
  EventType type{};
  std::int16_t x = 0, y = 0;
  std::uint8_t button = 0;
  std::uint8_t mods = 0;
  bool repeat = false;
  std::uint16_t vk = 0;
  std::uint16_t ch = 0;
  int code = 0;  // End: the process exit code
};

// A rectangle of the screen in pixels: left, top, width, height.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The composed screen, top row first, 0x00RRGGBB per pixel; the pixels are valid during
// the present call only.
struct Frame {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
  // Row stride in pixels (0: width). A frame presented straight from a window's surface
  // may be a view into a wider buffer.
  int stride = 0;
  // The rectangles that changed since the last present, inside the screen and not
  // overlapping; only they need showing again. Empty: the whole frame.
  std::span<const Rect> damage;
};

// The buffer a driver shows the screen from, lent to the platform so that the screen is
// drawn straight into it: 0x00RRGGBB words, stride pixels a row.
struct OutputBuffer {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;
};

// What the platform hands a driver at open: the only ways a driver reaches into the
// platform.
struct Services {
  // The composed screen as a PNG file (without the cursor); false when it cannot be written.
  bool (*screenshot)(const std::string& path);
  // The window system's state as JSON (UTF-8).
  std::string (*stateDump)();
  // Makes the named platform call fail count times (-1: always) after skip calls went
  // through; false for a name that is no platform call (nothing is armed).
  bool (*armFault)(std::string_view call, int count, int skip);
  bool (*isFaultName)(std::string_view call);
  // UTF-8 text as code page 932 bytes (empty when none of it can be written so).
  std::string (*utf8ToCp932)(std::string_view utf8);
  // The driver needs the output buffer it lent back (it is about to replace or free it):
  // the platform moves its pixels out and calls returnOutput before this returns.
  void (*reclaimOutput)();
};

// One option a driver takes, as "--name" or "--name=VALUE".
struct Option {
  const char* name;   // "--script"
  const char* alias;  // another spelling (the single-dash forms of screen-saver managers), or null
  bool separateValue; // the value may also come as the next argument ("--window-id 0x…")
  const char* usage;  // "--script=FILE"
  const char* help;
};

struct Driver {
  const char* name;
  const char* description;  // one line for the usage text
  std::span<const Option> options;
  // Checks the driver's own options among options.driverOptions (it skips the others'),
  // so that a bad value stops the program before anything starts; an error line, or
  // empty when they are fine. open reads them again.
  std::string (*readOptions)(const HostOptions& options, const Services& services);
  // Opens the display (or the memory screen). Prints one clear line and returns false
  // when it cannot.
  bool (*open)(const HostOptions& options, const Services& services);
  void (*close)();
  void (*screenSize)(int& width, int& height);
  // After open: the display whose screen this run owns ("headless", ":0"), or none when
  // it draws into a window that someone else hands over (a screen-saver manager's). One
  // copy at a time owns a display's screen (the instance lock).
  std::optional<std::string> (*ownedDisplay)();
  std::uint32_t (*now)();  // the millisecond clock behind timeGetTime
  // Next input, waiting at most until deadline (a now() value; none: no deadline).
  // Returns false when the deadline passed first. May return sooner with false
  // (spurious wake-up); callers check their clock again.
  bool (*nextEvent)(Event& event, std::optional<std::uint32_t> deadline);
  // Lets time pass until now() reaches target: sleeps, or advances a virtual clock.
  void (*waitUntil)(std::uint32_t target);
  // Called only when something changed; null when nothing shows the screen (the
  // screen is then never composed for it).
  void (*present)(const Frame& frame);
  void (*setCursorPos)(int x, int y);
  void (*showCursor)(bool shown);
  void (*setImeEnabled)(bool enabled);
  // Whether the saver holds the whole screen (grab keyboard and pointer while true).
  void (*setExclusive)(bool exclusive);
  // Lends the buffer that shows a screen-sized frame one to one (the whole output,
  // unscaled, one monitor); false when there is none now. Frames drawn in it are shown by
  // present without a copy. It stays valid, and the driver writes nothing in it, until
  // returnOutput. Null: the driver never lends one.
  bool (*lendOutput)(OutputBuffer& buffer);
  void (*returnOutput)();
  // A present of the lent buffer may return while the display still reads it: this
  // waits until it has done, and the platform calls it before it writes in the buffer
  // again after a present. Null: present has read it before it returns.
  void (*awaitOutput)();
};

// Every driver of this build (drivers.cpp), the default first.
std::span<const Driver* const> Drivers();
// The driver of that name, or null.
const Driver* Find(std::string_view name);

// The running driver (set by Startup).
const Driver& Current();

}  // namespace platform::driver

namespace platform::driver {
// Null before Startup (kernel services also serve unit tests without a driver).
const Driver* CurrentOrNull();
void SetCurrent(const Driver* driver);
}  // namespace platform::driver
