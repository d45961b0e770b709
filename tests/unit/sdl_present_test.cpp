// The sdl driver's present path on SDL's offscreen video driver: after any run of
// damage-limited presents the window shows exactly what a whole redraw of the last frame
// would, plain or scaled, through the window's surface and through a renderer.
#include <gtest/gtest.h>

#if DOZAR_HAVE_SDL

#include <SDL.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/driver/driver.h"
#include "platform/driver/common/fit.h"
#include "platform/driver/sdl/present.h"
#include "platform/driver/sdl/renderer_choice.h"

namespace sdl = platform::driver::sdl;
using platform::driver::Frame;
using platform::driver::Rect;
namespace common = platform::driver::common;

namespace {

class Offscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    sdl::ClosePresenter();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* Open(int w, int h) {
    window = SDL_CreateWindow("t", 0, 0, w, h, 0);
    return window;
  }
  SDL_Window* window = nullptr;
  // A window of the screen's size on the surface path, showing the screen filled anew.
  template <typename Screen>
  void Start(Screen& screen, std::mt19937& random) {
    ASSERT_TRUE(Open(screen.width, screen.height)) << SDL_GetError();
    ASSERT_TRUE(sdl::OpenPresenter(window, screen.width, screen.height, sdl::PresentPath::Surface));
    screen.Fill({0, 0, screen.width, screen.height}, random);
    sdl::PresentFrame(screen.AsFrame({}));
  }
};

// The screen as a frame: a wider buffer than the screen, as a view into a window's
// surface would be.
struct Screen {
  int width, height, stride;
  std::vector<std::uint32_t> pixels;
  Screen(int w, int h) : width(w), height(h), stride(w + 7), pixels(static_cast<std::size_t>(stride) * h) {}
  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * stride + x]; }
  void Fill(const Rect& r, std::mt19937& random) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) at(x, y) = random() & 0xFFFFFF;
  }
  Frame AsFrame(const std::vector<Rect>& damage) {
    Frame f;
    f.width = width;
    f.height = height;
    f.stride = stride;
    f.pixels = pixels.data();
    f.damage = damage;
    return f;
  }
};

// Where the window's pixels differ from a whole redraw of the screen on each monitor
// (nearest screen pixel under each output pixel's corner, black bars); "" when they do not.
std::string Mismatch(SDL_Window* window, Screen& screen, const std::vector<common::Fit>& monitors = {}) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return "no surface";
  const auto fits = common::FitScreenOnMonitors(monitors, s->w, s->h, screen.width, screen.height);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      std::uint32_t want = 0;
      for (const auto& [monitor, fit] : fits)
        if (x >= fit.x && x < fit.x + fit.w && y >= fit.y && y < fit.y + fit.h)
          want = screen.at(static_cast<int>(std::int64_t{x - fit.x} * screen.width / fit.w),
                           static_cast<int>(std::int64_t{y - fit.y} * screen.height / fit.h));
      std::uint8_t r, g, b;
      const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
      SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], s->format, &r, &g, &b);
      const std::uint32_t got = static_cast<std::uint32_t>(r) << 16 | g << 8 | b;
      if (got != want)
        return "output pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
               " instead of " + std::to_string(want);
    }
  return "";
}

