// Frames and fades, read back pixel by pixel from a memory surface that stands in for
// the saver window. Expected pixels come from the fixture's own colour rule.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "module_platform.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_surface.h"
#include "slideshow/loader.h"
#include "slideshow/renderer.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace {

constexpr COLORREF PAPER = RGB(1, 2, 3);  // what the "window" holds before a frame
constexpr COLORREF BLACK = RGB(0, 0, 0);

// A memory surface of the display's format in place of the window's client area.
struct Canvas {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ previous = 0;
  int width, height;
  Canvas(int w, int h, COLORREF paper = PAPER) : width(w), height(h) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(paper);
    RECT all;
    SetRect(&all, 0, 0, w, h);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

COLORREF Colour(int i) { return RGB(fixture::Red(i), fixture::Green(i), fixture::Blue(i)); }

class RendererTest : public HeadlessTest {
 protected:
  void SetUp() override {
    StartPlatform(false);
    PictureState = {};
    SlideshowState = {};
    std::filesystem::create_directories(folder_ / "pics");
    lstrcpy(SaverSettings.pictureFolder, "pics\\");
    std::memset(PictureList, 0, sizeof PictureList);
    lstrcpy(PictureList[0], "K00.bmp");
  }
  void TearDown() override {
    FreePicture();
    HeadlessTest::TearDown();
  }

  void Load(const fixture::Bmp& b, BOOL startBlack = 0) {
    picture_ = b;
    fixture::Write(folder_ / "pics" / "K00.bmp", b);
    HDC dc = CreateCompatibleDC(0);
    ASSERT_EQ(LoadPicture(dc, 0, startBlack), 0);
    DeleteDC(dc);
  }

  COLORREF PicturePixel(int x, int y) const { return Colour(picture_.index(x, y)); }

  // Compares the whole canvas with what each pixel of the picture should show;
  // outside the picture the paper must be untouched.
  void ExpectFrame(const Canvas& c, const std::function<COLORREF(int, int)>& inside) {
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        int px = x - SlideshowState.originX, py = y - SlideshowState.originY;
        bool in = px >= 0 && py >= 0 && px < picture_.width && py < picture_.height;
        COLORREF want = in ? inside(px, py) : paper_;
        COLORREF got = GetPixel(c.dc, x, y);
        if (got != want && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": got " << std::hex << got
                        << " want " << want;
      }
    EXPECT_EQ(wrong, 0);
  }

  fixture::Bmp picture_;
  COLORREF paper_ = PAPER;
};

TEST_F(RendererTest, FadeFrameIsTheWholePictureAtTheOrigin) {
  Load(fixture::Bmp{});
  Canvas c(40, 30);
  SlideshowState.effect = EFFECT_FADE;
  SlideshowState.originX = 5;
  SlideshowState.originY = 3;
  DrawPicture(c.dc);
  ExpectFrame(c, [&](int x, int y) { return PicturePixel(x, y); });
}

TEST_F(RendererTest, TilesShowTheTopLeftSquareOfEveryEightByEightCell) {
  // 20 x 12 has clipped cells on the right and at the bottom.
  const struct {
    int width, height, block;
  } cases[] = {{16, 16, 0}, {16, 16, 4}, {16, 16, 8}, {16, 16, 9}, {20, 12, 4}, {20, 12, 7}};
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.width << "x" << t.height << " block " << t.block);
    fixture::Bmp b;
    b.width = t.width;
    b.height = t.height;
    b.index = [](int x, int y) { return 1 + x + 16 * y; };  // never index 0: not black
    Load(b);
    Canvas c(t.width + 4, t.height + 4);
    SlideshowState.effect = EFFECT_TILES;
    SlideshowState.blockSize = static_cast<std::int16_t>(t.block);
    SlideshowState.originX = 2;
    SlideshowState.originY = 2;
    DrawPicture(c.dc);
    ExpectFrame(c, [&](int x, int y) {
      return (x % 8 < t.block && y % 8 < t.block) ? PicturePixel(x, y) : BLACK;
    });
  }
}

TEST_F(RendererTest, MosaicFillsEachBlockWithItsCentrePixel) {
  fixture::Bmp b;
  b.width = 100;
  b.height = 50;
  b.index = [](int x, int y) { return (x * 2 + y * 5 + 1) & 0xFF; };
  Load(b);
  SlideshowState.effect = EFFECT_MOSAIC;
  {
    // Two blocks: 64 x 50 from (32, 25) and 36 x 50 from (82, 25).
    Canvas c(100, 50);
    SlideshowState.blockSize = 64;
    DrawPicture(c.dc);
    ExpectFrame(c, [&](int x, int) { return PicturePixel(x < 64 ? 32 : 82, 25); });
  }
  for (int block : {0, 7, 8}) {
    SCOPED_TRACE(block);
    Canvas c(100, 50);
    SlideshowState.blockSize = static_cast<std::int16_t>(block);
    DrawPicture(c.dc);
    ExpectFrame(c, [&](int x, int y) {
      if (block == 0) return PicturePixel(x, y);  // the sharp picture
      int bx = x / block * block, by = y / block * block;
      int bw = std::min(block, 100 - bx), bh = std::min(block, 50 - by);
      return PicturePixel(bx + bw / 2, by + bh / 2);
    });
  }
}

