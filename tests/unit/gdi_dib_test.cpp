// DIB conversion: bottom-up rows, row strides, colour tables as they stand at the call,
// and headers that do not match the bits.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/pending_dib.h"
#include "platform/gdi/prefault.h"

namespace {

// A DIB in memory: info header, 256 colour entries of room, rows sized exactly.
struct Dib {
  std::vector<std::uint8_t> info = std::vector<std::uint8_t>(40 + 1024, 0);
  std::vector<std::uint8_t> bits;
  int stride = 0;
  Dib(int w, int h, int bpp, DWORD clrUsed = 0) {
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<WORD>(bpp);
    hd.biClrUsed = clrUsed;
    std::memcpy(info.data(), &hd, 40);
    stride = ((w * bpp + 31) / 32) * 4;
    bits.assign(static_cast<std::size_t>(stride) * (h > 0 ? h : 0), 0);
  }
  BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  void colour(int i, COLORREF c) {
    std::uint8_t* q = info.data() + 40 + 4 * i;
    q[0] = GetBValue(c);
    q[1] = GetGValue(c);
    q[2] = GetRValue(c);
  }
  // Pixel (x, y) counted from the top, as it will show.
  void index(int x, int y, int v) {
    const int h = header().biHeight;
    std::uint8_t* row = bits.data() + static_cast<std::size_t>(stride) * (h - 1 - y);
    const int bpp = header().biBitCount;
    if (bpp == 8) row[x] = static_cast<std::uint8_t>(v);
    if (bpp == 4) row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? v : v << 4);
    if (bpp == 1) row[x / 8] |= static_cast<std::uint8_t>(v ? 0x80 >> (x % 8) : 0);
  }
};

COLORREF Palette(int i) { return RGB(i * 7 + 3, 255 - i, (i * 13) & 0xFF); }

using DibTest = GdiTest;

