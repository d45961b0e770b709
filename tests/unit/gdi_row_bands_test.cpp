// Big passes split into bands of rows on several threads: every row done once, the
// call back only when all are, and a big picture not yet converted comes out the same
// through the banded conversion as through the plain one, whichever way it is read.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/row_bands.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_surface.h"

namespace {

using platform::gdi::ForEachBand;

// The cores this test may run on: one alone gets no helpers.
int CoresAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

TEST(RowBandsTest, EveryRowOnceAndAllDoneOnReturn) {
  struct Case {
    int rows;
    std::size_t pixelsPerRow;
  };
  const Case cases[] = {{0, 3840}, {1, 3840}, {7, 1 << 20}, {100, 1}, {2160, 3840}, {1081, 1920}, {3000, 1000}};
  for (int round = 0; round < 50; ++round)
    for (const Case& c : cases) {
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.rows));
      ForEachBand(c.rows, c.pixelsPerRow, [&](int top, int bottom) {
        ASSERT_LE(0, top);
        ASSERT_LT(top, bottom);
        ASSERT_LE(bottom, c.rows);
        for (int y = top; y < bottom; ++y) seen[static_cast<std::size_t>(y)].fetch_add(1);
      });
      for (int y = 0; y < c.rows; ++y)
        ASSERT_EQ(seen[static_cast<std::size_t>(y)].load(), 1) << c.rows << " rows of " << c.pixelsPerRow << ", row " << y;
    }
}

TEST(RowBandsTest, APassInsideABandRunsOnItsOwn) {
  std::vector<std::atomic<int>> seen(2160 * 4);
  ForEachBand(2160, 3840, [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      ForEachBand(4, 1 << 20, [&](int t, int b) {
        for (int k = t; k < b; ++k) seen[static_cast<std::size_t>(4 * y + k)].fetch_add(1);
      });
  });
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << i;
}

TEST(RowBandsTest, HelpersEndWithTheGraphicsLayerAndComeBackWhenNeeded) {
  std::atomic<int> rows{0};
  const auto count = [&](int top, int bottom) { rows += bottom - top; };
  ForEachBand(2160, 3840, count);
  platform::gdi::ResetGdi();
  EXPECT_EQ(platform::gdi::BandHelperCount(), 0);
  ForEachBand(2160, 3840, count);
  platform::gdi::StopBandHelpers();
  EXPECT_EQ(platform::gdi::BandHelperCount(), 0);
  EXPECT_EQ(rows.load(), 2 * 2160);
}

TEST(RowBandsTest, HelperThreadsTakeNoSignals) {
  sigset_t mine, theirs;
  pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  platform::gdi::StartHelperThread([&] { pthread_sigmask(SIG_SETMASK, nullptr, &theirs); }).join();
  for (int s : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(sigismember(&theirs, s), 1) << s;
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&mine, SIGTERM));
}

// Large enough that a whole copy of it goes in bands; an odd width, so a 4-bit row
// ends in half a byte.
constexpr int kW = 1301, kH = 861;

struct Dib {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> rows;
  explicit Dib(int bits) {
    SetDibInfo(info, kW, kH, bits, 0, 3);
    rows.resize(DibStride(kW, bits) * kH);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
  }
  // Scan lines [start, start + lines) onto the bitmap; the whole DIB is kept unconverted.
  void Set(HBITMAP bitmap, UINT start, UINT lines) const {
    const std::size_t stride = rows.size() / kH;
    HDC dc = GetDC(0);
    SetDIBits(dc, bitmap, start, lines, rows.data() + stride * start, reinterpret_cast<const BITMAPINFO*>(info.data()),
              DIB_RGB_COLORS);
    ReleaseDC(0, dc);
  }
};

const platform::gdi::Surface& Of(HBITMAP b) { return *platform::gdi::LookupBitmap(b)->surface; }

// The first row and column where two surfaces differ over [0, w) x [0, h), or "".
std::string Difference(const platform::gdi::Surface& a, int ax, int ay, const platform::gdi::Surface& b, int w, int h) {
  const auto bpp = static_cast<std::size_t>(a.bytesPerPixel);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* p = a.Row(ay + y) + bpp * static_cast<std::size_t>(ax);
    const std::uint8_t* q = b.Row(y);
    if (std::memcmp(p, q, bpp * static_cast<std::size_t>(w)) == 0) continue;
    int x = 0;
    while (std::memcmp(p + bpp * static_cast<std::size_t>(x), q + bpp * static_cast<std::size_t>(x), bpp) == 0) ++x;
    return "row " + std::to_string(y) + ", column " + std::to_string(x);
  }
  return "";
}

