// The handle table, stock objects, selection rules, bitmap sizes and device caps.
#include <algorithm>
#include <vector>

#include "gdi_fixture.h"

namespace {

using platform::gdi::LiveBitmapCount;
using platform::gdi::LiveBrushCount;
using platform::gdi::LiveDcCount;
using platform::gdi::LivePaletteCount;

LOGPALETTE* MakeLogPalette(std::vector<std::uint8_t>& storage, int n, BYTE flags) {
  storage.assign(4 + 4 * static_cast<std::size_t>(n), 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, flags};
  return lp;
}

using ObjectsTest = GdiTest;

TEST_F(ObjectsTest, CreateDeleteCyclesLeaveCountsWhereTheyStarted) {
  const int dcs = LiveDcCount(), bitmaps = LiveBitmapCount(), palettes = LivePaletteCount(),
            brushes = LiveBrushCount();
  std::vector<std::uint8_t> storage;
  for (int round = 0; round < 600; ++round) {  // more than the table's reuse threshold
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 48);
    HGDIOBJ old = SelectObject(dc, bmp);
    HPALETTE pal = CreatePalette(MakeLogPalette(storage, 16, PC_RESERVED));
    SelectPalette(dc, pal, FALSE);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    SelectObject(dc, pen);
    EXPECT_EQ(LiveDcCount(), dcs + 1);
    EXPECT_EQ(LiveBitmapCount(), bitmaps + 1);
    EXPECT_EQ(LivePaletteCount(), palettes + 1);
    EXPECT_EQ(LiveBrushCount(), brushes + 2);
    SelectObject(dc, old);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ASSERT_TRUE(DeleteObject(bmp));
    ASSERT_TRUE(DeleteObject(pal));
    ASSERT_TRUE(DeleteObject(brush));
    ASSERT_TRUE(DeleteObject(pen));
    ASSERT_TRUE(DeleteDC(dc));
  }
  EXPECT_EQ(LiveDcCount(), dcs);
  EXPECT_EQ(LiveBitmapCount(), bitmaps);
  EXPECT_EQ(LivePaletteCount(), palettes);
  EXPECT_EQ(LiveBrushCount(), brushes);
}

TEST_F(ObjectsTest, StockObjectsAreNeverCountedNorDeleted) {
  const int brushes = LiveBrushCount(), palettes = LivePaletteCount();
  for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
    HGDIOBJ stock = GetStockObject(i);
    ASSERT_NE(stock, 0) << i;
    EXPECT_TRUE(DeleteObject(stock)) << i;  // harmless
    EXPECT_EQ(GetStockObject(i), stock) << i;
  }
  EXPECT_EQ(LiveBrushCount(), brushes);
  EXPECT_EQ(LivePaletteCount(), palettes);
  EXPECT_EQ(GetStockObject(9), 0);  // no stock object has that number
  // The black brush still paints black after the attempted deletion.
  MemSurface m(2, 2, RGB(255, 255, 255));
  RECT r{0, 0, 2, 2};
  EXPECT_TRUE(FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 0));
}

