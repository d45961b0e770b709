// The fast ways of BitBlt and StretchBlt against the general path: every case is set
// up twice, drawn once through the public call (fast ways first) and once through the
// general path, and every pixel of both surfaces is compared, then again after both
// sides are drawn on (a buffer handed over must part cleanly, a lent one must keep what
// was drawn in it). A table of source state x destination state x shape x clip, on both
// displays.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/window_surface.h"

namespace {

constexpr int kW = 24, kH = 20;

// How a surface holds its pixels before the copy.
enum class State {
  Real, LazyFill, LazyWithRows, LazyWithHoles, Picture8, Picture4, LentAway, Borrowed,
  TilesFrame, TilesWhole, TilesPart, MosaicFrame
};
const char* Name(State s) {
  switch (s) {
    case State::Real: return "real";
    case State::LazyFill: return "fill not yet written";
    case State::LazyWithRows: return "fill with rows written";
    case State::LazyWithHoles: return "fill with rows written in part";
    case State::Picture8: return "8-bit picture not yet converted";
    case State::Picture4: return "4-bit picture not yet converted";
    case State::LentAway: return "buffer lent to a twin";
    case State::Borrowed: return "holding a twin's buffer";
    case State::TilesFrame: return "a tiles frame of 3-pixel cells";
    case State::TilesWhole: return "a tiles frame of 9-pixel cells";
    case State::TilesPart: return "a tiles frame with only its first cells";
    case State::MosaicFrame: return "a mosaic frame of 7-pixel blocks";
  }
  return "?";
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  RECT rc{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
          static_cast<std::int16_t>(b)};
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

struct Bitmap {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  void Make(int w, int h) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
    Fill(dc, 0, 0, w, h, RGB(0, 0, 0));  // a recycled buffer's contents are undefined
  }
  void Free() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

// A DIB of the surface's size whose every pixel differs from its neighbours.
void SetPicture(HBITMAP bitmap, int bits, int seed) {
  std::vector<std::uint8_t> info;
  SetDibInfo(info, kW, kH, bits, seed);
  std::vector<std::uint8_t> rows(DibStride(kW, bits) * kH);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 7 + seed);
  HDC dc = GetDC(0);
  SetDIBits(dc, bitmap, 0, kH, rows.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(0, dc);
}

// Cells or blocks from a picture in `spare`, as the slideshow's frames are drawn: through
// the public calls (whose fast ways hold them back, see fast_copy.h) or, for the
// reference, through the general path, which writes every one at once.
void DrawFrame(Bitmap& b, Bitmap& spare, State s, int seed, bool general) {
  SetPicture(spare.bitmap, seed % 2 ? 4 : 8, seed);
  auto copy = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
    if (general)
      platform::gdi::GeneralBlit(b.dc, x, y, w, h, spare.dc, sx, sy, sw, sh, SRCCOPY);
    else if (sw == w && sh == h)
      BitBlt(b.dc, x, y, w, h, spare.dc, sx, sy, SRCCOPY);
    else
      StretchBlt(b.dc, x, y, w, h, spare.dc, sx, sy, sw, sh, SRCCOPY);
  };
  if (s == State::MosaicFrame) {
    Fill(b.dc, 0, 0, kW, kH, RGB(5, 6, 7));
    Fill(b.dc, 2, 2, 5, 5, RGB(70, 6, 7));  // what the blocks cover must not show
    for (int y = 0; y < kH; y += 7)
      for (int x = 0; x < kW; x += 7) {
        const int bw = std::min(7, kW - x), bh = std::min(7, kH - y);
        copy(x, y, bw, bh, x + bw / 2, y + bh / 2, 1, 1);
      }
    return;
  }
  Fill(b.dc, 0, 0, kW, kH, RGB(0, 0, 0));
  const int k = s == State::TilesWhole ? 9 : 3;
  int cells = s == State::TilesPart ? 4 : 1000;
  for (int y = 0; y < kH && cells > 0; y += 8)
    for (int x = 0; x < kW && cells > 0; x += 8, --cells) copy(x, y, k, k, x, y, k, k);
}

// Puts b into state s (seed varies the colours); `spare` is a bitmap of the same size
// that the twin states trade buffers with, or that the frames take their picture from.
// general: the reference way, where nothing is held back.
void Prepare(Bitmap& b, Bitmap& spare, State s, int seed, bool general) {
  const COLORREF base = RGB(40 + seed, 80, 120);
  switch (s) {
    case State::Real:
      Fill(b.dc, 0, 0, kW, kH, base);
      for (int y = 0; y < kH; y += 3) Fill(b.dc, y % 5, y, kW - 2, y + 2, RGB(seed * 9, y * 10, 200));
      break;
    case State::LazyFill: Fill(b.dc, 0, 0, kW, kH, base); break;
    case State::LazyWithRows:
      Fill(b.dc, 0, 0, kW, kH, base);
      Fill(b.dc, 3, 4, 9, 7, RGB(250, seed, 0));
      Fill(b.dc, 0, 12, kW, 13, RGB(0, 250, seed));
      break;
    case State::LazyWithHoles:
      // A frame's columns and fills between them leave the fill in the middle of rows.
      Fill(b.dc, 0, 0, kW, kH, base);
      Fill(b.dc, 0, 2, 1, kH, RGB(250, seed, 0));
      Fill(b.dc, kW - 2, 0, kW, kH - 3, RGB(0, 250, seed));
      Fill(b.dc, 10, 5, 13, 9, RGB(seed, 0, 250));
      SetPixel(b.dc, 4, 15, RGB(9, seed, 9));
      break;
    case State::Picture8: SetPicture(b.bitmap, 8, seed); break;
    case State::Picture4: SetPicture(b.bitmap, 4, seed); break;
    case State::LentAway:
      // b's pixels go whole to spare, which keeps them; b holds them through it.
      Prepare(b, spare, State::LazyWithRows, seed, general);
      Fill(spare.dc, 0, 0, kW, kH, RGB(1, 2, 3));
      BitBlt(spare.dc, 0, 0, kW, kH, b.dc, 0, 0, SRCCOPY);
      break;
    case State::Borrowed:
      Prepare(spare, b, State::LazyWithRows, seed + 1, general);
      Fill(b.dc, 0, 0, kW, kH, RGB(9, 9, 9));
      BitBlt(b.dc, 0, 0, kW, kH, spare.dc, 0, 0, SRCCOPY);
      break;
    case State::TilesFrame:
    case State::TilesWhole:
    case State::TilesPart:
    case State::MosaicFrame: DrawFrame(b, spare, s, seed, general); break;
  }
}

struct Shape {
  const char* name;
  int x, y, w, h, sx, sy, sw, sh;
};
const Shape kShapes[] = {
    {"a 3x3 cell", 4, 5, 3, 3, 6, 2, 3, 3},
    {"an 8x8 cell", 8, 8, 8, 8, 8, 8, 8, 8},
    {"a 9x9 cell from an odd column", 9, 8, 9, 9, 9, 8, 9, 9},
    {"a wide band", 0, 6, kW, 5, 0, 3, kW, 5},
    {"the whole surface", 0, 0, kW, kH, 0, 0, kW, kH},
    {"past the destination's edge", 18, 15, 10, 10, 2, 2, 10, 10},
    {"past the source's edge", 2, 2, 10, 10, 18, 14, 10, 10},
    {"from negative coordinates", -3, -2, 9, 8, -4, 1, 9, 8},
    {"a block of one pixel", 8, 8, 8, 8, 11, 3, 1, 1},
    {"a block of one pixel over the edge", 20, 17, 8, 8, 0, 19, 1, 1},
    {"a one-pixel block of a pixel outside", 2, 2, 4, 4, 30, 3, 1, 1},
    {"a stretch", 1, 1, 20, 16, 2, 2, 10, 8},
    {"an empty one", 3, 3, 0, 5, 3, 3, 0, 5},
};

enum class Clip { None, DestinationClip, WindowOrigin, Window, LentWindow };
const char* Name(Clip c) {
  switch (c) {
    case Clip::None: return "plain DCs";
    case Clip::DestinationClip: return "a clip on the destination";
    case Clip::WindowOrigin: return "an origin on the source";
    case Clip::Window: return "onto a window";
    case Clip::LentWindow: return "onto a window drawing in a lent buffer";
  }
  return "?";
}

std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
  return out;
}

