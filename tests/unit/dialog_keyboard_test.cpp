// Keyboard navigation in dialogs: Tab order, arrows in a group, Enter, Esc, shortcuts.
#include "dialog_fixture.h"

#include "resources/ids.h"

namespace {

using namespace dlgtest;
using platform::driver::ModAlt;
using platform::driver::ModShift;

class DialogKeyboard : public Dialogs {};

// Id of the focused control, or 0 when the focus is outside the dialog. The 16-bit cast makes an
// id stored as 0xFFFF read as -1.
int FocusId(HWND dialog) {
  const HWND f = GetFocus();
  return f && IsChild(dialog, f) ? static_cast<std::int16_t>(GetDlgCtrlID(f)) : 0;
}

// The focus is recorded in a step of its own after each press, because the key is posted and takes
// effect after the pressing step has returned. Twelve entries result: the starting focus, five
// Tabs that come back to 1, five Shift+Tabs that retrace them, and the Tab from 2 that passes over
// 109 to 108.
TEST_F(DialogKeyboard, TabAndShiftTabFollowTheConfigurationDialogsTabStops) {
  std::vector<std::pair<WORD, std::uint8_t>> keys(5, {VK_TAB, 0});
  for (int i = 0; i < 5; ++i) keys.push_back({VK_TAB, ModShift});
  // Static so that lambdas without captures reach it, and cleared because it outlives a repeated
  // run of the test.
  static std::vector<int> seen;
  seen.clear();
  run.steps.push_back([](HWND d) { seen.push_back(FocusId(d)); });
  for (auto [vk, mods] : keys) {
    // Init captures, because C++17 does not let a lambda capture structured bindings by plain
    // name.
    run.steps.push_back([vk = vk, mods = mods](HWND) { Press(vk, mods); });
    run.steps.push_back([](HWND d) { seen.push_back(FocusId(d)); });
  }
  // A disabled control drops out of the order.
  run.steps.push_back([](HWND d) {
    EnableWindow(GetDlgItem(d, 109), FALSE);
    SetFocus(GetDlgItem(d, 2));
    Press(VK_TAB);
  });
  run.steps.push_back([](HWND d) { seen.push_back(FocusId(d)); });
  run.steps.push_back([](HWND d) { EndDialog(d, 1); });
  ASSERT_EQ(Open(IDD_CONFIGURE), 1);
  // Radio buttons and group boxes carry no WS_TABSTOP in this template.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 109, 108, 1003, 1, 1003, 108, 109, 2, 1, 108}));
}

TEST_F(DialogKeyboard, ArrowsMoveAndCheckWithinTheRadioGroupOnly) {
  static std::vector<std::string> seen;
  seen.clear();
  // Puts focus and check marks in one string: 12:010 is the focus on 12, with 12 the one checked
  // among 11, 12 and 13.
  const auto note = [](HWND d) {
    std::string s = std::to_string(FocusId(d)) + ":";
    for (int id : {11, 12, 13}) s += IsDlgButtonChecked(d, id) ? '1' : '0';
    seen.push_back(s);
  };
  run.steps.push_back([](HWND d) {
    SetFocus(GetDlgItem(d, 11));
    Press(VK_DOWN);
  });
  run.steps.push_back([note](HWND d) {
    note(d);
    Press(VK_DOWN);
    Press(VK_DOWN);  // wraps around to the first of the group
  });
  run.steps.push_back([note](HWND d) {
    note(d);
    Press(VK_UP);
  });
  run.steps.push_back([note](HWND d) {
    note(d);
    SetFocus(GetDlgItem(d, 20));
    Press(VK_DOWN);  // the check box is alone in its group
  });
  run.steps.push_back([note](HWND d) {
    note(d);
    EndDialog(d, 1);
  });
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"12:010", "11:100", "13:001", "20:001"}));
}

