// A surface whose whole fill is not yet written (rows held back whole or in part, as a
// new window's frame and the fills inside it leave them) against one written out at
// once: the same fills, pixels and glyph runs give the same pixels, read every way.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/surface.h"

namespace {

using platform::gdi::Rect;
using platform::gdi::Surface;

constexpr int kW = 40, kH = 12;
const std::array<std::uint32_t, 256> kLut = [] {
  std::array<std::uint32_t, 256> lut{};
  for (std::uint32_t i = 0; i < 256; ++i) lut[i] = i * 0x010203u;
  return lut;
}();

std::vector<std::uint32_t> Read(const Surface& s) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) s.ReadRow(0, y, kW, out.data() + static_cast<std::size_t>(y) * kW, kLut);
  return out;
}

// Glyph-like runs: row r has (r, r + 2) along it; columns 7 (rows 1 on) and 9 (the top
// half) are runs down.
struct Runs {
  std::vector<std::uint64_t> runs;
  std::size_t along = 0;
  Rect box;
  explicit Runs(int rows) : box{0, 0, std::max(rows + 1, 10), rows} {
    for (int r = 0; r < rows; ++r) runs.push_back(platform::gdi::PackRun({r, r, 2}));
    along = runs.size();
    runs.push_back(platform::gdi::PackRun({7, 1, rows - 1}));
    runs.push_back(platform::gdi::PackRun({9, 0, rows / 2}));
  }
  void Put(Surface& s, int x, int y, const Rect& clip, std::uint32_t pixel) const {
    s.PutRuns(x, y, runs.data(), along, runs.size() - along, box, clip, pixel);
  }
};

class SurfaceTest : public GdiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SurfaceTest, RowsHeldBackInPartReadAsRowsWrittenAtOnce) {
  platform::gdi::InitDisplay(64, 64, GetParam());
  const std::uint32_t mask = GetParam() ? 0xFFu : 0xFFFFFFu;
  for (int seed = 0; seed < 60; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::uint32_t fill = (0x123456u * static_cast<std::uint32_t>(seed + 1)) & mask;
    auto held = platform::gdi::MakeSurface(kW, kH, true, fill);
    auto written = platform::gdi::MakeSurface(kW, kH, true, fill);
    ASSERT_TRUE(held && written);
    written->Row(0);  // everything written out now
    // The frame of a window first, as a new window is painted, on every other seed.
    std::vector<Rect> frame;
    if (seed % 2) frame = {{0, 0, 1, kH}, {kW - 1, 0, kW, kH}, {0, 0, kW, 1}, {1, 1, 3, kH - 1}, {kW - 3, 1, kW - 1, kH - 1}};
    for (int step = 0; step < 24; ++step) {
      std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const std::uint32_t pixel = pick(4) == 0 ? fill : (random() & mask);
      if (static_cast<std::size_t>(step) < frame.size()) {
        held->Fill(frame[static_cast<std::size_t>(step)], pixel);
        written->Fill(frame[static_cast<std::size_t>(step)], pixel);
        what += " frame";
      } else if (const int kind = pick(6); kind < 3) {
        // A fill: a line, a column, a block, or whole rows.
        const int l = pick(kW), t = pick(kH);
        const int r = kind == 0 ? kW : l + 1 + pick(kW - l), b = t + 1 + pick(kH - t);
        held->Fill(Rect{kind == 0 ? 0 : l, t, r, b}, pixel);
        written->Fill(Rect{kind == 0 ? 0 : l, t, r, b}, pixel);
        what += " fill";
      } else if (kind == 3) {
        const int x = pick(kW), y = pick(kH);
        held->Put(x, y, pixel);
        written->Put(x, y, pixel);
        what += " pixel";
      } else if (kind == 4 && pick(2)) {
        // Rows of a few pixels each (a frame's side), against the same pixels put one by one.
        const int w = 1 + pick(5), l = pick(kW - w + 1), t = pick(kH), b = t + 1 + pick(kH - t);
        std::uint32_t side[5];
        for (std::uint32_t& p : side) p = random() & mask;
        held->FillRows(Rect{l, t, l + w, b}, side);
        for (int y = t; y < b; ++y)
          for (int x = l; x < l + w; ++x) written->Put(x, y, side[x - l]);
        what += " rows";
      } else {
        // Glyph runs clipped to columns [from, to) and rows [y + cut, y + rows) of the glyph.
        const int rows = 1 + pick(kH), y = pick(kH - rows + 1), x = pick(kW - 12), from = pick(4),
                  to = from + 1 + pick(8), cut = pick(rows);
        const Runs g(rows);
        const Rect clip{x + from, y + cut, x + to, y + rows};
        g.Put(*held, x, y, clip, pixel);
        g.Put(*written, x, y, clip, pixel);
        what += " runs";
      }
      ASSERT_EQ(Read(*held), Read(*written)) << what;
      const int x = pick(kW), y = pick(kH);
      ASSERT_EQ(held->Get(x, y), written->Get(x, y)) << what << " at " << x << "," << y;
    }
    // Written out, the rows in storage are the same too.
    const Surface& view = *held;
    view.PrepareRead(0, kH);
    for (int y = 0; y < kH; ++y)
      ASSERT_EQ(std::memcmp(held->Row(y), written->Row(y), static_cast<std::size_t>(kW) * held->bytesPerPixel), 0)
          << "seed " << seed << " row " << y;
    platform::gdi::RecycleSurface(std::move(held));
    platform::gdi::RecycleSurface(std::move(written));
  }
}

