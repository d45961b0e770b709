// Text: extents of half- and full-width characters, the shortcut marks, word breaks and
// alignment, read back from a memory surface.
#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/text.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr COLORREF PAPER = RGB(255, 255, 255);
constexpr COLORREF INK = RGB(0, 0, 0);

class TextTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    ASSERT_TRUE(platform::gdi::InitText()) << "the system font must be installed";
  }
};

// Where ink fell: the bounding box of every pixel that is not paper.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
Ink InkOf(HDC dc, int w, int h) {
  Ink k;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) != PAPER) {
        k.left = std::min(k.left, x);
        k.top = std::min(k.top, y);
        k.right = std::max(k.right, x + 1);
        k.bottom = std::max(k.bottom, y + 1);
        ++k.count;
      }
  return k;
}

TEST_F(TextTest, ExtentsOfHalfAndFullWidthText) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},
      {"OK", 16},
      {"\xB7\xAC\xDD\xBE\xD9", 40},                    // ｷｬﾝｾﾙ, half-width katakana
      {"\x83p\x83X\x83\x8F\x81[\x83h", 80},            // パスワード
      {"\x82\x52\x95\x62", 32},                        // ３秒
      {"(\x1EO\x1F\xB7):", 40},                        // the mark bytes are zero-width
  };
  HDC dc = CreateCompatibleDC(0);
  for (const auto& c : cases) {
    const int n = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(GetTextExtent(dc, c.text, n), static_cast<DWORD>(MAKELONG(c.width, 16))) << c.text;
  }
  // Only count bytes are measured, and a lead byte cut off at the end is not read past.
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "ABCDEF", 2)), 16);
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "A\x83", 2)), 16);
  // With the marks read, the katakana after 0x1F is gone too.
  EXPECT_EQ(platform::gdi::MeasureText("(\x1EO\x1F\xB7):", -1, true), 32);
  EXPECT_EQ(platform::gdi::MeasureText("(\x1EO\x1F\xB7):", -1, false), 40);
  DeleteDC(dc);
}

