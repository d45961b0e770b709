// Windows and classes: creation, destruction, z-order, geometry, window words.
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "user_test_support.h"

namespace {

using namespace testwm;

// Checks the window layer by making windows on the headless platform and comparing handles,
// rectangles, stored words and the message journal with exact expectations. The base fixture sets
// up a new platform for each test, so the tests share no windows. Most build a few windows, empty
// the journal where creation would blur the result, act, and read back. Painting needs Pump as
// well, because WM_PAINT comes out of the message loop and not from the call that uncovers an
// area.
class Windows : public Platform {};

TEST_F(Windows, CreationSendsNcCreateThenCreateWithTheCreateStruct) {
  int cookie = 7;
  void* seen = nullptr;
  onMessage = [&](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) seen = static_cast<CREATESTRUCT*>(LParamToPtr(l))->lpCreateParams;
    return kDefault;
  };
  // The class was registered as "TestWindow", so this also shows that class names ignore case. The
  // 5 is the instance handle read back below; that the title has 5 letters too is chance.
  HWND h = CreateWindowEx(0, "testwindow", "title", WS_POPUP, 1, 2, 30, 40, 0, 0, 5, &cookie);
  ASSERT_NE(h, 0);
  EXPECT_EQ(seen, &cookie);
  auto order = MessagesTo(h, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE});
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  char text[16];
  EXPECT_EQ(GetWindowText(h, text, sizeof text), 5);
  EXPECT_STREQ(text, "title");
  EXPECT_EQ(GetWindowWord(h, GWW_HINSTANCE), 5);
  EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(Windows, RefusedCreationDestroysTheWindowAndReturnsNull) {
  HWND made = 0;
  onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    // Top returns 0 when creation is refused, so the procedure is the one place to learn the
    // handle.
    made = h;
    // -1 from WM_CREATE refuses the window. WM_NCCREATE has already gone through, so the window
    // still gets both destroy messages.
    return m == WM_CREATE ? -1 : kDefault;
  };
  EXPECT_EQ(Top(0, 0, 10, 10), 0);
  EXPECT_FALSE(IsWindow(made));
  EXPECT_EQ(MessagesTo(made, {WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(platform::user::LiveWindowCount(), 0);
}

TEST_F(Windows, InjectedFaultsAndBadArgumentsFailCleanly) {
  // The 1 makes just the next call fail: the Top after it fails and the one after that works. The
  // armed RegisterClass below goes the same way.
  platform::fault::Arm("CreateWindowEx", 1);
  EXPECT_EQ(Top(0, 0, 10, 10), 0);
  EXPECT_NE(Top(0, 0, 10, 10), 0);  // only the first call failed
  platform::fault::Arm("RegisterClass", 1);
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "Other";
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0);  // already there
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
  // The class exists here; what fails the call is a child style with a parent handle that is no
  // window.
  EXPECT_EQ(CreateWindowEx(0, "TestWindow", "", WS_CHILD, 0, 0, 1, 1, 0x1234, 0, 0, nullptr), 0);
}

TEST_F(Windows, ClassStyleIsKeptAndUnregisterWaitsForTheLastWindow) {
  WNDCLASS wc{};
  wc.style = 0x080B;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "WindowsScreenSaverClass";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = Top(0, 0, 10, 10, WS_POPUP, 0, 0, "WindowsScreenSaverClass");
  EXPECT_EQ(platform::user::FindWindow(h)->classStyle, 0x080B);
  char name[40];
  GetClassName(h, name, sizeof name);
  EXPECT_STREQ(name, "WindowsScreenSaverClass");
  // A class with a living window cannot be unregistered. Once the window is destroyed the same
  // call works, with the name in another case.
  EXPECT_FALSE(UnregisterClass("WindowsScreenSaverClass", 0));
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("windowsscreensaverclass", 0));
}

