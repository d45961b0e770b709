// Block copies, stretches and fills: clipping at every edge of both surfaces.
#include <memory>
#include <string>

#include "gdi_fixture.h"

namespace {

constexpr COLORREF BG = RGB(0, 0, 0);
constexpr COLORREF FG = RGB(255, 255, 255);

using BlitTest = GdiTest;

// A 2 x 2 white source block copied onto a black 4 x 4 surface at various places.
TEST_F(BlitTest, CopiesAreClippedAtEveryDestinationEdge) {
  struct Case {
    int x, y;
    const char* want;
  } cases[] = {
      {1, 1, "....|.##.|.##.|...."},
      {-1, 1, "....|#...|#...|...."},   // left edge, negative origin
      {3, 1, "....|...#|...#|...."},    // right edge
      {1, -1, ".##.|....|....|...."},   // top edge
      {1, 3, "....|....|....|.##."},    // bottom edge
      {-1, -1, "#...|....|....|...."},  // corner
      {-2, 0, "....|....|....|...."},   // wholly outside
      {4, 4, "....|....|....|...."},
  };
  MemSurface src(2, 2, FG);
  for (const auto& c : cases) {
    MemSurface dst(4, 4, BG);
    EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(Picture(dst.dc, 4, 4, BG), c.want) << c.x << "," << c.y;
  }
}

// The source rectangle reaching past the source: only what exists is copied, the rest
// of the destination is left as it was.
TEST_F(BlitTest, SourceOutOfRangeIsClipped) {
  struct Case {
    int sx, sy;
    const char* want;
  } cases[] = {
      {0, 0, "###.|###.|###.|...."},
      {-1, 0, ".##.|.##.|.##.|...."},
      {1, 1, "##..|##..|....|...."},
      {3, 0, "....|....|....|...."},
      {-5, -5, "....|....|....|...."},
  };
  MemSurface src(3, 3, FG);
  for (const auto& c : cases) {
    MemSurface dst(4, 4, BG);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 3, 3, src.dc, c.sx, c.sy, SRCCOPY));
    EXPECT_EQ(Picture(dst.dc, 4, 4, BG), c.want) << c.sx << "," << c.sy;
  }
}

TEST_F(BlitTest, CopyKeepsPixelsAndHonoursClipAndOrigins) {
  MemSurface src(4, 1, BG);
  for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, RGB(10 * x, 20 * x, 30 * x + 1));
  MemSurface dst(6, 3, BG);
  SaveDC(dst.dc);
  SetViewportOrg(dst.dc, 1, 1);
  IntersectClipRect(dst.dc, 0, 0, 3, 1);  // logical, so (1,1)-(4,2) on the surface
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), 0xFFFFFFFFu);  // outside the clip: unreadable
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
  RestoreDC(dst.dc, -1);
  for (int x = 0; x < 6; ++x) {
    const COLORREF want = x >= 1 && x <= 3 ? RGB(10 * (x - 1), 20 * (x - 1), 30 * (x - 1) + 1) : BG;
    EXPECT_EQ(GetPixel(dst.dc, x, 1), want) << x;
  }
}

