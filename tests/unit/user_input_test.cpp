// Input routing: the cursor, mouse messages, double clicks, keys, disabled windows.
#include "platform/user/input.h"
#include "user_test_support.h"

namespace {

using namespace testwm;
using platform::driver::EventType;

// Feeds driver events into the queue and checks which window receives which message, with what
// wParam and lParam. Feed and Key add events, Pump delivers them, and the journal records what the
// windows got. Mouse input goes to the window under the cursor unless another has the capture;
// keys go to the focus window. Windows that appear under the cursor cause messages of their own,
// so several tests pump once and clear the journal before feeding events.
class Input : public Platform {};

TEST_F(Input, TheCursorStartsAtTheCentreAndStaysOnTheScreen) {
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 240);
  // The screen is 640 by 480, so x 700 is held to 639 and y -5 to 0.
  SetCursorPos(700, -5);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 0);
  EXPECT_TRUE(platform::user::CursorShown());
  // Setting no cursor hides it and returns the old one, which is needed to bring it back below.
  HCURSOR arrow = SetCursor(0);
  EXPECT_FALSE(platform::user::CursorShown());
  SetCursor(arrow);
  ShowCursor(FALSE);
  EXPECT_FALSE(platform::user::CursorShown());
  ShowCursor(TRUE);
  EXPECT_TRUE(platform::user::CursorShown());
}

