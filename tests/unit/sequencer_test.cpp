// The slideshow on the virtual clock: the saver window is made as in saver mode and
// its steps are driven one by one (or a timer message at a time).
#include <cstring>
#include <vector>

#include "module_platform.h"
#include "shell/globals.h"
#include "shell/saver_base.h"
#include "shell/winmain.h"
#include "slideshow/loader.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);

// The slideshow keeps its state in globals, so Open zeroes them and builds a fresh saver window
// for each test. Steps then run only when a test calls for them, and Close checks that everything
// taken since Open was given back.
class SequencerTest : public HeadlessTest {
 protected:
  void SetUp() override { Open(false, 640, 480); }

  void Open(bool paletteDisplay, int width, int height) {
    StartPlatform(paletteDisplay, width, height);
    PictureState = {};
    SlideshowState = {};
    SaverInputState = {};
    SaverInstance = instance_;
    // Counted with the platform running but before the window exists, so that Close expects
    // whatever the window brought with it to be gone as well.
    baseline_ = platform::GetLiveCounts();
    ASSERT_EQ(CreateSaverWindow(instance_, 0), 1);
    window_ = SaverWindow;
    std::filesystem::create_directories(folder_ / "pics");
    // Set after the window is made, because creation reads the settings.
    lstrcpy(SaverSettings.pictureFolder, "pics\\");
  }

  // A test may call this itself before TearDown does. Clearing window_ keeps the second call from
  // destroying the window twice.
  void Close() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = 0;
    UnregisterClass("WindowsScreenSaverClass", instance_);  // so that it can be made again
    MSG m;
    // Empties the whole thread queue, so that no message meant for the destroyed window reaches
    // the next one.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(platform::GetLiveCounts(), baseline_);
  }

  void TearDown() override {
    // Closing needs the platform still running, hence before the base class's TearDown.
    if (started_) Close();
    HeadlessTest::TearDown();
  }

  // Writes the file under the name the list holds for that slot. A slot never written stays
  // missing, and loading it fails.
  void Picture(int slot, const fixture::Bmp& b) {
    fixture::Write(folder_ / "pics" / PictureList[slot], b);
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) SlideshowStep(window_);
  }

  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(window_);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return c;
  }

  // A known background tells pixels the slideshow drew from those it left alone, which matters
  // since it draws in black too.
  void Paint(COLORREF colour) {
    HDC dc = GetDC(window_);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all;
    GetClientRect(window_, &all);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window_, dc);
  }

  HWND window_ = 0;
  platform::LiveCounts baseline_;
};

// A picture of one colour, never black.
fixture::Bmp Plain(int index, int width = 16, int height = 16) {
  fixture::Bmp b;
  b.width = width;
  b.height = height;
  // The index is captured by value because the function is called when the file is written, after
  // this parameter is gone.
  b.index = [index](int, int) { return index; };
  return b;
}

TEST_F(SequencerTest, CreationReadsTheSettingsAndTheList) {
  EXPECT_NE(SlideshowState.timerStarted, 0);
  EXPECT_EQ(SlideshowState.paletteDevice, 0);
  EXPECT_EQ(SaverSettings.displaySeconds, 3);
  EXPECT_STREQ(PictureList[0], "K00.bmp");
  EXPECT_STREQ(PictureList[43], "tztitle.bmp");
  EXPECT_EQ(SlideshowState.stage, STAGE_LOAD);  // nothing loaded before the first step
  EXPECT_EQ(PictureState.header, 0);
}

TEST_F(SequencerTest, FirstStepLoadsEntryZeroWithTilesAndTheSecondDrawsBlack) {
  Picture(0, Plain(200));
  Paint(WHITE);
  Step();
  EXPECT_EQ(SlideshowState.stage, STAGE_SHOW);
  EXPECT_EQ(SlideshowState.phase, PHASE_ENTER);
  EXPECT_EQ(SlideshowState.effect, EFFECT_TILES);
  // The index already names the entry to load next, not the one on show.
  EXPECT_EQ(SlideshowState.pictureIndex, 1);
  // A 16 by 16 picture centred in 640 by 480 starts at 320 - 8 = 312 and 240 - 8 = 232, so its
  // last pixel is 327,247. The checks below sit just inside and just outside those corners.
  EXPECT_EQ(SlideshowState.originX, 312);
  EXPECT_EQ(SlideshowState.originY, 232);
  EXPECT_EQ(Pixel(312, 232), WHITE) << "a load step draws nothing";
  Step();  // tiles at block size 0: the picture's rectangle in black
  EXPECT_EQ(Pixel(312, 232), BLACK);
  EXPECT_EQ(Pixel(327, 247), BLACK);
  EXPECT_EQ(Pixel(311, 232), WHITE);
  EXPECT_EQ(Pixel(328, 248), WHITE);
  Step();  // block size 1: the top-left pixel of each cell
  EXPECT_NE(Pixel(312, 232), BLACK);
  EXPECT_EQ(Pixel(313, 232), BLACK);
}

