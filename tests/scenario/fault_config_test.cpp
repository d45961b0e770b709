// Failing platform calls in configuration mode, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "harness.h"
#include "password/store.h"

namespace {

using harness::CountClass;
using harness::Sandbox;

bool ShowsText(const nlohmann::json& dump, const std::string& part) {
  if (dump.is_object())
    for (const auto& w : dump["windows"])
      if (w["visible"] == true && w["text"].get<std::string>().find(part) != std::string::npos)
        return true;
  return false;
}

const char kProtectedIni[] =
    "; kept as it is\r\n[ScreenSaver.DOZAR]\r\nPWProtected=1\r\n\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4=5\r\n"
    "BMP PATH=C:\\PICS\\\r\n[other]\r\nx = 1\r\n";

TEST(FaultConfig, RefusedProfileWritesLeaveTheOldFileWhole) {
  Sandbox box;
  box.WriteControlIni(kProtectedIni);
  // Clear the check box and the folder, pick 3 seconds, then OK: three refused writes.
  auto r = box.Run("wait 200\nkey alt+R\nkey TAB\nkey TAB\nkey DELETE\nkey UP\nkey ENTER\n"
                   "wait 200\n",
                   {"/c"}, {"--fail=WritePrivateProfileString"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(box.ReadControlIni(), kProtectedIni);
  // One line from the platform for each refused write, and nothing else.
  std::istringstream lines(r.err);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("script lines not run") != std::string::npos) continue;
    EXPECT_NE(line.find("cannot write profile file"), std::string::npos) << line;
    ++count;
  }
  EXPECT_EQ(count, 3) << r.err;
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(box.profile()))
    entries += e.path().filename() != "control.ini" && e.path().extension() != ".lock";
  EXPECT_EQ(entries, 0);
}

TEST(FaultConfig, ARefusedPasswordWriteKeepsTheOldPassword) {
  // The dialog does not look at the write's result: it ends, and the old stored form
  // stays in the file.
  char stored[21] = "abc";
  PreparePassword(stored);
  const std::string ini = std::string(kProtectedIni) + "[\x83X\x83N\x83\x8A\x81[\x83\x93 "
                          "\x83Z\x81[\x83o\x81[]\r\n\x83p\x83X\x83\x8F\x81[\x83h=" + stored + "\r\n";
  Sandbox box;
  box.WriteControlIni(ini);
  auto r = box.Run("wait 200\nkey alt+S\nwait 100\ntype abc\nkey TAB\ntype new\nkey TAB\n"
                   "type new\nfail WritePrivateProfileString 1\nkey ENTER\nwait 100\ndump d.json\n"
                   "key ESCAPE\nwait 100\n",
                   {"/c"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(CountClass(box.Json("d.json"), "#32770"), 1);  // the change-password dialog ended
  EXPECT_EQ(box.ReadControlIni(), ini);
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