// The saver's case on a real display: the window draws in the display's own buffer,
// and a tiles frame after another of the same picture writes only what changes there.
// Every frame of a whole transition, read back from that buffer, is the frame itself.
TEST_F(RendererTest, EveryFrameOfATransitionOntoALentWindowIsTheWholeFrame) {
  fixture::Bmp b;
  b.width = 45;  // cells cut at the right and at the bottom
  b.height = 37;
  b.index = [](int x, int y) { return 1 + (x * 7 + y * 3) % 200; };  // never index 0: not black
  Load(b);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "LentRendererTest";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "LentRendererTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 45, 37, 0, 0, 0, nullptr);
  platform::gdi::Surface& surface = *platform::gdi::WindowSurface(window);
  std::vector<std::uint32_t> lent(45 * 37, 0x123456u);
  surface.Lend(lent.data(), 4 * 45);
  HDC dc = GetDC(window);
  const auto expectShown = [&](const std::function<COLORREF(int, int)>& want) {
    int wrong = 0;
    for (int y = 0; y < 37; ++y)
      for (int x = 0; x < 45; ++x) {
        const std::uint32_t p = lent[static_cast<std::size_t>(y) * 45 + x];
        if (RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF) != want(x, y) && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  };
  SlideshowState.effect = EFFECT_TILES;
  for (int block : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0}) {
    SCOPED_TRACE(testing::Message() << "tiles of " << block);
    SlideshowState.blockSize = static_cast<std::int16_t>(block);
    DrawPicture(dc);
    expectShown([&](int x, int y) { return (x % 8 < block && y % 8 < block) ? PicturePixel(x, y) : BLACK; });
  }
  // A fade after it, then tiles again from the picture in its true colours.
  SlideshowState.effect = EFFECT_FADE;
  FadePaletteIn(128);
  DrawPicture(dc);
  expectShown([&](int x, int y) {
    const COLORREF c = PicturePixel(x, y);
    const auto dark = [](int v) { return v >= 112 ? v - 112 : 0; };
    return RGB(dark(GetRValue(c)), dark(GetGValue(c)), dark(GetBValue(c)));
  });
  FadePaletteIn(240);
  SlideshowState.effect = EFFECT_TILES;
  for (int block : {8, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "tiles of " << block << " after the fade");
    SlideshowState.blockSize = static_cast<std::int16_t>(block);
    DrawPicture(dc);
    expectShown([&](int x, int y) { return (x % 8 < block && y % 8 < block) ? PicturePixel(x, y) : BLACK; });
  }
  ReleaseDC(window, dc);
  surface.EndLoan(false);
  DestroyWindow(window);
}

TEST_F(RendererTest, PictureLargerThanTheWindowShowsOnlyWhatFallsInside) {
  fixture::Bmp b;
  b.width = 100;
  b.height = 50;
  Load(b);
  Canvas c(60, 30);
  SlideshowState.effect = EFFECT_FADE;
  SlideshowState.originX = -20;
  SlideshowState.originY = -10;
  DrawPicture(c.dc);
  ExpectFrame(c, [&](int x, int y) { return PicturePixel(x, y); });
}

TEST_F(RendererTest, NothingHappensWithoutAPicture) {
  Canvas c(8, 8);
  const platform::LiveCounts before = platform::GetLiveCounts();
  for (WORD effect : {EFFECT_FADE, EFFECT_TILES, EFFECT_MOSAIC}) {
    SlideshowState.effect = effect;
    DrawPicture(c.dc);
  }
  FadePaletteIn(0);
  FadePaletteOut(240);
  EXPECT_EQ(platform::GetLiveCounts(), before);
  ExpectFrame(c, [](int, int) { return PAPER; });
}

// Colour-table entry i (blue, green, red, reserved) and palette entry i.
struct Colours {
  BYTE quad[4];
  PALETTEENTRY entry;
};

Colours Read(int i) {
  Colours out;
  auto* header = static_cast<const BYTE*>(LocalLock(PictureState.header));
  auto* record = static_cast<const BYTE*>(LocalLock(PictureState.logPalette));
  std::memcpy(out.quad, header + 40 + 4 * i, 4);
  std::memcpy(&out.entry, record + 4 + 4 * i, 4);
  LocalUnlock(PictureState.header);
  LocalUnlock(PictureState.logPalette);
  return out;
}

