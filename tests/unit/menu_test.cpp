// The system menu: per-window copies, greyed items, Alt+F4, the popup's modal loop.
#include "dialog_fixture.h"

#include "platform/user/menu.h"
#include "resources/ids.h"

namespace {

using namespace dlgtest;
using platform::driver::ModAlt;

// Exercises the system menu of a running dialog from inside that dialog. Each test puts functions
// in run.steps, and Open runs the dialog until the last of them calls EndDialog with 1, the value
// Open then returns. Keys pressed in one step show their effect in the next, so the order of steps
// is part of the check. What must outlive a step goes into statics, since the step functions
// capture nothing.
class Menu : public Dialogs {};

TEST_F(Menu, ModalFrameDialogsGetMoveCloseAndSwitchTo) {
  run.steps = {[](HWND d) {
    const HMENU menu = GetSystemMenu(d, FALSE);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetSystemMenu(d, FALSE), menu);  // the same copy each time
    std::vector<UINT> ids;
    for (int i = 0; i < platform::user::SystemMenuItemCount(menu); ++i) {
      platform::user::MenuItemInfo info{};
      platform::user::SystemMenuItem(menu, i, info);
      ids.push_back(info.id);
    }
    EXPECT_EQ(ids, (std::vector<UINT>{SC_MOVE, SC_CLOSE, 0, SC_TASKLIST}));
    // EnableMenuItem returns the state before the call, so these lines depend on their order: the
    // first reports MF_ENABLED, the second the grey state that the first left behind.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(0x1234, SC_CLOSE, MF_GRAYED), -1);
    // The reset discards this window's copy, which is why the old handle then counts 0 items.
    EXPECT_EQ(GetSystemMenu(d, TRUE), 0);  // back to the default
    EXPECT_EQ(platform::user::SystemMenuItemCount(menu), 0);
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(IDD_GETPASSWORD), 1);
}

TEST_F(Menu, AltF4ClosesOnlyWhileCloseIsEnabled) {
  static int round = 0;
  round = 0;
  run.steps = {[](HWND d) {
                 EnableMenuItem(GetSystemMenu(d, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
                 Press(VK_F4, ModAlt);
               },
               [](HWND d) {
                 // Counted before the second Alt+F4, so round covers the greyed attempt alone: 0
                 // here and 1 at the end tie the single IDCANCEL to the press after the reset.
                 round = static_cast<int>(run.commands.size());
                 GetSystemMenu(d, TRUE);
                 Press(VK_F4, ModAlt);
               },
               [](HWND d) { EndDialog(d, 1); }};
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_EQ(round, 0);
  ASSERT_EQ(run.commands.size(), 1u);
  EXPECT_EQ(run.commands[0].first, IDCANCEL);
}

std::vector<int> menuCodes;
// Returning 0 lets the menu go on to handle the message; a nonzero result would swallow the keys
// that the test relies on.
LRESULT CALLBACK MenuHook(int code, WPARAM, LPMSG) {
  menuCodes.push_back(code);
  return 0;
}

TEST_F(Menu, PopupSkipsGreyItemsRunsItsOwnFilterAndSendsTheChoice) {
  menuCodes.clear();
  static std::vector<WPARAM> sysCommands;
  sysCommands.clear();
  run.onMessage = [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m == WM_SYSCOMMAND) sysCommands.push_back(w);
    return FALSE;
  };
  run.steps = {[](HWND d) {
                 EnableMenuItem(GetSystemMenu(d, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
                 SetWindowsHook(WH_MSGFILTER, MenuHook);
                 // Alt+Space opens; Down from Move passes the grey Close to Switch To.
                 Press(VK_SPACE, ModAlt);
                 Press(VK_DOWN);
                 Press(VK_RETURN);
               },
               [](HWND d) {
                 UnhookWindowsHook(WH_MSGFILTER, MenuHook);
                 EXPECT_FALSE(platform::user::SystemMenuOpen());
                 EndDialog(d, 1);
               }};
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_NE(std::find(menuCodes.begin(), menuCodes.end(), MSGF_MENU), menuCodes.end());
  std::vector<WPARAM> chosen;
  // Opening the menu by keyboard itself arrives as WM_SYSCOMMAND with SC_KEYMENU, so that entry is
  // dropped and the picked item remains.
  for (WPARAM c : sysCommands)
    if (c != SC_KEYMENU) chosen.push_back(c);
  EXPECT_EQ(chosen, (std::vector<WPARAM>{SC_TASKLIST}));
}

TEST_F(Menu, EscapeOrAClickOutsideClosesWithoutAChoice) {
  static std::vector<WPARAM> sysCommands;
  sysCommands.clear();
  run.onMessage = [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m == WM_SYSCOMMAND && w != SC_KEYMENU) sysCommands.push_back(w);
    return FALSE;
  };
  run.steps = {[](HWND) {
                 Press(VK_SPACE, ModAlt);
                 Press(VK_ESCAPE);
               },
               [](HWND) {
                 EXPECT_FALSE(platform::user::SystemMenuOpen());
                 // Escape has closed the first popup, so the click needs a newly opened one.
                 Press(VK_SPACE, ModAlt);
                 Click(630, 470);
               },
               [](HWND d) {
                 EXPECT_FALSE(platform::user::SystemMenuOpen());
                 EndDialog(d, 1);
               }};
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_TRUE(sysCommands.empty());
  for (auto [id, code] : run.commands) EXPECT_NE(id, IDCANCEL);  // Esc closed only the menu
}

}  // namespace
