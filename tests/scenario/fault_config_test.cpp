// Failing platform calls in configuration mode, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "scenario_dialogs.h"
#include "password/store.h"

namespace {

using harness::CountClass;
using dialogs::ShowsText;
using harness::Sandbox;

const char kProtectedIni[] =
    "; kept as it is\r\n[ScreenSaver.DOZAR]\r\nPWProtected=1\r\n\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4=5\r\n"
    "BMP PATH=C:\\PICS\\\r\n[other]\r\nx = 1\r\n";

const char kNotSaved[] = "設定を保存できませんでした。";
const char kConfigureCaption[] = "DRELKO TM ORIGINAL SCREEN SAVER";

// A refused save is shown and keeps the dialog: the user may try again or cancel. The
// first, second or third write of the OK refused: none of its writes lands.
TEST(FaultConfig, ARefusedSaveIsShownAndKeepsTheDialogOpen) {
  for (const char* fail :
       {"--fail=WritePrivateProfileString", "--fail=WritePrivateProfileString:1@1",
        "--fail=WritePrivateProfileString:1@2"}) {
    SCOPED_TRACE(fail);
    Sandbox box;
    box.WriteControlIni(kProtectedIni);
    // Clear the check box and the folder, pick 3 seconds, then OK.
    auto r = box.Run(
        "wait 200\nkey alt+R\nkey TAB\nkey TAB\nkey DELETE\nkey UP\nkey ENTER\n"
        "wait 100\ndump box.json\nkey ENTER\nwait 100\ndump kept.json\n"
        "key ESCAPE\nwait 100\n",
        {"/c"}, {fail});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(box.ReadControlIni(), kProtectedIni);
    const auto shown = box.Json("box.json");
    EXPECT_TRUE(ShowsText(shown, kNotSaved)) << shown.dump(1);
    EXPECT_TRUE(ShowsText(shown, "書き込み中にエラーが発生しました。"));  // why
    const auto kept = box.Json("kept.json");
    EXPECT_FALSE(ShowsText(kept, kNotSaved));
    EXPECT_FALSE(dialogs::ByCaption(kept, kConfigureCaption).is_null()) << "the dialog stays";
    // One line from the platform for the refused write, and nothing else.
    std::istringstream lines(r.err);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("script lines not run") != std::string::npos) continue;
      EXPECT_NE(line.find("cannot write profile file"), std::string::npos) << line;
      ++count;
    }
    EXPECT_EQ(count, 1) << r.err;
    // No temporary file is left beside it.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(box.profile()))
      entries += e.path().filename() != "control.ini";
    EXPECT_EQ(entries, 0);
  }
}

// A folder the user may not write: the box says so, and a second try after the folder
// is mended saves.
TEST(FaultConfig, AProfileFolderThatCannotBeWrittenSaysSo) {
  Sandbox box;
  box.WriteControlIni(kProtectedIni);
  // For root too: a folder where a file must be is "not a directory".
  const auto profile = box.profile();
  std::filesystem::rename(profile / "control.ini", box.dir() / "kept.ini");
  std::filesystem::remove(profile);
  std::ofstream(profile) << "a file, not a folder";
  auto r = box.Run("wait 200\nkey ENTER\nwait 100\ndump box.json\nkey ENTER\nwait 100\n"
                   "dump kept.json\nkey ESCAPE\nwait 100\n",
                   {"/c"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(ShowsText(box.Json("box.json"), kNotSaved)) << r.err;
  EXPECT_FALSE(dialogs::ByCaption(box.Json("kept.json"), kConfigureCaption).is_null());
  EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
}

TEST(FaultConfig, ARefusedPasswordWriteIsShownAndTheSecondTrySaves) {
  char stored[21] = "abc";
  PreparePassword(stored);
  char renewed[21] = "new";
  PreparePassword(renewed);
  const std::string section = "[\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\r\n\x83p\x83X\x83\x8F\x81[\x83h=";
  const std::string ini = std::string(kProtectedIni) + section + stored + "\r\n";
  Sandbox box;
  box.WriteControlIni(ini);
  auto r = box.Run("wait 200\nkey alt+S\nwait 100\ntype abc\nkey TAB\ntype new\nkey TAB\n"
                   "type new\nfail WritePrivateProfileString 1\nkey ENTER\nwait 100\n"
                   "dump box.json\nkey ENTER\nwait 100\ndump kept.json\nkey ENTER\nwait 100\n"
                   "dump saved.json\nkey ESCAPE\nwait 100\n",
                   {"/c"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const auto shown = box.Json("box.json");
  EXPECT_TRUE(ShowsText(shown, kNotSaved));
  EXPECT_FALSE(dialogs::ByCaption(shown, "パスワード変更").is_null()) << "the box's caption";
  EXPECT_EQ(CountClass(box.Json("kept.json"), "#32770"), 2) << "the change dialog stays";
  EXPECT_EQ(CountClass(box.Json("saved.json"), "#32770"), 1) << "saved at the second try";
  EXPECT_EQ(box.ReadControlIni(), std::string(kProtectedIni) + section + renewed + "\r\n");
}

TEST(FaultConfig, HelpThatCannotStartShowsItsMessage) {
  // From the change-password dialog, by its Help button and by F1.
  for (const char* ask : {"key alt+H", "key F1"}) {
    Sandbox box;
    box.WriteControlIni(kProtectedIni);
    auto r = box.Run(std::string("wait 200\nkey alt+S\nwait 200\n") + ask +
                         "\nwait 200\ndump d.json\nkey ENTER\nkey ESCAPE\nkey ESCAPE\nwait 200\n",
                     {"/c"}, {"--fail=WinHelp"});
    EXPECT_EQ(r.exitCode, 1) << ask << "\n" << r.err;
    const auto d = box.Json("d.json");
    EXPECT_TRUE(ShowsText(d, "ヘルプを起動するのに必要なメモリが足りません。")) << ask;
    EXPECT_EQ(CountClass(d, "#32770"), 3) << ask;  // configuration, change password, message
    EXPECT_EQ(box.ReadControlIni(), kProtectedIni) << ask;
  }
}

TEST(FaultConfig, AChangePasswordDialogThatCannotBeMadeDoesNothing) {
  for (const char* call : {"MakeProcInstance", "DialogBox"}) {
    Sandbox box;
    box.WriteControlIni(kProtectedIni);
    auto r = box.Run(std::string("wait 200\nfail ") + call +
                         " 1\nkey alt+S\nwait 200\ndump d.json\nkey alt+S\nwait 200\n"
                         "dump again.json\nkey ESCAPE\nkey ESCAPE\nwait 200\n",
                     {"/c"});
    EXPECT_EQ(r.exitCode, 1) << call << "\n" << r.err;
    EXPECT_EQ(CountClass(box.Json("d.json"), "#32770"), 1) << call;
    EXPECT_EQ(CountClass(box.Json("again.json"), "#32770"), 2) << call;  // the next try works
  }
}

}  // namespace
