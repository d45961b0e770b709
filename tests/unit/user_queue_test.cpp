// The message queue: fetch order, timers on the virtual clock, quit, registered
// messages, key translation, message-filter hooks.
#include "user_test_support.h"

namespace {

using namespace testwm;
using platform::driver::EventType;

class Queue : public Platform {};

TEST_F(Queue, PostedThenInputThenPaintThenTimer) {
  HWND h = Top(0, 0, 100, 100);
  Pump();
  SetTimer(h, 5, 10, nullptr);
  Advance(20);
  InvalidateRect(h, nullptr, FALSE);
  Key(EventType::KeyDown, 'A');
  PostMessage(h, WM_USER + 1, 0, 0);
  std::vector<UINT> order;
  MSG m;
  for (int i = 0; i < 4 && GetMessage(&m, 0, 0, 0); ++i) {
    order.push_back(m.message);
    DispatchMessage(&m);  // no TranslateMessage: no WM_CHAR in between
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(Queue, TimersFireOnTheVirtualClockWithoutPilingUp) {
  HWND h = Top(0, 0, 10, 10);
  Pump();
  DWORD start = timeGetTime();
  ASSERT_EQ(SetTimer(h, 200, 160, nullptr), 200);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));  // the clock moves to the timer's time
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 200);
  EXPECT_EQ(timeGetTime() - start, 160u);
  // A handler slower than the period gets one message, and the next comes a period
  // after that fetch.
  Advance(1000);
  EXPECT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  DWORD fetched = timeGetTime();
  EXPECT_FALSE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(timeGetTime() - fetched, 160u);
  EXPECT_TRUE(KillTimer(h, 200));
  EXPECT_FALSE(KillTimer(h, 200));
  platform::fault::Arm("SetTimer", 1);
  EXPECT_EQ(SetTimer(h, 200, 160, nullptr), 0);
}

TEST_F(Queue, TimerProceduresAndTheClockWrap) {
  static int calls = 0;
  calls = 0;
  HWND h = Top(0, 0, 10, 10);
  Pump();
  // Across the end of the 32-bit range the wait still ends at the right time.
  Advance(0x7FFFFFFF);
  WaitForTime(0xFFFFFFF0u);
  ASSERT_EQ(timeGetTime(), 0xFFFFFFF0u);
  SetTimer(h, 1, 50, [](HWND, UINT, UINT, DWORD) { ++calls; });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  DispatchMessage(&m);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u + 50u);
  EXPECT_TRUE(MessagesTo(h, {WM_TIMER}).empty());  // the procedure took it
  DWORD now = timeGetTime();
  WaitForTime(now - 10);  // a target behind the clock is no wait at all
  EXPECT_EQ(timeGetTime(), now);
}

TEST_F(Queue, QuitEndsGetMessageWithItsCode) {
  HWND h = Top(0, 0, 10, 10);
  PostQuitMessage(3);
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  EXPECT_TRUE(GetMessage(&m, 0, 0, 0));  // posted messages still come first
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3);
}

TEST_F(Queue, SendIsDirectAndMessagesToDestroyedWindowsVanish) {
  HWND h = Top(0, 0, 10, 10);
  answers[{h, WM_USER}] = 77;
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 77);
  PostMessage(h, WM_USER, 1, 0);
  DestroyWindow(h);
  journal.clear();
  Pump();
  EXPECT_TRUE(journal.empty());
}

