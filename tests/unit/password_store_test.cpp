// The password's stored form: the safe-byte step, the two chained passes, and the
// entry in "control.ini".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "password/store.h"
#include "platform/kernel/kernel.h"
#include "resources/module_resources.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"
#include "temp_folder.h"

namespace {

bool IsSafe(unsigned char v) {
  return !(v <= 0x20 || (v >= 0x7F && v <= 0x90) || (v >= 0x93 && v <= 0x9F) || v == '=' ||
           v == '[' || v == ']');
}

TEST(ScrambleStepTest, Cases) {
  const struct {
    BYTE byte;
    WORD operand;
    BOOL result;
    BYTE after;
  } cases[] = {
      {0x5A, 1, 0, 0x5A},      // would give "["
      {0x5A, 2, 1, 0x58},
      {0x41, 0x41, 0, 0x41},   // operand equal to the byte would give 0x00
      {0x41, 0, 1, 0x41},      // operand 0 never changes the byte...
      {0x10, 0, 0, 0x10},      // ...and an unsafe byte stays refused
      {0x5A, 0x0102, 1, 0x58}, // only the low 8 bits of the operand act
      {0x5A, 0xFF01, 0, 0x5A},
      {0x20, 0x40, 1, 0x60},
      {0x60, 0x40, 0, 0x60},   // would give a blank
      {0x22, 0x1F, 0, 0x22},   // would give "="
      {0x22, 0x7F, 0, 0x22},   // would give "]"
      {0x01, 0x90, 1, 0x91},   // 0x91 and 0x92 are allowed
      {0x01, 0x93, 1, 0x92},
      {0x01, 0x91, 0, 0x01},   // 0x90 is refused
      {0x01, 0x9F, 0, 0x01},   // 0x9E is refused
      {0x01, 0xA1, 1, 0xA0},
      {0x80, 0x7F, 1, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byte) << " ^ " << c.operand);
    BYTE b = c.byte;
    EXPECT_EQ(ScrambleStep(b, c.operand), c.result);
    EXPECT_EQ(b, c.after);
  }
}

TEST(ScrambleStepTest, ProducesExactlyThe189SafeBytes) {
  int produced[256] = {};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 256; ++k) {
      BYTE x = static_cast<BYTE>(b);
      if (ScrambleStep(x, static_cast<WORD>(k))) {
        ASSERT_TRUE(IsSafe(x)) << b << " ^ " << k;
        produced[x] = 1;
      } else {
        ASSERT_EQ(x, b);
        ASSERT_FALSE(IsSafe(static_cast<unsigned char>(b ^ k)));
      }
    }
  }
  int count = 0;
  for (int v : produced) count += v;
  EXPECT_EQ(count, 189);
}

std::string Scrambled(std::string text) {
  ScramblePassword(text.data());
  return text;
}
std::string Prepared(std::string text) {
  PreparePassword(text.data());
  return text;
}

TEST(ScramblePasswordTest, ThreeBytesStepByStep) {
  // "AB1" = 41 42 31, len 3, key "K" (0x4B). A step in brackets is refused.
  // pass 0, j=0: 41^3=42, [42^4B=09]                       -> 42
  // pass 0, j=1: 42^3=41, 41^1=40, [40^42=02]              -> 40
  // pass 0, j=2: 31^3=32, 32^2=30, 30^40=70                -> 70
  // pass 1, j=2: 70^3=73, 73^4B=38                         -> 38
  // pass 1, j=1: 40^3=43, 43^1=42, 42^38=7A                -> 7A
  // pass 1, j=0: 42^3=41, [41^0 unchanged], 41^7A=3B       -> 3B
  ASSERT_EQ(PASSWORD_KEY_BYTE, 'K');
  EXPECT_EQ(Scrambled("AB1"), "\x3B\x7A\x38");
  EXPECT_EQ(Prepared("ab1"), "\x3B\x7A\x38");
}