// StepProc leaves WM_COMMAND unclaimed, so one dialog lives through the whole series. The commands
// for 1 and 2 come to 1, 2, 1, 2: the default button, the new default, the focused button, nothing
// from the disabled one, then Escape.
TEST_F(DialogKeyboard, EnterEscapeAndTheDefaultButton) {
  static std::vector<std::string> looks;
  looks.clear();
  const auto look = [](HWND d) {
    std::string s;
    // The low four bits hold the kind of button. Each button gives one character, so -D means that
    // 2 has the default look.
    for (int id : {1, 2}) s += (GetWindowLong(GetDlgItem(d, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON ? 'D' : '-';
    looks.push_back(s);
  };
  run.steps.push_back([look](HWND d) {
    SetFocus(GetDlgItem(d, 11));  // not a push button: Enter means the default one
    look(d);
    Press(VK_RETURN);
  });
  run.steps.push_back([look](HWND d) {
    SendMessage(d, DM_SETDEFID, 2, 0);
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(2, DC_HASDEFID));
    look(d);
    Press(VK_RETURN);
  });
  run.steps.push_back([look](HWND d) {
    SetFocus(GetDlgItem(d, 1));  // a focused push button is the one Enter presses
    look(d);
    Press(VK_RETURN);
  });
  run.steps.push_back([](HWND d) {
    SetFocus(GetDlgItem(d, 11));
    EnableWindow(GetDlgItem(d, 2), FALSE);  // a disabled default button: nothing, a beep
    Press(VK_RETURN);
  });
  run.steps.push_back([](HWND d) {
    EnableWindow(GetDlgItem(d, 2), TRUE);
    Press(VK_ESCAPE);
  });
  run.steps.push_back([](HWND d) { EndDialog(d, 1); });
  const int beeps = platform::user::BeepCount();
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_EQ(looks, (std::vector<std::string>{"D-", "-D", "D-"}));
  std::vector<int> ids;
  // Other controls may send notifications too, so the list is narrowed to the two push buttons.
  for (auto [id, code] : run.commands)
    if (id == 1 || id == 2) {
      ids.push_back(id);
      EXPECT_EQ(code, BN_CLICKED);
    }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_GT(platform::user::BeepCount(), beeps);
}

// Plus or minus after the id tells whether the control is checked: Alt+A focuses and checks 11,
// Alt+C does the same to 20, and a bare C then unchecks 20.
TEST_F(DialogKeyboard, ShortcutLettersFocusAndClick) {
  static std::vector<std::string> seen;
  seen.clear();
  run.steps.push_back([](HWND) { Press('A', ModAlt); });
  run.steps.push_back([](HWND d) {
    seen.push_back(std::to_string(FocusId(d)) + (IsDlgButtonChecked(d, 11) ? "+" : "-"));
    Press('C', ModAlt);
  });
  run.steps.push_back([](HWND d) {
    seen.push_back(std::to_string(FocusId(d)) + (IsDlgButtonChecked(d, 20) ? "+" : "-"));
    Press('C');  // the letter alone works where the focus takes no characters
  });
  run.steps.push_back([](HWND d) {
    seen.push_back(std::to_string(FocusId(d)) + (IsDlgButtonChecked(d, 20) ? "+" : "-"));
    EndDialog(d, 1);
  });
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"11+", "20+", "20-"}));
}

// A label takes no focus, so Alt+N lands on 31, the item after label 30. The final 31n is the
// focused id followed by the field's text.
TEST_F(DialogKeyboard, ALabelsShortcutFocusesTheFieldAfterIt) {
  static std::vector<std::string> seen;
  seen.clear();
  run.steps.push_back([](HWND d) {
    SetFocus(GetDlgItem(d, 1));
    Press('N', ModAlt);
  });
  run.steps.push_back([](HWND d) {
    seen.push_back(std::to_string(FocusId(d)));
    Type("n");  // inside the field the letter is text, not a shortcut
  });
  run.steps.push_back([](HWND d) {
    seen.push_back(std::to_string(FocusId(d)) + Text(GetDlgItem(d, 31)));
    EndDialog(d, 1);
  });
  ASSERT_EQ(Open(kEditDialog), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"31", "31n"}));
}

TEST_F(DialogKeyboard, CloseBecomesCancel) {
  // WM_CLOSE does not end the dialog by itself: it arrives as a Cancel command, which StepProc
  // leaves alone, so the second step still runs and ends it.
  run.steps.push_back([](HWND d) { SendMessage(d, WM_CLOSE, 0, 0); });
  run.steps.push_back([](HWND d) { EndDialog(d, 1); });
  ASSERT_EQ(Open(kRadioDialog), 1);
  ASSERT_FALSE(run.commands.empty());
  EXPECT_EQ(run.commands.front(), (std::pair<int, WORD>{IDCANCEL, BN_CLICKED}));
}

}  // namespace
