// The saver shell called directly, on a headless platform in this process: what a
// script cannot reach (system commands, the F1 hook's codes, the input method after
// the window has gone).
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/host.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "resources/module_resources.h"
#include "shell/globals.h"
#include "shell/saver_base.h"
#include "shell/winmain.h"

namespace {

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::HostOptions o;
    o.driver = "headless";
    o.profileDir = box.profile().string();
    ASSERT_TRUE(platform::Startup(o, DozarResources(), instance, previous));
    SaverInputState = {};
    SaverWindow = 0;
  }
  void TearDown() override { platform::Shutdown(0); }
  harness::Sandbox box;
  HINSTANCE instance = 0, previous = 0;
};

TEST_F(InProcess, SystemCommandsThatWouldCloseOrRestartAnswerZero) {
  ASSERT_EQ(CreateSaverWindow(instance, 0), 1);
  HWND w = SaverWindow;
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_TASKLIST, 0), 0);  // the default: nothing
  EXPECT_TRUE(IsWindow(w));
  // Refusing its deactivation keeps it on top while no close attempt runs.
  EXPECT_EQ(SendMessage(w, WM_NCACTIVATE, FALSE, 0), 0);
  EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(InProcess, TheInputMethodComesBackOnlyIfItWasOn) {
  for (bool on : {true, false}) {
    SaverInputState = {};
    platform::kernel::SetImeState(on);
    ASSERT_EQ(CreateSaverWindow(instance, 0), 1);
    EXPECT_FALSE(platform::kernel::ImeState());
    DestroyWindow(SaverWindow);
    EXPECT_EQ(platform::kernel::ImeState(), on);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    }
    UnregisterClass("WindowsScreenSaverClass", instance);
  }
}

TEST_F(InProcess, ARefusedCreationLeavesTheInputMethodAlone) {
  platform::fault::Arm("SetTimer", 1);
  EXPECT_EQ(CreateSaverWindow(instance, 0), 0);
  EXPECT_EQ(SaverWindow, 0);
  EXPECT_TRUE(platform::kernel::ImeState());
  EXPECT_EQ(platform::user::LiveWindowCount(), 0);
}

// The hook after the F1 hook: it writes down that it was asked.
int nextHookCalls = 0;
LRESULT CALLBACK NextHook(int, WPARAM, LPMSG) {
  ++nextHookCalls;
  return 42;
}

TEST_F(InProcess, TheF1HookRoutesOnlyF1KeyDownsOfDialogLoops) {
  HelpMessage = RegisterWindowMessage("ScreenSaver.DOZAR");
  SetWindowsHook(WH_MSGFILTER, NextHook);
  HelpHook.chain = SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "HookTest";
  RegisterClass(&wc);
  HWND dialog = CreateWindow("HookTest", "", WS_POPUP, 0, 0, 100, 100, 0, 0, instance, nullptr);
  HWND group = CreateWindow("HookTest", "", WS_CHILD, 0, 0, 50, 50, dialog, 0, instance, nullptr);
  HWND edit = CreateWindow("HookTest", "", WS_CHILD, 0, 0, 10, 10, group, 0, instance, nullptr);
  // A window that calls itself a child but has no parent gets the message itself.
  HWND orphan = CreateWindow("HookTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, instance, nullptr);
  SetWindowLong(orphan, GWL_STYLE, static_cast<LONG>(WS_CHILD));
  struct Case {
    int code;
    UINT message;
    WPARAM key;
    HWND window;
    LRESULT result;
    HWND postedTo;  // 0: nothing posted
    bool passedOn;
  } cases[] = {
      {-1, WM_KEYDOWN, VK_F1, edit, 42, 0, true},           // negative: straight on
      {MSGF_MENU, WM_KEYDOWN, VK_F1, edit, 0, 0, false},    // another loop: 0, not passed on
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, edit, 1, dialog, false},
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, dialog, 1, dialog, false},
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, orphan, 1, orphan, false},
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, 0, 42, 0, true},  // names no window
      {MSGF_DIALOGBOX, WM_KEYUP, VK_F1, edit, 42, 0, true},
      {MSGF_DIALOGBOX, WM_SYSKEYDOWN, VK_F1, edit, 42, 0, true},  // Alt+F1
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F2, edit, 42, 0, true},
  };
  for (const auto& c : cases) {
    nextHookCalls = 0;
    MSG msg{c.window, c.message, c.key, 0, 0, {}};
    EXPECT_EQ(HELPMESSAGEFILTERHOOKFUNCTION(c.code, 0, &msg), c.result) << c.code << " " << c.message;
    EXPECT_EQ(nextHookCalls, c.passedOn ? 1 : 0) << c.code << " " << c.message;
    MSG posted{};
    bool any = PeekMessage(&posted, 0, HelpMessage, HelpMessage, PM_REMOVE);
    EXPECT_EQ(any ? posted.hwnd : 0, c.postedTo) << c.code << " " << c.message;
  }
  // Shift and Ctrl do not matter: only the message and the key are looked at; the
  // platform's dialog loops call the hook through CallMsgFilter.
  MSG f1{edit, WM_KEYDOWN, VK_F1, 0, 0, {}};
  EXPECT_TRUE(CallMsgFilter(&f1, MSGF_DIALOGBOX));
  MSG posted{};
  EXPECT_TRUE(PeekMessage(&posted, 0, HelpMessage, HelpMessage, PM_REMOVE));
  EXPECT_EQ(posted.hwnd, dialog);
  UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
  UnhookWindowsHook(WH_MSGFILTER, NextHook);
}

}  // namespace