TEST_F(Windows, DestructionOrderOwnedFirstParentBeforeChildren) {
  HWND owner = Top(0, 0, 100, 100);
  HWND owned = Top(10, 10, 20, 20, WS_POPUP | WS_VISIBLE, 0, owner);
  HWND child = Child(owner, 3, 0, 0, 10, 10);
  HWND grandchild = Child(child, 4, 0, 0, 5, 5);
  journal.clear();
  // The owned window goes completely before its owner hears anything. Then WM_DESTROY travels down
  // from parent to grandchild and WM_NCDESTROY comes back up, so a parent can still reach its
  // children in WM_DESTROY and has lost them by WM_NCDESTROY.
  ASSERT_TRUE(DestroyWindow(owner));
  // Copied with both parameters set to zero, so the comparison rests on window and message alone.
  std::vector<Logged> destroys;
  for (const auto& e : journal)
    if (e.message == WM_DESTROY || e.message == WM_NCDESTROY) destroys.push_back({e.hwnd, e.message, 0, 0});
  EXPECT_EQ(destroys, (std::vector<Logged>{{owned, WM_DESTROY, 0, 0},
                                           {owned, WM_NCDESTROY, 0, 0},
                                           {owner, WM_DESTROY, 0, 0},
                                           {child, WM_DESTROY, 0, 0},
                                           {grandchild, WM_DESTROY, 0, 0},
                                           {grandchild, WM_NCDESTROY, 0, 0},
                                           {child, WM_NCDESTROY, 0, 0},
                                           {owner, WM_NCDESTROY, 0, 0}}));
  EXPECT_EQ(platform::user::LiveWindowCount(), 0);
  // Activation and focus must not stay with a dead handle when no window is left to take them.
  EXPECT_EQ(GetActiveWindow(), 0);
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Windows, StaleHandlesFailHarmlessly) {
  HWND h = Top(0, 0, 10, 10);
  DestroyWindow(h);
  RECT r{1, 1, 1, 1};
  POINT p{3, 4};
  // Each call has to look the handle up first and give its failure value, without reaching the
  // procedure or the destroyed window's data.
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
  EXPECT_EQ(SetWindowWord(h, 0, 1), 0);
  EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0);
  EXPECT_EQ(SetFocus(h), 0);
  EXPECT_EQ(SetActiveWindow(h), 0);
  EXPECT_EQ(GetParent(h), 0);
  GetWindowRect(h, &r);
  EXPECT_TRUE(IsRectEmpty(&r));
  // With no window to convert for, the point keeps its value.
  ClientToScreen(h, &p);
  EXPECT_EQ(p.x, 3);
  InvalidateRect(h, nullptr, TRUE);
  // The null PAINTSTRUCT shows that the handle is checked before anything is written through the
  // pointer.
  EXPECT_EQ(BeginPaint(h, nullptr), 0);
}