TEST_F(RendererTest, FadesSetAnAbsoluteDarknessFromTheSavedColours) {
  Load(fixture::Bmp{});  // the red channel of entry i is i
  // Make entry 0 white, so that the last fade-out step must darken 255 as well.
  auto* saved = static_cast<BYTE*>(LocalLock(PictureState.savedColours));
  saved[0] = saved[1] = saved[2] = 255;
  LocalUnlock(PictureState.savedColours);

  FadePaletteIn(0);  // darkened by 240
  EXPECT_EQ(Read(250).quad[2], 10);
  EXPECT_EQ(Read(250).entry.peRed, 10);
  EXPECT_EQ(Read(250).quad[1], 0);  // green 5 does not wrap
  EXPECT_EQ(Read(10).quad[2], 0);

  FadePaletteOut(0);  // darkened by 16
  EXPECT_EQ(Read(10).quad[2], 0);
  EXPECT_EQ(Read(200).quad[2], 184);
  EXPECT_EQ(Read(200).entry.peRed, 184);

  FadePaletteOut(240);  // black, white included
  for (int i : {0, 1, 128, 255}) {
    SCOPED_TRACE(i);
    Colours c = Read(i);
    EXPECT_EQ(c.quad[0] | c.quad[1] | c.quad[2], 0);
    EXPECT_EQ(c.entry.peRed | c.entry.peGreen | c.entry.peBlue, 0);
    EXPECT_EQ(c.quad[3], 0x5A);               // reserved byte untouched
    EXPECT_EQ(c.entry.peFlags, PC_RESERVED);  // flags untouched
  }

  FadePaletteIn(240);  // the true colours again, from any earlier darkness
  for (int i = 1; i < 256; ++i) {
    Colours c = Read(i);
    ASSERT_EQ(c.quad[2], fixture::Red(i)) << i;
    ASSERT_EQ(c.quad[1], fixture::Green(i)) << i;
    ASSERT_EQ(c.quad[0], fixture::Blue(i)) << i;
    ASSERT_EQ(c.entry.peRed, fixture::Red(i)) << i;
    ASSERT_EQ(c.entry.peBlue, fixture::Blue(i)) << i;
  }
  EXPECT_EQ(Read(0).quad[0], 255);
}

TEST_F(RendererTest, RedrawShowsTheFadeOnATrueColourDisplay) {
  Load(fixture::Bmp{}, 1);
  Canvas c(16, 16);
  SlideshowState.effect = EFFECT_FADE;
  DrawPicture(c.dc);
  ExpectFrame(c, [](int, int) { return BLACK; });  // loaded black
  FadePaletteIn(0);
  DrawPicture(c.dc);
  ExpectFrame(c, [&](int x, int y) {
    int i = picture_.index(x, y);
    auto dark = [](int v) { return static_cast<BYTE>(v > 240 ? v - 240 : 0); };
    return RGB(dark(fixture::Red(i)), dark(fixture::Green(i)), dark(fixture::Blue(i)));
  });
}

// On the palette display the picture's palette carries the colours.
class PaletteRendererTest : public RendererTest {
 protected:
  void SetUp() override {
    StartPlatform(true);
    PictureState = {};
    SlideshowState = {};
    SlideshowState.paletteDevice = 1;
    std::filesystem::create_directories(folder_ / "pics");
    lstrcpy(SaverSettings.pictureFolder, "pics\\");
    std::memset(PictureList, 0, sizeof PictureList);
    lstrcpy(PictureList[0], "K00.bmp");
  }
};

TEST_F(PaletteRendererTest, FadedPictureComesOutInItsTrueColours) {
  fixture::Bmp b;
  b.bitCount = 4;
  b.width = 12;
  b.height = 10;
  b.index = [](int x, int y) { return (x + y) & 0x0F; };
  paper_ = RGB(255, 255, 255);  // a static colour of the palette display
  Canvas c(20, 14, paper_);
  picture_ = b;
  fixture::Write(folder_ / "pics" / "K00.bmp", b);
  ASSERT_EQ(LoadPicture(c.dc, 0, 1), 0);  // realised in the drawing context
  SlideshowState.effect = EFFECT_FADE;
  SlideshowState.originX = 4;
  SlideshowState.originY = 2;
  FadePaletteIn(240);
  DrawPicture(c.dc);
  ExpectFrame(c, [&](int x, int y) { return PicturePixel(x, y); });
  // Tiles go through a second surface with the same palette.
  SlideshowState.effect = EFFECT_TILES;
  SlideshowState.blockSize = 4;
  DrawPicture(c.dc);
  ExpectFrame(c, [&](int x, int y) {
    return (x % 8 < 4 && y % 8 < 4) ? PicturePixel(x, y) : BLACK;
  });
  SelectPalette(c.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
}

}  // namespace
