// Files that others could turn against the user, end to end: links and FIFOs in place
// of control.ini, the lock or a picture; a control.ini that turns unreadable while the
// protected saver runs; the lock that only a copy owning the screen takes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness.h"
#include "password/store.h"
#include "scenario_dialogs.h"

namespace {

using dialogs::ShowsText;
using harness::Sandbox;
using harness::CountClass;
namespace fs = std::filesystem;

const char kConfigureCaption[] = "DRELKO TM ORIGINAL SCREEN SAVER";
const char kProtected[] = "[ScreenSaver.DOZAR]\nPWProtected=1\nBMP PATH=C:\\MINE\\\n";

bool WaitFor(const fs::path& p) {
  for (int i = 0; i < 6000 && !fs::exists(p); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(p);
}

// control.ini that cannot be used: the dialog shows the defaults, OK says why it
// cannot save, and nothing is written through it.
TEST(Files, ALinkedOrFifoControlIniIsNotUsed) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "link");
    Sandbox box;
    const fs::path notes = box.dir() / "notes.txt";
    std::ofstream(notes) << kProtected;
    if (fifo)
      ASSERT_EQ(mkfifo((box.profile() / "control.ini").c_str(), 0600), 0);
    else
      fs::create_symlink(notes, box.profile() / "control.ini");
    auto r = box.Run("wait 200\ndump open.json\nkey ENTER\nwait 100\ndump box.json\nkey ENTER\n"
                     "wait 100\nkey ESCAPE\nwait 100\n",
                     {"/c"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const auto open = box.Json("open.json");
    const auto dialog = dialogs::ByCaption(open, kConfigureCaption);
    EXPECT_EQ(dialogs::Child(open, dialog, 108)["checked"], 0) << "the defaults";
    EXPECT_EQ(dialogs::Child(open, dialog, 1003)["text"], "DOZAR\\");
    EXPECT_TRUE(ShowsText(box.Json("box.json"), "設定を保存できませんでした。"));
    EXPECT_TRUE(ShowsText(box.Json("box.json"), "おそれがあるため"));  // why
    EXPECT_NE(r.err.find(fifo ? "not a regular file" : "symbolic link"), std::string::npos) << r.err;
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kProtected);
    EXPECT_EQ(fifo ? fs::is_fifo(box.profile() / "control.ini")
                   : fs::is_symlink(box.profile() / "control.ini"), true);
  }
}

// With protection on, control.ini made unreadable while the saver runs: the settings
// read last stand, so the first key brings the prompt, not the desktop.
TEST(Files, AControlIniMadeUnreadableMidRunKeepsProtection) {
  Sandbox box;
  char stored[21] = "secret";
  PreparePassword(stored);
  box.WriteControlIni(std::string(kProtected) +
                      "[\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\n"
                      "\x83p\x83X\x83\x8F\x81[\x83h=" + stored + "\n");
  const pid_t pid = box.Start("dump up.json\nwait 1500\nkey A\nwait 300\ndump prompt.json\n"
                              "key ESCAPE\nwait 300\ndump after.json\n",
                              {"/s"}, {"--clock=real"}, "");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(box.dir() / "up.json"));
  fs::remove(box.profile() / "control.ini");
  ASSERT_EQ(mkfifo((box.profile() / "control.ini").c_str(), 0600), 0);
  auto r = box.Wait(pid, "");
  EXPECT_EQ(r.exitCode, 124) << "the saver still runs when the script ends\n" << r.err;
  EXPECT_EQ(CountClass(box.Json("prompt.json"), "#32770"), 1) << "the password prompt";
  EXPECT_EQ(CountClass(box.Json("after.json"), "WindowsScreenSaverClass"), 1);
  EXPECT_NE(r.err.find("read last stand"), std::string::npos) << r.err;
}

// A FIFO in place of a picture fails its load at once; the next picture shows.
TEST(Files, AFifoPictureIsSkippedAndTheNextShows) {
  Sandbox box;
  ASSERT_TRUE(box.AddSamplePictures());
  fs::remove(box.dir() / "DOZAR/K00.bmp");
  ASSERT_EQ(mkfifo((box.dir() / "DOZAR/K00.bmp").c_str(), 0600), 0);
  std::string script;
  for (int i = 0; i < 16; ++i) script += "wait 500\nscreenshot s" + std::to_string(i) + ".png\n";
  auto r = box.Run(script + "key A\nwait 100\n", {"/s"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  int most = 0, area = 1;
  for (int i = 0; i < 16; ++i) {
    const harness::Image s = box.Png("s" + std::to_string(i) + ".png");
    int lit = 0;
    for (std::uint32_t p : s.pixels) lit += p != 0;
    most = std::max(most, lit);
    area = std::max(area, s.width * s.height);
  }
  EXPECT_GT(most, area / 10) << "a picture came on the screen";
}

// The lock of the display (the headless screen here) in the runtime folder: a second
// copy ends at once; a planted link in the lock's place is not followed. (Copies in a
// manager's window take no lock: the X11 end-to-end tests run them side by side.)
TEST(Files, OnlyTheFullScreenCopyHoldsTheLock) {
  Sandbox box;
  const pid_t first = box.Start("dump up.json\nwait 600000\n", {"/s"}, {}, "first");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor(box.dir() / "up.json"));
  EXPECT_TRUE(fs::exists(box.runtime() / "dozar" / "dozar-headless.lock"));
  EXPECT_EQ(fs::status(box.runtime() / "dozar").permissions() & fs::perms::all,
            fs::perms::owner_all);
  auto second = box.Run("wait 100\nkey A\n", {"/s"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(second.err.find("script lines not run"), std::string::npos) << second.err;
  kill(first, SIGKILL);
  box.Wait(first, "first");

  // A link planted where the lock goes: the saver runs, and nothing is made through it.
  fs::remove(box.runtime() / "dozar" / "dozar-headless.lock");
  fs::create_symlink(box.dir() / "victim", box.runtime() / "dozar" / "dozar-headless.lock");
  auto planted = box.Run("wait 300\ndump planted.json\nkey A\nwait 100\n", {"/s"});
  EXPECT_EQ(planted.exitCode, 0) << planted.err;
  EXPECT_EQ(CountClass(box.Json("planted.json"), "WindowsScreenSaverClass"), 1);
  EXPECT_NE(planted.err.find("symbolic link"), std::string::npos) << planted.err;
  EXPECT_FALSE(fs::exists(box.dir() / "victim"));
}

}  // namespace