TEST_F(DibTest, EightAndFourBitRowsWithOddWidths) {
  for (int bpp : {8, 4, 1}) {
    for (int w : {1, 3, 5, 7}) {
      const int h = 3, colours = 1 << bpp;
      Dib d(w, h, bpp);
      for (int i = 0; i < colours; ++i) d.colour(i, Palette(i));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d.index(x, y, (x + 3 * y) % colours);
      MemSurface m(w, h);
      ASSERT_EQ(SetDIBits(m.dc, m.bitmap, 0, h, d.bits.data(), d.bmi(), DIB_RGB_COLORS), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(GetPixel(m.dc, x, y), Palette((x + 3 * y) % colours))
              << bpp << " bits, width " << w << ", pixel " << x << "," << y;
    }
  }
}

TEST_F(DibTest, EntriesPastTheColourCountAreBlack) {
  Dib d(4, 1, 8, /*clrUsed=*/2);
  for (int i = 0; i < 256; ++i) d.colour(i, RGB(200, 200, 200));  // room filled anyway
  d.colour(0, RGB(1, 2, 3));
  d.colour(1, RGB(4, 5, 6));
  for (int x = 0; x < 4; ++x) d.index(x, 0, x * 100 % 256);  // 0, 100, 200, 44
  d.index(1, 0, 1);
  MemSurface m(4, 1, RGB(9, 9, 9));
  ASSERT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(4, 5, 6));
  EXPECT_EQ(GetPixel(m.dc, 2, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(0, 0, 0));
  // A count above the table's size is limited to it.
  Dib big(1, 1, 4, /*clrUsed=*/5000);
  big.colour(15, RGB(7, 7, 7));
  big.index(0, 0, 15);
  EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, big.bits.data(), big.bmi(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(7, 7, 7));
}

TEST_F(DibTest, TheColourTableIsReadAtEachCall) {
  Dib d(2, 1, 8);
  d.colour(0, RGB(10, 20, 30));
  MemSurface m(2, 1);
  SetDIBits(m.dc, m.bitmap, 0, 1, d.bits.data(), d.bmi(), DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(10, 20, 30));
  d.colour(0, RGB(5, 10, 15));  // as a fade rewrites the table in place
  SetDIBits(m.dc, m.bitmap, 0, 1, d.bits.data(), d.bmi(), DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(5, 10, 15));
}

TEST_F(DibTest, BandsAndSizesThatDifferFromTheBitmap) {
  Dib d(3, 4, 8);
  for (int i = 0; i < 4; ++i) d.colour(i + 1, RGB(50 * (i + 1), 0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) d.index(x, y, y + 1);
  // Scan lines count from the bottom: lines 1 and 2 are rows 2 and 1 from the top.
  MemSurface band(3, 4, RGB(0, 0, 255));
  const std::uint8_t* line1 = d.bits.data() + d.stride;
  EXPECT_EQ(SetDIBits(band.dc, band.bitmap, 1, 2, line1, d.bmi(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(band.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(band.dc, 0, 1), RGB(100, 0, 0));
  EXPECT_EQ(GetPixel(band.dc, 0, 2), RGB(150, 0, 0));
  EXPECT_EQ(GetPixel(band.dc, 0, 3), RGB(0, 0, 255));
  // More lines asked for than the DIB has: only its own are read.
  MemSurface all(3, 4);
  EXPECT_EQ(SetDIBits(all.dc, all.bitmap, 0, 1000, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 4);
  EXPECT_EQ(SetDIBits(all.dc, all.bitmap, 4, 1, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 0);
  // A smaller bitmap takes the top-left part; a larger one keeps the rest.
  MemSurface small(2, 2, RGB(0, 0, 255));
  EXPECT_EQ(SetDIBits(small.dc, small.bitmap, 0, 4, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 4);
  EXPECT_EQ(GetPixel(small.dc, 1, 0), RGB(50, 0, 0));
  EXPECT_EQ(GetPixel(small.dc, 1, 1), RGB(100, 0, 0));
  MemSurface large(5, 6, RGB(0, 0, 255));
  SetDIBits(large.dc, large.bitmap, 0, 4, d.bits.data(), d.bmi(), DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(large.dc, 2, 3), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(large.dc, 3, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(large.dc, 0, 4), RGB(0, 0, 255));
}

TEST_F(DibTest, HeadersWeRefuseReadNothing) {
  struct Case {
    const char* what;
    LONG w, h;
    WORD bpp;
    DWORD compression;
  } cases[] = {
      {"run-length 8", 4, 4, 8, BI_RLE8}, {"run-length 4", 4, 4, 4, BI_RLE4},
      {"16 bits", 4, 4, 16, BI_RGB},      {"0 bits", 4, 4, 0, BI_RGB},
      {"zero width", 0, 4, 8, BI_RGB},    {"negative width", -4, 4, 8, BI_RGB},
      {"zero height", 4, 0, 8, BI_RGB},   {"top-down", 4, -4, 8, BI_RGB},
      {"huge width", 0x40000000, 1, 8, BI_RGB}, {"huge height", 1, 0x7FFFFFFF, 8, BI_RGB},
  };
  MemSurface m(4, 4);
  std::uint8_t bits[1] = {0};  // far too small for any of them: must never be read
  for (const auto& c : cases) {
    Dib d(1, 1, 8);
    d.header().biWidth = c.w;
    d.header().biHeight = c.h;
    d.header().biBitCount = c.bpp;
    d.header().biCompression = c.compression;
    EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 4, bits, d.bmi(), DIB_RGB_COLORS), 0) << c.what;
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, d.bmi(), DIB_RGB_COLORS, SRCCOPY), 0)
        << c.what;
  }
  Dib ok(1, 1, 8);
  EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, bits, nullptr, DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, nullptr, ok.bmi(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, bits, ok.bmi(), 7), 0);
  EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, bits, ok.bmi(), DIB_RGB_COLORS), 1);
}

TEST_F(DibTest, TwentyFourBitRows) {
  Dib d(3, 2, 24);
  // Row 0 in memory is the bottom row: blue, green, red bytes.
  const std::uint8_t bottom[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::memcpy(d.bits.data(), bottom, 9);
  MemSurface m(3, 2);
  ASSERT_EQ(SetDIBits(m.dc, m.bitmap, 0, 2, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(3, 2, 1));
  EXPECT_EQ(GetPixel(m.dc, 2, 1), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(m.dc, 2, 0), RGB(0, 0, 0));
}

TEST_F(DibTest, DrawingDibsOntoADc) {
  Dib d(2, 2, 8);
  d.colour(1, RGB(255, 0, 0));
  d.colour(2, RGB(0, 255, 0));
  d.index(0, 0, 1);  // top-left red
  d.index(1, 1, 2);  // bottom-right green
  MemSurface m(4, 4);
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 1, 1, 2, 2, 0, 0, 0, 2, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 0));
  MemSurface s(4, 4);
  EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 4, 4, 0, 0, 2, 2, d.bits.data(), d.bmi(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(Picture(s.dc, 4, 4, RGB(0, 0, 0)), "##..|##..|..##|..##");
  EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(255, 0, 0));
}

}  // namespace

// A whole-bitmap SetDIBits may convert late, as its pixels are read. Whatever reads
// the bitmap, and however, must see the rows and colours as they were at the call,
// whatever the caller did with its buffers since; drawing on part of it keeps the rest.
TEST(DibLateTest, ABitmapShowsTheDibAsItWasAtTheCall) {
  // Static colours, so that the palette display shows them exactly.
  const COLORREF kColours[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                 RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                                 RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                 RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  for (bool palette : {false, true}) {
    for (int bpp : {8, 4}) {
      SCOPED_TRACE(testing::Message() << (palette ? "palette" : "true colour") << ", " << bpp << " bits");
      // A narrow picture, and one whose rows are long enough for the wide converters,
      // with indices of every high nibble (each row of 16 entries holds the 16 colours
      // in another order) and no repeat every 16 pixels, so no block of the vector paths
      // can land in another's place unseen.
      for (int w : {9, 75}) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        platform::gdi::InitDisplay(640, 480, palette);
        const int h = 5;
        auto index = [&](int x, int y) { return (x + 2 * y + x / 16 + 16 * ((5 * x + y) % 16)) % (1 << bpp); };
        auto colourOf = [&](int i) { return kColours[(i + i / 16) % 16]; };
        auto want = [&](int x, int y) { return colourOf(index(x, y)); };
        Dib d(w, h, bpp);
        for (int i = 0; i < (1 << bpp); ++i) d.colour(i, colourOf(i));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) d.index(x, y, index(x, y));
        {
          MemSurface src(w, h, RGB(255, 255, 255));
          ASSERT_EQ(SetDIBits(src.dc, src.bitmap, 0, h, d.bits.data(), d.bmi(), DIB_RGB_COLORS), h);
          // The caller reuses its rows and its table at once.
          std::fill(d.bits.begin(), d.bits.end(), 0x11);
          for (int i = 0; i < (1 << bpp); ++i) d.colour(i, RGB(255, 0, 255));

          // Rows from an odd and from an even column, into a larger bitmap at an offset.
          MemSurface dst(w + 4, h + 4, RGB(0, 0, 255));
          ASSERT_TRUE(BitBlt(dst.dc, 2, 2, w - 3, h - 1, src.dc, 3, 1, SRCCOPY));
          ASSERT_TRUE(BitBlt(dst.dc, 2, h + 1, 4, 1, src.dc, 4, 0, SRCCOPY));
          for (int y = 0; y < h + 4; ++y)
            for (int x = 0; x < w + 4; ++x) {
              COLORREF expected = RGB(0, 0, 255);
              if (x >= 2 && x < w - 1 && y >= 2 && y < h + 1) expected = want(x - 2 + 3, y - 2 + 1);
              if (x >= 2 && x < 6 && y == h + 1) expected = want(x - 2 + 4, 0);
              ASSERT_EQ(GetPixel(dst.dc, x, y), expected) << "copy at " << x << "," << y;
            }
          // Cells of every small width, from even and from odd columns (a tiles frame).
          for (int n = 1; n <= 8; ++n)
            for (int sx : {2, 3}) {
              MemSurface cell(10, 4, RGB(0, 0, 255));
              ASSERT_TRUE(BitBlt(cell.dc, 1, 1, n, 3, src.dc, sx, 1, SRCCOPY));
              for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 10; ++x) {
                  const bool inside = x >= 1 && x < 1 + n && x - 1 + sx < w && y >= 1;
                  ASSERT_EQ(GetPixel(cell.dc, x, y), inside ? want(x - 1 + sx, y) : RGB(0, 0, 255))
                      << "cell of " << n << " from column " << sx << " at " << x << "," << y;
                }
            }
          // One pixel stretched over a block; the whole bitmap in one copy.
          ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 5, 4, 1, 1, SRCCOPY));
          EXPECT_EQ(GetPixel(dst.dc, 1, 1), want(5, 4));
          MemSurface same(w, h);
          ASSERT_TRUE(BitBlt(same.dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY));
          // The whole bitmap onto itself changes nothing.
          ASSERT_TRUE(BitBlt(src.dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY));
          // Drawing on part of the source keeps the rest of it.
          src.Fill(0, 0, 1, 1, RGB(255, 255, 0));
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              ASSERT_EQ(GetPixel(same.dc, x, y), want(x, y)) << "whole copy at " << x << "," << y;
              ASSERT_EQ(GetPixel(src.dc, x, y), x == 0 && y == 0 ? RGB(255, 255, 0) : want(x, y))
                  << "source at " << x << "," << y;
            }
          // A band of rows over a whole DIB not yet converted keeps the other rows.
          ASSERT_EQ(SetDIBits(src.dc, src.bitmap, 0, h, d.bits.data(), d.bmi(), DIB_RGB_COLORS), h);
          Dib band(w, 1, bpp);
          band.colour(0, RGB(255, 255, 255));
          ASSERT_EQ(SetDIBits(src.dc, src.bitmap, 0, 1, band.bits.data(), band.bmi(), DIB_RGB_COLORS), 1);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              ASSERT_EQ(GetPixel(src.dc, x, y), y == 0 ? RGB(255, 255, 255) : RGB(255, 0, 255))
                  << "after a band at " << x << "," << y;
        }
        platform::gdi::ResetGdi();
      }
    }
  }
}

