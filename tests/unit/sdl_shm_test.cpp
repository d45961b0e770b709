// The sdl driver's present on a real X server (tests/display/run-xvfb-test runs this
// under Xvfb, with MIT-SHM and without): frames drawn in the lent buffer and shown
// damage by damage leave the window with exactly the pixels of the last frame, whether
// our shared buffer or SDL's window surface is what is lent. Skipped without an X
// display. DOZAR_EXPECT_SHM=1 or 0 says which of the two the server must give.
#include <gtest/gtest.h>

#if DOZAR_HAVE_SDL

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/driver/driver.h"
#include "platform/driver/sdl/present.h"
#include "platform/driver/sdl/renderer_choice.h"
#include "platform/driver/sdl/x11_shm.h"

namespace sdl = platform::driver::sdl;
using platform::driver::Frame;
using platform::driver::OutputBuffer;
using platform::driver::Rect;

namespace {

int reclaims = 0;
void Reclaim() {
  ++reclaims;
  sdl::ReturnOutput();
}

class RealDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no X display: " << SDL_GetError();
    started = true;
  }
  void TearDown() override {
    sdl::ClosePresenter();
    if (window) SDL_DestroyWindow(window);
    if (started) SDL_Quit();
  }
  // A shown window of w x h at the top left, with the presenter open on it.
  void Open(int w, int h) {
    window = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_BORDERLESS);
    ASSERT_TRUE(window) << SDL_GetError();
    sdl::SetOutputReclaim(Reclaim);
    ASSERT_TRUE(sdl::OpenPresenter(window, w, h, sdl::PresentPath::Surface)) << SDL_GetError();
    for (int i = 0; i < 20; ++i) {
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  }
  // The window's pixels as the X server holds them; empty when they cannot be read.
  std::vector<std::uint32_t> WindowPixels(int w, int h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
  }
  SDL_Window* window = nullptr;
  bool started = false;
};

TEST_F(RealDisplay, FramesDrawnInTheLentBufferShowExactlyDamageByDamage) {
  constexpr int w = 96, h = 64;
  Open(w, h);
  OutputBuffer buffer;
  ASSERT_TRUE(sdl::LendOutput(buffer));
  ASSERT_EQ(buffer.width, w);
  ASSERT_EQ(buffer.height, h);
  if (const char* expect = std::getenv("DOZAR_EXPECT_SHM"); expect && *expect) {
    EXPECT_EQ(sdl::ShmIsOpen(), expect[0] == '1') << "which buffer the window lends";
  }
  std::mt19937 random(7);
  auto fill = [&](const Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        buffer.pixels[static_cast<std::size_t>(y) * buffer.stride + x] = random() & 0xFFFFFF;
  };
  Frame frame;
  frame.width = w;
  frame.height = h;
  frame.stride = buffer.stride;
  frame.pixels = buffer.pixels;
  fill({0, 0, w, h});
  sdl::PresentFrame(frame);  // the whole frame first
  for (int round = 0; round < 6; ++round) {
    // Before drawing again the platform waits, as the driver's table asks.
    sdl::AwaitOutput();
    const int x = static_cast<int>(random() % w), y = static_cast<int>(random() % h);
    const std::vector<Rect> damage{
        Rect{x, y, 1 + static_cast<int>(random() % (w - x)), 1 + static_cast<int>(random() % (h - y))}};
    fill(damage[0]);
    frame.damage = damage;
    sdl::PresentFrame(frame);
    sdl::AwaitOutput();
    const std::vector<std::uint32_t> shown = WindowPixels(w, h);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(w) * h);
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differ += shown[static_cast<std::size_t>(y) * w + x] != buffer.pixels[static_cast<std::size_t>(y) * buffer.stride + x];
    EXPECT_EQ(differ, 0) << "round " << round;
  }
  sdl::ReturnOutput();
}

TEST_F(RealDisplay, AWindowThatDoesNotShowTheScreenOneToOneLendsNothing) {
  // The screen scaled into a larger window: SDL's surface, drawn by the driver.
  window = SDL_CreateWindow("t", 0, 0, 128, 96, SDL_WINDOW_BORDERLESS);
  ASSERT_TRUE(window) << SDL_GetError();
  sdl::SetOutputReclaim(Reclaim);
  ASSERT_TRUE(sdl::OpenPresenter(window, 64, 48, sdl::PresentPath::Surface));
  OutputBuffer buffer;
  EXPECT_FALSE(sdl::LendOutput(buffer));
  EXPECT_FALSE(sdl::ShmIsOpen());
}

}  // namespace

#else
TEST(SdlShm, NotBuilt) { GTEST_SKIP() << "built without the sdl driver"; }
#endif
