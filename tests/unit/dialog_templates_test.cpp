// The four dialog templates, field by field, with their texts converted back from
// code page 932 (by the C library's iconv, not our own converter) and compared with the
// UTF-8 texts they must hold.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "resources/module_resources.h"

namespace {

// Converts a non-null CP932 string. Errors come back as marker texts in angle brackets that match
// no expected text, so the comparison fails and shows the cause.
std::string ToUtf8(const char* cp932) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  std::string in(cp932);
  // A CP932 character of one or two bytes needs at most three bytes in UTF-8, so four per input
  // byte are enough; the extra 4 keep the buffer from being empty for an empty text.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "<bad CP932>";
  // iconv has counted dstLeft down by what it wrote: "OK" starts with 12 bytes of room, leaves 10,
  // and is cut to 2.
  out.resize(out.size() - dstLeft);
  return out;
}

// One expected control. Its place in the list is also the place it must have in the template.
struct Item {
  const char* cls;
  int id;
  const char* text;  // UTF-8; \x1E and \x1F as they are stored
  int x, y, cx, cy;
  unsigned style;
};
// A null font means that the template must name none, and points is then not compared.
struct Dialog {
  unsigned id;
  unsigned style;
  int x, y, cx, cy;
  const char* caption;
  const char* font;
  int points;
  std::vector<Item> items;
};

// Compared by index, so dialogs and controls must stand in the module's own order. The \x1E and
// \x1F bytes are ASCII controls and come through the conversion unchanged. A letter from A to F
// directly after such an escape would be taken as another hex digit, so a text like that needs a
// split literal.
const std::vector<Dialog>& Expected() {
  static const std::vector<Dialog> dialogs = {
      {2000, 0x80C80080, 12, 19, 206, 83, "パスワードの設定", nullptr, 0,
       {{"STATIC", 100, "古いパスワード(\x1EO\x1Fｷ):", 5, 6, 110, 9, 0x50020000},
        {"EDIT", 104, "", 118, 4, 80, 13, 0x50810020},
        {"STATIC", 101, "新しいパスワード(\x1EN\x1Fｱ):", 5, 23, 110, 9, 0x50020000},
        {"EDIT", 105, "", 118, 21, 80, 13, 0x50810020},
        {"STATIC", 102, "新しいパスワードの再入力(\x1ER\x1Fｻ):", 5, 41, 110, 9, 0x50020000},
        {"EDIT", 106, "", 118, 39, 80, 13, 0x50810020},
        {"BUTTON", 1, "OK", 27, 62, 40, 14, 0x50010001},
        {"BUTTON", 109, "ﾍﾙﾌﾟ(\x1EH\x1Fﾍ)", 83, 62, 40, 14, 0x50010000},
        {"BUTTON", 2, "ｷｬﾝｾﾙ", 139, 62, 40, 14, 0x50010000}}},
      {2001, 0x80C80080, 50, 40, 185, 96, "<スクリーン セーバーの名前>", nullptr, 0,
       {{"STATIC", -1,
         "このスクリーン セーバーはパスワードによりプロテクトされています。Windows画面に戻るに"
         "は、このスクリーン セーバーのパスワードを入力しなければなりません。",
         36, 5, 145, 42, 0x50020000},
        {"STATIC", 103, "パスワード:", 36, 58, 45, 8, 0x50020000},
        {"EDIT", 107, "", 85, 55, 80, 14, 0x50810020},
        {"BUTTON", 1, "OK", 47, 76, 40, 14, 0x50010001},
        {"BUTTON", 2, "ｷｬﾝｾﾙ", 110, 76, 40, 14, 0x50010000},
        {"STATIC", 108, "", 8, 3, 32, 32, 0x50000003}}},
      {2002, 0x80C80080, 8, 16, 169, 57, "<スクリーン セーバーの名前>", nullptr, 0,
       {{"STATIC", 108, "", 3, 3, 0, 0, 0x50000003},
        {"STATIC", -1, "パスワードが正しくありません。\nパスワードをもう一度入力してください。", 27,
         8, 125, 24, 0x50020000},
        {"BUTTON", 1, "OK", 65, 39, 40, 14, 0x50010001}}},
      {2003, 0x90C800C0, 34, 32, 229, 172, "DRELKO TM ORIGINAL SCREEN SAVER", "System", 8,
       {{"BUTTON", 1, "OK", 147, 43, 35, 14, 0x50030001},
        {"BUTTON", 2, "ｷｬﾝｾﾙ", 187, 43, 35, 14, 0x50010000},
        {"BUTTON", -1, "パスワード オプション", 5, 5, 220, 30, 0x50000007},
        {"BUTTON", 109, "ﾊﾟｽﾜｰﾄﾞの設定(\x1ES\x1Fｾ)...", 140, 15, 80, 14, 0x50010000},
        {"BUTTON", 108, "パスワードによるプロテクト(\x1ER\x1Fﾛ)", 10, 15, 121, 10, 0x50010003},
        {"STATIC", -1, nullptr /* our own notice: checked apart */, 5, 124, 220, 44, 0x50020000},
        {"STATIC", -1, "BMP Path", 6, 102, 35, 16, 0x50020000},
        {"EDIT", 1003, "", 42, 103, 177, 15, 0x50810080},
        {"BUTTON", -1, "表示時間", 6, 38, 131, 56, 0x50000007},
        {"BUTTON", 1000, "３秒", 19, 52, 92, 14, 0x50000009},
        {"BUTTON", 1001, "５秒", 19, 72, 92, 14, 0x50000009}}},
  };
  return dialogs;
}