// The rows a surface keeps for a picture not yet converted: one buffer serves pictures
// of its size of either depth, whichever comes first (a buffer that grows is fresh
// memory, paid for a page at a time in the step that fills it), and each picture's rows
// and colours are its own.
TEST(PendingDibTest, OneBufferServesBothDepthsOfASize) {
  for (int w : {3840, 3841, 101}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const int h = 3;
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = 0x010101u * static_cast<std::uint32_t>(i);
    Dib four(w, h, 4), eight(w, h, 8);
    for (int x = 0; x < w; ++x) {
      four.index(x, 1, x % 16);
      eight.index(x, 1, x % 256);
    }
    platform::gdi::PendingDib pending;
    pending.Take(four.bits.data(), 4, h, static_cast<std::size_t>(four.stride), lut, 4);
    EXPECT_GE(pending.bits.capacity(), eight.bits.size());
    EXPECT_EQ(pending.Pixel(w - 1, 1), lut[(w - 1) % 16]);
    const std::uint8_t* buffer = pending.bits.data();
    pending.Take(eight.bits.data(), 8, h, static_cast<std::size_t>(eight.stride), lut, 4);
    EXPECT_EQ(pending.bits.data(), buffer);
    EXPECT_EQ(pending.Pixel(w - 1, 1), lut[(w - 1) % 256]);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    pending.Span(0, 1, w, reinterpret_cast<std::uint8_t*>(row.data()), 4);
    for (int x = 0; x < w; ++x) ASSERT_EQ(row[static_cast<std::size_t>(x)], lut[x % 256]) << x;
  }
}

