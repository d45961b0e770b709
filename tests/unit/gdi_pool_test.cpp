// The surface pool swaps its big buffers for ones in large pages made on a thread: a
// surface taken from it draws and reads back the same whichever buffer it got.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace {

using platform::gdi::MakeSurface;
using platform::gdi::RecycleSurface;

struct PoolCase {
  bool palette;
  int width, height;  // big enough for large pages (16 MB or more)
};

class SurfacePoolTest : public ::testing::TestWithParam<PoolCase> {
 protected:
  void SetUp() override { platform::gdi::InitDisplay(640, 480, GetParam().palette); }
  void TearDown() override { platform::gdi::ResetGdi(); }
};

TEST_P(SurfacePoolTest, BigBuffersDrawTheSameBeforeAndAfterTheSwap) {
  const auto [palette, w, h] = GetParam();
  const std::uint32_t mask = palette ? 0xFF : 0xFFFFFF;
  for (int round = 0; round < 12; ++round) {
    // Two at once, as a transition's frame and source: the pool holds both.
    auto a = MakeSurface(w, h, true, (0x102030u + round) & mask);
    auto b = MakeSurface(w, h, false);
    ASSERT_TRUE(a && b);
    const std::uint32_t fill = (0x405060u + round) & mask;
    EXPECT_EQ(a->Get(0, 0), (0x102030u + round) & mask);
    EXPECT_EQ(a->Get(w - 1, h - 1), (0x102030u + round) & mask);
    b->Fill(platform::gdi::Rect{w / 2, 1, w, h}, fill);
    EXPECT_EQ(b->Get(w - 1, h - 1), fill);
    EXPECT_EQ(b->Get(w / 2, 1), fill);
    a->Fill(a->Bounds(), fill);
    EXPECT_EQ(a->Get(w / 3, h / 2), fill);
    RecycleSurface(std::move(a));
    RecycleSurface(std::move(b));
    // The pool left alone now and then, long enough for the thread to make a buffer
    // that the next recycle swaps in; otherwise recycled at once, as in a transition.
    if (round % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
}

TEST_P(SurfacePoolTest, ClearingThePoolWhileABufferIsBeingMade) {
  const auto [palette, w, h] = GetParam();
  auto a = MakeSurface(w, h, true, 1);
  ASSERT_TRUE(a);
  RecycleSurface(std::move(a));  // starts the thread
  platform::gdi::ClearSurfacePool();
  auto b = MakeSurface(w, h, false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Get(w - 1, h - 1), 0u);  // a fresh buffer starts black
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, SurfacePoolTest,
                         ::testing::Values(PoolCase{false, 3840, 2160}, PoolCase{true, 4096, 4096}),
                         [](const auto& info) { return info.param.palette ? "Palette" : "TrueColour"; });

}  // namespace
