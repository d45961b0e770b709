// Window surfaces and the composed screen: clipping of client and child DCs, the order
// of windows, the palette display with palette animation, and PNG screenshots.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "gdi_fixture.h"
#include "platform/driver/driver.h"
#include "platform/gdi/palette.h"

namespace {

constexpr std::uint32_t kDesktop = 0x008080;

class ScreenTest : public GdiTest {
 protected:
  void Display(int w, int h, bool palette) {
    platform::gdi::InitDisplay(w, h, palette);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GdiScreenTest";
    RegisterClass(&wc);
  }
  HWND Popup(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowEx(0, "GdiScreenTest", "", style, x, y, w, h, 0, 0, 0, nullptr);
  }
  void Fill(HWND window, int l, int t, int r, int b, COLORREF c) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
            static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
  }
  std::uint32_t At(int x, int y) {
    platform::gdi::ComposeScreen(screen_, w_, h_);
    return screen_[static_cast<std::size_t>(y) * w_ + x];
  }
  std::vector<std::uint32_t> screen_;
  int w_ = 0, h_ = 0;
};

TEST_F(ScreenTest, WindowsComposeBackToFrontOverTheDesktop) {
  Display(40, 30, false);
  HWND back = Popup(0, 0, 20, 20);
  HWND front = Popup(10, 10, 20, 20);
  HWND hidden = Popup(0, 0, 40, 30, WS_POPUP);
  ASSERT_TRUE(back && front && hidden);
  Fill(back, 0, 0, 20, 20, RGB(255, 0, 0));
  Fill(front, 0, 0, 20, 20, RGB(0, 0, 255));
  Fill(hidden, 0, 0, 40, 30, RGB(0, 255, 0));
  EXPECT_EQ(At(5, 5), 0xFF0000u);
  EXPECT_EQ(At(15, 15), 0x0000FFu);  // the later window is in front
  EXPECT_EQ(At(35, 5), kDesktop);
  EXPECT_EQ(At(29, 29), 0x0000FFu);
  EXPECT_EQ(w_, 40);
  EXPECT_EQ(h_, 30);
  DestroyWindow(front);
  EXPECT_EQ(At(15, 15), 0xFF0000u);
  EXPECT_EQ(At(25, 25), kDesktop);
}

// A window over the whole screen hides the desktop and every window behind it. Its
// pixels may still be partly a whole fill not yet written (a tiles frame copied in):
// the screen shows them all the same, on either display, and the window keeps them.
TEST_F(ScreenTest, AWholeScreenWindowShowsItsPixelsWrittenOrNot) {
  for (bool palette : {false, true}) {
    SCOPED_TRACE(palette ? "palette" : "true colour");
    Display(16, 8, palette);
    HWND behind = Popup(0, 0, 4, 4);
    HWND saver = Popup(0, 0, 16, 8);
    ASSERT_TRUE(behind && saver);
    Fill(behind, 0, 0, 4, 4, RGB(0, 0, 255));
    // A frame cleared to red with one green cell, copied over the whole window.
    HDC dc = GetDC(saver);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP frame = CreateCompatibleBitmap(dc, 16, 8);
    HGDIOBJ old = SelectObject(mem, frame);
    RECT all{0, 0, 16, 8}, cell{4, 2, 6, 4};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, &all, red);
    FillRect(mem, &cell, green);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 16, 8, mem, 0, 0, SRCCOPY));
    SelectObject(mem, old);
    DeleteObject(frame);
    DeleteDC(mem);
    DeleteObject(red);
    DeleteObject(green);
    for (int pass = 0; pass < 2; ++pass) {
      platform::gdi::ComposeScreen(screen_, w_, h_);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
          ASSERT_EQ(screen_[static_cast<std::size_t>(y) * w_ + x],
                    x >= 4 && x < 6 && y >= 2 && y < 4 ? 0x00FF00u : 0xFF0000u)
              << "pass " << pass << " at " << x << "," << y;
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 3), RGB(0, 255, 0));
    ReleaseDC(saver, dc);
    DestroyWindow(saver);
    EXPECT_EQ(At(1, 1), 0x0000FFu);  // what was behind shows again
    EXPECT_EQ(At(10, 5), kDesktop);
    DestroyWindow(behind);
    platform::user::ResetUser();
    platform::gdi::ResetGdi();
  }
}