TEST_F(SequencerTest, TimerMessageRunsTenStepsOfAtLeastSixteenMilliseconds) {
  Picture(0, Plain(200));
  for (WPARAM id : {WPARAM(200), WPARAM(7)}) {  // the id is not looked at
    SCOPED_TRACE(id);
    DWORD before = timeGetTime();
    SendMessage(window_, WM_TIMER, id, 0);
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings. Ten steps of 16 ms make 160.
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - before), 160u);
  }
  // Load, tiles 0..9, then nine hold steps: twenty steps in all.
  EXPECT_EQ(SlideshowState.phase, PHASE_HOLD);
  EXPECT_EQ(SlideshowState.counter, 9);
}

// Every entrance and every exit takes the next effect in the order tiles, mosaic, fade. Three
// pictures use six effects, two full turns, so each effect is seen once entering and once leaving.
TEST_F(SequencerTest, ThreePicturesCycleThroughTheEffects) {
  for (int k = 0; k < 3; ++k) Picture(k, Plain(100 + k));
  struct Expected {
    WORD enter, exit;
    int enterSteps, holdSteps, exitSteps, pauseSteps, total;
  };
  // The total is the four counts plus the one load step: 1 + 10 + 181 + 29 + 31 = 252 for the
  // first picture.
  const Expected expected[] = {
      {EFFECT_TILES, EFFECT_MOSAIC, 10, 181, 29, 31, 252},
      {EFFECT_FADE, EFFECT_TILES, 16, 181, 9, 31, 238},
      {EFFECT_MOSAIC, EFFECT_FADE, 29, 181, 16, 31, 258},
  };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    int counts[4] = {};  // enter, hold, exit, pause
    int total = 0;
    WORD enterEffect = 0, exitEffect = 0;
    ASSERT_EQ(SlideshowState.stage, STAGE_LOAD);
    do {
      // Read before the step, which may move on to another stage or phase; a step counts for the
      // one it started in.
      const WORD stage = SlideshowState.stage, phase = SlideshowState.phase;
      Step();
      ++total;
      // Read after the step, since it is the load that picks the entering effect.
      if (stage == STAGE_LOAD) enterEffect = SlideshowState.effect;
      if (stage == STAGE_SHOW) ++counts[phase];
      if (stage == STAGE_SHOW && phase == PHASE_EXIT) exitEffect = SlideshowState.effect;
      if (stage == STAGE_PAUSE) ++counts[3];
    } while (SlideshowState.stage != STAGE_LOAD && total < 1000);
    EXPECT_EQ(enterEffect, expected[k].enter);
    EXPECT_EQ(exitEffect, expected[k].exit);
    EXPECT_EQ(counts[0], expected[k].enterSteps);
    EXPECT_EQ(counts[1], expected[k].holdSteps);
    EXPECT_EQ(counts[2], expected[k].exitSteps);
    EXPECT_EQ(counts[3], expected[k].pauseSteps);
    EXPECT_EQ(total, expected[k].total);
  }
}

TEST_F(SequencerTest, HoldLastsDisplaySecondsTimesSixtyPlusOneSteps) {
  // Up to 546 s in 16-bit arithmetic; above it the 16-bit product would wrap (1092 s
  // gives -16, a one-step hold), so those are counted in 32 bits.
  const struct {
    WORD seconds;
    long steps;
  } cases[] = {{0, 1},         {3, 181},       {5, 301},         {10, 601},
               {546, 32761},   {547, 32821},   {600, 36001},     {1092, 65521}};
  for (WORD effect : {EFFECT_FADE, EFFECT_TILES}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "effect " << effect << ", " << c.seconds << " s");
      SaverSettings.displaySeconds = c.seconds;
      // The hold is entered by setting the state by hand, without loading a picture, and the loop
      // stops as soon as the exit phase begins.
      SlideshowState.stage = STAGE_SHOW;
      SlideshowState.phase = PHASE_HOLD;
      SlideshowState.effect = effect;
      SlideshowState.counter = 0;
      long steps = 0;
      // The limit lies above the longest case, 65521 steps, so a hold that never ends fails the
      // test instead of hanging it.
      while (SlideshowState.phase == PHASE_HOLD && steps < 100000) {
        Step();
        ++steps;
      }
      EXPECT_EQ(steps, c.steps);
      EXPECT_EQ(SlideshowState.phase, PHASE_EXIT);
      EXPECT_EQ(SlideshowState.effect, effect == EFFECT_FADE ? EFFECT_TILES : EFFECT_MOSAIC);
    }
  }
}