// Every width a fill takes its own way for (a frame's column, a band's, a mosaic block,
// a line) sets its rectangle and nothing next to it.
TEST_P(SurfaceTest, FillsSetTheirRectangleOnly) {
  platform::gdi::InitDisplay(64, 64, GetParam());
  const std::uint32_t mask = GetParam() ? 0xFFu : 0xFFFFFFu;
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto s = platform::gdi::MakeSurface(kW, kH, true, 0);
  ASSERT_TRUE(s);
  s->Row(0);
  std::vector<std::uint32_t> model(static_cast<std::size_t>(kW) * kH, 0);
  for (int step = 0; step < 200; ++step) {
    const int widths[] = {1, 2, 3, 16, 17, 1 + pick(kW - 1)};
    const int w = widths[pick(6)], l = pick(kW - w + 1), t = pick(kH), b = t + 1 + pick(kH - t);
    const std::uint32_t pixel = random() & mask, read = GetParam() ? kLut[pixel] : pixel;
    s->Fill(Rect{l, t, l + w, b}, pixel);
    for (int y = t; y < b; ++y)
      for (int x = l; x < l + w; ++x) model[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = read;
    ASSERT_EQ(Read(*s), model) << "step " << step << ": " << w << " wide at " << l << "," << t;
  }
  platform::gdi::RecycleSurface(std::move(s));
}

// Runs of every length along rows from 1 to 22 pixels (written a few pixels a store)
// and down columns from 1 to 12, clipped at either end at several places, some left of
// and above the origin: the same pixels as written one by one, and nothing beside them.
TEST_P(SurfaceTest, GlyphRunsOfEveryLengthWriteTheirPixelsOnly) {
  platform::gdi::InitDisplay(64, 64, GetParam());
  const std::uint32_t mask = GetParam() ? 0xFFu : 0xFFFFFFu;
  const std::uint32_t fill = 0x102030u & mask, pixel = 0xA5C3E7u & mask;
  // Row r: runs [0, r + 1) and [r + 3, 23) (lengths 1 to 12 and 20 down to 9); column 2c
  // for c < 6: rows [c, kH - c) and [0, c + 1). Seen from an origin 3 columns right of
  // and 1 row below the first column and row.
  struct Run {
    int first, end, at;  // columns along row `at`, or rows down column `at`
  };
  std::vector<Run> along, down;
  for (int r = 0; r < kH; ++r) along.insert(along.end(), {Run{0, r + 1, r}, Run{r + 3, 23, r}});
  for (int c = 0; c < 6; ++c) down.insert(down.end(), {Run{c, kH - c, 2 * c}, Run{0, c + 1, 2 * c}});
  std::vector<std::uint64_t> runs;
  for (const Run& run : along) runs.push_back(platform::gdi::PackRun({run.first - 3, run.at - 1, run.end - run.first}));
  for (const Run& run : down) runs.push_back(platform::gdi::PackRun({run.at - 3, run.first - 1, run.end - run.first}));
  const Rect box{-3, -1, 20, kH - 1};
  for (const int x : {0, 1, 3, 17})
    for (const int from : {0, 1, 2, 5})
      for (const int to : {4, 7, 13, 22, 23})
        for (const auto& [top, bottom] : {std::pair{0, kH}, std::pair{4, kH}, std::pair{2, 9}}) {
          auto drawn = platform::gdi::MakeSurface(kW, kH, true, fill);
          auto byPixel = platform::gdi::MakeSurface(kW, kH, true, fill);
          ASSERT_TRUE(drawn && byPixel);
          drawn->Row(0);
          drawn->PutRuns(x + 3, 1, runs.data(), along.size(), down.size(), box, Rect{x + from, top, x + to, bottom},
                         pixel);
          const auto put = [&](int c, int r) {
            if (c >= from && c < to && r >= top && r < bottom) byPixel->Put(x + c, r, pixel);
          };
          for (const Run& run : along)
            for (int c = run.first; c < run.end; ++c) put(c, run.at);
          for (const Run& run : down)
            for (int r = run.first; r < run.end; ++r) put(run.at, r);
          ASSERT_EQ(Read(*drawn), Read(*byPixel))
              << "x " << x << " from " << from << " to " << to << " rows " << top << " to " << bottom;
          platform::gdi::RecycleSurface(std::move(drawn));
          platform::gdi::RecycleSurface(std::move(byPixel));
        }
}

INSTANTIATE_TEST_SUITE_P(Displays, SurfaceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palette" : "TrueColour"; });

}  // namespace