TEST_F(Windows, ZOrderTopmostFirstAndOwnedAboveOwner) {
  HWND plain = Top(0, 0, 10, 10);
  HWND topmost = Top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND later = Top(0, 0, 10, 10);
  // A dialog owned by the topmost window must show above it, though made later.
  HWND dialog = Top(0, 0, 5, 5, WS_POPUP | WS_VISIBLE, 0, topmost);
  // The dialog has no topmost style of its own; its owner lifts it above later and plain. Of those
  // two, the newer is in front.
  EXPECT_EQ(platform::user::TopLevelWindowsFrontToBack(),
            (std::vector<HWND>{dialog, topmost, later, plain}));
  // Becoming topmost puts plain at the front of the topmost windows, so it passes the dialog as
  // well.
  SetWindowPos(plain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(platform::user::TopLevelWindowsFrontToBack(),
            (std::vector<HWND>{plain, dialog, topmost, later}));
  // HWND_TOP raises a window within its own group and takes its owned windows along: topmost
  // passes plain, and dialog stays directly above topmost.
  SetWindowPos(topmost, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(platform::user::TopLevelWindowsFrontToBack(),
            (std::vector<HWND>{dialog, topmost, plain, later}));
  POINT p{2, 2};
  // The point lies inside all four windows, so the answer depends on z-order alone.
  EXPECT_EQ(WindowFromPoint(p), dialog);
}

TEST_F(Windows, NonClientInsetsFollowTheStyle) {
  // A border takes 1 pixel a side, a dialog frame 4, and a caption 20 more at the top: 100 + 1 +
  // 20 = 121 with a border, 100 + 4 + 20 = 124 with a frame. WS_CAPTION contains the bits of both
  // WS_BORDER and WS_DLGFRAME, so WS_DLGFRAME counts as a thick frame only without WS_BORDER.
  struct Case {
    DWORD style;
    DWORD ex;
    RECT client;  // in screen coordinates for a window at 100,100 of 200x100
  } cases[] = {
      {WS_POPUP, 0, {100, 100, 300, 200}},
      {WS_POPUP | WS_BORDER, 0, {101, 101, 299, 199}},
      {WS_POPUP | WS_CAPTION, 0, {101, 121, 299, 199}},
      {WS_POPUP | WS_DLGFRAME, 0, {104, 104, 296, 196}},
      {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, {104, 124, 296, 196}},
  };
  for (const auto& c : cases) {
    HWND h = Top(100, 100, 200, 100, c.style, c.ex);
    platform::user::WindowGeometry g;
    ASSERT_TRUE(platform::user::QueryWindow(h, g));
    EXPECT_TRUE(EqualRect(&g.clientRect, &c.client)) << std::hex << c.style << " " << g.clientRect.left
                                                      << "," << g.clientRect.top;
    // The client origin must land on the corner QueryWindow reports, so that the two ways of
    // asking agree.
    POINT p{0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p.x, c.client.left);
    EXPECT_EQ(p.y, c.client.top);
    DestroyWindow(h);
  }
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
}

TEST_F(Windows, ChildrenLiveInTheParentsClientAndMoveWithIt) {
  HWND top = Top(100, 100, 200, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  HWND a = Child(top, 10, 5, 5, 20, 20);
  HWND b = Child(top, 11, 50, 5, 20, 20);
  RECT r;
  GetWindowRect(a, &r);
  // Window edge 100, border 1, and the child's own 5; vertically the caption adds 20, giving 126.
  // After the move to 0,0 the left edge is 0 + 1 + 5 = 6.
  EXPECT_EQ(r.left, 106);
  EXPECT_EQ(r.top, 126);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // creation order is tab order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetDlgCtrlID(b), 11);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_TRUE(IsChild(top, a));
  MoveWindow(top, 0, 0, 200, 100, TRUE);
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 6);
  // In screen coordinates b now covers 51 to 71 across and 26 to 46 down, and a ends at 26, so
  // only b and the parent contain this point.
  POINT inside{60, 30};
  EXPECT_EQ(WindowFromPoint(inside), b);
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(inside), top);
}

TEST_F(Windows, WindowWordsAndLongs) {
  HWND owner = Top(0, 0, 10, 10);
  HWND h = Top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, 0, owner);
  HWND child = Child(h, 42, 0, 0, 1, 1);
  EXPECT_EQ(GetWindowWord(h, GWW_HWNDPARENT), owner);  // the owner of a top-level window
  EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), h);
  EXPECT_EQ(GetWindowWord(child, GWW_ID), 42);
  // WS_POPUP is the top bit, which makes the signed long negative; the cast lets it compare with
  // the unsigned styles.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & WS_CHILD, WS_CHILD);
  // Six extra bytes: a word at 4 fits, a long at 4 does not.
  EXPECT_EQ(SetWindowWord(h, 4, 0xBEEF), 0);
  EXPECT_EQ(GetWindowWord(h, 4), 0xBEEF);
  // Bytes 4 to 7 would run past the six, and so would a word at 6. A setter returns the previous
  // value, so 0 here could also mean success on an empty slot.
  EXPECT_EQ(SetWindowLong(h, 4, 1), 0);
  EXPECT_EQ(GetWindowWord(h, 6), 0);
  EXPECT_EQ(SetWindowLong(h, 0, 0x12345678), 0);
  EXPECT_EQ(GetWindowLong(h, 0), 0x12345678);
  // A procedure survives the trip through a long.
  LONG proc = GetWindowLong(h, GWL_WNDPROC);
  EXPECT_EQ(platform::user::LongToProcedure(proc), &Proc);
  // An owner cycle is refused.
  EXPECT_EQ(SetWindowWord(owner, GWW_HWNDPARENT, h), 0);
  // The 0 above may be either a refusal or the old owner, so this confirms that nothing was
  // stored.
  EXPECT_EQ(GetWindow(owner, GW_OWNER), 0);
}