TEST_F(ObjectsTest, StaleAndForeignHandlesFailHarmlessly) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  ASSERT_TRUE(DeleteObject(bmp));
  ASSERT_TRUE(DeleteObject(brush));
  ASSERT_TRUE(DeleteDC(dc));
  RECT r{0, 0, 4, 4};
  PALETTEENTRY pe{};
  // Every call with a stale handle, a wrong kind of handle or garbage gives 0.
  for (HANDLE h : {dc, bmp, brush, HANDLE{0}, HANDLE{1}, HANDLE{0x7777}, HANDLE{0xFFFF}}) {
    EXPECT_EQ(SelectObject(h, GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_FALSE(DeleteDC(h));
    EXPECT_FALSE(BitBlt(h, 0, 0, 4, 4, h, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(h, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetDeviceCaps(h, RASTERCAPS), 0);
    EXPECT_EQ(SetDIBits(h, h, 0, 1, &r, nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(RealizePalette(h), 0);
    EXPECT_EQ(GetPaletteEntries(h, 0, 1, &pe), 0);
    AnimatePalette(h, 0, 1, &pe);
  }
  HDC live = CreateCompatibleDC(0);
  EXPECT_EQ(FillRect(live, &r, brush), 0);            // stale brush
  EXPECT_EQ(SelectObject(live, live), 0);             // a DC is not selectable
  EXPECT_EQ(FillRect(live, &r, static_cast<HBRUSH>(live)), 0);
  EXPECT_FALSE(DeleteObject(live));                   // DCs go through DeleteDC
  EXPECT_TRUE(DeleteDC(live));
  EXPECT_FALSE(DeleteDC(live));                       // only once
}

// GetDC hands out kept DCs again, the last given back first: a handle given back must
// still be stale, a DC start afresh, and any number be open at once.
TEST_F(ObjectsTest, DcsFromGetDcStartAfreshAndStayStaleOnceGivenBack) {
  const int dcs = LiveDcCount();
  HDC first = GetDC(0);
  ASSERT_NE(first, 0);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  SelectObject(first, brush);
  EXPECT_EQ(SetBkMode(first, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SaveDC(first), 1);
  EXPECT_FALSE(DeleteObject(brush));  // selected
  EXPECT_EQ(ReleaseDC(0, first), 1);
  EXPECT_TRUE(DeleteObject(brush));   // the release let go of it
  EXPECT_EQ(LiveDcCount(), dcs);
  EXPECT_EQ(ReleaseDC(0, first), 0);  // only once
  // Stale for as long as a freed slot of the table is (256 handings out and more).
  for (int round = 0; round < 255; ++round) {
    HDC dc = GetDC(0);
    ASSERT_NE(dc, 0);
    ASSERT_NE(dc, first) << round;
    EXPECT_EQ(GetPixel(first, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SelectObject(first, GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE) << round;  // nothing of before
    EXPECT_EQ(SaveDC(dc), 1) << round;
    EXPECT_NE(GetPixel(dc, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReleaseDC(0, dc), 1);
  }
  // Many at once: past the kept ones they come from the table.
  std::vector<HDC> open;
  for (int i = 0; i < 40; ++i) open.push_back(GetDC(0));
  EXPECT_EQ(LiveDcCount(), dcs + 40);
  for (HDC dc : open) {
    ASSERT_NE(dc, 0);
    EXPECT_EQ(std::count(open.begin(), open.end(), dc), 1);
    EXPECT_NE(GetPixel(dc, 0, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(DeleteObject(dc));  // DCs go through ReleaseDC
  }
  for (HDC dc : open) EXPECT_EQ(ReleaseDC(0, dc), 1);
  for (HDC dc : open) EXPECT_EQ(ReleaseDC(0, dc), 0);
  EXPECT_EQ(LiveDcCount(), dcs);
}

TEST_F(ObjectsTest, SelectionRulesAndDeletingSelectedObjects) {
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(a, 8, 8);
  // A new memory DC holds the 1 x 1 stock bitmap; SelectObject hands back what it held.
  HGDIOBJ stockBitmap = SelectObject(a, bmp);
  ASSERT_NE(stockBitmap, 0);
  EXPECT_EQ(SelectObject(b, stockBitmap), stockBitmap);  // stock bitmap in many DCs
  EXPECT_EQ(SelectObject(b, bmp), 0);  // a bitmap lives in one DC at a time
  EXPECT_FALSE(DeleteObject(bmp));     // selected: refused and kept
  RECT r{0, 0, 8, 8};
  EXPECT_TRUE(FillRect(a, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(GetPixel(a, 7, 7), RGB(255, 255, 255));

  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  EXPECT_EQ(SelectObject(a, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(SelectObject(a, GetStockObject(WHITE_BRUSH)), brush);
  EXPECT_TRUE(DeleteObject(brush));

  EXPECT_EQ(SelectObject(a, stockBitmap), bmp);
  EXPECT_TRUE(DeleteObject(bmp));
  DeleteDC(a);
  DeleteDC(b);
}

TEST_F(ObjectsTest, DeletingADcReleasesItsSelections) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
  SelectObject(dc, bmp);
  SaveDC(dc);  // the saved state holds the bitmap as well
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_EQ(LiveBitmapCount(), 0);
}

TEST_F(ObjectsTest, CompatibleBitmapSizes) {
  HDC dc = CreateCompatibleDC(0);
  struct Case {
    int w, h;
    bool made;
  } cases[] = {{1, 1, true},      {640, 480, true},   {0, 10, true},      {10, 0, true},
               {-1, 10, false},   {10, -5, false},    {16384, 2, true},   {16385, 1, false},
               {1, 16385, false}, {16384, 16384, false},  // 1 GiB: over the byte bound
               {32767, 32767, false}};
  for (const auto& c : cases) {
    HBITMAP b = CreateCompatibleBitmap(dc, c.w, c.h);
    EXPECT_EQ(b != 0, c.made) << c.w << "x" << c.h;
    if (b) {
      // An empty size gives the platform's 1 x 1 bitmap.
      HGDIOBJ old = SelectObject(dc, b);
      const bool empty = c.w == 0 || c.h == 0;
      EXPECT_EQ(GetPixel(dc, 1, 0) != 0xFFFFFFFFu, !empty && c.w > 1) << c.w << "x" << c.h;
      SelectObject(dc, old);
      DeleteObject(b);
    }
  }
  EXPECT_EQ(CreateCompatibleBitmap(0x7777, 4, 4), 0);
  DeleteDC(dc);
}

TEST_F(ObjectsTest, InjectedFaults) {
  HDC dc = CreateCompatibleDC(0);
  std::vector<std::uint8_t> storage;
  LOGPALETTE* lp = MakeLogPalette(storage, 4, PC_RESERVED);
  HPALETTE pal = CreatePalette(lp);
  platform::fault::Arm("CreateCompatibleDC", 1);
  EXPECT_EQ(CreateCompatibleDC(0), 0);
  platform::fault::Arm("CreateCompatibleBitmap", 1);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 4, 4), 0);
  platform::fault::Arm("CreatePalette", 1);
  EXPECT_EQ(CreatePalette(lp), 0);
  platform::fault::Arm("SelectPalette", 1);
  EXPECT_EQ(SelectPalette(dc, pal, FALSE), 0);
  EXPECT_NE(SelectPalette(dc, pal, FALSE), 0);  // only the one call failed
  platform::fault::Arm("RealizePalette", 1);
  EXPECT_EQ(RealizePalette(dc), 0);
  EXPECT_EQ(RealizePalette(dc), 4u);
  EXPECT_EQ(LiveDcCount(), 1);
  EXPECT_EQ(LiveBitmapCount(), 0);
  EXPECT_EQ(LivePaletteCount(), 1);
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
  DeleteDC(dc);
}

TEST_F(ObjectsTest, PaletteEntryCountsOutsideOneTo256AreRefused) {
  std::vector<std::uint8_t> storage;
  EXPECT_EQ(CreatePalette(nullptr), 0);
  EXPECT_EQ(CreatePalette(MakeLogPalette(storage, 0, 0)), 0);
  storage.assign(4 + 4 * 300, 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 257;
  EXPECT_EQ(CreatePalette(lp), 0);
  HPALETTE one = CreatePalette(MakeLogPalette(storage, 1, 0));
  HPALETTE full = CreatePalette(MakeLogPalette(storage, 256, 0));
  EXPECT_NE(one, 0);
  EXPECT_NE(full, 0);
  EXPECT_EQ(GetPaletteEntries(full, 0, 0, nullptr), 256u);
  DeleteObject(one);
  DeleteObject(full);
}

TEST_F(ObjectsTest, DeviceCapsOfBothDisplays) {
  struct Case {
    int index;
    int trueColour;
    int palette;
  } cases[] = {
      {RASTERCAPS, RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT,
       RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_PALETTE},
      {BITSPIXEL, 24, 8}, {PLANES, 1, 1},      {HORZRES, 800, 800}, {VERTRES, 600, 600},
      {SIZEPALETTE, 0, 256}, {NUMRESERVED, 0, 20}, {NUMCOLORS, -1, 20},
  };
  for (bool palette : {false, true}) {
    platform::gdi::InitDisplay(800, 600, palette);
    HDC dc = CreateCompatibleDC(0);
    for (const auto& c : cases)
      EXPECT_EQ(GetDeviceCaps(dc, c.index), palette ? c.palette : c.trueColour)
          << "index " << c.index << (palette ? " palette" : " true colour");
    DeleteDC(dc);
  }
}

TEST_F(ObjectsTest, SaveAndRestoreDc) {
  MemSurface m(8, 8, RGB(255, 255, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const int level = SaveDC(m.dc);
  EXPECT_EQ(level, 1);
  SelectObject(m.dc, red);
  SetWindowOrg(m.dc, 2, 2);
  IntersectClipRect(m.dc, 2, 2, 4, 4);
  EXPECT_EQ(SaveDC(m.dc), 2);
  EXPECT_TRUE(PatBlt(m.dc, 0, 0, 8, 8, PATCOPY));
  EXPECT_TRUE(RestoreDC(m.dc, level));  // drops level 2 as well
  EXPECT_FALSE(RestoreDC(m.dc, -1));    // nothing left
  EXPECT_TRUE(DeleteObject(red));       // no longer selected anywhere
  // Clip (2,2)-(4,4) in logical units lay at (0,0)-(2,2) on the surface; with the
  // origin and clip restored every pixel reads back again.
  EXPECT_EQ(Picture(m.dc, 4, 4, RGB(255, 255, 255)), "##..|##..|....|....");
  EXPECT_EQ(GetPixel(m.dc, 7, 7), RGB(255, 255, 255));
}

}  // namespace
