// Soak: two full cycles of the 44 pictures on the virtual clock, in a folder where some
// are missing, cut short, of a depth we refuse, run-length encoded, forged to huge
// sizes or named in other letter cases. The saver's own steps are driven one by one;
// after every step nothing is alive beyond the saver window and the current picture's
// blocks and palette, and the run ends cleanly on a key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "harness.h"
#include "platform/diag.h"
#include "platform/host.h"
#include "platform/user/user.h"
#include "resources/ids.h"
#include "resources/module_resources.h"
#include "shell/globals.h"
#include "shell/saver_base.h"
#include "shell/winmain.h"
#include "slideshow/loader.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"
#include "tests/unit/bmp_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Show(const platform::LiveCounts& c) {
  char text[200];
  std::snprintf(text, sizeof text,
                "windows %d, dcs %d, bitmaps %d, palettes %d, brushes %d, local %d, global %d, "
                "files %d",
                c.windows, c.dcs, c.bitmaps, c.palettes, c.brushes, c.localBlocks,
                c.globalBlocks, c.files);
  return text;
}

// What may be alive between steps: the start, plus what PictureState holds right now.
platform::LiveCounts Allowed(platform::LiveCounts c) {
  c.localBlocks += (PictureState.header != 0) + (PictureState.logPalette != 0) +
                   (PictureState.savedColours != 0);
  c.globalBlocks += PictureState.bits != 0;
  c.palettes += PictureState.palette != 0;
  return c;
}

bool Same(const platform::LiveCounts& a, const platform::LiveCounts& b) { return Show(a) == Show(b); }

// The picture folder: slot k's picture, damaged as the table says. Pictures are small
// so that two cycles stay quick; one is wider than the screen.
std::set<std::string> MakeFolder(const fs::path& dir) {
  fs::create_directories(dir);
  std::set<std::string> refused;
  for (int k = 0; k < PICTURE_COUNT; ++k) {
    fixture::Bmp b;
    b.bitCount = k % 3 == 0 ? 4 : 8;
    b.width = 20 + 7 * k;
    b.height = 12 + 3 * k;
    b.clrUsed = k % 5 == 0 ? 20 : 0;
    if (b.bitCount == 4) b.clrUsed = 0;
    fixture::Write(dir / PictureList[k], b);
  }
  auto name = [&](int k) { return dir / PictureList[k]; };
  auto refuse = [&](int k) { refused.insert(PictureList[k]); };
  auto rewrite = [&](int k, const fixture::Bmp& b) { fixture::Write(name(k), b); };
  fixture::Bmp b;
  // Missing, and a folder where a file should be.
  fs::remove(name(3)), refuse(3);
  fs::remove(name(25)), refuse(25);
  fs::remove(name(24)), fs::create_directory(name(24)), refuse(24);
  // Cut short: inside the info header (refused), and inside the rows (shown, rows black).
  b = {}, b.truncateAt = 28, rewrite(5, b), refuse(5);
  b = {}, b.width = 300, b.height = 200, b.truncateAt = 30000, rewrite(6, b);
  b = {}, b.truncateAt = 0, rewrite(18, b), refuse(18);
  // Depths we do not take, and run-length encoding.
  b = {}, b.bitCount = 1, rewrite(7, b), refuse(7);
  b = {}, b.bitCount = 24, rewrite(8, b), refuse(8);
  b = {}, b.compression = 1, rewrite(17, b), refuse(17);
  b = {}, b.compression = 2, b.bitCount = 4, rewrite(19, b), refuse(19);
  // Forged sizes: huge, top-down, too many colours, a table past the header block.
  b = {}, b.width = 30000, b.height = 30000, b.truncateAt = 2000, rewrite(20, b), refuse(20);
  b = {}, b.width = 64, b.height = -64, rewrite(21, b), refuse(21);
  b = {}, b.width = 0, rewrite(22, b), refuse(22);
  b = {}, b.clrUsed = 5000, b.tableEntries = 4, rewrite(23, b), refuse(23);
  b = {}, b.offBits = 0x7FFFFFF0, rewrite(26, b), refuse(26);
  // Large but allowed: 2000 x 1000 from a file of a few hundred bytes (rows stay 0).
  b = {}, b.width = 2000, b.height = 1000, b.truncateAt = 400, rewrite(27, b);
  // Wider than the screen: a negative origin.
  b = {}, b.width = 700, b.height = 10, rewrite(28, b);
  // Other letter cases on disk: still found.
  for (int k : {0, 16, 41, 43}) {
    std::string other = PictureList[k];
    for (char& c : other) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    fs::rename(name(k), dir / other);
  }
  return refused;
}

