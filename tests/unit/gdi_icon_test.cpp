// System icons and the module's icons, drawn with their masks.
#include "gdi_fixture.h"

#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/resources.h"

namespace {

// No colour expected of an icon equals this one, so reading it back means the icon left that pixel
// alone.
constexpr COLORREF PAPER = RGB(1, 2, 3);

using IconTest = GdiTest;

TEST_F(IconTest, SystemIconsLookAsTheirNamesSay) {
  struct Case {
    WORD id;
    int x, y;
    COLORREF want;
  } cases[] = {
      {IDI_HAND, 0, 0, PAPER},                 // corners are masked out
      {IDI_HAND, 16, 4, RGB(0xE0, 0, 0)},      // the red disc
      {IDI_HAND, 16, 16, RGB(255, 255, 255)},  // its white bar
      {IDI_EXCLAMATION, 0, 31, PAPER},
      {IDI_EXCLAMATION, 16, 27, RGB(255, 0xE0, 0)},  // the yellow triangle
      {IDI_EXCLAMATION, 16, 14, RGB(0, 0, 0)},       // the "!"
      {IDI_EXCLAMATION, 16, 25, RGB(0, 0, 0)},
      {IDI_QUESTION, 16, 28, RGB(0, 0x40, 0xC0)},
      {IDI_ASTERISK, 16, 28, RGB(0, 0x40, 0xC0)},
  };
  // The table's x and y count from the icon's own corner. The icon is drawn at (4, 4), so the red
  // disc's (16, 4) is read at (20, 8).
  for (const auto& c : cases) {
    MemSurface m(40, 40, PAPER);
    HICON icon = LoadIcon(0, MAKEINTRESOURCE(c.id));
    ASSERT_NE(icon, 0) << c.id;
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(c.id)), icon);  // loaded once, shared
    EXPECT_TRUE(DrawIcon(m.dc, 4, 4, icon));
    EXPECT_EQ(GetPixel(m.dc, 4 + c.x, 4 + c.y), c.want) << c.id << " at " << c.x << "," << c.y;
  }
  // An id with no icon gives 0, and so does a constant's name passed as a string.
  EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1234)), 0);
  EXPECT_EQ(LoadIcon(0, "IDI_HAND"), 0);
  // Each round's surface is gone by now, so a count above 0 would come from the icons, which stay
  // loaded.
  EXPECT_EQ(platform::gdi::LiveBitmapCount(), 0);
  EXPECT_EQ(platform::gdi::LiveBrushCount(), 0);
  EXPECT_FALSE(DrawIcon(0x7777, 0, 0, LoadIcon(0, MAKEINTRESOURCE(IDI_HAND))));
}

// Every pixel of a clipped or partly hidden icon is the whole icon's, cut; and an icon
// loaded again after a reset draws the same.
TEST_F(IconTest, ClippedIconsAreTheWholeOnesCut) {
  const auto grid = [](HDC dc) {
    std::vector<COLORREF> out;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  };
  // The clip's right and bottom are exclusive: {0, 19, 40, 20} leaves a single row and {16, 0, 17,
  // 40} a single column.
  struct Case {
    int x, y;
    RECT clip;
  } cases[] = {
      {4, 4, {0, 0, 40, 40}},    {-9, 3, {0, 0, 40, 40}},    {20, 25, {0, 0, 40, 40}},
      {4, 4, {10, 7, 23, 30}},   {4, 4, {0, 19, 40, 20}},    {4, 4, {16, 0, 17, 40}},
      {-20, -20, {0, 0, 5, 5}},  {4, 4, {30, 30, 40, 40}},
  };
  for (WORD id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
    std::vector<COLORREF> whole;
    {
      // The reference: at (4, 4) the 32 x 32 icon fits whole on the surface, with a 4-pixel margin
      // around it.
      MemSurface m(40, 40, PAPER);
      ASSERT_TRUE(DrawIcon(m.dc, 4, 4, LoadIcon(0, MAKEINTRESOURCE(id))));
      whole = grid(m.dc);
    }
    for (const auto& c : cases) {
      MemSurface m(40, 40, PAPER);
      // The clip has to be undone before the grid is read, as GetPixel gives 0xFFFFFFFF for a
      // pixel outside it.
      const int saved = SaveDC(m.dc);
      IntersectClipRect(m.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      ASSERT_TRUE(DrawIcon(m.dc, c.x, c.y, LoadIcon(0, MAKEINTRESOURCE(id))));
      RestoreDC(m.dc, saved);  // read back whole
      const std::vector<COLORREF> got = grid(m.dc);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          // Maps a surface pixel to its place in the reference. With the icon at (-9, 3), pixel
          // (0, 3) becomes (13, 4), the icon's column 9 in its top row.
          const int ix = x - c.x + 4, iy = y - c.y + 4;
          const POINT pt{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
          // The range test also guards the index below: with the icon at (20, 25), pixel (0, 0)
          // gives ix = -16, and `whole` is then not read.
          const bool shown = PtInRect(&c.clip, pt) && ix >= 4 && ix < 36 && iy >= 4 && iy < 36;
          ASSERT_EQ(got[static_cast<std::size_t>(y * 40 + x)],
                    shown ? whole[static_cast<std::size_t>(iy * 40 + ix)] : PAPER)
              << id << " drawn at " << c.x << "," << c.y << ", pixel " << x << "," << y;
        }
    }
    // The surfaces drawn on so far have ended with their scopes, so none is in use across the
    // reset.
    platform::gdi::ResetGdiForNextRun();
    MemSurface m(40, 40, PAPER);
    ASSERT_TRUE(DrawIcon(m.dc, 4, 4, LoadIcon(0, MAKEINTRESOURCE(id))));
    EXPECT_EQ(grid(m.dc), whole) << id;
  }
}

TEST_F(IconTest, ModuleIconsComeFromTheResourceTable) {
  static platform::IconResource icon{};
  icon.id = 100;
  icon.colours[1] = RGBQUAD{30, 20, 10, 0};  // blue, green, red
  for (int i = 0; i < 32 * 32; ++i) {
    icon.pixels[i] = 1;
    icon.mask[i] = (i % 32) >= 16;  // right half transparent
  }
  // The array copies `icon`, so the pixels and mask must be filled in before this line.
  static const platform::IconResource icons[] = {icon};
  static const platform::ResourceTable table{"TEST", "test", {}, icons, {}, {}};
  const HINSTANCE instance = platform::kernel::RegisterModule(table);
  HICON h = LoadIcon(instance, MAKEINTRESOURCE(100));
  ASSERT_NE(h, 0);
  EXPECT_EQ(LoadIcon(instance, MAKEINTRESOURCE(101)), 0);
  MemSurface m(32, 32, PAPER);
  // Drawn partly off the surface: clipped, never out of bounds.
  EXPECT_TRUE(DrawIcon(m.dc, -8, 10, h));
  // At x = -8 the surface's columns 0 to 7 show the icon's columns 8 to 15. Column 8 would show
  // column 16, the first transparent one, and row 9 lies just above the icon.
  EXPECT_EQ(GetPixel(m.dc, 0, 10), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(m.dc, 7, 31), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(m.dc, 8, 10), PAPER);
  EXPECT_EQ(GetPixel(m.dc, 0, 9), PAPER);
  // The fixture's TearDown resets the user and graphics layers but not the kernel, where this test
  // registered its module.
  platform::kernel::ResetKernel();
}

}  // namespace
