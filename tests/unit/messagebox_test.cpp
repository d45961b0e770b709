// Message boxes and the help window.
#include <nlohmann/json.hpp>

#include "dialog_fixture.h"

namespace {

using namespace dlgtest;

// Shows message boxes and inspects them while they are on screen. MessageBox does not return until
// the box is answered, so Show first starts a timer on a helper window; the box's own message loop
// delivers the tick to DriverProc, which records the box in the static seen and then presses the
// static key to end it. The tests check the result and the recorded rectangles once Show is back.
// The help window does not block its caller, so its test works without this driver.
struct Seen {
  RECT window{}, text{}, ok{};
  std::string dumpedText;
  int buttons = 0;
};

class MessageBoxes : public Dialogs {
 protected:
  // Runs a box while a timer of a helper window presses the given key, and looks at the
  // box before the key comes.
  static inline Seen seen;
  static inline WORD key = VK_RETURN;
  static LRESULT CALLBACK DriverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) {
      // The timer would otherwise tick again; one tick must measure and press just once per box.
      KillTimer(h, 1);
      const HWND box = GetActiveWindow();
      GetWindowRect(box, &seen.window);
      seen.buttons = 0;
      for (HWND c : platform::user::DialogControls(box)) {
        char cls[16] = {};
        GetClassName(c, cls, sizeof cls);
        if (std::string(cls) == "BUTTON") ++seen.buttons;
      }
      GetWindowRect(GetDlgItem(box, 0xFFFF), &seen.text);
      GetWindowRect(GetDlgItem(box, IDOK), &seen.ok);
      // The text is read from the dump as Unicode. The parent is matched along with the id, so a
      // control with the same id in another window is not taken.
      const auto dump = nlohmann::json::parse(platform::user::DumpStateJson());
      for (const auto& win : dump["windows"])
        if (win["id"] == 0xFFFF && win["parent"] == box) seen.dumpedText = win["text"];
      Press(key);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  }
  int Show(const char* text, UINT type, WORD press) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DriverProc;
    wc.lpszClassName = "BoxDriver";
    // Runs again on each Show, six times in the first test, so the class may already exist; the
    // result is ignored for that reason.
    RegisterClass(&wc);
    const HWND helper = CreateWindowEx(0, "BoxDriver", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    SetTimer(helper, 1, 30, nullptr);
    key = press;
    // Cleared so that rectangles left from an earlier box cannot satisfy a check on this one.
    seen = Seen{};
    const int r = MessageBox(0, text, "Caption", type);
    DestroyWindow(helper);
    return r;
  }
};

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST_F(MessageBoxes, KeysAndResults) {
  const struct {
    UINT type;
    WORD key;
    int result;
  } cases[] = {
      {MB_OK, VK_RETURN, IDOK},           {MB_OK, VK_ESCAPE, IDOK},
      {MB_OK | MB_ICONHAND, VK_SPACE, IDOK}, {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_YESNO, VK_RETURN, IDYES},       {MB_YESNO, 'N', IDNO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Show("Text", c.type, c.key), c.result);
  }
  // Called directly, not through Show: the armed failure returns 0 without a box, so no key is
  // needed to end it.
  platform::fault::Arm("MessageBox", 1);
  EXPECT_EQ(MessageBox(0, "x", "y", MB_OK), 0);
}

TEST_F(MessageBoxes, LaidOutToItsTextCentredWithNothingCut) {
  // String 1006: two lines and a blank one between them.
  const char* text =
      "\x8C\xC3\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8"
      "\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B.\x0A\x0A\x90\xB3\x82\xB5\x82\xA2\x83p"
      "\x83X\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      "\x81" "B";
  ASSERT_EQ(Show(text, MB_ICONHAND, VK_RETURN), IDOK);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_TRUE(Inside(seen.text, seen.window));
  EXPECT_TRUE(Inside(seen.ok, seen.window));
  EXPECT_GE(seen.text.bottom - seen.text.top, 3 * 16);  // three lines, the blank one kept
  EXPECT_LE(seen.text.bottom, seen.ok.top);
  const int cx = (seen.window.left + seen.window.right) / 2;
  const int cy = (seen.window.top + seen.window.bottom) / 2;
  // Halving an odd sum rounds down, hence the tolerance of 1: edges at 219 and 420 give 639 / 2 =
  // 319.
  EXPECT_NEAR(cx, 320, 1);
  EXPECT_NEAR(cy, 240, 1);
  EXPECT_EQ(seen.dumpedText, "古いパスワードが正しくありませんでした。.\n\n正しいパスワードを入力してください。");
  // A long line wraps inside the box instead of running off it.
  ASSERT_EQ(Show(std::string(200, 'w').c_str(), MB_OK, VK_RETURN), IDOK);
  EXPECT_TRUE(Inside(seen.text, seen.window));
  EXPECT_LT(seen.window.right - seen.window.left, 640);
}

TEST_F(MessageBoxes, HelpOpensOurPageAndQuitCloses) {
  EXPECT_EQ(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), TRUE);
  const HWND help = platform::user::HelpWindowForTests();
  ASSERT_TRUE(help);
  EXPECT_TRUE(IsWindowVisible(help));
  EXPECT_TRUE(GetWindowLong(help, GWL_STYLE) & WS_SYSMENU);
  // The folder and the letter case of the file name make no difference, but an unknown context or
  // another file is refused below.
  EXPECT_EQ(WinHelp(0, "C:\\WINDOWS\\CONTROL.HLP", HELP_CONTEXT, 9000), TRUE);
  EXPECT_EQ(platform::user::HelpWindowForTests(), help);  // the same window again
  EXPECT_EQ(WinHelp(0, "control.hlp", HELP_CONTEXT, 1234), FALSE);
  EXPECT_EQ(WinHelp(0, "other.hlp", HELP_CONTEXT, 9000), FALSE);
  EXPECT_EQ(WinHelp(0, "control.hlp", HELP_QUIT, 0), TRUE);
  EXPECT_FALSE(IsWindow(help));
  // Quitting with no help window open still counts as success.
  EXPECT_EQ(WinHelp(0, "control.hlp", HELP_QUIT, 0), TRUE);
  platform::fault::Arm("WinHelp", 1);
  EXPECT_EQ(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), FALSE);
  EXPECT_EQ(platform::user::HelpWindowForTests(), 0);
}

}  // namespace