TEST_F(Input, AWindowAppearingUnderTheCursorGetsSetCursorAndAMove) {
  HWND h = Top(0, 0, 640, 480);
  // No event is fed here, so the messages that follow come from the window appearing under the
  // resting cursor at (320, 240).
  journal.clear();
  Pump();
  auto seen = MessagesTo(h, {WM_SETCURSOR, WM_MOUSEMOVE});
  ASSERT_EQ(seen, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
  for (const auto& e : journal) {
    if (e.message == WM_SETCURSOR) {
      EXPECT_EQ(e.wParam, h);
      // The low word says where in the window the cursor is, the high word which mouse message
      // caused the query.
      EXPECT_EQ(e.lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    if (e.message == WM_MOUSEMOVE) {
      EXPECT_EQ(e.lParam, MAKELPARAM(320, 240));
    }
  }
  // Moving it away makes no message for it; the desktop gets nothing.
  journal.clear();
  // The new place covers 400 to 409 both ways, which leaves the cursor at (320, 240) outside.
  MoveWindow(h, 400, 400, 10, 10, TRUE);
  Pump();
  EXPECT_TRUE(MessagesTo(h, {WM_MOUSEMOVE}).empty());
}

TEST_F(Input, MouseMessagesCarryClientPointsAndButtonFlags) {
  HWND top = Top(100, 100, 200, 200, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  HWND child = Child(top, 1, 10, 10, 50, 50);
  Pump();
  journal.clear();
  // The child sees this as (10, 10). Its own offset is also (10, 10), so the parent's client area
  // starts at (101, 121), below the caption; the later point with y 110 is therefore in the
  // caption.
  Feed(EventType::MouseMove, 121, 141);
  Feed(EventType::ButtonDown, 121, 141, platform::driver::ButtonLeft);
  Feed(EventType::ButtonUp, 121, 141, platform::driver::ButtonLeft);
  Feed(EventType::MouseMove, 150, 110);  // the caption
  Feed(EventType::ButtonDown, 150, 110, platform::driver::ButtonLeft);
  Pump();
  std::vector<Logged> got;
  for (const auto& e : journal)
    if (e.message >= WM_MOUSEMOVE && e.message <= WM_MBUTTONDBLCLK) got.push_back(e);
  // The flags give the buttons as they are after the event: MK_LBUTTON on the press, 0 on the
  // release. The caption events are absent because they arrive as non-client messages.
  EXPECT_EQ(got, (std::vector<Logged>{{child, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)},
                                      {child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)},
                                      {child, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)}}));
  EXPECT_EQ(MessagesTo(top, {WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN}),
            (std::vector<UINT>{WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN}));
  // Capture sends everything to the capturing window.
  SetCapture(top);
  journal.clear();
  // The same point lay over the child before, so only the capture can send this move to top.
  Feed(EventType::MouseMove, 121, 141);
  Pump();
  EXPECT_EQ(MessagesTo(top, {WM_MOUSEMOVE}).size(), 1u);
  EXPECT_TRUE(MessagesTo(child, {WM_MOUSEMOVE}).empty());
  ReleaseCapture();
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndPlace) {
  // 4 pixels and 500 ms are still a double click, 5 pixels or 501 ms are not. TestWindow gets a
  // plain second press even at the same spot with no gap.
  struct Case {
    const char* cls;
    int dx;
    DWORD gapMs;
    bool expectDouble;
  } cases[] = {
      {"DblWindow", 0, 0, true},    {"DblWindow", 4, 500, true}, {"DblWindow", 5, 0, false},
      {"DblWindow", 0, 501, false}, {"TestWindow", 0, 0, false},
  };
  for (const auto& c : cases) {
    HWND h = Top(0, 0, 640, 480, WS_POPUP | WS_VISIBLE, 0, 0, c.cls);
    Pump();
    Feed(EventType::MouseMove, 50, 50);
    Feed(EventType::ButtonDown, 50, 50, platform::driver::ButtonLeft);
    Feed(EventType::ButtonUp, 50, 50, platform::driver::ButtonLeft);
    // The first click must be delivered before the clock moves, so that the gap lies between the
    // two presses.
    Pump();
    Advance(c.gapMs);
    journal.clear();
    Feed(EventType::MouseMove, 50 + c.dx, 50);
    Feed(EventType::ButtonDown, 50 + c.dx, 50, platform::driver::ButtonLeft);
    Pump();
    UINT expected = c.expectDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(MessagesTo(h, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), std::vector<UINT>{expected})
        << c.cls << " dx " << c.dx << " gap " << c.gapMs;
    // Releases the button so that the next case does not begin with it held down.
    Feed(EventType::ButtonUp, 50 + c.dx, 50, platform::driver::ButtonLeft);
    Pump();
    DestroyWindow(h);
  }
}

TEST_F(Input, DisabledWindowsGetNoInput) {
  HWND h = Top(0, 0, 640, 480);
  // Takes the messages caused by the window's appearance while it is still enabled.
  Pump();
  EnableWindow(h, FALSE);
  journal.clear();
  Feed(EventType::MouseMove, 10, 10);
  Feed(EventType::ButtonDown, 10, 10, platform::driver::ButtonLeft);
  Key(EventType::KeyDown, 'A');
  Pump();
  EXPECT_TRUE(MessagesTo(h, {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN,
                             WM_SYSKEYDOWN})
                  .empty());
}

TEST_F(Input, KeysGoToTheFocusWithStateBits) {
  HWND top = Top(0, 0, 100, 100);
  HWND edit = Child(top, 1, 0, 0, 50, 20);
  SetFocus(edit);
  journal.clear();
  Key(EventType::KeyDown, 'Q');
  Key(EventType::KeyDown, 'Q', 0, true);
  Key(EventType::KeyUp, 'Q');
  Key(EventType::KeyDown, VK_F10);
  Key(EventType::KeyDown, VK_MENU, platform::driver::ModAlt);
  Key(EventType::KeyDown, VK_F4, platform::driver::ModAlt);
  Key(EventType::KeyUp, VK_F4, platform::driver::ModAlt);
  Pump();
  std::vector<Logged> keys;
  // WM_CHAR lies inside this numeric range and is left out, since Pump also translates keys into
  // characters.
  for (const auto& e : journal)
    if (e.message >= WM_KEYDOWN && e.message <= WM_SYSKEYUP && e.message != WM_CHAR) keys.push_back(e);
  constexpr LPARAM kAlt = 1 << 29, kPrev = 1 << 30;
  constexpr LPARAM kUp = static_cast<LPARAM>(0x80000000u);
  // The 1 is the repeat count, kPrev marks a key that was already down and kUp a release. F10 is a
  // system key even without Alt, so it comes as WM_SYSKEYDOWN with kAlt clear.
  EXPECT_EQ(keys, (std::vector<Logged>{{edit, WM_KEYDOWN, 'Q', 1},
                                       {edit, WM_KEYDOWN, 'Q', 1 | kPrev},
                                       {edit, WM_KEYUP, 'Q', 1 | kPrev | kUp},
                                       {edit, WM_SYSKEYDOWN, VK_F10, 1},
                                       {edit, WM_SYSKEYDOWN, VK_MENU, 1 | kAlt},
                                       {edit, WM_SYSKEYDOWN, VK_F4, 1 | kAlt}}));
  // Alt+F4 reached the top-level window as a close request; the key-up found no one.
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(Input, WithoutFocusTheActiveWindowGetsSystemKeys) {
  HWND h = Top(0, 0, 10, 10);
  // Takes the focus away but leaves the window active; a plain letter then arrives as
  // WM_SYSKEYDOWN instead of WM_KEYDOWN.
  SetFocus(0);
  journal.clear();
  Key(EventType::KeyDown, 'A');
  Pump();
  EXPECT_EQ(MessagesTo(h, {WM_KEYDOWN, WM_SYSKEYDOWN}), std::vector<UINT>{WM_SYSKEYDOWN});
  // GetKeyState reports a key that is down in the top bit, which makes the result negative.
  EXPECT_LT(GetKeyState('A'), 0);
  Key(EventType::KeyUp, 'A');
  Pump();
  EXPECT_GE(GetKeyState('A'), 0);
}

TEST_F(Input, DoubleByteCharactersArriveAsTwoCharsLeadFirst) {
  HWND h = Top(0, 0, 10, 10);
  platform::driver::Event e{};
  e.type = EventType::Char;
  // Both bytes travel in one event, and the queue splits them into WM_CHAR 0x82 and then 0xA0; 'z'
  // fits in one byte and gives a single message.
  e.ch = 0x82A0;  // hiragana a
  platform::user::PostDriverEvent(e);
  e.ch = 'z';
  platform::user::PostDriverEvent(e);
  journal.clear();
  Pump();
  std::vector<WPARAM> chars;
  for (const auto& l : journal)
    if (l.hwnd == h && l.message == WM_CHAR) chars.push_back(l.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{0x82, 0xA0, 'z'}));
}

}  // namespace