// The effect moves on with each attempt, not with each picture shown: the missing entry 0 takes
// tiles, so entry 1 enters with mosaic.
TEST_F(SequencerTest, FailedLoadUsesUpAnEffectAndMovesOn) {
  Picture(1, Plain(100));  // entry 0 is missing
  Paint(WHITE);
  Step();
  EXPECT_EQ(SlideshowState.stage, STAGE_LOAD);
  EXPECT_EQ(SlideshowState.effect, EFFECT_TILES);
  EXPECT_EQ(SlideshowState.pictureIndex, 1);
  EXPECT_EQ(Pixel(320, 240), WHITE);
  Step();
  EXPECT_EQ(SlideshowState.stage, STAGE_SHOW);
  EXPECT_EQ(SlideshowState.effect, EFFECT_MOSAIC);
  EXPECT_EQ(SlideshowState.blockSize, 64);
  EXPECT_EQ(SlideshowState.counter, 1);
  EXPECT_EQ(SlideshowState.pictureIndex, 2);
}

TEST_F(SequencerTest, AWholeCycleWithoutAPictureSaysOnceWhereItLooked) {
  const std::string where = std::filesystem::canonical(folder_).string() + "/pics/";
  testing::internal::CaptureStderr();
  // One attempt short of a full cycle, so nothing may be said yet.
  Step(PICTURE_COUNT - 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  // The first of these steps completes the failed cycle and brings the message. The rest complete
  // two more failed cycles, which must stay silent.
  Step(3 * PICTURE_COUNT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "dozar: no picture of the list could be loaded from " + where +
                "; the slideshow keeps trying\n");
  EXPECT_EQ(SlideshowState.stage, STAGE_LOAD);  // and it does
  // A picture that turns up ends the failed cycle; losing it again is told again.
  Picture(5, Plain(100));
  while (SlideshowState.stage == STAGE_LOAD) Step();
  // Removed while the picture is being shown. Once it has run its course the next entry is 6, so a
  // full count of steps tries 6 to 43 and then 0 to 5, all missing.
  std::filesystem::remove(folder_ / "pics" / PictureList[5]);
  while (SlideshowState.stage != STAGE_LOAD) Step();
  testing::internal::CaptureStderr();
  Step(PICTURE_COUNT);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(where), std::string::npos);
}

// The index wraps from 43 to 0 whether the last entry loads or fails.
TEST_F(SequencerTest, LastEntryIsFollowedByTheFirst) {
  Picture(43, Plain(100));
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    if (!present) std::filesystem::remove(folder_ / "pics" / PictureList[43]);
    SlideshowState.stage = STAGE_LOAD;
    SlideshowState.pictureIndex = 43;
    Step();
    EXPECT_EQ(SlideshowState.stage, present ? STAGE_SHOW : STAGE_LOAD);
    EXPECT_EQ(SlideshowState.pictureIndex, 0);
  }
}

TEST_F(SequencerTest, FadeEntersFromDarkAndLeavesToBlack) {
  // Red 250, green 5, blue 45: darkened by 240 only the red channel is left, as 10.
  Picture(0, Plain(250));
  Picture(1, Plain(250));
  SlideshowState.effect = EFFECT_MOSAIC;  // the next effect is the fade
  Step();
  ASSERT_EQ(SlideshowState.effect, EFFECT_FADE);
  Step();
  // Each channel stops at zero: 250 - 240 leaves 10, while 5 and 45 become 0.
  EXPECT_EQ(Pixel(320, 240), RGB(10, 0, 0));
  Step(15);  // the last entering step shows the true colours
  EXPECT_EQ(Pixel(320, 240), RGB(250, 5, 45));
  ASSERT_EQ(SlideshowState.phase, PHASE_HOLD);

  // The picture entering with mosaic leaves with the fade.
  while (SlideshowState.stage != STAGE_LOAD) Step();
  while (!(SlideshowState.stage == STAGE_SHOW && SlideshowState.phase == PHASE_EXIT &&
           SlideshowState.counter == 240))
    Step();
  ASSERT_EQ(SlideshowState.effect, EFFECT_FADE);
  // The picture covers only 16 by 16 pixels in the middle, so a black corner afterwards shows that
  // the whole window was cleared.
  Paint(WHITE);
  Step();  // darkened by 255: black, and the whole window blacked out
  EXPECT_EQ(Pixel(320, 240), BLACK);
  EXPECT_EQ(Pixel(0, 0), BLACK);
  EXPECT_EQ(SlideshowState.stage, STAGE_PAUSE);
}