class BandedPictureTest : public GdiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BandedPictureTest, ABigPictureConvertsAsThePlainPathDoes) {
  platform::gdi::InitDisplay(kW + 20, kH + 20, GetParam());
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BandedPictureTest";
  RegisterClass(&wc);
  for (int bits : {8, 4}) {
    SCOPED_TRACE(std::to_string(bits) + "-bit picture");
    const Dib dib(bits);
    // The reference: scan lines set in two calls, converted at once, row by row.
    MemSurface reference(kW, kH);
    dib.Set(reference.bitmap, 0, kH / 2);
    dib.Set(reference.bitmap, kH / 2, kH - kH / 2);
    {
      // Onto a window whole: converted straight into the window's pixels.
      MemSurface picture(kW, kH);
      dib.Set(picture.bitmap, 0, kH);
      HWND window = CreateWindowEx(0, "BandedPictureTest", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
      HDC dc = GetDC(window);
      BitBlt(dc, 0, 0, kW, kH, picture.dc, 0, 0, SRCCOPY);
      ReleaseDC(window, dc);
      EXPECT_EQ(Difference(*platform::gdi::WindowSurface(window), 0, 0, Of(reference.bitmap), kW, kH), "") << "window";
      if (CoresAllowed() > 1) {
        EXPECT_GT(platform::gdi::BandHelperCount(), 0);
      }
      DestroyWindow(window);
    }
    {
      // Part of it from an odd column onto another bitmap.
      MemSurface picture(kW, kH), to(kW, kH);
      dib.Set(picture.bitmap, 0, kH);
      BitBlt(to.dc, 0, 0, kW - 1, kH - 2, picture.dc, 1, 1, SRCCOPY);
      MemSurface shifted(kW - 1, kH - 2);
      BitBlt(shifted.dc, 0, 0, kW - 1, kH - 2, reference.dc, 1, 1, SRCCOPY);
      EXPECT_EQ(Difference(Of(to.bitmap), 0, 0, Of(shifted.bitmap), kW - 1, kH - 2), "") << "part";
    }
    {
      // Drawn on: the whole picture made real in its own storage first.
      MemSurface picture(kW, kH);
      dib.Set(picture.bitmap, 0, kH);
      picture.Fill(5, 6, 7, 8, RGB(1, 2, 3));
      reference.Fill(5, 6, 7, 8, RGB(1, 2, 3));
      EXPECT_EQ(Difference(Of(picture.bitmap), 0, 0, Of(reference.bitmap), kW, kH), "") << "drawn on";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, BandedPictureTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palette" : "TrueColour"; });

// The slideshow's tiles and mosaic frames of a big picture, written out in bands (into
// a window, into a lent buffer, into their own rows when read), against the same frame
// drawn through the general path, which writes each cell and block as it comes.
class BandedFrameTest : public GdiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BandedFrameTest, TilesAndMosaicFramesComeOutAsDrawnCellByCell) {
  platform::gdi::InitDisplay(kW, kH, GetParam());
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BandedFrameTest";
  RegisterClass(&wc);
  struct Frame {
    bool tiles;
    int edge;  // of the cells or blocks
  };
  const Frame frames[] = {{true, 1}, {true, 3}, {true, 7}, {true, 9}, {false, 7}, {false, 64}};
  enum class Into { OwnRows, Window, LentWindow };
  for (int bits : {8, 4})
    for (const Frame& f : frames)
      for (Into into : {Into::OwnRows, Into::Window, Into::LentWindow}) {
        if (into == Into::LentWindow && GetParam()) continue;  // only true colour lends
        SCOPED_TRACE(std::to_string(bits) + "-bit picture, " + (f.tiles ? "tiles of " : "mosaic of ") +
                     std::to_string(f.edge) + ", " +
                     (into == Into::OwnRows ? "its own rows" : into == Into::Window ? "a window" : "a lent window"));
        const Dib dib(bits);
        // Each from a picture of its own: the general path makes its picture real.
        MemSurface picture(kW, kH), generalPicture(kW, kH), frame(kW, kH), reference(kW, kH, RGB(9, 9, 9));
        dib.Set(picture.bitmap, 0, kH);
        dib.Set(generalPicture.bitmap, 0, kH);
        const auto draw = [&](HDC to, bool general) {
          const auto copy = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
            if (general)
              platform::gdi::GeneralBlit(to, x, y, w, h, generalPicture.dc, sx, sy, sw, sh, SRCCOPY);
            else if (sw == w)
              BitBlt(to, x, y, w, h, picture.dc, sx, sy, SRCCOPY);
            else
              StretchBlt(to, x, y, w, h, picture.dc, sx, sy, sw, sh, SRCCOPY);
          };
          RECT all{0, 0, kW, kH};
          if (f.tiles) {
            FillRect(to, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            for (int y = 0; y < kH; y += 8)
              for (int x = 0; x < kW; x += 8) copy(x, y, f.edge, f.edge, x, y, f.edge, f.edge);
            return;
          }
          for (int y = 0; y < kH; y += f.edge)
            for (int x = 0; x < kW; x += f.edge) {
              const int bw = std::min(f.edge, kW - x), bh = std::min(f.edge, kH - y);
              copy(x, y, bw, bh, x + bw / 2, y + bh / 2, 1, 1);
            }
        };
        draw(reference.dc, true);
        draw(frame.dc, false);
        if (into == Into::OwnRows) {
          EXPECT_EQ(Difference(Of(frame.bitmap), 0, 0, Of(reference.bitmap), kW, kH), "");
          continue;
        }
        HWND window = CreateWindowEx(0, "BandedFrameTest", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
        platform::gdi::Surface& shown = *platform::gdi::WindowSurface(window);
        std::vector<std::uint32_t> lent(static_cast<std::size_t>(kW) * kH, 0xABCDEFu);
        if (into == Into::LentWindow) shown.Lend(lent.data(), 4 * static_cast<std::size_t>(kW));
        HDC dc = GetDC(window);
        BitBlt(dc, 0, 0, kW, kH, frame.dc, 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
        EXPECT_EQ(Difference(shown, 0, 0, Of(reference.bitmap), kW, kH), "");
        if (into == Into::LentWindow) {
          EXPECT_EQ(shown.ReadableRow(0), lent.data());
          shown.EndLoan(false);
        }
        EXPECT_EQ(Difference(Of(frame.bitmap), 0, 0, Of(reference.bitmap), kW, kH), "") << "the frame itself after";
        DestroyWindow(window);
      }
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, BandedFrameTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palette" : "TrueColour"; });

}  // namespace
