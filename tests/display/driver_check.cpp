// Hand check of the sdl driver on its own: shows a test picture and prints every event
// it receives, one line each, until Quit or the time runs out.
//   driver_check [--windowed] [--screen=WxH] [--window-id=ID] [--root] [--ime=off]
//                [--seconds=N] [--exclusive]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/driver/driver.h"
#include "platform/services.h"

using namespace platform::driver;

int main(int argc, char** argv) {
  platform::HostOptions options;
  int seconds = 10;
  bool exclusive = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Driver switches are passed on as name and value for the driver to interpret; the offsets 12,
    // 10 and 9 below skip the switch text up to and including its equals sign. An argument that
    // matches nothing is ignored.
    if (a == "--windowed" || a == "--root") options.driverOptions.push_back({a, {}});
    else if (a == "--ime=off") options.imeOn = false;
    else if (a == "--exclusive") exclusive = true;
    else if (a.rfind("--window-id=", 0) == 0) options.driverOptions.push_back({"--window-id", a.substr(12)});
    else if (a.rfind("--seconds=", 0) == 0) seconds = std::atoi(a.c_str() + 10);
    else if (a.rfind("--screen=", 0) == 0)
      std::sscanf(a.c_str() + 9, "%dx%d", &options.screenWidth, &options.screenHeight);
  }
  options.saverSwitch = true;  // full screen unless --windowed
  const Driver* d = Find("sdl");
  if (d == nullptr || !d->open(options, platform::DriverServices())) return 2;
  int w = 0, h = 0;
  d->screenSize(w, h);
  std::printf("screen %dx%d\n", w, h);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  // Bits 16 to 23 grow with x and bits 8 to 15 with y, while the low byte stays 0x40, so a flipped
  // or skewed picture is easy to see. At width 640, x = 320 gives 127.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<std::size_t>(y) * w + x] =
          static_cast<std::uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40);
  d->present(Frame{w, h, pixels.data()});
  if (exclusive) d->setExclusive(true);
  std::fflush(stdout);
  const std::uint32_t end = d->now() + static_cast<std::uint32_t>(seconds) * 1000;
  for (;;) {
    Event e;
    if (!d->nextEvent(e, end)) {
      // The signed difference keeps working when the millisecond clock wraps: from 0xFFFFFF00, ten
      // seconds on is 0x2610, and the subtraction still yields 10000. A wait that ends early
      // without an event just goes round again.
      if (static_cast<std::int32_t>(end - d->now()) <= 0) break;
      continue;
    }
    switch (e.type) {
      case EventType::MouseMove: std::printf("move %d %d\n", e.x, e.y); break;
      case EventType::ButtonDown: std::printf("down %d %d %d\n", e.button, e.x, e.y); break;
      case EventType::ButtonUp: std::printf("up %d %d %d\n", e.button, e.x, e.y); break;
      case EventType::KeyDown:
        std::printf("keydown 0x%02X repeat=%d mods=%d\n", e.vk, e.repeat, e.mods);
        break;
      case EventType::KeyUp: std::printf("keyup 0x%02X mods=%d\n", e.vk, e.mods); break;
      case EventType::Char: std::printf("char 0x%X\n", e.ch); break;
      case EventType::Deactivate: std::printf("deactivate\n"); break;
      case EventType::Activate: std::printf("activate\n"); break;
      case EventType::Quit: std::printf("quit\n"); break;
    }
    // Flushed per event so that each line appears at once even when the output goes to a pipe.
    std::fflush(stdout);
    // A break inside the switch leaves only the switch, so Quit has to be tested again here to end
    // the loop.
    if (e.type == EventType::Quit) break;
  }
  d->close();
  return 0;
}
