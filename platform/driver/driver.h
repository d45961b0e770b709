// The driver interface: how the platform shows its screen and takes its input.
// A driver is one table of operations; everything host-specific stays behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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
};

// A rectangle of the screen in pixels: left, top, width, height.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The composed screen, top row first, 0x00RRGGBB per pixel.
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

struct Driver {
  const char* name;
  // Opens the display (or the memory screen). Prints one clear line and returns false
  // when it cannot.
  bool (*open)(const HostOptions& options);
  void (*close)();
  void (*screenSize)(int& width, int& height);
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
};

const Driver& HeadlessDriver();
const Driver* SdlDriver();  // null when built without SDL

// The running driver (set by Startup).
const Driver& Current();

}  // namespace platform::driver

namespace platform::driver {
// Null before Startup (kernel services also serve unit tests without a driver).
const Driver* CurrentOrNull();
void SetCurrent(const Driver* driver);
}  // namespace platform::driver
