// The sdl driver's display-free parts: screen fitting, the key map, typed characters.
#include <gtest/gtest.h>

#if DOZAR_HAVE_SDL

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/driver/sdl/fit.h"
#include "platform/driver/sdl/keymap.h"
#include "platform/driver/sdl/renderer_choice.h"
#include "platform/driver/sdl/text_input.h"
#include "platform/driver/sdl/x11_window.h"

namespace sdl = platform::driver::sdl;

namespace {

struct FitCase {
  int outW, outH, screenW, screenH;
  int x, y, w, h;
};

TEST(SdlFit, WholeStepsCentredOrShrunkToFit) {
  const FitCase cases[] = {
      {640, 480, 640, 480, 0, 0, 640, 480},        // same size
      {1920, 1080, 640, 480, 320, 60, 1280, 960},  // twice, bars on all sides
      {1280, 1024, 640, 480, 0, 32, 1280, 960},    // twice, bars top and bottom
      {800, 600, 640, 480, 80, 60, 640, 480},      // 1.25 would fit: stays 1
      {3840, 2160, 320, 200, 320, 80, 3200, 2000},  // ten times
      {320, 240, 640, 480, 0, 0, 320, 240},        // smaller output: shrink
      {1000, 300, 640, 480, 300, 0, 400, 300},     // shrink to the short side
      {0, 0, 640, 480, 0, 0, 640, 480},            // no output size yet
  };
  for (const FitCase& c : cases) {
    const sdl::Fit fit = sdl::FitScreen(c.outW, c.outH, c.screenW, c.screenH);
    EXPECT_EQ(fit.x, c.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(fit.y, c.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(fit.w, c.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(fit.h, c.h) << c.outW << "x" << c.outH;
  }
}

TEST(SdlFit, PointerMapsBackToTheSamePixelAndBarsClampToTheEdge) {
  const int sizes[][4] = {{1920, 1080, 640, 480}, {640, 480, 640, 480}, {1000, 300, 640, 480},
                          {1366, 768, 320, 200}};
  for (const auto& s : sizes) {
    const sdl::Fit fit = sdl::FitScreen(s[0], s[1], s[2], s[3]);
    const int points[][2] = {{0, 0}, {s[2] - 1, s[3] - 1}, {s[2] / 2, s[3] / 2}, {1, s[3] - 2}};
    // A shrunken screen shares output pixels between screen pixels: no way back.
    const bool shrunk = fit.w < s[2];
    for (const auto& p : points) {
      if (shrunk) break;
      int ox = 0, oy = 0, sx = -1, sy = -1;
      sdl::ScreenToOutput(fit, s[2], s[3], p[0], p[1], ox, oy);
      sdl::OutputToScreen(fit, s[2], s[3], ox, oy, sx, sy);
      EXPECT_EQ(sx, p[0]) << s[0] << "x" << s[1];
      EXPECT_EQ(sy, p[1]) << s[0] << "x" << s[1];
    }
    int sx = 0, sy = 0;
    sdl::OutputToScreen(fit, s[2], s[3], -50, -50, sx, sy);  // left/top bar, off-window
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    sdl::OutputToScreen(fit, s[2], s[3], s[0] + 50, s[1] + 50, sx, sy);
    EXPECT_EQ(sx, s[2] - 1);
    EXPECT_EQ(sy, s[3] - 1);
  }
}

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

TEST(SdlTextInput, Utf8BecomesCodePage932CharactersAndTheRestIsDropped) {
  struct Case {
    std::string utf8;
    std::vector<std::uint16_t> chars;
  };
  const Case cases[] = {
      {"a", {'a'}},
      {"a\xE3\x81\x82", {'a', 0x82A0}},           // a, hiragana a
      {"\xEF\xBD\xB1", {0xB1}},                   // half-width katakana a: one byte
      {"\xE6\xBC\xA2\xE5\xAD\x97", {0x8ABF, 0x8E9A}},  // kanji
      {"?", {'?'}},                               // a real question mark stays
      {"x\xF0\x9F\x98\x80y", {'x', 'y'}},         // emoji: not in the code page
      {"\xC3\xA9", {}},                           // e-acute: not in the code page
      {"\t\x7F", {}},                             // control characters
      {"\xFF" "b", {'b'}},                        // broken byte skipped
      {"c\xE3\x81", {'c'}},                       // cut-off sequence
  };
  for (const Case& c : cases) EXPECT_EQ(sdl::Cp932Chars(c.utf8), c.chars) << c.utf8;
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

TEST(SdlRendererChoice, SoftwareRasterisersAreToldFromGraphicsCards) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                               "Mesa X11 swrast", "Google SwiftShader"})
    EXPECT_TRUE(sdl::SoftwareGlRenderer(software)) << software;
  for (const char* card : std::initializer_list<const char*>{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1660/PCIe/SSE2",
                           "virgl", "", nullptr})
    EXPECT_FALSE(sdl::SoftwareGlRenderer(card)) << (card ? card : "(null)");
}

}  // namespace

#else

TEST(SdlDriver, NotBuilt) { GTEST_SKIP() << "built without the sdl driver"; }

#endif