// Window and picture sizes are halved separately, each rounded down, and then subtracted. For 640
// and 333 that is 320 - 166 = 154, where halving the difference of 307 would give 153.
TEST_F(SequencerTest, PicturesAreCentredWithHalvesRoundedTowardZero) {
  const struct {
    int screenWidth, screenHeight, width, height, originX, originY;
  } cases[] = {
      {640, 480, 800, 600, -80, -60},  // larger than the window
      {641, 481, 100, 50, 270, 215},   // odd client size
      {640, 480, 333, 217, 154, 132},  // odd picture size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Close();
    // Calls the base class directly, as this fixture's own TearDown would close a second time. The
    // new screen size needs the platform started again.
    HeadlessTest::TearDown();
    Open(false, c.screenWidth, c.screenHeight);
    Picture(0, Plain(100, c.width, c.height));
    Step();
    ASSERT_EQ(SlideshowState.stage, STAGE_SHOW);
    EXPECT_EQ(SlideshowState.originX, c.originX);
    EXPECT_EQ(SlideshowState.originY, c.originY);
  }
}

TEST_F(SequencerTest, NoTimerNoSaverWindow) {
  Close();
  platform::fault::Arm("SetTimer", 1);
  SlideshowState = {};
  SaverInputState = {};
  EXPECT_EQ(CreateSaverWindow(instance_, 0), 0);
  EXPECT_EQ(SaverWindow, 0);
  EXPECT_EQ(SaverInputState.imeWasEnabled, 0);
  // The call returns the previous state, so a nonzero result means the failed creation had
  // switched the input method back on.
  EXPECT_NE(WINNLSEnableIME(0, TRUE), 0) << "the input method was left on";
  EXPECT_EQ(platform::GetLiveCounts(), baseline_);
}

TEST_F(SequencerTest, SecondCopyGetsNoWindow) {
  const platform::LiveCounts now = platform::GetLiveCounts();
  HWND first = SaverWindow;
  // A nonzero second argument stands for a copy already running; creation must then refuse and
  // leave the first window and all counts as they were.
  EXPECT_EQ(CreateSaverWindow(instance_, instance_), 0);
  EXPECT_EQ(SaverWindow, first);
  EXPECT_EQ(platform::GetLiveCounts(), now);
}

// On a palette display the saver notices it at creation and runs a cycle cleanly.
class PaletteSequencerTest : public SequencerTest {
 protected:
  // Replaces the base SetUp instead of calling it, so only one platform and one window are made.
  void SetUp() override { Open(true, 640, 480); }
};

TEST_F(PaletteSequencerTest, PaletteDeviceRunsThroughTheListAndFreesEverything) {
  EXPECT_EQ(SlideshowState.paletteDevice, 1);
  for (int k = 0; k < PICTURE_COUNT; k += 2) {
    fixture::Bmp b = Plain(k % 16, 24, 16);
    // Slots divisible by four get 4-bit files and the other even slots 8-bit ones. The index is
    // kept below 16 so that it fits both.
    b.bitCount = (k % 4) ? 8 : 4;
    Picture(k, b);
  }
  // The shortest hold, a single step, keeps two passes through the list well under the step limit.
  SaverSettings.displaySeconds = 0;
  int attempts = 0, shown = 0;
  for (int steps = 0; attempts < 2 * PICTURE_COUNT && steps < 20000; ++steps) {
    const bool loading = SlideshowState.stage == STAGE_LOAD;
    Step();
    if (loading) {
      ++attempts;
      if (SlideshowState.stage == STAGE_SHOW) ++shown;
    }
  }
  EXPECT_EQ(attempts, 2 * PICTURE_COUNT);
  // Half the entries load in each of the two passes, which adds up to one full count.
  EXPECT_EQ(shown, PICTURE_COUNT);  // every second entry is present
}

}  // namespace