TEST(Soak, TwoCyclesOfADamagedFolderLeaveNothingBehind) {
  harness::Sandbox box;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(box.dir().c_str()), 0);
  box.WriteControlIni("[ScreenSaver.DOZAR]\nPWProtected=0\n\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4=0\n");
  platform::HostOptions options;
  options.driver = "headless";
  options.screenWidth = 320;
  options.screenHeight = 240;
  options.profileDir = box.profile().string();
  HINSTANCE instance = 0, previous = 0;
  ASSERT_TRUE(platform::Startup(options, DozarResources(), instance, previous));
  SaverInstance = instance;
  LoadString(instance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
  LoadPictureList();
  const std::set<std::string> refused = MakeFolder(box.dir() / "DOZAR");
  PictureState = {};
  SlideshowState = {};
  SaverInputState = {};

  const platform::LiveCounts before = platform::GetLiveCounts();
  ASSERT_EQ(CreateSaverWindow(instance, 0), 1);
  const HWND window = SaverWindow;
  const platform::LiveCounts start = platform::GetLiveCounts();
  EXPECT_EQ(start.windows, before.windows + 1) << Show(start);

  std::map<std::string, int> shown, skipped;
  int attempts = 0, steps = 0, wrong = 0;
  while (attempts < 2 * PICTURE_COUNT && steps < 200000) {
    const bool loading = SlideshowState.stage == STAGE_LOAD;
    const std::string name = PictureList[SlideshowState.pictureIndex];
    SlideshowStep(window);
    ++steps;
    if (loading) {
      ++attempts;
      (SlideshowState.stage == STAGE_SHOW ? shown : skipped)[name]++;
    }
    const platform::LiveCounts now = platform::GetLiveCounts();
    if (!Same(now, Allowed(start)) && wrong++ < 5)
      ADD_FAILURE() << "after step " << steps << " (" << name << "): " << Show(now)
                    << "\nallowed: " << Show(Allowed(start));
  }
  EXPECT_EQ(attempts, 2 * PICTURE_COUNT);
  // Each picture twice, refused exactly when damaged beyond use.
  for (int k = 0; k < PICTURE_COUNT; ++k) {
    const std::string name = PictureList[k];
    const bool bad = refused.count(name) != 0;
    EXPECT_EQ(shown[name], bad ? 0 : 2) << name;
    EXPECT_EQ(skipped[name], bad ? 2 : 0) << name;
  }
  int showing = 0;
  for (const auto& [n, times] : shown) showing += times > 0;
  std::printf("soak: %d steps, %d of %d pictures shown; between steps at most: %s\n", steps,
              showing, PICTURE_COUNT, Show(Allowed(start)).c_str());

  // A key ends it: the window goes, its picture with it, and the loop gets WM_QUIT.
  platform::driver::Event key;
  key.type = platform::driver::EventType::KeyDown;
  key.vk = 'A';
  platform::user::PostDriverEvent(key);
  MSG msg;
  int messages = 0;
  while (GetMessage(&msg, 0, 0, 0) && ++messages < 100000) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_FALSE(IsWindow(window));
  const platform::LiveCounts end = platform::GetLiveCounts();
  EXPECT_TRUE(Same(end, before)) << Show(end) << "\nat start: " << Show(before);
  std::printf("soak: before the window and after the key: %s / %s\n", Show(before).c_str(),
              Show(end).c_str());
  UnregisterClass("WindowsScreenSaverClass", instance);
  platform::Shutdown(0);
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
