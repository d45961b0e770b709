// Code page 932 text calls: case changes and comparisons that leave trail bytes alone,
// character steps, conversions at the edges, and wsprintf.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/kernel/kernel.h"

namespace {

// "ヂ" is 0x83 0x61 and "ア" 0x83 0x41: trail bytes "a" and "A".
constexpr char kDi[] = "\x83\x61";
constexpr char kA[] = "\x83\x41";

TEST(Cp932Test, AnsiUpperAndLowerChangeOnlyLetters) {
  const struct {
    std::string in, upper, lower;
  } cases[] = {
      {"abc XYZ 09_", "ABC XYZ 09_", "abc xyz 09_"},
      {std::string("x") + kDi + "y", std::string("X") + kDi + "Y", std::string("x") + kDi + "y"},
      {std::string(kA) + "q", std::string(kA) + "Q", std::string(kA) + "q"},
      {"\xB1\x61", "\xB1\x41", "\xB1\x61"},  // half-width katakana is one byte
      {"a\x83", "A\x83", "a\x83"},          // a lone lead byte at the end
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string u = c.in, l = c.in;
    EXPECT_EQ(AnsiUpper(u.data()), u.data());
    EXPECT_EQ(u, c.upper);
    AnsiLower(l.data());
    EXPECT_EQ(l, c.lower);
  }
  // One character in the low word instead of a pointer.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(std::uintptr_t{'q'}))),
            std::uintptr_t{'Q'});
  EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST(Cp932Test, LstrcmpiIgnoresCaseButNotTrailBytes) {
  const struct {
    std::string a, b;
    int sign;
  } cases[] = {
      {"Secret", "sECRET", 0},
      {"abc", "abd", -1},
      {"abd", "ABC", 1},
      {"ab", "abc", -1},
      {"", "", 0},
      {kDi, kDi, 0},
      {kDi, kA, 1},                                      // 0x61 vs 0x41 as trail bytes
      {std::string(kDi) + "x", std::string(kDi) + "X", 0},
      {"\x82\xA0", "\x82\xA1", -1},                      // bytes compare unsigned
      {"a", "\x82\xA0", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    const int r = lstrcmpi(c.a.c_str(), c.b.c_str());
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    const int back = lstrcmpi(c.b.c_str(), c.a.c_str());
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
  EXPECT_EQ(lstrcmp("abc", "ABC") > 0, true);
  EXPECT_EQ(lstrcmp("abc", "abc"), 0);
  EXPECT_EQ(lstrcmp("\x82\xA0", "a") > 0, true);
}

TEST(Cp932Test, CopiesAndLengths) {
  char buffer[16];
  EXPECT_EQ(lstrlen("\x83\x70\x83\x58"), 4);  // bytes, not characters
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_STREQ(lstrcpy(buffer, "ab"), "ab");
  EXPECT_STREQ(lstrcat(buffer, "cd"), "abcd");
  EXPECT_STREQ(lstrcpyn(buffer, "abcdef", 4), "abc");
  EXPECT_STREQ(lstrcpyn(buffer, "ab", 10), "ab");
  lstrcpyn(buffer, "zz", 0);  // nothing copied
  EXPECT_STREQ(buffer, "ab");
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0x9F));
  EXPECT_TRUE(IsDBCSLeadByte(0xE0));
  EXPECT_TRUE(IsDBCSLeadByte(0xFC));
  EXPECT_FALSE(IsDBCSLeadByte(0x80));
  EXPECT_FALSE(IsDBCSLeadByte(0xA0));
  EXPECT_FALSE(IsDBCSLeadByte(0xB1));
  EXPECT_FALSE(IsDBCSLeadByte(0xFD));
}

TEST(Cp932Test, AnsiNextAndPrevStepWholeCharacters) {
  // a, ス (83 58), ｱ (B1), 表 (95 5C), b; then a lone lead byte.
  const char text[] = "a\x83\x58\xB1\x95\x5C" "b\x83";
  const int starts[] = {0, 1, 3, 4, 6, 7, 8};
  const char* p = text;
  for (std::size_t i = 1; i < std::size(starts); ++i) {
    p = AnsiNext(p);
    EXPECT_EQ(p - text, starts[i]);
  }
  EXPECT_EQ(AnsiNext(p), p);  // at the terminator
  for (std::size_t i = std::size(starts) - 1; i > 0; --i) {
    p = AnsiPrev(text, p);
    EXPECT_EQ(p - text, starts[i - 1]);
  }
  EXPECT_EQ(AnsiPrev(text, text), text);
  // From inside a character the walk from the start still finds its beginning.
  EXPECT_EQ(AnsiPrev(text, text + 5) - text, 4);
  EXPECT_EQ(platform::kernel::Cp932CharLength("\x95\x5C"), 2);
  EXPECT_EQ(platform::kernel::Cp932CharLength("\x95"), 1);
  EXPECT_EQ(platform::kernel::Cp932CharLength("\xB1"), 1);
  EXPECT_EQ(platform::kernel::Cp932CharLength(""), 0);
}

TEST(Cp932Test, ConversionsBothWaysAndBadInput) {
  using platform::kernel::Cp932ToUtf8;
  using platform::kernel::Utf8ToCp932;
  EXPECT_EQ(Cp932ToUtf8("\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4"), "表示時間");
  EXPECT_EQ(Cp932ToUtf8("C:\\DOZAR\\\xB1"), "C:\\DOZAR\\ｱ");  // 0x5C stays a backslash
  EXPECT_EQ(Utf8ToCp932("表示時間"), "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4");
  EXPECT_EQ(Utf8ToCp932("ｷｬﾝｾﾙ"), "\xB7\xAC\xDD\xBE\xD9");
  // Bytes that are no code page 932 text become U+FFFD and the rest still reads.
  EXPECT_EQ(Cp932ToUtf8("a\x80" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Cp932ToUtf8("a\x83"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Cp932ToUtf8(std::string("x\0y", 3).data(), 3), std::string("x\0y", 3));
  EXPECT_EQ(Cp932ToUtf8(nullptr), "");
  // Invalid UTF-8 and characters outside the code page become "?".
  EXPECT_EQ(Utf8ToCp932("a\xFF" "b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("a\xE3\x81"), "a?");
  EXPECT_EQ(Utf8ToCp932("€😀x"), "??x");
}

std::string Format(const char* format, ...) {
  char buffer[2048];
  std::va_list args;
  va_start(args, format);
  wvsprintf(buffer, format, args);
  va_end(args);
  return buffer;
}

TEST(Cp932Test, WsprintfFormats) {
  const struct {
    std::string got;
    const char* expected;
  } cases[] = {
      {Format("%u", 0), "0"},
      {Format("%u", 65535), "65535"},
      {Format("%u", 65536), "0"},  // plain numbers are 16-bit
      {Format("%d", -5), "-5"},
      {Format("%d", 40000), "-25536"},
      {Format("%i|%5d|%-5d|%05d", 7, 42, 42, -42), "7|   42|42   |-0042"},
      {Format("%x %X %04x", 0xBEEF, 0xBEEF, 0xA), "beef BEEF 000a"},
      {Format("%ld %lu %lx", LONG{-100000}, DWORD{4000000000u}, DWORD{0xDEADBEEFu}),
       "-100000 4000000000 deadbeef"},
      {Format("[%s] [%6s] [%-4s] [%.2s]", "ab", "ab", "ab", "abc"), "[ab] [    ab] [ab  ] [ab]"},
      {Format("%c%c 100%%", 'o', 'k'), "ok 100%"},
      {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Format("end %"), "end %"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Cp932Test, WsprintfStopsAt1024Bytes) {
  const std::string big(3000, 'z');
  char buffer[2048];
  std::memset(buffer, 'q', sizeof buffer);
  EXPECT_EQ(wsprintf(buffer, "%s%s", big.c_str(), big.c_str()), 1023);
  EXPECT_EQ(std::string(buffer), std::string(1023, 'z'));
  EXPECT_EQ(buffer[1024], 'q');
  EXPECT_EQ(wsprintf(buffer, "%01000000d", 1), 1023);  // a huge width is bounded too
}

}  // namespace