// Each change of origin or clip on either side takes a memory DC off the direct path of
// the blits, and restoring the state puts it back: copies and one-pixel stretches alike,
// also right after a blit between the same two DCs.
TEST_F(BlitTest, OriginsAndClipsOfEitherSideReachEveryBlit) {
  constexpr COLORREF RED = RGB(255, 0, 0);
  struct Case {
    const char* name;
    bool onSource;
    void (*change)(HDC);
    const char* want;  // the 4 x 2 bitmap after a 2 x 1 copy and a stretch of pixel (0, 0)
  };
  const Case cases[] = {
      {"plain", false, [](HDC) {}, "##..|...."},
      {"viewport origin", false, [](HDC d) { SetViewportOrg(d, 1, 1); }, "....|.##."},
      {"window origin", false, [](HDC d) { SetWindowOrg(d, -2, 0); }, "..##|...."},
      {"clip", false, [](HDC d) { IntersectClipRect(d, 1, 0, 4, 2); }, ".#..|...."},
      {"source origin", true, [](HDC d) { SetWindowOrg(d, -1, 0); }, "....|...."},
      {"restored", false,
       [](HDC d) {
         const int level = SaveDC(d);
         SetViewportOrg(d, 1, 1);
         IntersectClipRect(d, 0, 0, 1, 1);
         RestoreDC(d, level);
       },
       "##..|...."},
      {"origin restored", false,
       [](HDC d) {
         SetViewportOrg(d, 1, 1);
         SaveDC(d);
         SetViewportOrg(d, 0, 0);
         RestoreDC(d, -1);
       },
       "....|.##."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemSurface src(2, 1, BG);
    SetPixel(src.dc, 0, 0, RED);
    if (!c.onSource) SetPixel(src.dc, 1, 0, RED);
    for (bool stretch : {false, true}) {
      MemSurface dst(4, 2, BG);
      HDC changed = c.onSource ? src.dc : dst.dc;
      // The same two DCs, unchanged, first (drawing nothing): what a blit remembers of
      // them must not outlive the change.
      EXPECT_TRUE(BitBlt(dst.dc, 100, 100, 1, 1, src.dc, 0, 0, SRCCOPY));
      EXPECT_TRUE(StretchBlt(dst.dc, 100, 100, 1, 1, src.dc, 0, 0, 1, 1, SRCCOPY));
      const int level = SaveDC(changed);
      c.change(changed);
      if (stretch)
        EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 1, 1, SRCCOPY));
      else
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY));
      RestoreDC(changed, level);
      EXPECT_EQ(Picture(dst.dc, 4, 2, BG), c.want) << (stretch ? "stretch" : "copy");
    }
  }
}

// DCs and bitmaps that come and go by the hundred (as the slideshow's do) hand their
// handles on; a blit between new DCs under old handles draws on the new bitmaps.
TEST_F(BlitTest, BlitsFollowHandlesThatWereReused) {
  for (int i = 0; i < 400; ++i) {
    const COLORREF colour = RGB(i % 256, 255 - i % 256, 7);
    MemSurface src(2, 2, colour), dst(2, 2, BG);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, 1, 1, src.dc, 0, 0, 1, 1, SRCCOPY));
    ASSERT_EQ(GetPixel(dst.dc, 0, 0), colour) << i;
    ASSERT_EQ(GetPixel(dst.dc, 1, 1), colour) << i;
    ASSERT_EQ(GetPixel(dst.dc, 1, 0), BG) << i;
  }
}

// A DC deleted right after a blit through it (its bitmap still in it) is refused by the
// next blit that names it.
TEST_F(BlitTest, ADeletedDcIsRefusedRightAfterABlitThroughIt) {
  MemSurface dst(2, 2, BG);
  HDC src = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(src, 2, 2);
  SelectObject(src, bitmap);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src, 0, 0, SRCCOPY));
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 1, 1, src, 0, 0, 1, 1, SRCCOPY));
  ASSERT_TRUE(DeleteDC(src));  // with its bitmap still selected
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src, 0, 0, SRCCOPY));
  EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 1, 1, src, 0, 0, 1, 1, SRCCOPY));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(BlitTest, OverlappingCopyWithinOneSurface) {
  MemSurface m(5, 5, BG);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(m.dc, x, y, RGB(x, y, 0));
  EXPECT_TRUE(BitBlt(m.dc, 1, 1, 4, 4, m.dc, 0, 0, SRCCOPY));  // down and right
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) ASSERT_EQ(GetPixel(m.dc, x, y), RGB(x - 1, y - 1, 0)) << x << "," << y;
  EXPECT_TRUE(BitBlt(m.dc, 0, 0, 4, 4, m.dc, 1, 1, SRCCOPY));  // and back
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(GetPixel(m.dc, x, y), RGB(x, y, 0)) << x << "," << y;
}

