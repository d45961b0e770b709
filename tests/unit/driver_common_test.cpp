// What every real driver shares: fitting the screen on the output, typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/driver/common/fit.h"
#include "platform/driver/common/text_input.h"
#include "platform/services.h"

namespace common = platform::driver::common;

namespace {

struct FitCase {
  int outW, outH, screenW, screenH;
  int x, y, w, h;
};

TEST(DriverFit, WholeStepsCentredOrShrunkToFit) {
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
    const common::Fit fit = common::FitScreen(c.outW, c.outH, c.screenW, c.screenH);
    EXPECT_EQ(fit.x, c.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(fit.y, c.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(fit.w, c.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(fit.h, c.h) << c.outW << "x" << c.outH;
  }
}

TEST(DriverFit, PointerMapsBackToTheSamePixelAndBarsClampToTheEdge) {
  const int sizes[][4] = {{1920, 1080, 640, 480}, {640, 480, 640, 480}, {1000, 300, 640, 480},
                          {1366, 768, 320, 200}};
  for (const auto& s : sizes) {
    const common::Fit fit = common::FitScreen(s[0], s[1], s[2], s[3]);
    const int points[][2] = {{0, 0}, {s[2] - 1, s[3] - 1}, {s[2] / 2, s[3] / 2}, {1, s[3] - 2}};
    // A shrunken screen shares output pixels between screen pixels: no way back.
    const bool shrunk = fit.w < s[2];
    for (const auto& p : points) {
      if (shrunk) break;
      int ox = 0, oy = 0, sx = -1, sy = -1;
      common::ScreenToOutput(fit, s[2], s[3], p[0], p[1], ox, oy);
      common::OutputToScreen(fit, s[2], s[3], ox, oy, sx, sy);
      EXPECT_EQ(sx, p[0]) << s[0] << "x" << s[1];
      EXPECT_EQ(sy, p[1]) << s[0] << "x" << s[1];
    }
    int sx = 0, sy = 0;
    common::OutputToScreen(fit, s[2], s[3], -50, -50, sx, sy);  // left/top bar, off-window
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    common::OutputToScreen(fit, s[2], s[3], s[0] + 50, s[1] + 50, sx, sy);
    EXPECT_EQ(sx, s[2] - 1);
    EXPECT_EQ(sy, s[3] - 1);
  }
}

TEST(DriverFit, EveryMonitorShowsTheScreenOnItsOwnAndNoneAcrossASeam) {
  using common::Fit;
  struct Case {
    std::vector<Fit> monitors;
    std::vector<Fit> fits;
  };
  const Case cases[] = {
      // Two side by side, the second smaller: each fitted by whole steps on its own.
      {{{0, 0, 1280, 1024}, {1280, 0, 1024, 768}}, {{0, 32, 1280, 960}, {1472, 144, 640, 480}}},
      // Mirrored outputs count once; a monitor smaller than the screen shrinks it.
      {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {0, 1024, 320, 240}},
       {{0, 32, 1280, 960}, {0, 1024, 320, 240}}},
      // One above the other, with an offset.
      {{{0, 0, 640, 480}, {100, 480, 1920, 1080}}, {{0, 0, 640, 480}, {420, 540, 1280, 960}}},
      // No monitors: the whole output.
      {{}, {{0, 60, 1920, 1440}}},
  };
  for (const Case& c : cases) {
    const std::vector<common::MonitorFit> monitorFits =
        common::FitScreenOnMonitors(c.monitors, 1920, 1560, 640, 480);
    std::vector<Fit> fits;
    for (const auto& f : monitorFits) fits.push_back(f.screen);
    ASSERT_EQ(fits.size(), c.fits.size());
    for (std::size_t i = 0; i < fits.size(); ++i) {
      EXPECT_EQ(fits[i].x, c.fits[i].x) << i;
      EXPECT_EQ(fits[i].y, c.fits[i].y) << i;
      EXPECT_EQ(fits[i].w, c.fits[i].w) << i;
      EXPECT_EQ(fits[i].h, c.fits[i].h) << i;
      // Inside its own monitor, so it never crosses into another.
      bool inside = c.monitors.empty();
      for (const Fit& m : c.monitors)
        inside |= fits[i].x >= m.x && fits[i].y >= m.y && fits[i].x + fits[i].w <= m.x + m.w &&
                  fits[i].y + fits[i].h <= m.y + m.h;
      EXPECT_TRUE(inside) << i;
    }
  }
  // The pointer belongs to the monitor it is over (bars included), or the nearest one.
  const auto two = common::FitScreenOnMonitors({{0, 0, 1280, 1024}, {1280, 0, 1024, 768}}, 0, 0,
                                               640, 480);
  EXPECT_EQ(common::MonitorAt(two, 10, 500), 0u);
  EXPECT_EQ(common::MonitorAt(two, 1300, 500), 1u);  // the left bar of the second
  EXPECT_EQ(common::MonitorAt(two, 1275, 5), 0u);
  EXPECT_EQ(common::MonitorAt(two, 2000, 1000), 1u);  // off both: the nearest
  EXPECT_EQ(common::MonitorAt({}, 5, 5), 0u);
}

TEST(DriverTextInput, Utf8BecomesCodePage932CharactersAndTheRestIsDropped) {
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
  for (const Case& c : cases) EXPECT_EQ(common::Cp932Chars(c.utf8, platform::DriverServices().utf8ToCp932), c.chars) << c.utf8;
}

}  // namespace
