// Pages of a big fresh buffer asked for ahead on a helper thread: they come to be
// present, what the buffer holds stays as it was, and a buffer freed meanwhile, or a
// picture drawn while it happens, comes to no harm.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/prefault.h"

namespace {

using platform::gdi::kPrefaultBytes;

TEST(PrefaultTest, PagesComeToBePresentAndKeepTheirContents) {
  const std::size_t bytes = 2 * kPrefaultBytes;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = 0x5A;
  b[bytes / 2 + 17] = 0xA5;
  platform::gdi::PrefaultSoon(b, bytes);
  platform::gdi::WaitForPrefault();
  std::vector<unsigned char> present(bytes / page);
  ASSERT_EQ(mincore(p, bytes, present.data()), 0);
  std::size_t count = 0;
  for (unsigned char c : present) count += c & 1;
  EXPECT_EQ(count, present.size());
  EXPECT_EQ(b[0], 0x5A);
  EXPECT_EQ(b[bytes / 2 + 17], 0xA5);
  EXPECT_EQ(b[bytes - 1], 0);
  munmap(p, bytes);
}

TEST(PrefaultTest, ABufferFreedMeanwhileAndSmallOnesAreLeftAlone) {
  for (int i = 0; i < 8; ++i) {
    auto buffer = std::make_unique<std::uint8_t[]>(kPrefaultBytes * 3);
    platform::gdi::PrefaultSoon(buffer.get(), kPrefaultBytes * 3);
    buffer.reset();
  }
  platform::gdi::PrefaultSoon(nullptr, kPrefaultBytes);
  std::uint8_t small[64] = {1};
  platform::gdi::PrefaultSoon(small, sizeof small);
  platform::gdi::WaitForPrefault();
  platform::gdi::StopPrefault();
  EXPECT_EQ(small[0], 1);
}

// A big bitmap filled whole, then drawn on a few rows at a time (a tiles frame): its
// pages are asked for while it is drawn on, and every pixel is what was drawn.
TEST_F(GdiTest, ABigFrameDrawnOnAFewRowsAtATimeShowsWhatWasDrawn) {
  const int w = 1400, h = 900;
  MemSurface frame(w, h, RGB(0, 0, 0));
  for (int y = 0; y < h; y += 8) frame.Fill(3, y, 9, y + 2, RGB(200, 100, 50));
  platform::gdi::WaitForPrefault();
  for (int y = 0; y < h; y += 7)
    for (int x : {0, 3, 8, 9, w - 1}) {
      const bool drawn = x >= 3 && x < 9 && y % 8 < 2;
      ASSERT_EQ(GetPixel(frame.dc, x, y), drawn ? RGB(200, 100, 50) : RGB(0, 0, 0)) << x << "," << y;
    }
}

}  // namespace
