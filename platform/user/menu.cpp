// The system menu: each window that asks for its menu (GetSystemMenu) gets its own copy
// of the standard items, so greying Close in one dialog touches no other window.
#include "platform/user/menu.h"

#include <cstring>
#include <vector>

namespace platform::user {
namespace {

struct Item {
  UINT id;  // 0: separator
  const char* text;
  UINT state;
};

// CP932: 元のサイズに戻す(&R), 移動(&M), サイズ変更(&S), アイコン化(&N), 最大化(&X),
// 閉じる(&C)<tab>Alt+F4, タスクの切り替え(&W)...<tab>Ctrl+Esc
constexpr const char* kRestore = "\x8C\xB3\x82\xCC\x83T\x83" "C\x83Y\x82\xC9\x96\xDF\x82\xB7(&R)";
constexpr const char* kMove = "\x88\xDA\x93\xAE(&M)";
constexpr const char* kSize = "\x83T\x83" "C\x83Y\x95\xCF\x8DX(&S)";
constexpr const char* kMinimize = "\x83" "A\x83" "C\x83R\x83\x93\x89\xBB(&N)";
constexpr const char* kMaximize = "\x8D\xC5\x91\xE5\x89\xBB(&X)";
constexpr const char* kClose = "\x95\xC2\x82\xB6\x82\xE9(&C)\x09" "Alt+F4";
constexpr const char* kSwitchTo =
    "\x83^\x83X\x83N\x82\xCC\x90\xD8\x82\xE8\x91\xD6\x82\xA6(&W)...\x09" "Ctrl+Esc";

std::vector<Item> DefaultItems(HWND window) {
  if (!IsWindow(window)) return {};
  const DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLong(window, GWL_EXSTYLE));
  char cls[16] = {};
  GetClassName(window, cls, sizeof cls);
  const bool modalFrame = (exStyle & WS_EX_DLGMODALFRAME) ||
                          (std::strcmp(cls, "#32770") == 0 && (style & DS_MODALFRAME));
  if (modalFrame) {
    return {{SC_MOVE, kMove, 0}, {SC_CLOSE, kClose, 0}, {0, nullptr, 0},
            {SC_TASKLIST, kSwitchTo, 0}};
  }
  return {{SC_RESTORE, kRestore, 0}, {SC_MOVE, kMove, 0},         {SC_SIZE, kSize, 0},
          {SC_MINIMIZE, kMinimize, 0}, {SC_MAXIMIZE, kMaximize, 0}, {0, nullptr, 0},
          {SC_CLOSE, kClose, 0},       {0, nullptr, 0},             {SC_TASKLIST, kSwitchTo, 0}};
}

struct Menu {
  HWND window = 0;  // 0: free slot
  std::vector<Item> items;
};

std::vector<Menu>& Menus() {
  static std::vector<Menu> menus;
  return menus;
}

// Handles are slot + 1 with a tag in the high bits, so a stray small number never
// names a menu.
constexpr HMENU kTag = 0x6000;
HMENU HandleOf(std::size_t slot) { return static_cast<HMENU>(kTag | (slot + 1)); }
Menu* FromHandle(HMENU menu) {
  if ((menu & 0xF000) != kTag) return nullptr;
  const std::size_t slot = (menu & 0x0FFF) - 1u;
  auto& menus = Menus();
  if (slot >= menus.size() || menus[slot].window == 0) return nullptr;
  return &menus[slot];
}
Menu* CopyOf(HWND window, std::size_t* slotOut = nullptr) {
  auto& menus = Menus();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    if (menus[i].window == window && window != 0) {
      if (slotOut) *slotOut = i;
      return &menus[i];
    }
  }
  return nullptr;
}

}  // namespace

bool IsSystemMenuItemEnabled(HWND window, UINT command) {
  if (!IsWindow(window)) return false;
  if (Menu* m = CopyOf(window)) {
    for (const Item& item : m->items)
      if (item.id == command) return (item.state & (MF_GRAYED | MF_DISABLED)) == 0;
    return false;
  }
  return true;  // the default menu: every item enabled
}

void ForgetSystemMenu(HWND window) {
  if (Menu* m = CopyOf(window)) {
    m->window = 0;
    m->items.clear();
  }
}

int SystemMenuItemCount(HMENU menu) {
  Menu* m = FromHandle(menu);
  return m ? static_cast<int>(m->items.size()) : 0;
}

bool SystemMenuItem(HMENU menu, int index, MenuItemInfo& out) {
  Menu* m = FromHandle(menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return false;
  const Item& item = m->items[static_cast<std::size_t>(index)];
  out = {item.id, item.text, item.state};
  return true;
}

void TrackSystemMenu(HWND) {}

void ResetMenus() { Menus().clear(); }

}  // namespace platform::user

HMENU GetSystemMenu(HWND window, BOOL revert) {
  using namespace platform::user;
  if (!IsWindow(window)) return 0;
  if (revert) {
    ForgetSystemMenu(window);
    return 0;
  }
  std::size_t slot = 0;
  if (CopyOf(window, &slot)) return HandleOf(slot);
  auto& menus = Menus();
  for (slot = 0; slot < menus.size() && menus[slot].window != 0; ++slot) {
  }
  if (slot >= 0x0FFF) return 0;
  if (slot == menus.size()) menus.emplace_back();
  menus[slot].window = window;
  menus[slot].items = DefaultItems(window);
  return HandleOf(slot);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  using namespace platform::user;
  Menu* m = FromHandle(menu);
  if (!m) return -1;
  Item* target = nullptr;
  if (flags & MF_BYPOSITION) {
    if (id < m->items.size()) target = &m->items[id];
  } else {
    for (Item& item : m->items)
      if (item.id == id && id != 0) target = &item;
  }
  if (!target) return -1;
  const UINT previous = target->state & (MF_GRAYED | MF_DISABLED);
  target->state = (target->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}
