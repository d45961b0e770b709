// The system menu: a per-window copy of the standard window menu, its item states, and
// the popup that Alt+Space or a click on the system box opens.
#pragma once

#include "platform/api.h"

namespace platform::user {

// Whether the window's system menu holds the command and it is enabled. A window that
// never asked for its menu has the default one, where every item is enabled.
bool IsSystemMenuItemEnabled(HWND window, UINT command);

// Opens the window's system menu below its system box and runs the menu's modal loop
// until an item is chosen (WM_SYSCOMMAND to the window) or the menu is dismissed.
void TrackSystemMenu(HWND window);

// Forgets a destroyed window's menu copy (called by the window manager on destroy;
// harmless for a window without one).
void ForgetSystemMenu(HWND window);

// The menu handle's items, for painting and tests.
struct MenuItemInfo {
  UINT id;         // 0 for a separator
  const char* text;  // CP932, 0x09 separates an accelerator hint
  UINT state;      // MF_GRAYED / MF_DISABLED bits
};
int SystemMenuItemCount(HMENU menu);
bool SystemMenuItem(HMENU menu, int index, MenuItemInfo& out);

// Whether a menu's modal loop is running (tests).
bool SystemMenuOpen();

void ResetMenus();

}  // namespace platform::user