TEST_F(ScreenTest, ClientAndChildDcsAreOffsetAndClipped) {
  Display(100, 100, false);
  HWND top = Popup(10, 10, 60, 60, WS_POPUP | WS_VISIBLE | WS_BORDER);
  ASSERT_NE(top, 0);
  HWND child = CreateWindowEx(0, "GdiScreenTest", "", WS_CHILD | WS_VISIBLE, 40, 40, 40, 40, top,
                              0, 0, nullptr);
  ASSERT_NE(child, 0);
  RECT client;
  GetClientRect(top, &client);
  const int border = (60 - client.right) / 2;  // the frame the window manager drew
  Fill(top, 0, 0, 100, 100, RGB(255, 255, 255));
  Fill(child, -5, -5, 100, 100, RGB(255, 0, 0));
  // The child starts at client (40, 40) and is cut at its parent's client edge.
  const int cx = 10 + border + 40, cy = 10 + border + 40;
  EXPECT_EQ(At(cx, cy), 0xFF0000u);
  EXPECT_EQ(At(cx - 1, cy), 0xFFFFFFu);
  EXPECT_EQ(At(10 + border + client.right - 1, cy), 0xFF0000u);
  if (border > 0) {
    EXPECT_NE(At(10 + border + client.right, cy), 0xFF0000u);
  }
  // A stale window gives no DC; a destroyed window's DC draws nothing but still releases.
  HDC dc = GetDC(child);
  DestroyWindow(child);
  RECT r{0, 0, 5, 5};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(ReleaseDC(child, dc), 1);
  EXPECT_EQ(GetDC(child), 0);
  EXPECT_EQ(platform::gdi::LiveDcCount(), 0);
}