// A run of presents: the whole screen, then damage at the corners, the edges, single
// pixels, a row and a column, then a frame that names no damage (all of it).
void PresentRun(SDL_Window* window, Screen& screen, const std::string& label,
                const std::vector<common::Fit>& monitors = {}) {
  std::mt19937 random(7);
  const int w = screen.width, h = screen.height;
  screen.Fill({0, 0, w, h}, random);
  sdl::PresentFrame(screen.AsFrame({}));
  ASSERT_EQ(Mismatch(window, screen, monitors), "") << label << ", first frame";
  const std::vector<std::vector<Rect>> steps = {
      {{0, 0, 5, 3}, {w - 4, h - 6, 4, 6}},
      {{w / 3, h / 3, w / 4, h / 5}},
      {{7, 9, 1, 1}, {w - 1, 0, 1, 1}, {0, h - 1, 1, 1}},
      {{0, h / 2, w, 1}, {w / 2, 0, 1, h}},
      {{1, 1, w - 2, h - 2}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (const Rect& r : steps[i]) screen.Fill(r, random);
    sdl::PresentFrame(screen.AsFrame(steps[i]));
    ASSERT_EQ(Mismatch(window, screen, monitors), "") << label << ", step " << i;
  }
  screen.Fill({0, 0, w, h}, random);
  sdl::PresentFrame(screen.AsFrame({}));
  ASSERT_EQ(Mismatch(window, screen, monitors), "") << label << ", whole again";
}

struct OutputCase {
  int outW, outH, screenW, screenH;
};
constexpr OutputCase kOutputs[] = {
    {64, 48, 64, 48},    // the same size
    {128, 96, 64, 48},   // twice, no bars
    {200, 110, 64, 48},  // twice, bars on all sides
    {195, 145, 64, 48},  // three times, odd bars
    {50, 30, 64, 48},    // shrunk
    {61, 47, 64, 48},    // shrunk by a little
};

TEST_F(Offscreen, DamagedPresentsMatchAWholeRedraw) {
  // SDL's software renderer draws onto the window's surface, where it can be read; it
  // scales only by whole steps the way a whole redraw does.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  for (sdl::PresentPath path : {sdl::PresentPath::Surface, sdl::PresentPath::Renderer}) {
    const bool surface = path == sdl::PresentPath::Surface;
    for (const OutputCase& c : kOutputs) {
      if (!surface && c.outW < 2 * c.screenW && c.outW != c.screenW) continue;
      SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
      ASSERT_TRUE(Open(c.outW, c.outH)) << SDL_GetError();
      ASSERT_TRUE(sdl::OpenPresenter(window, c.screenW, c.screenH, path)) << SDL_GetError();
      EXPECT_STREQ(sdl::PresenterName(), surface ? "surface" : "software");
      Screen screen(c.screenW, c.screenH);
      PresentRun(window, screen, surface ? "surface" : "renderer");
      sdl::ClosePresenter();
      SDL_DestroyWindow(window);
      window = nullptr;
    }
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
}

TEST_F(Offscreen, EveryMonitorShowsTheDamageOfTheScreenOnIt) {
  // Two monitors side by side, the second smaller and lower: each its own fit.
  const std::vector<common::Fit> monitors{{0, 0, 130, 100}, {130, 20, 70, 50}};
  ASSERT_TRUE(Open(200, 100));
  for (sdl::PresentPath path : {sdl::PresentPath::Surface, sdl::PresentPath::Renderer}) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_TRUE(sdl::OpenPresenter(window, 64, 48, path, monitors)) << SDL_GetError();
    Screen screen(64, 48);
    PresentRun(window, screen, path == sdl::PresentPath::Surface ? "surface" : "renderer", monitors);
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
}

TEST_F(Offscreen, AResizedWindowShowsTheSameScreenLaidOutAnew) {
  Screen screen(64, 48);
  std::mt19937 random(3);
  ASSERT_NO_FATAL_FAILURE(Start(screen, random));
  // Bigger with bars, then back: each time from what the window last showed, with no
  // new frame; then a damaged present on the new layout.
  for (const auto& size : {std::pair{150, 100}, std::pair{64, 48}, std::pair{192, 144}}) {
    SDL_SetWindowSize(window, size.first, size.second);
    sdl::OutputResized();
    ASSERT_EQ(Mismatch(window, screen), "") << size.first << "x" << size.second;
  }
  const std::vector<Rect> damage{{10, 10, 3, 3}};
  screen.Fill(damage[0], random);
  sdl::PresentFrame(screen.AsFrame(damage));
  EXPECT_EQ(Mismatch(window, screen), "");
}

// The borrower of the window's surface, as the graphics layer would be: it draws the
// screen in the lent buffer and, asked for it back, keeps the pixels and returns it.
struct Borrower {
  platform::driver::OutputBuffer buffer;
  bool holds = false;
  int reclaimed = 0;
  Screen* screen = nullptr;  // the screen as drawn, kept by the borrower's own means
} borrower;

void Reclaim() {
  ++borrower.reclaimed;
  borrower.holds = false;
  sdl::ReturnOutput();
}

// Draws the screen's rectangles into the lent buffer and presents them from there.
void PresentLent(Screen& screen, const std::vector<Rect>& damage) {
  for (const Rect& r : damage.empty() ? std::vector<Rect>{{0, 0, screen.width, screen.height}} : damage)
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        borrower.buffer.pixels[static_cast<std::size_t>(y) * borrower.buffer.stride + x] = screen.at(x, y);
  Frame f = screen.AsFrame(damage);
  f.pixels = borrower.buffer.pixels;
  f.stride = borrower.buffer.stride;
  sdl::PresentFrame(f);
}

TEST_F(Offscreen, TheSurfaceIsLentOnlyWhereItShowsTheScreenOneToOne) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  sdl::SetOutputReclaim(Reclaim);
  struct Case {
    const char* name;
    int outW, outH;
    sdl::PresentPath path;
    std::vector<common::Fit> monitors;
    bool lends;
  };
  const Case cases[] = {
      {"the same size", 64, 48, sdl::PresentPath::Surface, {}, true},
      {"scaled", 128, 96, sdl::PresentPath::Surface, {}, false},
      {"with bars", 70, 48, sdl::PresentPath::Surface, {}, false},
      {"shrunk", 50, 30, sdl::PresentPath::Surface, {}, false},
      {"through a renderer", 64, 48, sdl::PresentPath::Renderer, {}, false},
      {"on two monitors", 128, 48, sdl::PresentPath::Surface, {{0, 0, 64, 48}, {64, 0, 64, 48}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(c.outW, c.outH)) << SDL_GetError();
    ASSERT_TRUE(sdl::OpenPresenter(window, 64, 48, c.path, c.monitors)) << SDL_GetError();
    Screen screen(64, 48);
    std::mt19937 random(11);
    screen.Fill({0, 0, 64, 48}, random);
    sdl::PresentFrame(screen.AsFrame({}));
    borrower = Borrower{};
    ASSERT_EQ(sdl::LendOutput(borrower.buffer), c.lends);
    if (c.lends) {
      borrower.holds = true;
      EXPECT_EQ(borrower.buffer.width, 64);
      EXPECT_EQ(borrower.buffer.height, 48);
      PresentLent(screen, {});
      ASSERT_EQ(Mismatch(window, screen, c.monitors), "") << "lent, whole";
      for (const std::vector<Rect>& damage : {std::vector<Rect>{{3, 4, 5, 6}}, {{0, 47, 64, 1}, {63, 0, 1, 40}}}) {
        for (const Rect& r : damage) screen.Fill(r, random);
        PresentLent(screen, damage);
        ASSERT_EQ(Mismatch(window, screen, c.monitors), "") << "lent, damaged";
      }
      sdl::ReturnOutput();
      borrower.holds = false;
    }
    // Returned (or never lent): frames are copied in again.
    const std::vector<Rect> damage{{10, 10, 20, 5}};
    screen.Fill(damage[0], random);
    sdl::PresentFrame(screen.AsFrame(damage));
    EXPECT_EQ(Mismatch(window, screen, c.monitors), "") << "copied again";
    sdl::ClosePresenter();
    EXPECT_EQ(borrower.reclaimed, 0);
    SDL_DestroyWindow(window);
    window = nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
}

// Whatever replaces or frees the lent surface asks for it back first, and the window
// then shows the screen as the borrower last drew it.
TEST_F(Offscreen, ALentSurfaceIsReclaimedBeforeItIsReplaced) {
  sdl::SetOutputReclaim(Reclaim);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Screen screen(64, 48);
    std::mt19937 random(5);
    ASSERT_NO_FATAL_FAILURE(Start(screen, random));
    borrower = Borrower{};
    ASSERT_TRUE(sdl::LendOutput(borrower.buffer));
    borrower.holds = true;
    const std::vector<Rect> damage{{5, 5, 9, 9}};
    screen.Fill(damage[0], random);
    PresentLent(screen, damage);
    switch (k) {
      case 0:  // the window grows and says so: laid out anew from what it showed
        SDL_SetWindowSize(window, 128, 96);
        sdl::OutputResized();
        break;
      case 1:  // it grows and the next frame comes before the news
        SDL_SetWindowSize(window, 128, 96);
        screen.Fill(damage[0], random);
        PresentLent(screen, damage);
        break;
      case 2:  // it closes
        sdl::ClosePresenter();
        break;
    }
    EXPECT_EQ(borrower.reclaimed, 1);
    EXPECT_FALSE(borrower.holds);
    if (k != 2) {
      EXPECT_EQ(Mismatch(window, screen), "");
      // No longer lent (scaled now): copied from the borrower's own pixels.
      platform::driver::OutputBuffer again;
      EXPECT_FALSE(sdl::LendOutput(again));
      screen.Fill(damage[0], random);
      sdl::PresentFrame(screen.AsFrame(damage));
      EXPECT_EQ(Mismatch(window, screen), "");
    }
    sdl::ClosePresenter();
    EXPECT_EQ(borrower.reclaimed, 1);
    SDL_DestroyWindow(window);
    window = nullptr;
  }
}

TEST(SdlPresentPath, ChosenWithoutLoadingOpenGlWhereItCanOnlyBeSoftware) {
  struct Case {
    const char *renderDriver, *alwaysSoftware, *gallium;
    bool dri, foreign;
    sdl::PresentPath path;
  };
  using P = sdl::PresentPath;
  const Case cases[] = {
      {nullptr, nullptr, nullptr, true, false, P::Probe},         // a graphics card may be there
      {nullptr, nullptr, nullptr, false, false, P::Surface},      // no DRI: software only
      {nullptr, nullptr, nullptr, true, true, P::Surface},        // a manager's window
      {"", "", "", true, false, P::Probe},                        // set but empty: unset
      {nullptr, "1", nullptr, true, false, P::Surface},
      {nullptr, "true", nullptr, true, false, P::Surface},
      {nullptr, "0", nullptr, true, false, P::Probe},
      {nullptr, "false", nullptr, true, false, P::Probe},
      {nullptr, nullptr, "llvmpipe", true, false, P::Surface},
      {nullptr, nullptr, "radeonsi", true, false, P::Probe},
      {"opengl", nullptr, nullptr, false, false, P::Renderer},    // named: kept
      {"opengles2", "1", nullptr, true, true, P::Renderer},
      {"Software", nullptr, nullptr, true, false, P::Surface},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sdl::ChoosePresentPath(c.renderDriver, c.alwaysSoftware, c.gallium, c.dri, c.foreign), c.path)
        << (c.renderDriver ? c.renderDriver : "-") << " " << (c.alwaysSoftware ? c.alwaysSoftware : "-") << " "
        << (c.gallium ? c.gallium : "-") << " dri=" << c.dri << " foreign=" << c.foreign;
}

}  // namespace

#else

TEST(SdlPresent, NotBuilt) { GTEST_SKIP() << "built without the sdl driver"; }

#endif