// Destroyed windows' records and control states are used again: a new window starts as
// a fresh one whichever went before it, however many come and go.
TEST_F(Windows, ANewWindowKeepsNothingOfTheDestroyedOnes) {
  platform::user::RegisterDialogClasses();
  const std::string longTitle(300, 'T');
  for (int round = 0; round < 400; ++round) {
    // Even rounds leave behind a long title, a disabled window, extra words, children and a
    // selection; odd rounds ask for a plain window, where leftovers of the round before would
    // show.
    const bool busy = round % 2 == 0;
    const char* title = busy ? longTitle.c_str() : "x";
    HWND h = CreateWindowEx(0, "TestWindow", title, WS_POPUP | (busy ? WS_DISABLED : 0), 0, 0,
                            10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(h, 0);
    ASSERT_EQ(GetWindowTextLength(h), busy ? 300 : 1) << round;
    ASSERT_EQ(GetWindow(h, GW_CHILD), 0) << round;
    ASSERT_EQ(GetWindowWord(h, 0), 0) << round;
    ASSERT_EQ(IsWindowEnabled(h), busy ? FALSE : TRUE) << round;
    HWND edit = CreateWindowEx(0, "EDIT", busy ? "typed" : "", WS_CHILD, 0, 0, 50, 10, h,
                               static_cast<HMENU>(1), 0, nullptr);
    ASSERT_NE(edit, 0);
    ASSERT_EQ(GetWindowTextLength(edit), busy ? 5 : 0) << round;
    // Start and end of the selection come back packed in one result, so 0 means both are at the
    // start.
    ASSERT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), 0) << round;
    if (busy) {
      // Ids start at 2 because the edit control has 1. DestroyWindow(h) takes all these children
      // with it.
      for (int id = 2; id < 8; ++id) Child(h, id, 0, 0, 1, 1);
      SetWindowWord(h, 0, 0xBEEF);
      SendMessage(edit, EM_SETSEL, 2, 4);
    }
    DestroyWindow(h);
    ASSERT_FALSE(IsWindow(h));
  }
  EXPECT_EQ(platform::user::LiveWindowCount(), 0);
}

TEST_F(Windows, PaintingParentsBeforeChildrenAndEraseWithTheClassBrush) {
  HWND top = Top(0, 0, 100, 100);
  HWND child = Child(top, 1, 0, 0, 10, 10);
  journal.clear();
  Pump();
  auto paints = std::vector<HWND>{};
  for (const auto& e : journal)
    if (e.message == WM_PAINT) paints.push_back(e.hwnd);
  EXPECT_EQ(paints, (std::vector<HWND>{top, child}));
  EXPECT_EQ(MessagesTo(top, {WM_ERASEBKGND}).size(), 1u);
  journal.clear();
  EXPECT_EQ(Pump(), 0);  // painted windows ask nothing more
  InvalidateRect(top, nullptr, FALSE);
  Pump();
  EXPECT_EQ(MessagesTo(top, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
  // A procedure that ignores WM_PAINT is not asked forever.
  answers[{top, WM_PAINT}] = 0;
  // Answering 0 without BeginPaint or DefWindowProc leaves the area invalid. If that alone brought
  // WM_PAINT back, Pump would run to its limit of 10000.
  InvalidateRect(top, nullptr, TRUE);
  EXPECT_LT(Pump(), 5);
  // Nor is a loop that takes messages off without dispatching them.
  InvalidateRect(top, nullptr, TRUE);
  MSG m;
  int taken = 0;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE) && taken < 10) ++taken;
  EXPECT_LT(taken, 5);
  InvalidateRect(child, nullptr, TRUE);  // a new invalidation asks again
  // The filter lets only WM_PAINT through. The top window is still unpainted but has been asked
  // already, so the message belongs to the child.
  EXPECT_TRUE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_EQ(m.hwnd, child);
}

