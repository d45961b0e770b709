// The module's identity, string table, icon and shared strings, and the kernel's
// module services that hand them out.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "resources/ids.h"
#include "resources/module_resources.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"

namespace {

// Checks the string table, icon and identity built into the module, then the kernel calls that
// hand them out by instance handle. SetUp registers the resource table and keeps the handle that
// the lookups go through, and TearDown resets the kernel so that registrations do not carry over
// between tests. The table's bytes are compared directly as well as through LoadString, which
// separates wrong data from a wrong lookup. The shared string buffers are globals filled from the
// same table, so that test has to set the saver's instance first.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { instance_ = platform::kernel::RegisterModule(DozarResources()); }
  void TearDown() override { platform::kernel::ResetKernel(); }
  HINSTANCE instance_ = 0;
};

TEST_F(ResourcesTest, StringTableMatchesTheTextsAsWritten) {
  // The texts in UTF-8, copied as they are given; the table holds them in code page 932.
  const std::map<unsigned, std::string> texts = {
      {1000, "PWProtected"},
      {1001, "control.ini"},
      {1002, "スクリーン セーバー"},
      {1003, "パスワード"},
      {1004, "新しいパスワードと再入力した新しいパスワードが一致していません。\n\n入力し直してください。"},
      {1005, "パスワード変更"},
      {1006, "古いパスワードが正しくありませんでした。.\n\n正しいパスワードを入力してください。"},
      {1007, "ScreenSaver.DOZAR"},
      {1008, "ヘルプを起動するのに必要なメモリが足りません。.\n\nいくつかのWindowsアプリケーションを終了して、やり直してください。"},
      {1009, "control.hlp"},
      {1010, "設定を保存できませんでした。"},
      {1011, "ディスクの空きが足りません。"},
      {1012, "設定ファイルのフォルダに書き込む権限がありません。"},
      {1013, "ディスクが書き込み禁止になっています。"},
      {1014, "設定ファイルかそのフォルダがほかのユーザーに書き換えられるおそれがあるため、使用できません。"},
      {1015, "書き込み中にエラーが発生しました。"},
      {1016, "\n\nやり直すか、キャンセルしてください。"},
      {3000, "BMP PATH"},
  };
  std::set<unsigned> ids;
  for (const auto& s : DozarStrings()) {
    EXPECT_TRUE(ids.insert(s.id).second) << "duplicate id " << s.id;
    const std::string bytes = s.text;
    // Byte for byte what the conversion gives, both ways.
    EXPECT_EQ(platform::kernel::Utf8ToCp932(platform::kernel::Cp932ToUtf8(s.text)), bytes) << s.id;
    // Ids absent from the map, such as 2000 to 2043, get only the round-trip check here; their
    // wording is not compared.
    if (auto it = texts.find(s.id); it != texts.end()) {
      EXPECT_EQ(platform::kernel::Cp932ToUtf8(s.text), it->second) << s.id;
    }
  }
  // The loop above visits only what the table holds, so a string missing from it would go
  // unnoticed without this reverse check.
  for (const auto& [id, text] : texts) EXPECT_TRUE(ids.count(id)) << id;
  for (unsigned id = 2000; id <= 2043; ++id) EXPECT_TRUE(ids.count(id)) << id;
  // 18 listed texts plus the 44 ids from 2000 to 2043 make 62. A string added to the table fails
  // here until it is listed above or the range is changed.
  EXPECT_EQ(ids.size(), texts.size() + 44);

  // The full-width full stop and the ASCII one before the line feeds.
  char text[255];
  LoadString(instance_, 1006, text, sizeof text);
  EXPECT_NE(std::string(text).find("\x81\x42.\n\n"), std::string::npos);
  LoadString(instance_, 1008, text, sizeof text);
  EXPECT_NE(std::string(text).find("\x81\x42.\n\n"), std::string::npos);
}

TEST_F(ResourcesTest, ModuleIdentity) {
  const platform::ResourceTable& t = DozarResources();
  EXPECT_STREQ(t.moduleName, "DOZAR");
  EXPECT_STREQ(t.moduleDescription, "SCRNSAVE :DA REZEZEVAV");
  // The kernel hands back the address of the registered table itself, so a table has to outlive
  // its registration.
  EXPECT_EQ(platform::kernel::ModuleResources(instance_), &t);
  // The name is registered as "DOZAR"; finding it in lower case shows that the lookup ignores
  // case.
  EXPECT_EQ(GetModuleHandle("dozar"), instance_);
  EXPECT_EQ(GetModuleHandle("PENWIN"), 0);
  EXPECT_EQ(platform::kernel::ModuleResources(0), nullptr);
  EXPECT_EQ(platform::kernel::ModuleResources(99), nullptr);
  EXPECT_EQ(platform::kernel::RegisterModule(t), instance_);  // once is enough
}

