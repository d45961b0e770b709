// The sdl driver's display-free parts: the key map, window ids, options, renderer choice.
#include <gtest/gtest.h>

#if DOZAR_HAVE_SDL

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/driver/sdl/keymap.h"
#include "platform/driver/sdl/pace.h"
#include "platform/driver/sdl/renderer_choice.h"
#include "platform/driver/sdl/sdl_options.h"
#include "platform/driver/sdl/x11_window.h"

namespace sdl = platform::driver::sdl;

namespace {

TEST(SdlKeyMap, KeysBecomeThePlatformsVirtualKeys) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    std::uint16_t vk;
  };
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_q, SDL_SCANCODE_A, 'Q'},  // AZERTY: letters follow the layout
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},  // AZERTY digit row: by position
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
      {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
      {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, VK_INSERT},
      {SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME},
      {SDLK_END, SDL_SCANCODE_END, VK_END},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
      {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, sdl::VkOemComma},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, sdl::VkOem2},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, sdl::VkOem4},
      {SDLK_KP_7, SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
      {SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL3, sdl::VkOem5},  // yen key
      {SDLK_UNKNOWN, SDL_SCANCODE_D, 'D'},  // a letter key of a non-Latin layout
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},  // not reported
  };
  for (const Case& c : cases)
    EXPECT_EQ(sdl::VirtualKey(c.sym, c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
  EXPECT_EQ(sdl::Modifiers(KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT),
            platform::driver::ModShift | platform::driver::ModCtrl | platform::driver::ModAlt);
  EXPECT_EQ(sdl::Modifiers(KMOD_NUM | KMOD_CAPS), 0);
}

TEST(SdlKeyMap, TypedCharactersWithoutTheInputMethod) {
  const std::pair<unsigned long, std::uint16_t> keysyms[] = {
      {'A', 'A'}, {'~', '~'},  {0xA5, 0x5C},   // yen sign is code page 932's 0x5C
      {0x4B1, 0xB1},                            // kana lock: katakana a
      {0x4DF, 0xDF}, {0xFFB5, '5'},             // keypad 5
      {0xFF0D, 0},   {0xE9, 0},                 // Return; e-acute is not in the code page
  };
  for (const auto& [keysym, ch] : keysyms) EXPECT_EQ(sdl::KeysymChar(keysym), ch) << keysym;

  // Keys whose character the platform's TranslateMessage makes: the driver must not
  // report that character again.
  for (std::uint16_t vk : {std::uint16_t{'A'}, std::uint16_t{'9'}, VK_SPACE, VK_RETURN,
                           VK_BACK, VK_TAB, VK_ESCAPE, VK_NUMPAD0, VK_DIVIDE,
                           std::uint16_t{sdl::VkOem1}, std::uint16_t{sdl::VkOem3},
                           std::uint16_t{sdl::VkOem4}, std::uint16_t{sdl::VkOem7}})
    EXPECT_TRUE(sdl::TranslationTypes(vk)) << vk;
  for (std::uint16_t vk : {VK_F1, VK_DELETE, VK_SHIFT, VK_LEFT, VK_KANA,
                           std::uint16_t{sdl::VkOem102}, std::uint16_t{0x6C}})
    EXPECT_FALSE(sdl::TranslationTypes(vk)) << vk;
}

TEST(SdlWindowId, ManagersIdsParseAndJunkIsRefused) {
  unsigned long xid = 0;
  EXPECT_TRUE(sdl::ParseWindowId("0x2c00007", xid));
  EXPECT_EQ(xid, 0x2c00007ul);
  EXPECT_TRUE(sdl::ParseWindowId("46137351", xid));
  EXPECT_EQ(xid, 46137351ul);
  for (const char* bad : {"", "0", "zz", "0x", "12ab", "-5", " 5", "0x1ffffffff", "5 "})
    EXPECT_FALSE(sdl::ParseWindowId(bad, xid)) << '"' << bad << '"';
}

TEST(SdlOptions, WhereTheScreenIsShown) {
  unsetenv("XSCREENSAVER_WINDOW");
  struct Case {
    std::vector<platform::HostOptions::DriverOption> options;
    bool saverSwitch;
    const char* env;
    bool windowed, root;
    const char* windowId;
  } cases[] = {
      {{}, true, nullptr, false, false, ""},               // the saver: full screen
      {{}, false, nullptr, true, false, ""},               // the configuration dialog: a window
      {{{"--windowed", {}}}, true, nullptr, true, false, ""},
      {{{"--window-id", "0x2a"}}, true, nullptr, false, false, "0x2a"},
      {{}, true, "0x2b", false, false, "0x2b"},            // the manager's window
      {{}, false, "0x2b", false, false, "0x2b"},           // also for the dialog
      {{{"--window-id", "7"}}, true, "0x2b", false, false, "7"},  // the option wins
      {{{"--root", {}}}, true, nullptr, false, true, ""},
      // -root under a manager (xsecurelock passes it) is the manager's window, as
      // xscreensaver's own programs take it.
      {{{"--root", {}}}, true, "0x2b", false, false, "0x2b"},
  };
  for (const Case& c : cases) {
    if (c.env) setenv("XSCREENSAVER_WINDOW", c.env, 1);
    platform::HostOptions o;
    o.driverOptions = c.options;
    o.saverSwitch = c.saverSwitch;
    sdl::Settings s;
    EXPECT_EQ(sdl::ReadOptions(o, s), "");
    EXPECT_EQ(s.windowed, c.windowed);
    EXPECT_EQ(s.root, c.root);
    EXPECT_EQ(s.windowId, c.windowId);
    unsetenv("XSCREENSAVER_WINDOW");
  }
  platform::HostOptions bad;
  bad.driverOptions = {{"--window-id", "zz"}};
  sdl::Settings s;
  EXPECT_NE(sdl::ReadOptions(bad, s).find("bad window id"), std::string::npos);
  bad.driverOptions = {{"--root", "1"}};
  EXPECT_NE(sdl::ReadOptions(bad, s).find("takes no value"), std::string::npos);
}

TEST(SdlRendererChoice, SoftwareRasterisersAreToldFromGraphicsCards) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                               "Mesa X11 swrast", "Google SwiftShader"})
    EXPECT_TRUE(sdl::SoftwareGlRenderer(software)) << software;
  for (const char* card : std::initializer_list<const char*>{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1660/PCIe/SSE2",
                           "virgl", "", nullptr})
    EXPECT_FALSE(sdl::SoftwareGlRenderer(card)) << (card ? card : "(null)");
}

