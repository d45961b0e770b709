// DialogBox: creation from a template, the modal loop, the owner, failures.
#include "dialog_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "resources/ids.h"

namespace {

using namespace dlgtest;

// Adds an owner window that counts its own timer ticks, so a test can tell whether the modal loop
// still serves windows other than the dialog.
class DialogModal : public Dialogs {
 protected:
  static inline int ownerTimers = 0;
  static LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) ++ownerTimers;
    return DefWindowProc(h, m, w, l);
  }
  HWND MakeOwner() {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "OwnerWindow";
    RegisterClass(&wc);
    ownerTimers = 0;
    // A popup without a frame: its client area starts at the window's own corner, so the placement
    // test can count from 40, 30.
    return CreateWindowEx(0, "OwnerWindow", "", WS_POPUP | WS_VISIBLE, 40, 30, 400, 300, 0, 0,
                          instance, nullptr);
  }
};

TEST_F(DialogModal, OwnerIsDisabledWhileItRunsAndItsTimersKeepRunning) {
  const HWND owner = MakeOwner();
  ASSERT_TRUE(owner);
  ASSERT_TRUE(SetTimer(owner, 5, 20, nullptr));
  static bool ownerEnabledInside = true;
  static int timersSeen = 0;
  // The two empty steps just let time pass. The third runs at about 150 ms, when a 20 ms timer has
  // had some seven ticks, well above the four asked for below.
  run.steps = {[](HWND) {}, [](HWND) {},
               [owner](HWND d) {
                 ownerEnabledInside = IsWindowEnabled(owner) != 0;
                 timersSeen = ownerTimers;
                 EXPECT_EQ(GetActiveWindow(), d);
                 EndDialog(d, 7);
               }};
  EXPECT_EQ(Open(kRadioDialog, owner), 7);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_GE(timersSeen, 4);  // three 50 ms steps of 20 ms ticks
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(platform::user::LiveWindowCount(), 1);  // the dialog and its controls are gone
}

// With two pixels to a dialog unit here, the button at 4, 4 of 40 by 14 becomes 8, 8 of 80 by 28.
// The template's position places the window's outer corner (40 + 20 = 60 across), but its size is
// that of the client area (240 by 180).
TEST_F(DialogModal, PlacedInDialogUnitsFromTheOwnersClientArea) {
  const HWND owner = MakeOwner();
  static RECT window{}, client{};
  static HWND ok = 0;
  run.steps = {[](HWND d) {
    GetWindowRect(d, &window);
    GetClientRect(d, &client);
    ok = GetDlgItem(d, 1);
    RECT r{};
    GetWindowRect(ok, &r);
    POINT p{r.left, r.top};
    ScreenToClient(d, &p);
    EXPECT_EQ(p.x, 2 * 4);
    EXPECT_EQ(p.y, 2 * 4);
    EXPECT_EQ(r.right - r.left, 2 * 40);
    EXPECT_EQ(r.bottom - r.top, 2 * 14);
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(kRadioDialog, owner), 1);
  EXPECT_EQ(window.left, 40 + 2 * 10);
  EXPECT_EQ(window.top, 30 + 2 * 10);
  EXPECT_EQ(client.right, 2 * 120);
  EXPECT_EQ(client.bottom, 2 * 90);
}

TEST_F(DialogModal, ShownEvenWithoutWsVisibleAndFocusPlacedByTheProcedure) {
  // Template 2000 has no WS_VISIBLE and its procedure answers 0 after placing the focus.
  static bool visible = false;
  static int focus = 0;
  run.initAnswer = FALSE;
  run.onInit = [](HWND d) { SetFocus(GetDlgItem(d, 105)); };
  run.steps = {[](HWND d) {
    visible = IsWindowVisible(d) != 0;
    focus = GetDlgCtrlID(GetFocus());
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(IDD_CHANGEPASSWORD), 1);
  EXPECT_TRUE(visible);
  EXPECT_EQ(focus, 105);
}

LRESULT CALLBACK FilterHook(int code, WPARAM, LPMSG msg);
std::vector<int> filterCodes;
bool swallowEscape = false;
// A nonzero answer takes the message away from the dialog. The code is noted first, so swallowed
// messages are in the list too.
LRESULT CALLBACK FilterHook(int code, WPARAM, LPMSG msg) {
  filterCodes.push_back(code);
  return swallowEscape && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
}

TEST_F(DialogModal, EachMessageGoesThroughTheMessageFilterFirst) {
  filterCodes.clear();
  swallowEscape = true;
  SetWindowsHook(WH_MSGFILTER, FilterHook);
  run.steps = {[](HWND) { Press(VK_ESCAPE); }, [](HWND d) { EndDialog(d, 1); }};
  ASSERT_EQ(Open(kRadioDialog), 1);
  UnhookWindowsHook(WH_MSGFILTER, FilterHook);
  swallowEscape = false;
  ASSERT_FALSE(filterCodes.empty());
  for (int code : filterCodes) EXPECT_EQ(code, MSGF_DIALOGBOX);
  for (auto [id, code] : run.commands) EXPECT_NE(id, IDCANCEL);  // the hook took the key
}

TEST_F(DialogModal, FailuresGiveMinusOneWithoutADialog) {
  EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(999), 0, Proc()), -1);
  EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(IDD_CONFIGURE), 0, Proc()), -1);
  platform::fault::Arm("DialogBox", 1);
  EXPECT_EQ(Open(IDD_CONFIGURE), -1);
  // Creation breaks off with the dialog half built; the window count of 0 below shows that the
  // part already made is destroyed again.
  platform::fault::Arm("CreateWindowEx", 3);  // the dialog, then two of its controls
  EXPECT_EQ(Open(IDD_CONFIGURE), -1);
  platform::fault::DisarmAll();
  // The procedure must not have seen a single message, not even from the dialog that was partly
  // made.
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(platform::user::LiveWindowCount(), 0);
}