TEST(ScramblePasswordTest, OneByteGetsLengthThenKey) {
  // "v" = 76: 76^1=77, 77^4B=3C. Key first would be refused (76^4B is "=") and
  // then give 77.
  EXPECT_EQ(Scrambled("v"), "\x3C");
  EXPECT_EQ(Scrambled("A"), "\x40");  // 41^1=40, [40^4B=0B]
  EXPECT_EQ(Scrambled(""), "");
}

TEST(ScramblePasswordTest, PreparedFormProperties) {
  const char* texts[] = {"a", "Ab", "password", "PASSWORD", " ", "  spaced  ",
                         "\x83\x58\x83\x4E\xB1\xB2", "\xFF\x80\x01\x7F", "12345678901234567890",
                         "=[]=[]"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const std::string p = Prepared(t);
    EXPECT_EQ(p.size(), std::strlen(t));
    EXPECT_EQ(std::strlen(p.c_str()), p.size());  // no zero byte inside
  }
  EXPECT_EQ(Prepared("SeCrEt"), Prepared("secret"));
  EXPECT_EQ(Prepared("secret"), Prepared("SECRET"));
  EXPECT_NE(Prepared("secret"), Prepared("secreT1"));
  // A byte that every step refuses keeps its value: 10^1=11 and 10^4B=5B ("[").
  EXPECT_EQ(Scrambled("\x10"), "\x10");
  // Bytes of 0x80 and above are scrambled like any other, trail bytes included.
  EXPECT_NE(Prepared("\x83\x61"), Prepared("\x83\x41"));
}

class StoredPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::kernel::SetProfileDir(dir_.path());
    SaverInstance = platform::kernel::RegisterModule(DozarResources());
    LoadSharedStrings();
  }
  void TearDown() override {
    platform::kernel::ResetKernel();
    SaverInstance = 0;
  }
  TempFolder dir_;
};

TEST_F(StoredPasswordTest, WrittenFormReadsBackAndMatches) {
  char stored[21] = "junk";
  ReadStoredPassword(stored);
  EXPECT_STREQ(stored, "");  // no file: no password

  char typed[21] = "hello";
  PreparePassword(typed);
  WriteStoredPassword(typed);
  ReadStoredPassword(stored);
  EXPECT_STREQ(stored, typed);
  char again[21] = "HeLLo";
  PreparePassword(again);
  EXPECT_EQ(lstrcmpi(stored, again), 0);

  // The entry sits in its own section, under its own key, byte for byte.
  platform::kernel::FlushProfiles();  // as the message loop does before it waits
  const std::string file = ReadBytes(dir_ / "control.ini");
  EXPECT_EQ(file, std::string("[\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93 \x83\x5A\x81\x5B\x83\x6F\x81\x5B]\n"
                              "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68=") + typed + "\n");

  WriteStoredPassword("");  // cleared: the key stays with an empty value
  ReadStoredPassword(stored);
  EXPECT_STREQ(stored, "");
  platform::kernel::FlushProfiles();
  EXPECT_NE(ReadBytes(dir_ / "control.ini").find("\x83\x68=\n"), std::string::npos);
}

TEST_F(StoredPasswordTest, EveryPreparedFormSurvivesTheFile) {
  // Forms that start or end with a blank or hold quotes must read back unchanged, or
  // the password could never be matched again.
  for (const char* t : {" ", " a", "a ", "\"", "x\"", "\"\"", "12345678901234567890"}) {
    SCOPED_TRACE(t);
    char typed[21] = {};
    std::strncpy(typed, t, 20);
    PreparePassword(typed);
    WriteStoredPassword(typed);
    char stored[21] = {};
    ReadStoredPassword(stored);
    EXPECT_STREQ(stored, typed);
  }
}

TEST_F(StoredPasswordTest, LongStoredValueIsCutTo20Bytes) {
  WriteBytes(dir_ / "control.ini",
             "[\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93 \x83\x5A\x81\x5B\x83\x6F\x81\x5B]\n"
             "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68=abcdefghijklmnopqrstuvwxyz\n");
  char stored[21];
  ReadStoredPassword(stored);
  EXPECT_STREQ(stored, "abcdefghijklmnopqrst");
}

}  // namespace
