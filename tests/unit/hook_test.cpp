// The F1 filter: which messages it routes, where to, and what it lets through.
#include "module_platform.h"
#include "resources/ids.h"
#include "shell/globals.h"
#include "shell/winmain.h"

namespace {

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

class HookTest : public HeadlessTest {
 protected:
  void SetUp() override {
    StartPlatform(false);
    SaverInstance = instance_;
    HelpMessage = RegisterWindowMessage("ScreenSaver.DOZAR");
    ASSERT_NE(HelpMessage, 0);
    WNDCLASS wc = {};
    wc.lpfnWndProc = &PlainProc;
    wc.hInstance = instance_;
    wc.lpszClassName = "HookTestWindow";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A dialog-like popup holding a child that holds a grandchild.
    dialog_ = CreateWindowEx(0, "HookTestWindow", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100,
                             0, 0, instance_, nullptr);
    child_ = CreateWindowEx(0, "HookTestWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 50,
                            dialog_, 0, instance_, nullptr);
    grandchild_ = CreateWindowEx(0, "HookTestWindow", "", WS_CHILD | WS_VISIBLE, 1, 1, 50, 20, child_, 0,
                                 instance_, nullptr);
    ASSERT_NE(grandchild_, 0);
    Drain();
  }

  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    Drain();
    HelpMessage = 0;
    HeadlessTest::TearDown();
  }

  // Throws away queued input; paint requests are answered, or they would stay queued.
  void Drain() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      if (m.message == WM_PAINT) DispatchMessage(&m);
  }

  // The windows that got the help message since the last look.
  std::vector<HWND> HelpTargets() {
    std::vector<HWND> out;
    MSG m;
    while (PeekMessage(&m, 0, HelpMessage, HelpMessage, PM_REMOVE)) out.push_back(m.hwnd);
    return out;
  }

  HWND dialog_ = 0, child_ = 0, grandchild_ = 0;
};

MSG Message(HWND hwnd, UINT message, WPARAM wParam) {
  MSG m = {};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  return m;
}

TEST_F(HookTest, FOneInADialogIsPostedToTheDialogAndConsumed) {
  for (HWND from : {grandchild_, child_, dialog_}) {
    SCOPED_TRACE(from);
    MSG m = Message(from, WM_KEYDOWN, VK_F1);
    EXPECT_EQ(HELPMESSAGEFILTERHOOKFUNCTION(MSGF_DIALOGBOX, 0, &m), 1);
    EXPECT_EQ(HelpTargets(), std::vector<HWND>{dialog_});
  }
  // Each key-down posts one message, auto-repeats included.
  MSG m = Message(grandchild_, WM_KEYDOWN, VK_F1);
  m.lParam = 0x40000001;  // repeat bit set
  HELPMESSAGEFILTERHOOKFUNCTION(MSGF_DIALOGBOX, 0, &m);
  HELPMESSAGEFILTERHOOKFUNCTION(MSGF_DIALOGBOX, 0, &m);
  EXPECT_EQ(HelpTargets().size(), 2u);
}

TEST_F(HookTest, EverythingElsePassesUnrouted) {
  const struct {
    int code;
    UINT message;
    WPARAM key;
    bool window;
    LRESULT result;  // 0: what the rest of the chain answers with no other hook
  } cases[] = {
      {MSGF_MENU, WM_KEYDOWN, VK_F1, true, 0},      // a menu's loop: not routed
      {MSGF_DIALOGBOX, WM_KEYUP, VK_F1, true, 0},   // key-up
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F2, true, 0}, // another key
      {MSGF_DIALOGBOX, WM_SYSKEYDOWN, VK_F1, true, 0},  // Alt+F1
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, false, 0},    // names no window
      {-1, WM_KEYDOWN, VK_F1, true, 0},             // negative code: the chain's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " message " << c.message);
    MSG m = Message(c.window ? grandchild_ : 0, c.message, c.key);
    EXPECT_EQ(HELPMESSAGEFILTERHOOKFUNCTION(c.code, 0, &m), c.result);
    EXPECT_TRUE(HelpTargets().empty());
  }
}

}  // namespace