TEST_F(ResourcesTest, LoadStringCutsAndRefuses) {
  char buffer[32];
  // Filling with 'x' makes a missing terminator visible, since no zero byte is there by chance.
  std::memset(buffer, 'x', sizeof buffer);
  // "パスワード" is 10 bytes; size 4 keeps 3 bytes: one character and a lone lead byte.
  EXPECT_EQ(LoadString(instance_, IDS_PWKEY, buffer, 4), 3);
  // The constructor that takes a length keeps the final zero in the comparison, so the terminator
  // at index 3 is checked too.
  EXPECT_EQ(std::string(buffer, 4), std::string("\x83\x70\x83\0", 4));
  // The exact fit: 10 bytes and the terminator need 11, and the returned count leaves the
  // terminator out.
  EXPECT_EQ(LoadString(instance_, IDS_PWKEY, buffer, 11), 10);
  EXPECT_STREQ(buffer, "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68");

  std::strcpy(buffer, "old");
  // An unknown id returns 0 and also empties the buffer, so a caller that ignores the result does
  // not go on with old text.
  EXPECT_EQ(LoadString(instance_, 4242, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "old");
  // With a size of zero or less there is no room even for a terminator, so the buffer has to keep
  // "old".
  EXPECT_EQ(LoadString(instance_, IDS_PWKEY, buffer, 0), 0);
  EXPECT_EQ(LoadString(instance_, IDS_PWKEY, buffer, -5), 0);
  EXPECT_STREQ(buffer, "old");
  EXPECT_EQ(LoadString(instance_, IDS_PWKEY, nullptr, 10), 0);
  EXPECT_EQ(LoadString(0, IDS_PWKEY, buffer, sizeof buffer), 0);  // no such module
  EXPECT_STREQ(buffer, "");
}

TEST_F(ResourcesTest, SharedStringsFitAndReloadTheSame) {
  SaverInstance = instance_;
  // A field that the load skips would keep its 'x' bytes and fail the comparisons below.
  std::memset(&SharedStrings, 'x', sizeof SharedStrings);
  LoadSharedStrings();
  EXPECT_STREQ(SharedStrings.pwProtectedKey, "PWProtected");
  EXPECT_STREQ(SharedStrings.profileFile, "control.ini");
  EXPECT_STREQ(SharedStrings.helpFile, "control.hlp");
  EXPECT_STREQ(SharedStrings.bmpPathKey, "BMP PATH");
  EXPECT_EQ(platform::kernel::Cp932ToUtf8(SharedStrings.passwordSection), "スクリーン セーバー");
  EXPECT_EQ(platform::kernel::Cp932ToUtf8(SharedStrings.passwordKey), "パスワード");
  EXPECT_EQ(platform::kernel::Cp932ToUtf8(SharedStrings.changeCaption), "パスワード変更");
  // Every text fits its buffer whole.
  const struct {
    const char* buffer;
    unsigned id;
  } loaded[] = {{SharedStrings.mismatchText, IDS_PWMISMATCH},
                {SharedStrings.oldWrongText, IDS_PWOLDWRONG},
                {SharedStrings.noHelpMemoryText, IDS_NOHELPMEMORY},
                {SharedStrings.passwordSection, IDS_PWSECTION}};
  // 512 bytes is larger than the texts need, so a shared buffer that cut its text would differ
  // from this copy.
  for (const auto& l : loaded) {
    char whole[512];
    LoadString(instance_, l.id, whole, sizeof whole);
    EXPECT_STREQ(l.buffer, whole) << l.id;
  }
  SharedStringsRecord first;
  // Copied and compared as raw bytes, so what lies behind each terminator must also survive the
  // second load unchanged.
  std::memcpy(&first, &SharedStrings, sizeof first);
  LoadSharedStrings();
  EXPECT_EQ(std::memcmp(&first, &SharedStrings, sizeof first), 0);
  EXPECT_STREQ(SaverName, "DA REZEZEVAV");
  SaverInstance = 0;
}

TEST_F(ResourcesTest, IconIsA16ColourFramedPicture) {
  // An assertion that stops the test, because the next line indexes the first icon.
  ASSERT_EQ(DozarIcons().size(), 1u);
  const platform::IconResource& icon = DozarIcons()[0];
  EXPECT_EQ(icon.id, IDI_SAVER);
  std::set<int> colours;
  int opaque = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    EXPECT_LT(icon.pixels[i], 16);
    EXPECT_LE(icon.mask[i], 1);
    // Mask 0 marks a pixel of the picture and 1 a transparent one; colours under transparent
    // pixels are not counted.
    if (icon.mask[i] == 0) ++opaque, colours.insert(icon.pixels[i]);
  }
  EXPECT_GT(opaque, 600);
  EXPECT_LT(opaque, 1024);  // the corners show through
  EXPECT_GE(colours.size(), 5u);
}

BOOL SampleProc(HWND, UINT, WPARAM, LPARAM) { return TRUE; }

TEST_F(ResourcesTest, ProcAddressesAndInstances) {
  // Static, because the kernel refers to a registered table by address and does not work on a
  // copy.
  static const platform::ResourceTable::Export exports[] = {
      {"SAMPLEPROC", reinterpret_cast<FARPROC>(&SampleProc)}};
  static const platform::ResourceTable other{"OTHER", "x", {}, {}, {}, exports};
  const HINSTANCE h = platform::kernel::RegisterModule(other);
  EXPECT_NE(h, instance_);
  EXPECT_EQ(GetProcAddress(h, "SAMPLEPROC"), reinterpret_cast<FARPROC>(&SampleProc));
  EXPECT_EQ(GetProcAddress(h, "NOSUCHPROC"), nullptr);
  // An ordinal is a small number in place of a name pointer, so the lookup must refuse it without
  // reading it as text.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(GetProcAddress(0, "RegisterPenApp"), nullptr);  // no pen services
  EXPECT_EQ(GetProcAddress(777, "SAMPLEPROC"), nullptr);

  const FARPROC proc = reinterpret_cast<FARPROC>(&SampleProc);
  EXPECT_EQ(MakeProcInstance(proc, instance_), proc);
  // A count of 1 fails just the next call; the one after it succeeds again.
  platform::fault::Arm("MakeProcInstance", 1);
  EXPECT_EQ(MakeProcInstance(proc, instance_), nullptr);
  EXPECT_EQ(MakeProcInstance(proc, instance_), proc);
  FreeProcInstance(proc);
}

}  // namespace