class FastCopyTest : public GdiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FastCopyTest, EveryFastWayMatchesTheGeneralPath) {
  platform::gdi::InitDisplay(64, 64, GetParam());
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GdiFastCopyTest";
  RegisterClass(&wc);
  const State states[] = {State::Real,       State::LazyFill,   State::LazyWithRows, State::LazyWithHoles, State::Picture8,
                          State::Picture4,   State::LentAway,   State::Borrowed,     State::TilesFrame,
                          State::TilesWhole, State::TilesPart,  State::MosaicFrame};
  int cases = 0;
  for (State from : states)
    for (State to : states)
      for (const Shape& shape : kShapes)
        for (Clip clip : {Clip::None, Clip::DestinationClip, Clip::WindowOrigin, Clip::Window, Clip::LentWindow}) {
          const bool onWindow = clip == Clip::Window || clip == Clip::LentWindow;
          // A window's surface never holds a picture not yet converted; only true colour
          // draws in a lent buffer.
          if (onWindow && (to == State::Picture8 || to == State::Picture4)) continue;
          if (clip == Clip::LentWindow && GetParam()) continue;
          const std::string what = std::string(Name(from)) + " onto " + Name(to) + ", " + shape.name + ", " + Name(clip);
          std::vector<COLORREF> result[2][4];
          BOOL ok[2];
          for (int way = 0; way < 2; ++way) {
            Bitmap src, dst, srcSpare, dstSpare;
            src.Make(kW, kH);
            HWND window = 0;
            // Rows as far apart as the surface's own: nothing tells the two apart.
            std::vector<std::uint32_t> lent(static_cast<std::size_t>(kW) * kH, 0xABCDEFu);
            platform::gdi::Surface* lentTo = nullptr;
            if (onWindow) {
              window = CreateWindowEx(0, "GdiFastCopyTest", "", WS_POPUP | WS_VISIBLE, 5, 7, kW, kH, 0, 0, 0, nullptr);
              dst.dc = GetDC(window);
              if (clip == Clip::LentWindow) {
                lentTo = platform::gdi::WindowSurface(window);
                lentTo->Lend(lent.data(), 4 * kW);
              }
            } else {
              dst.Make(kW, kH);
            }
            srcSpare.Make(kW, kH);
            dstSpare.Make(kW, kH);
            Prepare(src, srcSpare, from, 1, way == 1);
            Prepare(dst, dstSpare, to, 2, way == 1);
            if (clip == Clip::DestinationClip) IntersectClipRect(dst.dc, 2, 3, 17, 14);
            if (clip == Clip::WindowOrigin) SetWindowOrg(src.dc, 1, 2);
            const bool stretch = shape.sw != shape.w || shape.sh != shape.h;
            if (way == 0)
              ok[way] = stretch ? StretchBlt(dst.dc, shape.x, shape.y, shape.w, shape.h, src.dc, shape.sx, shape.sy,
                                             shape.sw, shape.sh, SRCCOPY)
                                : BitBlt(dst.dc, shape.x, shape.y, shape.w, shape.h, src.dc, shape.sx, shape.sy, SRCCOPY);
            else
              ok[way] = platform::gdi::GeneralBlit(dst.dc, shape.x, shape.y, shape.w, shape.h, src.dc, shape.sx,
                                                   shape.sy, shape.sw, shape.sh, SRCCOPY);
            if (clip == Clip::WindowOrigin) SetWindowOrg(src.dc, 0, 0);
            result[way][0] = Pixels(dst.dc, kW, kH);
            result[way][1] = Pixels(src.dc, kW, kH);
            if (lentTo) {
              // What the window shows is in the lent buffer, which it still draws in; the
              // loan ends with its pixels back in its own storage.
              lentTo->PrepareRead(0, kH);
              ASSERT_EQ(lentTo->ReadableRow(0), lent.data()) << what;
              for (std::size_t i = 0; i < lent.size(); ++i)
                ASSERT_EQ(RGB(lent[i] >> 16 & 0xFF, lent[i] >> 8 & 0xFF, lent[i] & 0xFF), result[way][0][i])
                    << what << ": lent buffer at " << i % kW << "," << i / kW;
              lentTo->EndLoan(true);
            }
            // Both drawn on afterwards: neither may change the other, nor the spares.
            Fill(src.dc, 0, 0, kW, 4, RGB(200, 1, 1));
            Fill(dst.dc, 0, kH - 4, kW, kH, RGB(1, 200, 1));
            result[way][2] = Pixels(dst.dc, kW, kH);
            result[way][3] = Pixels(src.dc, kW, kH);
            result[way][3].insert(result[way][3].end(), 0);
            const auto spares = Pixels(srcSpare.dc, kW, kH), dspares = Pixels(dstSpare.dc, kW, kH);
            result[way][3].insert(result[way][3].end(), spares.begin(), spares.end());
            result[way][3].insert(result[way][3].end(), dspares.begin(), dspares.end());
            src.Free();
            if (window) {
              ReleaseDC(window, dst.dc);
              DestroyWindow(window);
            } else {
              dst.Free();
            }
            srcSpare.Free();
            dstSpare.Free();
          }
          ASSERT_EQ(ok[0], ok[1]) << what;
          const char* parts[4] = {"destination", "source", "destination drawn on after", "source and spares after"};
          for (int k = 0; k < 4; ++k)
            for (std::size_t i = 0; i < result[0][k].size(); ++i)
              ASSERT_EQ(result[0][k][i], result[1][k][i]) << what << ": " << parts[k] << " at " << i % kW << ","
                                                          << i / kW;
          ++cases;
        }
  const int shapes = static_cast<int>(std::size(kShapes));
  const int n = static_cast<int>(std::size(states));
  EXPECT_EQ(cases, n * n * shapes * 3 + n * (n - 2) * shapes * (GetParam() ? 1 : 2));
  ASSERT_EQ(platform::gdi::LiveBitmapCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, FastCopyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palette" : "TrueColour"; });

// Tiles frames one after another onto a window that draws in a lent buffer, as the saver
// draws them: each frame made afresh (a picture set on a new bitmap, cells copied onto a
// black one) and copied whole, the window then showing exactly that frame, whether the
// frame before was of the same picture (only the pixels between the two cell edges are
// written), of another picture or palette, or the window was drawn on in between.
TEST_F(GdiTest, TilesFramesOneAfterAnotherOntoALentWindowShowEachFrame) {
  constexpr int w = 45, h = 37;  // cells cut at both edges
  platform::gdi::InitDisplay(64, 64, false);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GdiTilesOnLoanTest";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "GdiTilesOnLoanTest", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, 0, 0, 0, nullptr);
  platform::gdi::Surface& shown = *platform::gdi::WindowSurface(window);
  std::vector<std::uint32_t> lent(static_cast<std::size_t>(w) * h, 0xABCDEFu);
  shown.Lend(lent.data(), 4 * static_cast<std::size_t>(w));

  // One frame: picture `seed` (its palette shifted by `shade`) through cells of edge k,
  // at (x, y) of the window, drawn as the saver does or through the general path.
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> rows;
  const auto frame = [&](HDC to, int x, int y, int seed, int bits, int shade, int k, COLORREF fill, bool general) {
    SetDibInfo(info, w, h, bits, shade, seed);
    rows.assign(DibStride(w, bits) * h, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 7 + seed * 13 + i / 50);
    HDC screen = GetDC(0);
    HDC pdc = CreateCompatibleDC(screen), fdc = CreateCompatibleDC(screen);
    HBITMAP pb = CreateCompatibleBitmap(screen, w, h), fb = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ pold = SelectObject(pdc, pb), fold = SelectObject(fdc, fb);
    SetDIBits(screen, pb, 0, h, rows.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(fdc, &all, brush);
    DeleteObject(brush);
    // Cells of 8 show the whole picture: one copy, as the renderer makes it.
    const int cell = k == 8 ? std::max(w, h) : k, every = k == 8 ? std::max(w, h) : 8;
    for (int cy = 0; cy < h; cy += every)
      for (int cx = 0; cx < w; cx += every) {
        if (general)
          platform::gdi::GeneralBlit(fdc, cx, cy, cell, cell, pdc, cx, cy, cell, cell, SRCCOPY);
        else
          BitBlt(fdc, cx, cy, cell, cell, pdc, cx, cy, SRCCOPY);
      }
    if (general)
      platform::gdi::GeneralBlit(to, x, y, w, h, fdc, 0, 0, w, h, SRCCOPY);
    else
      BitBlt(to, x, y, w, h, fdc, 0, 0, SRCCOPY);
    SelectObject(pdc, pold);
    SelectObject(fdc, fold);
    DeleteObject(pb);
    DeleteObject(fb);
    DeleteDC(pdc);
    DeleteDC(fdc);
  };
  struct Step {
    const char* what;
    int seed, bits, shade, k;
    int x = 0, y = 0;
    bool drawnOnBefore = false;  // a stripe filled across the window first
    COLORREF fill = RGB(0, 0, 0);
  };
  const Step steps[] = {
      {"entering from the fill alone", 1, 8, 0, 0},
      {"entering", 1, 8, 0, 1},
      {"entering", 1, 8, 0, 2},
      {"entering", 1, 8, 0, 5},
      {"entering", 1, 8, 0, 7},
      {"entering, the whole picture", 1, 8, 0, 8},
      {"entering, overlapping cells", 1, 8, 0, 9},
      {"held", 1, 8, 0, 8},
      {"held, its palette changed", 1, 8, 5, 8},
      {"leaving", 1, 8, 5, 7},
      {"leaving", 1, 8, 5, 6},
      {"leaving, its palette back", 1, 8, 0, 6},
      {"leaving", 1, 8, 0, 3},
      {"another picture", 2, 8, 0, 4},
      {"its palette changed", 2, 8, 9, 5},
      {"a 16-colour picture", 3, 4, 0, 5},
      {"the 16-colour picture", 3, 4, 0, 6},
      {"the window drawn on between", 3, 4, 0, 3, 0, 0, true},
      {"after it", 3, 4, 0, 4},
      {"leaving to the fill alone", 3, 4, 0, 0},
      {"the fill alone again", 3, 4, 0, 0},
      {"entering after the fill", 4, 8, 0, 3},
      {"over another fill", 4, 8, 0, 4, 0, 0, false, RGB(90, 90, 90)},
      {"over that fill", 4, 8, 0, 2, 0, 0, false, RGB(90, 90, 90)},
      {"the whole picture after it", 4, 8, 0, 8, 0, 0, false, RGB(90, 90, 90)},
      {"back over black", 4, 8, 0, 7},
      {"at another place", 4, 8, 0, 5, -3, 2},
      {"at that place again", 4, 8, 0, 6, -3, 2},
  };
  HDC dc = GetDC(window);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.what) + ", cells of " + std::to_string(step.k));
    if (step.drawnOnBefore) {
      HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
      RECT stripe{0, 10, w, 14};
      FillRect(dc, &stripe, brush);
      DeleteObject(brush);
    }
    // The reference: the window's pixels as they were, the frame over them the general way.
    MemSurface expected(w, h);
    platform::gdi::GeneralBlit(expected.dc, 0, 0, w, h, dc, 0, 0, w, h, SRCCOPY);
    frame(expected.dc, step.x, step.y, step.seed, step.bits, step.shade, step.k, step.fill, true);
    frame(dc, step.x, step.y, step.seed, step.bits, step.shade, step.k, step.fill, false);
    shown.PrepareRead(0, h);
    ASSERT_EQ(shown.ReadableRow(0), lent.data());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = lent[static_cast<std::size_t>(y) * w + x];
        ASSERT_EQ(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF), GetPixel(expected.dc, x, y)) << "at " << x << "," << y;
      }
  }
  ReleaseDC(window, dc);
  shown.EndLoan(false);
  DestroyWindow(window);
}

}  // namespace