TEST_F(Queue, RegisteredMessagesShareIdsByNameWithoutCase) {
  UINT a = RegisterWindowMessage("ScreenSaver.DOZAR");
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(RegisterWindowMessage("SCREENSAVER.dozar"), a);
  EXPECT_NE(RegisterWindowMessage("Other"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0);
  platform::fault::Arm("RegisterWindowMessage", 1);
  EXPECT_EQ(RegisterWindowMessage("ScreenSaver.DOZAR"), 0);
  EXPECT_EQ(RegisterWindowMessage("ScreenSaver.DOZAR"), a);
}

TEST_F(Queue, TranslateMessageMakesCharactersOfAUsLayout) {
  HWND h = Top(0, 0, 10, 10);
  struct Case {
    WORD vk;
    std::uint8_t mods;
    int ch;  // -1: no character
  } cases[] = {
      {'A', 0, 'a'},           {'A', platform::driver::ModShift, 'A'},
      {'1', platform::driver::ModShift, '!'}, {'0', 0, '0'},
      {VK_SPACE, 0, ' '},      {0xBD, platform::driver::ModShift, '_'},
      {VK_RETURN, 0, '\r'},    {'C', platform::driver::ModCtrl, 3},
      {VK_F1, 0, -1},          {VK_LEFT, 0, -1},
  };
  for (const auto& c : cases) {
    if (c.mods & platform::driver::ModShift) Key(EventType::KeyDown, VK_SHIFT);
    if (c.mods & platform::driver::ModCtrl) Key(EventType::KeyDown, VK_CONTROL);
    Key(EventType::KeyDown, c.vk, c.mods);
    Key(EventType::KeyUp, c.vk, c.mods);
    if (c.mods & platform::driver::ModShift) Key(EventType::KeyUp, VK_SHIFT);
    if (c.mods & platform::driver::ModCtrl) Key(EventType::KeyUp, VK_CONTROL);
    journal.clear();
    Pump();
    std::vector<int> chars;
    for (const auto& e : journal)
      if (e.message == WM_CHAR) chars.push_back(e.wParam);
    EXPECT_EQ(chars, c.ch < 0 ? std::vector<int>{} : std::vector<int>{c.ch}) << "vk " << c.vk;
  }
  // With Alt the character is a system character.
  Key(EventType::KeyDown, 'X', platform::driver::ModAlt);
  journal.clear();
  Pump();
  EXPECT_EQ(MessagesTo(h, {WM_SYSKEYDOWN, WM_SYSCHAR}), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR}));
}

// Hooks for the chain test: each writes itself down and hands on or consumes.
std::vector<int> hookCalls;
DWORD chainOf1 = 0, chainOf2 = 0;
LRESULT CALLBACK Hook1(int code, WPARAM w, LPMSG m) {
  hookCalls.push_back(1);
  return DefHookProc(code, w, m, &chainOf1);
}
LRESULT CALLBACK Hook2(int code, WPARAM w, LPMSG m) {
  hookCalls.push_back(2);
  if (m && m->message == WM_KEYDOWN && m->wParam == VK_F1) return 1;
  return DefHookProc(code, w, m, &chainOf2);
}
LRESULT CALLBACK Hook3(int, WPARAM, LPMSG) {
  hookCalls.push_back(3);
  return 5;
}

TEST_F(Queue, MessageFilterHooksChainNewestFirst) {
  hookCalls.clear();
  MSG msg{0, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));  // no hooks
  EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, Hook3), 0u);
  chainOf1 = SetWindowsHook(WH_MSGFILTER, Hook1);
  chainOf2 = SetWindowsHook(WH_MSGFILTER, Hook2);
  EXPECT_NE(chainOf1, 0u);
  EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
  EXPECT_EQ(hookCalls, (std::vector<int>{2, 1, 3}));
  hookCalls.clear();
  msg.wParam = VK_F1;
  EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
  EXPECT_EQ(hookCalls, (std::vector<int>{2}));
  // Taking out the middle hook leaves the chain whole.
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, Hook1));
  EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, Hook1));
  hookCalls.clear();
  msg.wParam = 'B';
  EXPECT_TRUE(CallMsgFilter(&msg, MSGF_MENU));
  EXPECT_EQ(hookCalls, (std::vector<int>{2, 3}));
  UnhookWindowsHook(WH_MSGFILTER, Hook2);
  UnhookWindowsHook(WH_MSGFILTER, Hook3);
  EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
  EXPECT_EQ(DefHookProc(0, 0, &msg, &chainOf2), 0);
}

}  // namespace