// One DC kept while its window and the window's parent move, its window is resized and
// its clip narrows: each drawing lands where the window is at that moment.
TEST_F(ScreenTest, AKeptDcDrawsWhereItsWindowIsNow) {
  Display(100, 100, false);
  HWND top = Popup(10, 10, 60, 60);
  HWND child = CreateWindowEx(0, "GdiScreenTest", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top, 0, 0, nullptr);
  ASSERT_NE(child, 0);
  HDC dc = GetDC(child);
  const auto dot = [&] {
    const RECT r{0, 0, 2, 2};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  dot();
  EXPECT_EQ(At(15, 15), 0u);
  SetWindowPos(child, 0, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dot();
  EXPECT_EQ(At(40, 40), 0u);
  SetWindowPos(top, 0, 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dot();
  EXPECT_EQ(At(50, 40), 0u);
  SetWindowPos(child, 0, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);  // one pixel left of it
  const RECT big{0, 0, 10, 10};
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(At(50, 40), 0xFFFFFFu);
  EXPECT_EQ(At(51, 40), 0u);
  SetWindowPos(child, 0, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  IntersectClipRect(dc, 5, 5, 10, 10);
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(At(54, 44), 0xFFFFFFu);
  EXPECT_NE(At(55, 45), 0xFFFFFFu);
  EXPECT_EQ(ReleaseDC(child, dc), 1);
}

TEST_F(ScreenTest, ScreenDcDrawsWhereNothingShows) {
  Display(32, 32, false);
  HDC screen = GetDC(0);
  ASSERT_NE(screen, 0);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 32);
  RECT r{0, 0, 32, 32};
  EXPECT_TRUE(FillRect(screen, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(GetPixel(screen, 31, 31), RGB(255, 255, 255));
  EXPECT_EQ(At(5, 5), kDesktop);
  EXPECT_EQ(ReleaseDC(0, screen), 1);
}

// A picture through a reserved palette on the palette display, as the slideshow draws it.
struct PaletteScene {
  HPALETTE palette = 0;
  std::vector<std::uint8_t> storage;
  explicit PaletteScene(const std::vector<PALETTEENTRY>& entries) {
    storage.assign(4 + 4 * entries.size(), 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) lp->palPalEntry[i] = entries[i];
    palette = CreatePalette(lp);
  }
  // Draws colour i of the palette at (i, 0) of the window through a memory surface.
  void Draw(HWND window) const {
    const int n = static_cast<int>(storage.size() / 4 - 1);
    const auto* lp = reinterpret_cast<const LOGPALETTE*>(storage.data());
    std::vector<std::uint8_t> info(40 + 1024, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = 40;
    h->biWidth = n;
    h->biHeight = 1;
    h->biPlanes = 1;
    h->biBitCount = 8;
    for (int i = 0; i < n; ++i) {
      info[40 + 4 * i] = lp->palPalEntry[i].peBlue;
      info[41 + 4 * i] = lp->palPalEntry[i].peGreen;
      info[42 + 4 * i] = lp->palPalEntry[i].peRed;
    }
    std::vector<std::uint8_t> bits(static_cast<std::size_t>((n + 3) / 4 * 4));
    for (int i = 0; i < n; ++i) bits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    HDC dc = GetDC(window);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, n, 1);
    HGDIOBJ old = SelectObject(mem, bmp);
    SelectPalette(mem, palette, FALSE);
    SetDIBits(mem, bmp, 0, 1, bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()),
              DIB_RGB_COLORS);
    BitBlt(dc, 0, 0, n, 1, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(window, dc);
  }
};

TEST_F(ScreenTest, PaletteAnimationChangesTheScreenWithoutARedraw) {
  Display(16, 4, true);
  HWND w = Popup(0, 0, 16, 4);
  Fill(w, 0, 0, 16, 4, RGB(255, 255, 255));
  PaletteScene scene({{10, 20, 30, PC_RESERVED}, {40, 50, 60, PC_RESERVED}, {70, 80, 90, 0}});
  scene.Draw(w);
  EXPECT_EQ(At(0, 0), 0x0A141Eu);
  EXPECT_EQ(At(1, 0), 0x28323Cu);
  EXPECT_EQ(At(2, 0), 0x46505Au);
  const auto before = platform::gdi::SystemPaletteRgb();

  const PALETTEENTRY darker[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  AnimatePalette(scene.palette, 0, 3, darker);
  EXPECT_EQ(At(0, 0), 0x010203u);  // reserved entries change on screen at once
  EXPECT_EQ(At(1, 0), 0x040506u);
  EXPECT_EQ(At(2, 0), 0x46505Au);  // not reserved: unchanged
  EXPECT_EQ(At(8, 2), 0xFFFFFFu);  // static white intact
  const auto& after = platform::gdi::SystemPaletteRgb();
  for (int i = 0; i < 20; ++i) {
    const int slot = platform::gdi::StaticSlot(i);
    EXPECT_EQ(after[static_cast<std::size_t>(slot)], before[static_cast<std::size_t>(slot)]) << slot;
  }
  PALETTEENTRY read[3];
  ASSERT_EQ(GetPaletteEntries(scene.palette, 0, 3, read), 3u);
  EXPECT_EQ(read[0].peRed, 1);
  EXPECT_EQ(read[0].peFlags, PC_RESERVED);
  EXPECT_EQ(read[2].peRed, 70);

  // A new foreground palette takes the slots: the old one animates nothing visible.
  PaletteScene next({{200, 0, 0, PC_RESERVED}});
  next.Draw(w);
  const std::uint32_t shown = At(1, 0);
  AnimatePalette(scene.palette, 0, 3, darker);
  EXPECT_EQ(At(1, 0), shown);
  EXPECT_EQ(At(0, 0), 0xC80000u);
  DeleteObject(scene.palette);
  DeleteObject(next.palette);
}

TEST_F(ScreenTest, ReservedEntriesGetSlotsOfTheirOwn) {
  Display(8, 1, true);
  HWND w = Popup(0, 0, 8, 1);
  // Two equal reserved colours, equal to static black as well: three separate slots.
  PaletteScene scene({{0, 0, 0, PC_RESERVED}, {0, 0, 0, PC_RESERVED}, {0, 0, 0, 0}});
  HDC dc = GetDC(w);
  SelectPalette(dc, scene.palette, FALSE);
  EXPECT_EQ(RealizePalette(dc), 2u);  // the plain black shares the static slot
  EXPECT_EQ(RealizePalette(dc), 0u);  // already realised
  ReleaseDC(w, dc);
  scene.Draw(w);
  const PALETTEENTRY only1[1] = {{255, 0, 0, 0}};
  AnimatePalette(scene.palette, 1, 1, only1);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(1, 0), 0xFF0000u);
  EXPECT_EQ(At(2, 0), 0u);
  DeleteObject(scene.palette);
}

// 256 reserved colours meet 236 free slots. The picture starts black and fades in, as
// the slideshow's does: the last twenty entries must not stay black for good, but show
// the nearest colour on the screen at each redraw.
TEST_F(ScreenTest, EntriesWithoutAFreeSlotShowTheNearestColour) {
  Display(256, 1, true);
  HWND w = Popup(0, 0, 256, 1);
  PaletteScene scene(std::vector<PALETTEENTRY>(256, PALETTEENTRY{0, 0, 0, PC_RESERVED}));
  scene.Draw(w);
  auto* lp = reinterpret_cast<LOGPALETTE*>(scene.storage.data());
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    lp->palPalEntry[i] = PALETTEENTRY{v, v, v, PC_RESERVED};
  }
  AnimatePalette(scene.palette, 0, 256, lp->palPalEntry);
  scene.Draw(w);  // the redraw after the fade step
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t p = At(i, 0);
    const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
    ASSERT_LE(std::abs(r - i) + std::abs(g - i) + std::abs(b - i), 48) << "entry " << i;
  }
  DeleteObject(scene.palette);
}

TEST_F(ScreenTest, AnimationShowsNothingOnTheTrueColourDisplay) {
  Display(8, 1, false);
  HWND w = Popup(0, 0, 8, 1);
  PaletteScene scene({{10, 20, 30, PC_RESERVED}});
  scene.Draw(w);
  EXPECT_EQ(At(0, 0), 0x0A141Eu);
  const PALETTEENTRY black[1] = {{0, 0, 0, 0}};
  AnimatePalette(scene.palette, 0, 1, black);
  EXPECT_EQ(At(0, 0), 0x0A141Eu);
  DeleteObject(scene.palette);
}

// A driver that only counts what it is shown.
int presents = 0;
std::uint32_t firstPixel = 0;
void CountPresent(const platform::driver::Frame& f) {
  ++presents;
  firstPixel = f.pixels[0];
}

TEST_F(ScreenTest, PresentsOnlyWhenSomethingChanged) {
  Display(8, 8, false);
  platform::driver::Driver fake = StandInDriver(CountPresent);
  platform::driver::SetCurrent(&fake);
  HWND w = Popup(0, 0, 8, 8);
  platform::gdi::PresentIfDirty();
  const int afterShow = presents;
  EXPECT_GE(afterShow, 1);
  platform::gdi::PresentIfDirty();
  EXPECT_EQ(presents, afterShow);  // nothing new
  MemSurface offscreen(8, 8);
  offscreen.Fill(0, 0, 8, 8, RGB(1, 1, 1));
  platform::gdi::PresentIfDirty();
  EXPECT_EQ(presents, afterShow);  // memory surfaces are not on the screen
  Fill(w, 0, 0, 1, 1, RGB(9, 8, 7));
  platform::gdi::PresentIfDirty();
  EXPECT_EQ(presents, afterShow + 1);
  EXPECT_EQ(firstPixel, 0x090807u);
  ShowWindow(w, SW_HIDE);
  Fill(w, 0, 0, 1, 1, RGB(1, 2, 3));  // drawing into a hidden window
  platform::gdi::PresentIfDirty();
  EXPECT_EQ(firstPixel, kDesktop);
  platform::driver::SetCurrent(nullptr);
}

TEST_F(ScreenTest, AResizedWindowKeepsWhatItDrew) {
  Display(20, 20, false);
  HWND w = Popup(0, 0, 4, 4);
  Fill(w, 0, 0, 4, 4, RGB(255, 0, 0));
  MoveWindow(w, 2, 2, 8, 6, FALSE);
  EXPECT_EQ(At(2, 2), 0xFF0000u);
  EXPECT_EQ(At(5, 5), 0xFF0000u);
  MoveWindow(w, 2, 2, 2, 2, FALSE);
  MoveWindow(w, 2, 2, 8, 8, FALSE);
  EXPECT_EQ(At(3, 3), 0xFF0000u);
  EXPECT_NE(At(6, 6), 0xFF0000u);  // cut off by the shrink, then grown anew
}

TEST_F(ScreenTest, ScreenshotRoundTrip) {
  Display(7, 5, false);
  HWND w = Popup(1, 1, 4, 3);
  Fill(w, 0, 0, 4, 3, RGB(1, 2, 3));
  Fill(w, 1, 1, 2, 2, RGB(250, 128, 7));
  const auto path = std::filesystem::temp_directory_path() /
                    ("gdi_shot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(platform::gdi::WriteScreenshotPng(path.string()));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  std::filesystem::remove(path);
  ASSERT_EQ(image.width, 7u);
  ASSERT_EQ(image.height, 5u);
  platform::gdi::ComposeScreen(screen_, w_, h_);
  for (int i = 0; i < 7 * 5; ++i) {
    const std::uint32_t p = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    ASSERT_EQ(p, screen_[static_cast<std::size_t>(i)]) << "pixel " << i;
  }
  EXPECT_EQ(screen_[2 * 7 + 2], 0xFA8007u);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::gdi::WriteScreenshotPng("/nonexistent-folder/x.png"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/nonexistent-folder/x.png"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