TEST(DialogTemplates, EveryFieldAndTextAsListed) {
  const auto actual = DozarDialogs();
  const auto& expected = Expected();
  // Fatal, like the item count below, because the loops index both lists up to the expected size.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t d = 0; d < expected.size(); ++d) {
    const auto& a = actual[d];
    const auto& e = expected[d];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(a.id, e.id);
    EXPECT_EQ(a.style, e.style);
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
    EXPECT_EQ(a.cx, e.cx);
    EXPECT_EQ(a.cy, e.cy);
    EXPECT_EQ(ToUtf8(a.caption), e.caption);
    if (e.font) {
      ASSERT_NE(a.fontName, nullptr);
      EXPECT_STREQ(a.fontName, e.font);
      EXPECT_EQ(a.fontPoints, e.points);
    } else {
      EXPECT_EQ(a.fontName, nullptr);
    }
    ASSERT_EQ(a.items.size(), e.items.size());
    for (std::size_t i = 0; i < e.items.size(); ++i) {
      const auto& ai = a.items[i];
      const auto& ei = e.items[i];
      // Counts from 1, so a failure names the first control as 1.
      SCOPED_TRACE(i + 1);
      EXPECT_STREQ(ai.className, ei.cls);
      EXPECT_EQ(ai.id, ei.id);
      // Null for one text, the notice in dialog 2003, which the next test looks at.
      if (ei.text) {
        EXPECT_EQ(ToUtf8(ai.text), ei.text);
      }
      EXPECT_EQ(ai.x, ei.x);
      EXPECT_EQ(ai.y, ei.y);
      EXPECT_EQ(ai.cx, ei.cx);
      EXPECT_EQ(ai.cy, ei.cy);
      EXPECT_EQ(ai.style, ei.style);
    }
  }
}

TEST(DialogTemplates, CopyrightNoticeIsFiveLinesSplitBySingleLineFeeds) {
  // Dialog 2003 and its sixth item, the one whose text is null in Expected.
  const auto& item = DozarDialogs()[3].items[5];
  const std::string text = ToUtf8(item.text);
  ASSERT_NE(text, "<bad CP932>");
  // Four line feeds make five lines. The check below also refuses a feed at the very end or two in
  // a row. Bytes inside a longer UTF-8 character are never mistaken for a feed.
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    ASSERT_NE(text[i], '\r');
    if (text[i] == '\n') {
      ++lines;
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] != '\n') << "empty line at " << i;
    }
  }
  EXPECT_EQ(lines, 5);
  EXPECT_NE(text.find("Copyright"), std::string::npos);
}

}  // namespace