TEST_F(TextTest, ShortcutMarks) {
  // "(O)" with O marked and the katakana hidden draws as "(O)" with O underlined.
  MemSurface marked(40, 16, PAPER), plain(40, 16, PAPER), raw(40, 16, PAPER);
  RECT r{0, 0, 40, 16};
  DrawText(marked.dc, "(\x1EO\x1F\xB7)", -1, &r, DT_LEFT | DT_SINGLELINE);
  TextOut(plain.dc, 0, 0, "(O)", 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool underline = y == 15 && x >= 8 && x < 16;
      ASSERT_EQ(GetPixel(marked.dc, x, y), underline ? INK : GetPixel(plain.dc, x, y)) << x << "," << y;
    }
  // Without prefix handling the katakana shows and nothing is underlined.
  DrawText(raw.dc, "(\x1EO\x1F\xB7)", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  MemSurface shown(40, 16, PAPER);
  TextOut(shown.dc, 0, 0, "(O\xB7)", 4);
  EXPECT_EQ(Picture(raw.dc, 40, 16, PAPER), Picture(shown.dc, 40, 16, PAPER));
  // 0x1F before something that is not katakana hides only itself.
  EXPECT_EQ(platform::gdi::MeasureText("\x1F" "A", -1, true), 8);

  EXPECT_EQ(platform::gdi::ShortcutLetter("\x83p(\x1Er\x1F\xBB)"), 'R');
  EXPECT_EQ(platform::gdi::ShortcutLetter("OK"), 0);
  EXPECT_EQ(platform::gdi::ShortcutLetter("\x1E"), 0);
}

TEST_F(TextTest, WordBreaksAndLineFeeds) {
  struct Case {
    const char* text;
    int boxWidth;
    int lines;
    int widest;
  } cases[] = {
      // パスワードが正しくありません。: 15 full-width characters, 6 to a line of 100.
      {"\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC"
       "\x82\xB9\x82\xF1\x81" "B",
       100, 3, 96},
      {"AAA BBB", 40, 2, 24},    // at the blank, which is not drawn
      {"AAA BBB", 100, 1, 56},
      {"ABCDEFGH", 40, 2, 40},   // no place to break: broken at the width
      {"AB\nCD", 100, 2, 16},
      {"AB\r\nCD\n\nE", 100, 4, 16},
  };
  HDC dc = CreateCompatibleDC(0);
  for (const auto& c : cases) {
    RECT r{10, 20, static_cast<std::int16_t>(10 + c.boxWidth), 300};
    const int h = DrawText(dc, c.text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 16 * c.lines) << c.text;
    EXPECT_EQ(r.bottom, 20 + 16 * c.lines) << c.text;
    EXPECT_EQ(r.right, 10 + c.widest) << c.text;
  }
  // Single-line text ignores line feeds.
  RECT r{0, 0, 100, 100};
  EXPECT_EQ(DrawText(dc, "AB\nCD", -1, &r, DT_SINGLELINE | DT_CALCRECT), 16);
  DeleteDC(dc);
}

// Japanese line breaking in a box four full-width characters wide.
TEST_F(TextTest, LinesBreakByTheJapaneseRules) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases;
  // What may not start a line takes the character before it along.
  for (const char* c : {"、", "。", "・", "ー", "！", "？", "）", "」", "』", "】", "ぁ", "っ", "ゃ",
                        "ァ", "ッ", "ャ", "ヶ", "｡", "､", "･", "ｰ", "ｯ", "｣", "ﾞ", "!", "?", ")", ","})
    cases.push_back({std::string("あいうえ") + c + "か", {"あいう", std::string("え") + c + "か"}});
  // What may not end a line goes to the next one.
  for (const char* c : {"（", "「", "『", "【", "｢", "(", "["})
    cases.push_back({std::string("あいう") + c + "えお", {"あいう", std::string(c) + "えお"}});
  cases.push_back({"あいう」。", {"あい", "う」。"}});  // one rule after another
  cases.push_back({"あいうABC", {"あいう", "ABC"}});    // a Latin word stays whole
  cases.push_back({"AB CDEF GH", {"AB CDEF", "GH"}});
  cases.push_back({"あい12345", {"あい", "12345"}});
  // Without any allowed break the text still breaks, at the width.
  cases.push_back({"ABCDEFGHIJ", {"ABCDEFGH", "IJ"}});
  cases.push_back({"あ ABCDEFGHIJ", {"あ", "ABCDEFGH", "IJ"}});
  cases.push_back({"ーーーーーー", {"ーーーー", "ーー"}});
  cases.push_back({"「「「「「「", {"「「「「", "「「"}});
  for (const auto& c : cases) {
    const std::string text = platform::kernel::Utf8ToCp932(c.text);
    std::vector<std::string> got;
    for (const std::string& line : platform::gdi::WrapText(text.c_str(), -1, 64))
      got.push_back(platform::kernel::Cp932ToUtf8(line.c_str()));
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

// The system font of the period shows byte 0x5C as the yen sign: a glyph with the
// sign's mirror symmetry and its two bars, where a backslash has neither.
TEST_F(TextTest, ByteFiveCIsTheYenSign) {
  MemSurface m(8, 16, PAPER);
  SetBkMode(m.dc, TRANSPARENT);
  SetTextColor(m.dc, INK);
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "\\", 1)), 8);
  TextOut(m.dc, 0, 0, "\\", 1);
  const Ink box = InkOf(m.dc, 8, 16);
  std::vector<int> rowInk(16, 0);
  int ink = 0, mirrored = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      if (GetPixel(m.dc, x, y) != INK) continue;
      ++ink;
      ++rowInk[static_cast<std::size_t>(y)];
      if (GetPixel(m.dc, box.left + box.right - 1 - x, y) == INK) ++mirrored;
    }
  ASSERT_GT(ink, 8);
  EXPECT_EQ(mirrored, ink) << "symmetric, as the yen sign is";
  int bars = 0;
  for (int y = 0; y < 16; ++y)
    if (rowInk[static_cast<std::size_t>(y)] >= 5) ++bars;
  EXPECT_GE(bars, 2) << "the two bars across the stem";
}

TEST_F(TextTest, AlignmentAndBackground) {
  const auto inkFor = [](UINT format) {
    MemSurface m(64, 48, PAPER);
    RECT r{0, 0, 64, 48};
    SetBkMode(m.dc, TRANSPARENT);
    DrawText(m.dc, "AB", 2, &r, format);
    return InkOf(m.dc, 64, 48);
  };
  const Ink left = inkFor(DT_LEFT | DT_SINGLELINE);
  const Ink centre = inkFor(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const Ink right = inkFor(DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  ASSERT_GT(left.count, 10);
  EXPECT_EQ(centre.left - left.left, (64 - 16) / 2);
  EXPECT_EQ(centre.top - left.top, (48 - 16) / 2);
  EXPECT_EQ(right.left - left.left, 64 - 16);
  EXPECT_EQ(right.top - left.top, 48 - 16);
  EXPECT_EQ(centre.count, left.count);

  // OPAQUE fills each character's cell with the background colour.
  MemSurface m(32, 20, PAPER);
  SetBkColor(m.dc, RGB(0, 0, 255));
  SetTextColor(m.dc, RGB(255, 0, 0));
  EXPECT_EQ(SetBkMode(m.dc, OPAQUE), OPAQUE);
  TextOut(m.dc, 2, 2, "I", 1);
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 9, 17), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 10, 2), PAPER);
  EXPECT_EQ(GetPixel(m.dc, 2, 18), PAPER);
  int red = 0;
  for (int y = 2; y < 18; ++y)
    for (int x = 2; x < 10; ++x) red += GetPixel(m.dc, x, y) == RGB(255, 0, 0);
  EXPECT_GT(red, 4);
}