// There are no steps, so a loop that ran on regardless would return kTimedOut instead of 3.
TEST_F(DialogModal, EndedInsideInitDialogIsNeverShown) {
  static bool shown = true;
  run.onInit = [](HWND d) { EndDialog(d, 3); };
  run.onMessage = [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m == WM_SHOWWINDOW && w) shown = true;
    return FALSE;
  };
  shown = false;
  EXPECT_EQ(Open(kRadioDialog), 3);
  EXPECT_FALSE(shown);
}

// The quit is not the dialog's to consume: DialogBox returns 0 and WM_QUIT is back in the queue
// with its code 4, so that the caller's own loop ends too.
TEST_F(DialogModal, QuitInsideEndsTheLoopAndIsPostedAgain) {
  run.steps = {[](HWND) { PostQuitMessage(4); }};
  EXPECT_EQ(Open(kRadioDialog), 0);
  MSG m{};
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 4);
}

TEST_F(DialogModal, AnEndedDialogLetsTheActivationGo) {
  // A procedure that claims every deactivation (as the password prompt does) must not
  // keep the activation once the dialog has ended.
  const HWND owner = MakeOwner();
  run.onMessage = [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL { return m == WM_NCACTIVATE && !w; };
  run.steps = {[](HWND d) { EndDialog(d, 1); }};
  ASSERT_EQ(Open(kRadioDialog, owner), 1);
  EXPECT_EQ(GetActiveWindow(), owner);
}

// The modal frame, active and not: a black outline, a band in the caption's colour and
// a black line inside, all round.
TEST_F(DialogModal, TheModalFrameIsABandBetweenTwoBlackLines) {
  static std::vector<std::string> wrong;
  wrong.clear();
  const auto check = [](HWND d, bool active) {
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF band = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT wr{}, cr{};
    GetWindowRect(d, &wr);
    GetClientRect(d, &cr);
    // The left and right frames are equally thick, so half the difference between window and
    // client width is the thickness of one.
    const int w = wr.right - wr.left, h = wr.bottom - wr.top, f = (w - cr.right) / 2;
    HDC dc = GetWindowDC(d);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Distance to the nearest window edge: 0 is the outline, f - 1 the inner line, and what
        // lies between is the band. Anything deeper is caption or client area and is not checked.
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
        if (edge >= f) continue;
        const COLORREF want = edge == 0 || edge == f - 1 ? black : band;
        // Collecting stops at five, enough to locate a mismatch without flooding the output.
        if (GetPixel(dc, x, y) != want && wrong.size() < 5)
          wrong.push_back((active ? "active " : "inactive ") + std::to_string(x) + "," + std::to_string(y));
      }
    ReleaseDC(d, dc);
  };
  run.steps = {[check](HWND d) {
                 check(d, true);
                 // Sent by hand, this asks for the inactive look without another window having to
                 // take the activation.
                 SendMessage(d, WM_NCACTIVATE, FALSE, 0);
                 UpdateWindow(d);
                 check(d, false);
                 EndDialog(d, 1);
               }};
  ASSERT_EQ(Open(IDD_CONFIGURE), 1);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