TEST_F(BlitTest, StretchOfOnePixelFillsTheBlockClipped) {
  MemSurface src(3, 3, BG);
  SetPixel(src.dc, 1, 2, RGB(200, 100, 50));
  MemSurface dst(4, 4, BG);
  EXPECT_TRUE(StretchBlt(dst.dc, 2, -1, 5, 3, src.dc, 1, 2, 1, 1, SRCCOPY));
  EXPECT_EQ(Picture(dst.dc, 4, 4, BG), "..##|..##|....|....");
  EXPECT_EQ(GetPixel(dst.dc, 3, 1), RGB(200, 100, 50));
  // A source pixel outside the source draws nothing.
  MemSurface empty(4, 4, BG);
  EXPECT_TRUE(StretchBlt(empty.dc, 0, 0, 4, 4, src.dc, 3, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(Picture(empty.dc, 4, 4, BG), "....|....|....|....");
}

// Blocks of every width a mosaic makes, onto a surface whose pixels are all real (no
// whole fill pending), on both displays: the stores must stop exactly at the block.
TEST_F(BlitTest, OnePixelStretchesOfEveryBlockWidth) {
  constexpr COLORREF RED = RGB(255, 0, 0);  // a static colour: exact on both displays
  for (bool palette : {false, true}) {
    platform::gdi::InitDisplay(640, 480, palette);
    MemSurface src(2, 2, BG);
    SetPixel(src.dc, 1, 0, RED);
    for (int w = 1; w <= 20; ++w) {
      SCOPED_TRACE(testing::Message() << (palette ? "palette" : "true colour") << ", width " << w);
      MemSurface dst(24, 4, BG);
      dst.Fill(0, 0, 23, 4, BG);  // not the whole surface: every row written for real
      EXPECT_TRUE(StretchBlt(dst.dc, 2, 1, w, 2, src.dc, 1, 0, 1, 1, SRCCOPY));
      const std::string row = std::string(2, '.') + std::string(static_cast<std::size_t>(w), '#') +
                              std::string(static_cast<std::size_t>(22 - w), '.');
      const std::string blank(24, '.');
      EXPECT_EQ(Picture(dst.dc, 24, 4, BG), blank + "|" + row + "|" + row + "|" + blank);
      EXPECT_EQ(GetPixel(dst.dc, 1 + w, 2), RED);
    }
  }
}

TEST_F(BlitTest, StretchScalesByNearestPixel) {
  MemSurface src(2, 2, BG);
  SetPixel(src.dc, 0, 0, FG);
  SetPixel(src.dc, 1, 1, FG);
  MemSurface up(4, 4, BG);
  EXPECT_TRUE(StretchBlt(up.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(Picture(up.dc, 4, 4, BG), "##..|##..|..##|..##");
  MemSurface down(2, 2, BG);
  EXPECT_TRUE(StretchBlt(down.dc, 0, 0, 1, 1, up.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(Picture(down.dc, 2, 2, BG), "#.|..");
}

TEST_F(BlitTest, RasterOperations) {
  constexpr COLORREF D = RGB(0x0F, 0xF0, 0x33), S = RGB(0x55, 0x0F, 0xF0);
  struct Case {
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {SRCCOPY, S},
      {SRCPAINT, RGB(0x5F, 0xFF, 0xF3)},
      {SRCAND, RGB(0x05, 0x00, 0x30)},
      {SRCINVERT, RGB(0x5A, 0xFF, 0xC3)},
      {NOTSRCCOPY, RGB(0xAA, 0xF0, 0x0F)},
      {DSTINVERT, RGB(0xF0, 0x0F, 0xCC)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
      {PATCOPY, RGB(1, 2, 3)},
  };
  MemSurface src(2, 2, S);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  for (const auto& c : cases) {
    MemSurface dst(2, 2, D);
    SelectObject(dst.dc, brush);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), c.want) << std::hex << c.rop;
    // The same through a stretch, including the single-pixel fill.
    MemSurface dst2(2, 2, D);
    SelectObject(dst2.dc, brush);
    EXPECT_TRUE(StretchBlt(dst2.dc, 0, 0, 2, 2, src.dc, 0, 0, 1, 1, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(dst2.dc, 1, 1), c.want) << std::hex << c.rop;
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dst2.dc, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(brush);
}

TEST_F(BlitTest, FillsFramesAndLines) {
  MemSurface m(5, 5, BG);
  RECT inside{1, 1, 4, 4}, over{-3, 3, 10, 10};
  EXPECT_TRUE(FrameRect(m.dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(Picture(m.dc, 5, 5, BG), ".....|.###.|.#.#.|.###.|.....");
  EXPECT_TRUE(FillRect(m.dc, &over, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(Picture(m.dc, 5, 5, BG), ".....|.###.|.#.#.|#####|#####");
  EXPECT_FALSE(FillRect(m.dc, &over, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));

  MemSurface l(5, 5, BG);
  SelectObject(l.dc, GetStockObject(WHITE_PEN));
  MoveTo(l.dc, 0, 0);
  EXPECT_TRUE(LineTo(l.dc, 4, 3));  // the end point is not drawn
  EXPECT_EQ(Picture(l.dc, 5, 5, BG), "#....|.#...|..##.|.....|.....");
  EXPECT_TRUE(LineTo(l.dc, 4, -2));  // from the last end point, clipped at the top
  EXPECT_EQ(Picture(l.dc, 5, 5, BG), "#...#|.#..#|..###|....#|.....");
  SelectObject(l.dc, GetStockObject(BLACK_PEN));
}

TEST_F(BlitTest, RectangleUsesPenAndBrush) {
  MemSurface m(5, 4, RGB(9, 9, 9));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(m.dc, red);
  EXPECT_TRUE(Rectangle(m.dc, 0, 0, 4, 4));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 0));      // black pen outline
  EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 1, 2), RGB(255, 0, 0));    // brush inside
  EXPECT_EQ(GetPixel(m.dc, 4, 0), RGB(9, 9, 9));      // right is exclusive
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

}  // namespace

// A whole copy onto a bitmap of the same size may share the pixels until one side
// changes: each side keeps its own picture whatever happens to the other afterwards.
TEST(WholeCopyTest, BothBitmapsKeepTheirOwnPictures) {
  enum class Then { DrawOnCopy, DrawOnSource, DeleteSource, DeleteCopy, ReadSourceThenDrawOnCopy };
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const int w = 6, h = 5;
  // White with a red square in rows 1-2: rows drawn on and rows only cleared.
  auto picture = [&](int x, int y) { return x >= 1 && x < 3 && y >= 1 && y < 3 ? red : white; };
  for (bool palette : {false, true}) {
    for (Then then : {Then::DrawOnCopy, Then::DrawOnSource, Then::DeleteSource, Then::DeleteCopy,
                      Then::ReadSourceThenDrawOnCopy}) {
      SCOPED_TRACE(testing::Message() << (palette ? "palette" : "true colour") << ", case " << static_cast<int>(then));
      platform::gdi::InitDisplay(640, 480, palette);
      {
        auto src = std::make_unique<MemSurface>(w, h, white);
        src->Fill(1, 1, 3, 3, red);
        auto copy = std::make_unique<MemSurface>(w, h, blue);
        ASSERT_TRUE(BitBlt(copy->dc, 0, 0, w, h, src->dc, 0, 0, SRCCOPY));
        bool copyDrawn = false, srcDrawn = false;
        switch (then) {
          case Then::ReadSourceThenDrawOnCopy:
            ASSERT_EQ(GetPixel(src->dc, 1, 1), red);
            [[fallthrough]];
          case Then::DrawOnCopy: copy->Fill(0, 0, 2, 2, blue); copyDrawn = true; break;
          case Then::DrawOnSource: src->Fill(0, 0, 2, 2, blue); srcDrawn = true; break;
          case Then::DeleteSource: src.reset(); break;
          case Then::DeleteCopy: copy.reset(); break;
        }
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool corner = x < 2 && y < 2;
            if (src) {
              ASSERT_EQ(GetPixel(src->dc, x, y), srcDrawn && corner ? blue : picture(x, y)) << "source " << x << "," << y;
            }
            if (copy) {
              ASSERT_EQ(GetPixel(copy->dc, x, y), copyDrawn && corner ? blue : picture(x, y)) << "copy " << x << "," << y;
            }
          }
      }
      platform::gdi::ResetGdi();
    }
  }
}