TEST_F(TextTest, TextIsClippedToTheRectangle) {
  MemSurface m(40, 20, PAPER);
  RECT r{0, 0, 12, 20};
  SetBkMode(m.dc, TRANSPARENT);
  DrawText(m.dc, "WWWW", -1, &r, DT_LEFT);
  EXPECT_LE(InkOf(m.dc, 40, 20).right, 12);
  RECT noclip{0, 0, 12, 20};
  DrawText(m.dc, "WWWW", -1, &noclip, DT_LEFT | DT_NOCLIP);
  EXPECT_GT(InkOf(m.dc, 40, 20).right, 24);
}

// A text's layout and runs are kept from call to call: drawn again (in another box, after
// many other texts, or with its bytes changed in place) it draws what a fresh layout
// draws, pixel for pixel.
TEST_F(TextTest, KeptLayoutsDrawAsFreshOnes) {
  struct Case {
    std::string text;
    int boxWidth;
    UINT format;
    int bkMode;
  };
  const std::vector<Case> cases = {
      {"(\x1EO\x1F\xB7)K", 64, DT_LEFT | DT_SINGLELINE | DT_VCENTER, TRANSPARENT},
      {"AAA BBB CCC", 40, DT_WORDBREAK | DT_CENTER, OPAQUE},
      {"AAA BBB CCC", 100, DT_WORDBREAK | DT_RIGHT, OPAQUE},
      {"AAA BBB CCC", 40, DT_WORDBREAK | DT_NOPREFIX, TRANSPARENT},
      {"\x83p\x83X\x83\x8F\x81[\x83h\n\x1EOK", 60, DT_LEFT, OPAQUE},
      {"AB\nCD", 60, DT_SINGLELINE | DT_BOTTOM, TRANSPARENT},
      {"ABCD", 30, DT_LEFT, TRANSPARENT},  // clipped by the box
      // Longer than the labels kept side by side, two of them in turn.
      {std::string(40, 'W') + std::string(60, 'i') + std::string(40, ' ') + "END", 100, DT_WORDBREAK, OPAQUE},
      {std::string(150, 'i'), 100, DT_WORDBREAK, TRANSPARENT},
  };
  constexpr int kW = 112, kH = 72;
  const auto draw = [&](const char* text, const Case& c) {
    MemSurface m(kW, kH, PAPER);
    SetBkMode(m.dc, c.bkMode);
    SetBkColor(m.dc, RGB(0, 0, 255));
    SetTextColor(m.dc, RGB(255, 0, 0));
    RECT r{3, 2, static_cast<std::int16_t>(3 + c.boxWidth), 50};
    EXPECT_GT(DrawText(m.dc, text, -1, &r, c.format), 0);
    TextOut(m.dc, 5, 54, text, static_cast<int>(std::strlen(text)));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.push_back(GetPixel(m.dc, x, y));
    return pixels;
  };
  std::vector<std::vector<COLORREF>> fresh;
  for (const Case& c : cases) {
    platform::gdi::ResetText();  // nothing kept
    fresh.push_back(draw(c.text.c_str(), c));
  }
  HDC dc = CreateCompatibleDC(0);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(draw(cases[i].text.c_str(), cases[i]), fresh[i]) << "round " << round << ": " << cases[i].text;
    // Enough other texts to crowd every kept one out.
    for (int n = 0; round == 1 && n < 600; ++n) {
      const std::string other = "T" + std::to_string(n) + std::string(n < 20 ? 130 : 0, 'i');
      EXPECT_EQ(LOWORD(GetTextExtent(dc, other.c_str(), -1)), 8 * other.size());
    }
  }
  DeleteDC(dc);
  // The same buffer with other bytes is another text.
  char label[] = "AB\nCD";
  const Case& c = cases[5];
  draw(label, c);
  label[1] = 'X';
  const std::vector<COLORREF> changed = draw(label, c);
  platform::gdi::ResetText();
  EXPECT_EQ(changed, draw("AX\nCD", c));
  EXPECT_NE(changed, fresh[5]);
}

}  // namespace