// Only what a window stops covering is repainted; enabling or disabling repaints nothing.
TEST_F(Windows, HidingDestroyingAndMovingRepaintOnlyWhatIsUncovered) {
  std::map<HWND, std::vector<RECT>> painted;
  onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_PAINT) return kDefault;
    // BeginPaint supplies the update rectangle and marks the area as painted. The 0 returned at
    // the end keeps DefWindowProc from handling the message again.
    PAINTSTRUCT ps{};
    BeginPaint(h, &ps);
    painted[h].push_back(ps.rcPaint);
    EndPaint(h, &ps);
    return 0;
  };
  // The front window covers 20,20 to 60,60. Moved to x = 40 it uncovers columns 20 to 40; shrunk
  // to a width of 30 it ends at 50 and uncovers 50 to 60. The window behind is frameless at 0,0,
  // so its client and screen coordinates agree.
  struct Case {
    const char* name;
    std::function<void(HWND front, HWND child)> act;
    RECT back;   // what the window behind repaints (empty: nothing)
    RECT frame;  // what the front window's parent-side repaints, for a child
  } cases[] = {
      {"disable", [](HWND f, HWND) { EnableWindow(f, FALSE), EnableWindow(f, TRUE); }, {}, {}},
      {"hide", [](HWND f, HWND) { ShowWindow(f, SW_HIDE); }, {20, 20, 60, 60}, {}},
      {"destroy", [](HWND f, HWND) { DestroyWindow(f); }, {20, 20, 60, 60}, {}},
      {"move right", [](HWND f, HWND) { MoveWindow(f, 40, 20, 40, 40, TRUE); }, {20, 20, 40, 60}, {}},
      {"shrink", [](HWND f, HWND) { SetWindowPos(f, 0, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER); },
       {50, 20, 60, 60}, {}},
      {"hide a child", [](HWND, HWND c) { ShowWindow(c, SW_HIDE); }, {}, {5, 5, 15, 10}},
      {"destroy a child", [](HWND, HWND c) { DestroyWindow(c); }, {}, {5, 5, 15, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND back = Top(0, 0, 100, 100);
    HWND aside = Top(200, 200, 50, 50);
    HWND front = Top(20, 20, 40, 40);
    HWND child = Child(front, 1, 5, 5, 10, 5);
    // Delivers the first paints of the new windows, which would otherwise be counted as the result
    // of the action.
    Pump();
    painted.clear();
    journal.clear();
    c.act(front, child);
    Pump();
    EXPECT_TRUE(MessagesTo(back, {WM_ERASEBKGND}).size() == (IsRectEmpty(&c.back) ? 0u : 1u));
    if (IsRectEmpty(&c.back)) {
      EXPECT_TRUE(painted[back].empty());
    } else {
      ASSERT_EQ(painted[back].size(), 1u);
      EXPECT_TRUE(EqualRect(&painted[back][0], &c.back))
          << painted[back][0].left << "," << painted[back][0].top << "," << painted[back][0].right
          << "," << painted[back][0].bottom;
    }
    // This window overlaps none of the others, so a paint here would mean that more than the
    // uncovered area was invalidated.
    EXPECT_TRUE(painted[aside].empty());
    if (!IsRectEmpty(&c.frame)) {
      ASSERT_EQ(painted[front].size(), 1u);
      EXPECT_TRUE(EqualRect(&painted[front][0], &c.frame));
    } else if (std::string(c.name) == "disable") {
      EXPECT_TRUE(painted[front].empty());
    }
    for (HWND h : {front, aside, back})
      if (IsWindow(h)) DestroyWindow(h);
  }
}

}  // namespace
