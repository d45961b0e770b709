// The saver window's reaction to input: what ends it, what does not, and the cursor.
#include "module_platform.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"
#include "shell/saver_base.h"
#include "shell/winmain.h"
#include "slideshow/loader.h"
#include "slideshow/sequencer.h"

namespace {

// Drives a real saver window on a headless 640 by 480 screen and checks which messages make it ask
// to close. A typical test sets the anchor, places the cursor, sends one message straight to the
// window procedure and then looks for a posted WM_CLOSE. The anchor and the closing flag live in
// the global SaverInputState, which outlasts a single message, so Anchor has to run again before
// each independent case. The remaining tests cover refused closes, activation, system commands and
// what destruction leaves behind.
class SaverBaseTest : public HeadlessTest {
 protected:
  // The global state is cleared before the window is created, since an earlier test in the same
  // process may have left an anchor or a closing flag in it.
  void SetUp() override {
    StartPlatform(false, 640, 480);
    PictureState = {};
    SlideshowState = {};
    SaverInputState = {};
    SaverInstance = instance_;
    LoadString(instance_, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
    ASSERT_EQ(CreateSaverWindow(instance_, 0), 1);
    window_ = SaverWindow;
    KillTimer(window_, 200);  // no slideshow here: only the input handling
    Drain();
  }

  // A test may already have destroyed the window, hence the check. Destruction posts WM_QUIT,
  // which Drain removes before the base class shuts down.
  void TearDown() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    Drain();
    HeadlessTest::TearDown();
  }

  // Throws away queued input; paint requests are answered, or they would stay queued.
  void Drain() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      if (m.message == WM_PAINT) DispatchMessage(&m);
  }

  // Takes the WM_CLOSE messages off the queue as it looks, so a second call reports only newer
  // ones and the window never gets to act on them.
  bool ClosePosted() {
    MSG m;
    bool posted = false;
    while (PeekMessage(&m, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE)) posted = true;
    return posted;
  }

