// The saver's settings in its own section, and the picture list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/kernel.h"
#include "resources/ids.h"
#include "resources/module_resources.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"
#include "slideshow/settings.h"
#include "temp_folder.h"

namespace {

// Checks how the saver's settings travel between control.ini and the SaverSettings global, and how
// the picture names are filled in. The fixture gives each test an empty profile folder, loads the
// section name and shared strings from the registered module, and clears the globals that the
// tests share. Most tests place bytes in control.ini, call ReadSettings and look at SaverSettings;
// one goes the other way, from WriteSettingNumber to the file's bytes and back. The picture list
// needs no file.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::kernel::SetProfileDir(dir_.path());
    // The module comes first because LoadString finds the section name through this handle.
    SaverInstance = platform::kernel::RegisterModule(DozarResources());
    LoadString(SaverInstance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
    LoadSharedStrings();
    // These globals outlive a test, so values left by an earlier one would otherwise still be
    // here.
    SaverSettings = {};
    std::memset(PictureList, 0, sizeof PictureList);
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the kernel is reset while the
    // temporary folder still exists.
    platform::kernel::ResetKernel();
    SaverInstance = 0;
  }
  std::string File() const { return dir_ / "control.ini"; }
  TempFolder dir_;
};

TEST_F(SettingsTest, NoFileGivesDefaults) {
  // Both fields start at 7, which is neither default, so the test fails if ReadSettings merely
  // leaves them alone when the file is missing.
  SaverSettings.passwordProtected = 7;
  SaverSettings.displaySeconds = 7;
  ReadSettings();
  EXPECT_EQ(SaverSettings.passwordProtected, 0);
  EXPECT_EQ(SaverSettings.displaySeconds, 3);
  EXPECT_STREQ(SaverSettings.pictureFolder, "DOZAR\\");
}

TEST_F(SettingsTest, ValuesAreUsedUnchanged) {
  // PWProtected=2 shows that the number is kept as it is and not reduced to 0 or 1.
  WriteBytes(File(), std::string("[ScreenSaver.DOZAR]\nPWProtected=2\n") + DisplayTimeKey +
                         "=10\nBMP PATH=\n");
  ReadSettings();
  EXPECT_EQ(SaverSettings.passwordProtected, 2);
  EXPECT_EQ(SaverSettings.displaySeconds, 10);
  EXPECT_STREQ(SaverSettings.pictureFolder, "");  // present but empty: not the default
}

TEST_F(SettingsTest, LongFolderIsCutTo255Bytes) {
  // 254 letters and two double-byte characters make 258 bytes. Keeping 255 leaves the letters and
  // a lone 0x83, so the limit counts bytes and may split a character.
  std::string folder(254, 'a');
  folder += "\x83\x58\x83\x4E";  // the cut falls after the first lead byte
  WriteBytes(File(), "[ScreenSaver.DOZAR]\nBMP PATH=" + folder + "\n");
  ReadSettings();
  EXPECT_EQ(std::string(SaverSettings.pictureFolder), folder.substr(0, 255));
}

TEST_F(SettingsTest, WriteSettingNumberWritesPlainDecimal) {
  // The values span the whole WORD range; 65535 would come out as -1 if it were formatted as a
  // signed 16-bit number.
  const struct {
    WORD value;
    const char* text;
  } cases[] = {{0, "0"}, {1, "1"}, {5, "5"}, {65535, "65535"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteSettingNumber(SaverSection, DisplayTimeKey, c.value);
    platform::kernel::FlushProfiles();  // as the message loop does before it waits
    EXPECT_EQ(ReadBytes(File()),
              std::string("[ScreenSaver.DOZAR]\n") + DisplayTimeKey + "=" + c.text + "\n");
    ReadSettings();
    EXPECT_EQ(SaverSettings.displaySeconds, c.value);
  }
}

TEST_F(SettingsTest, DisplayTimeKeyBytes) {
  // The literal has 8 bytes and sizeof adds the terminator, so 9 bytes are compared and a key with
  // extra characters fails too.
  EXPECT_EQ(std::string(DisplayTimeKey, sizeof "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4"),
            std::string("\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4", 9));
  EXPECT_EQ(platform::kernel::Cp932ToUtf8(DisplayTimeKey), "表示時間");
}

TEST_F(SettingsTest, PictureListInSlotOrder) {
  LoadPictureList();
  const char* expected[PICTURE_COUNT] = {
      "K00.bmp",  "K01.bmp",  "K02.bmp",  "K03.bmp",  "K04.bmp",     "K05.bmp",
      "K06.bmp",  "K07.bmp",  "K08.bmp",  "K09.bmp",  "K10.bmp",     "K11.bmp",
      "K12.bmp",  "K13.bmp",  "K14.bmp",  "K15.bmp",  "qxtitle.bmp", "QX04.bmp",
      "QX05.bmp", "QX06.bmp", "QX07.bmp", "QX08.bmp", "QX09.bmp",    "QX18.bmp",
      "QX19.bmp", "QX22.bmp", "QX26.bmp", "QX27.bmp", "QX29.bmp",    "QX30.bmp",
      "QX31.bmp", "QX34.bmp", "QX38.bmp", "QX39.bmp", "QX40.bmp",    "QX42.bmp",
      "QX46.bmp", "QX48.bmp", "QX49.bmp", "QX51.bmp", "QX55.bmp",    "qx_org1.bmp",
      "qx_org2.bmp", "tztitle.bmp"};
  for (int k = 0; k < PICTURE_COUNT; ++k) EXPECT_STREQ(PictureList[k], expected[k]) << k;
  // Keeps a copy of the whole array, so the second load is compared byte for byte, including what
  // follows each name's terminator.
  char first[PICTURE_COUNT][PICTURE_NAME_SIZE];
  std::memcpy(first, PictureList, sizeof first);
  LoadPictureList();
  EXPECT_EQ(std::memcmp(first, PictureList, sizeof first), 0);
}

}  // namespace