// A batch of idle steps costs no sleep; what it skipped is slept before the next frame or
// while input is awaited, the platform's clock standing still meanwhile.
TEST(SdlPace, SkippedWaitsAreGivenBackBeforeAnythingShows) {
  for (const std::uint32_t start : {1000u, 0xFFFFFF00u}) {  // also across the clock's wrap
    sdl::Pace pace;
    std::uint32_t real = start;
    EXPECT_EQ(pace.Now(real), start);
    // Ten steps of 16 ms that drew nothing: the clock leaps, the real one stays.
    for (int i = 1; i <= 10; ++i) {
      EXPECT_TRUE(pace.SkipWait(real, pace.Now(real) + 16));
      EXPECT_EQ(pace.Now(real), start + 16u * i);
    }
    EXPECT_EQ(pace.Lead(), 160u);
    EXPECT_TRUE(pace.SkipWait(real, pace.Now(real) - 5));  // already past: nothing to skip
    EXPECT_EQ(pace.Lead(), 160u);
    // No further ahead than the limit: that wait is a real one.
    EXPECT_FALSE(pace.SkipWait(real, pace.Now(real) + sdl::Pace::kMaxLeadMs));
    // Giving it back: the platform's clock stands still until the real one caught up...
    const std::uint32_t shown = pace.Now(real);
    real += 100;
    pace.Ran(100);
    EXPECT_EQ(pace.Now(real), shown);
    // ...then runs with it.
    real += 100;
    pace.Ran(100);
    EXPECT_EQ(pace.Lead(), 0u);
    EXPECT_EQ(pace.Now(real), shown + 40);
    EXPECT_EQ(pace.Now(real), real);
  }
}

TEST(SdlPace, FramesOfInputTakenAheadShowAtOnceUntilTheLeadIsBack) {
  sdl::Pace pace;
  EXPECT_TRUE(pace.SkipWait(0, 160));
  // Input with no lead: nothing to show early.
  sdl::Pace still;
  still.InputTaken();
  EXPECT_FALSE(still.ShowAtOnce());
  EXPECT_FALSE(pace.ShowAtOnce());  // the slideshow's own frames wait for the lead
  pace.Ran(60);                     // a key comes 60 ms into giving it back
  pace.InputTaken();
  EXPECT_TRUE(pace.ShowAtOnce());
  pace.Ran(40);
  EXPECT_TRUE(pace.ShowAtOnce());
  pace.Ran(70);  // back: the next batch's frames wait again
  EXPECT_EQ(pace.Lead(), 0u);
  EXPECT_FALSE(pace.ShowAtOnce());
}

}  // namespace

#else

TEST(SdlDriver, NotBuilt) { GTEST_SKIP() << "built without the sdl driver"; }

#endif