  // Discards the WM_MOUSEMOVE that the move may queue, so the saver sees a movement only when the
  // test sends one. Send passes a zero lParam; the saver takes the position from the cursor
  // itself.
  void MoveCursor(int x, int y) {
    SetCursorPos(x, y);
    MSG m;
    while (PeekMessage(&m, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
  }

  // Clearing the closing flag matters as much as the anchor: while it is 1, input starts no new
  // attempt.
  void Anchor(int x, int y) {
    SaverInputState.mouseAnchored = 1;
    SaverInputState.mouseAnchor = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    SaverInputState.closing = 0;
  }

  // Protection on, and no prompt can be made: every close attempt is refused.
  void RefuseEveryClose() {
    WritePrivateProfileString(SaverSection, SharedStrings.pwProtectedKey, "1",
                              SharedStrings.profileFile);
    // A count of -1 keeps the fault armed for every call, not just the next one.
    platform::fault::Arm("MakeProcInstance", -1);
  }

  LRESULT Send(UINT message, WPARAM wParam = 0) { return SendMessage(window_, message, wParam, 0); }

  POINT Cursor() {
    POINT p;
    GetCursorPos(&p);
    return p;
  }

  HWND window_ = 0;
};

TEST_F(SaverBaseTest, FirstMovementOnlyTakesTheAnchor) {
  SaverInputState.mouseAnchored = 0;
  MoveCursor(300, 200);
  Send(WM_MOUSEMOVE);
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(SaverInputState.mouseAnchored, 1);
  EXPECT_EQ(SaverInputState.mouseAnchor.x, 300);
  EXPECT_EQ(SaverInputState.mouseAnchor.y, 200);
}

TEST_F(SaverBaseTest, MovementOfMoreThanThreePixelsFromTheAnchorCloses) {
  // The distance is the sum of both offsets, and it must exceed 3. (2, 1) gives 3 and stays; (2,
  // 2) gives 4 and closes, although its straight-line length is under 3.
  const struct {
    int dx, dy;
    bool closes;
  } cases[] = {{3, 0, false}, {0, 3, false},  {2, 1, false}, {1, 1, false}, {-3, 0, false},
               {0, -2, false}, {4, 0, true},  {2, 2, true},  {3, 1, true},  {-2, -2, true},
               {0, -4, true},  {-1, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Anchor(100, 100);
    MoveCursor(100 + c.dx, 100 + c.dy);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(ClosePosted(), c.closes);
    EXPECT_EQ(SaverInputState.closing, c.closes ? 1 : 0);
  }
}

TEST_F(SaverBaseTest, DistanceCountsNotThePathTravelled) {
  Anchor(100, 100);
  // These moves add up to 22 pixels of travel, yet none ends more than 3 from the anchor at 100.
  for (int x : {102, 99, 101, 97, 103, 100, 98}) {
    MoveCursor(x, 100);
    Send(WM_MOUSEMOVE);
    ASSERT_FALSE(ClosePosted()) << x;
  }
  for (int x : {101, 102, 103}) {
    MoveCursor(x, 100);
    Send(WM_MOUSEMOVE);
    ASSERT_FALSE(ClosePosted()) << x;
  }
  // 104 is 4 away from the anchor, the first position past the limit.
  MoveCursor(104, 100);
  Send(WM_MOUSEMOVE);
  EXPECT_TRUE(ClosePosted());
}

TEST_F(SaverBaseTest, PressesCloseAndReleasesDoNot) {
  const struct {
    UINT message;
    WPARAM wParam;
    bool closes;
  } cases[] = {
      {WM_KEYDOWN, 'A', true},         {WM_KEYDOWN, VK_F1, true},
      {WM_SYSKEYDOWN, VK_F4, true},    {WM_LBUTTONDOWN, MK_LBUTTON, true},
      {WM_RBUTTONDOWN, MK_RBUTTON, true}, {WM_MBUTTONDOWN, MK_MBUTTON, true},
      {WM_KEYUP, 'A', false},          {WM_SYSKEYUP, VK_F4, false},
      {WM_CHAR, 'a', false},           {WM_LBUTTONUP, 0, false},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, false}, {WM_RBUTTONDBLCLK, MK_RBUTTON, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message);
    Anchor(320, 240);
    // The cursor rests on the anchor, so a close can come only from the message under test and not
    // from the movement rule.
    MoveCursor(320, 240);
    Send(c.message, c.wParam);
    EXPECT_EQ(ClosePosted(), c.closes);
  }
}

TEST_F(SaverBaseTest, ButtonPressNudgesTheCursorRightAndUp) {
  // The largest coordinates are 639 and 479. From (50, 60) the step is one right and one up; from
  // (639, 100) x cannot grow, so only y changes, to 99.
  const struct {
    int x, y, wantX, wantY;
  } cases[] = {
      {50, 60, 51, 59},
      {639, 479, 638, 478},  // bottom-right corner: left and up
      {639, 100, 639, 99},  // right edge only: y was reached, so x is not turned back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Anchor(c.x, c.y);
    MoveCursor(c.x, c.y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    POINT p = Cursor();
    EXPECT_EQ(p.x, c.wantX);
    EXPECT_EQ(p.y, c.wantY);
    // Called only to empty the queue, so that this press's close request does not stay behind for
    // the next row.
    ClosePosted();
  }
}

TEST_F(SaverBaseTest, InputDuringOrAfterACloseAttemptStartsNothing) {
  Anchor(320, 240);
  MoveCursor(320, 240);
  Send(WM_KEYDOWN, 'A');
  ASSERT_TRUE(ClosePosted());
  ASSERT_EQ(SaverInputState.closing, 1);  // stays 1 after a granted attempt
  for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_SYSKEYDOWN), UINT(WM_LBUTTONDOWN)}) {
    EXPECT_EQ(Send(message, 'B'), 0);
    EXPECT_FALSE(ClosePosted());
  }
  // 10 pixels off on each axis is a distance of 20, far over the limit; only the closing flag
  // holds the close back.
  MoveCursor(330, 250);
  EXPECT_EQ(Send(WM_MOUSEMOVE), 0);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SaverBaseTest, RefusedAttemptKeepsTheSaverAndDropsOnlyAMovementsAnchor) {
  RefuseEveryClose();
  Anchor(100, 100);
  MoveCursor(100, 100);
  Send(WM_KEYDOWN, 'A');
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(SaverInputState.closing, 0);
  EXPECT_EQ(SaverInputState.mouseAnchored, 1);  // a key leaves the old anchor
  EXPECT_EQ(GetFocus(), window_);

  // 10 pixels from the anchor starts an attempt, which is refused. If the old anchor stayed, each
  // later movement out here would start another one.
  MoveCursor(110, 100);
  Send(WM_MOUSEMOVE);
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(SaverInputState.closing, 0);
  EXPECT_EQ(SaverInputState.mouseAnchored, 0);  // the next movement takes a new one
  MoveCursor(112, 100);
  Send(WM_MOUSEMOVE);
  EXPECT_EQ(SaverInputState.mouseAnchor.x, 112);
}