// Room made ahead (a big bitmap's buffer back in the pool) is what the next picture's
// rows go into, and they come out as they went in.
TEST(PendingDibTest, RoomMadeAheadTakesThePicture) {
  const int w = 2400, h = 1800;  // over the size whose pages are asked for ahead
  Dib eight(w, h, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) eight.index(x, y, (x * 7 + y) % 256);
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0x00FF00FFu ^ static_cast<std::uint32_t>(i * 0x010203);
  platform::gdi::PendingDib pending;
  pending.Reserve(eight.bits.size());
  ASSERT_GE(pending.bits.capacity(), eight.bits.size());
  const std::uint8_t* room = pending.bits.data();
  pending.Take(eight.bits.data(), 8, h, static_cast<std::size_t>(eight.stride), lut, 4);
  platform::gdi::WaitForPrefault();
  EXPECT_EQ(pending.bits.data(), room);
  for (int y = 0; y < h; y += 13)
    for (int x = 0; x < w; x += 7) ASSERT_EQ(pending.Pixel(x, y), lut[(x * 7 + y) % 256]) << x << "," << y;
  pending.Reserve(eight.bits.size() / 2);  // room enough already: nothing changes
  EXPECT_EQ(pending.bits.data(), room);
  EXPECT_EQ(pending.Pixel(w - 1, h - 1), lut[((w - 1) * 7 + h - 1) % 256]);
}