TEST_F(SaverBaseTest, DeactivationRunsOnlyTheMovementTest) {
  for (UINT message : {UINT(WM_ACTIVATE), UINT(WM_ACTIVATEAPP)}) {
    SCOPED_TRACE(message);
    Anchor(100, 100);
    // 2 plus 1 is 3, still within the limit, so losing activation alone does not close the saver.
    MoveCursor(102, 101);
    Send(message, 0);
    EXPECT_FALSE(ClosePosted());
    MoveCursor(110, 100);
    Send(message, 1);  // activation: nothing
    EXPECT_FALSE(ClosePosted());
    // Same cursor position as the ignored activation before it; only the zero wParam makes the
    // difference.
    Send(message, 0);
    EXPECT_TRUE(ClosePosted());
  }
  SaverInputState = {};
  MoveCursor(50, 50);
  Send(WM_ACTIVATE, 0);  // no anchor yet: takes one, closes nothing
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(SaverInputState.mouseAnchor.x, 50);
}

TEST_F(SaverBaseTest, StaysActiveAndRefusesSaverAndCloseCommands) {
  EXPECT_EQ(Send(WM_NCACTIVATE, 0), 0);
  // Set by hand to stand for a close attempt in progress, without opening a prompt.
  SaverInputState.closing = 1;
  EXPECT_NE(Send(WM_NCACTIVATE, 0), 0) << "the prompt may take the activation";
  SaverInputState.closing = 0;
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_CLOSE), 0);
  Drain();
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(SaverBaseTest, DestructionQuitsAndRestoresTheInputMethodOnlyIfItWasOn) {
  for (bool imeOn : {true, false}) {
    SCOPED_TRACE(imeOn);
    DestroyWindow(window_);
    UnregisterClass("WindowsScreenSaverClass", instance_);
    // Removes the WM_QUIT from destroying the first window; otherwise the quit check below could
    // pass on that old message.
    Drain();
    // Has to come before the window is created, because the saver switches the input method off
    // and must remember the earlier state.
    WINNLSEnableIME(0, imeOn ? TRUE : FALSE);
    SaverInputState = {};
    SlideshowState = {};
    ASSERT_EQ(CreateSaverWindow(instance_, 0), 1);
    window_ = SaverWindow;
    KillTimer(window_, 200);
    // The call returns the previous state, so passing FALSE reads it while leaving the input
    // method off.
    EXPECT_EQ(WINNLSEnableIME(0, FALSE), 0) << "off while the saver runs";
    DestroyWindow(window_);
    MSG m;
    bool quit = false;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      if (m.message == WM_QUIT) {
        quit = true;
        EXPECT_EQ(m.wParam, 0);
      }
    EXPECT_TRUE(quit);
    EXPECT_EQ(WINNLSEnableIME(0, FALSE) != 0, imeOn);
    UnregisterClass("WindowsScreenSaverClass", instance_);
    // The next pass and TearDown both expect a live window in window_.
    ASSERT_EQ(CreateSaverWindow(instance_, 0), 1);
    window_ = SaverWindow;
    KillTimer(window_, 200);
  }
}

}  // namespace
