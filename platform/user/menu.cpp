// The system menu: each window that asks for its menu (GetSystemMenu) gets its own copy
// of the standard items, so greying Close in one dialog touches no other window.
#include "platform/user/menu.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/cp932.h"
#include "platform/kernel/fault.h"
#include "platform/user/dialog_paint.h"
#include "platform/user/nonclient.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

// Menu copies live in a vector of slots, and a handle is a slot number with a tag. GetSystemMenu
// makes a window's copy on first request, and EnableMenuItem changes the state bits that painting,
// selection and IsSystemMenuItemEnabled read. TrackSystemMenu creates a popup for one copy,
// captures the mouse and runs its own message loop, where MenuMessage turns keys and clicks into a
// selection or a choice. Choose only records the command and clears the open flag. The loop then
// ends, the popup is destroyed, and WM_SYSCOMMAND is sent last.
struct Item {
  UINT id;  // 0: separator
  const char* text;
  UINT state;
};

// CP932: 元のサイズに戻す(&R), 移動(&M), サイズ変更(&S), アイコン化(&N), 最大化(&X),
// 閉じる(&C)<tab>Alt+F4, タスクの切り替え(&W)...<tab>Ctrl+Esc
constexpr const char* kRestore = "\x8C\xB3\x82\xCC\x83T\x83" "C\x83Y\x82\xC9\x96\xDF\x82\xB7(&R)";
constexpr const char* kMove = "\x88\xDA\x93\xAE(&M)";
// The literal is split because a hex escape takes every hex digit that follows it: without the
// break, the C would become part of the escape.
constexpr const char* kSize = "\x83T\x83" "C\x83Y\x95\xCF\x8DX(&S)";
constexpr const char* kMinimize = "\x83" "A\x83" "C\x83R\x83\x93\x89\xBB(&N)";
constexpr const char* kMaximize = "\x8D\xC5\x91\xE5\x89\xBB(&X)";
constexpr const char* kClose = "\x95\xC2\x82\xB6\x82\xE9(&C)\x09" "Alt+F4";
constexpr const char* kSwitchTo =
    "\x83^\x83X\x83N\x82\xCC\x90\xD8\x82\xE8\x91\xD6\x82\xA6(&W)...\x09" "Ctrl+Esc";

std::vector<Item> DefaultItems(HWND window) {
  if (!IsWindow(window)) return {};
  // A modal frame gets no restore, size, minimize or maximize item, so item positions differ
  // between the two kinds of window.
  if (IsModalFrame(*FindWindow(window))) {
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

// Adding a slot can move the whole vector, so a Menu pointer must not be kept across anything that
// may create a copy. Keep the handle or the slot number instead.
std::vector<Menu>& Menus() {
  static std::vector<Menu> menus;
  return menus;
}

// Handles are slot + 1 with a tag in the high bits, so a stray small number never
// names a menu.
constexpr HMENU kTag = 0x6000;
// Slot 0 gives 0x6001 and slot 0x0FFE gives 0x6FFF. One slot more would carry into the tag, which
// is why GetSystemMenu stops there.
HMENU HandleOf(std::size_t slot) { return static_cast<HMENU>(kTag | (slot + 1)); }
Menu* FromHandle(HMENU menu) {
  if ((menu & 0xF000) != kTag) return nullptr;
  // A bare 0x6000 wraps round to a huge slot number here, and the size check below rejects it.
  const std::size_t slot = (menu & 0x0FFF) - 1u;
  auto& menus = Menus();
  if (slot >= menus.size() || menus[slot].window == 0) return nullptr;
  return &menus[slot];
}
Menu* CopyOf(HWND window, std::size_t* slotOut = nullptr) {
  auto& menus = Menus();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    // Free slots also hold window 0, so a search for 0 must find nothing.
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
    // A command absent from the copy counts as disabled. For a modal frame SC_SIZE is therefore
    // enabled until the window asks for its menu, and disabled afterwards.
    return false;
  }
  return true;  // the default menu: every item enabled
}

void ForgetSystemMenu(HWND window) {
  if (Menu* m = CopyOf(window)) {
    // The slot is emptied, not erased: erasing would shift the later slots and make other windows'
    // handles name the wrong menu.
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

namespace {

constexpr const char* kPopupClass = "#32768";
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kPadLeft = 16;
constexpr int kPadRight = 16;
constexpr int kAccelGap = 24;

// The one open menu: menus are modal, so at most one is up at a time.
struct Tracking {
  HWND window = 0;  // the menu's owner
  HWND popup = 0;
  // An index, not a pointer, because the vector may grow while the menu is open.
  std::size_t slot = 0;
  int selected = -1;
  bool open = false;
  int chosen = 0;  // the command picked, 0 for none
};
Tracking tracking;

struct ItemText {
  std::string label;  // without the '&'
  int underline = -1;  // byte offset of the marked letter in label
  std::string accel;
};

// "&Close\tAlt+F4" becomes label "Close", underline 0 and accel "Alt+F4". An '&' at the very end
// stays in the label, and with several marks the last one counts. Going byte by byte works in
// CP932 because neither '&' nor tab can be the second byte of a character.
ItemText Split(const char* text) {
  ItemText out;
  if (!text) return out;
  std::string t(text);
  const std::size_t tab = t.find('\t');
  if (tab != std::string::npos) {
    out.accel = t.substr(tab + 1);
    t.resize(tab);
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size()) {
      out.underline = static_cast<int>(out.label.size());
      continue;
    }
    out.label.push_back(t[i]);
  }
  return out;
}

// Null as soon as the menu is closed, so the helpers that start from this list do nothing after a
// choice.
const std::vector<Item>* ItemsOfTracking() {
  auto& menus = Menus();
  if (!tracking.open || tracking.slot >= menus.size()) return nullptr;
  return &menus[tracking.slot].items;
}

bool Selectable(const Item& item) { return item.id != 0 && !(item.state & (MF_GRAYED | MF_DISABLED)); }

int ItemTop(const std::vector<Item>& items, std::size_t index) {
  // One pixel is left above the first item. Move, Close, a separator and the task list start at 1,
  // 21, 41 and 49. ItemAt must use the same start and heights, or clicks would miss the painted
  // rows.
  int y = 1;
  for (std::size_t i = 0; i < index && i < items.size(); ++i)
    y += items[i].id ? kItemHeight : kSeparatorHeight;
  return y;
}

int ItemAt(const std::vector<Item>& items, int y) {
  int top = 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int h = items[i].id ? kItemHeight : kSeparatorHeight;
    if (y >= top && y < top + h) return static_cast<int>(i);
    top += h;
  }
  return -1;
}

void PaintPopup(HWND popup) {
  using namespace paint;
  PAINTSTRUCT ps{};
  // BeginPaint and EndPaint run even when there is nothing to draw: they validate the window, and
  // without them WM_PAINT would keep coming.
  HDC dc = BeginPaint(popup, &ps);
  const std::vector<Item>* items = ItemsOfTracking();
  if (dc && items) {
    RECT r{};
    GetClientRect(popup, &r);
    Fill(dc, r, Sys(COLOR_MENU));
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Item& item = (*items)[i];
      const int top = ItemTop(*items, i);
      if (!item.id) {
        HLine(dc, 0, r.right, top + kSeparatorHeight / 2, Sys(COLOR_MENUTEXT));
        continue;
      }
      const bool grey = (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
      const bool hot = static_cast<int>(i) == tracking.selected;
      if (hot)
        Fill(dc, RECT{0, static_cast<std::int16_t>(top), r.right, static_cast<std::int16_t>(top + kItemHeight)},
             Sys(COLOR_HIGHLIGHT));
      const COLORREF ink = grey ? Sys(COLOR_GRAYTEXT) : hot ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_MENUTEXT);
      SetTextColor(dc, ink);
      const ItemText t = Split(item.text);
      const int y = top + (kItemHeight - kTextHeight) / 2;
      TextOut(dc, kPadLeft, y, t.label.c_str(), static_cast<int>(t.label.size()));
      if (t.underline >= 0) {
        const int x = kPadLeft + TextWidth(dc, t.label.substr(0, static_cast<std::size_t>(t.underline)));
        const int w = TextWidth(dc, t.label.substr(static_cast<std::size_t>(t.underline), 1));
        HLine(dc, x, x + w, y + kTextHeight - 1, ink);
      }
      if (!t.accel.empty()) {
        const int w = TextWidth(dc, t.accel);
        TextOut(dc, r.right - kPadRight - w, y, t.accel.c_str(), static_cast<int>(t.accel.size()));
      }
    }
  }
  EndPaint(popup, &ps);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintPopup(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since PaintPopup fills the whole client area itself.
      return 1;
    case WM_MOUSEACTIVATE:
      return 3;  // MA_NOACTIVATE: the menu never takes the activation
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void Select(int index) {
  if (index == tracking.selected) return;
  tracking.selected = index;
  if (tracking.popup) InvalidateRect(tracking.popup, nullptr, FALSE);
}

void Step(int direction) {
  const std::vector<Item>* items = ItemsOfTracking();
  if (!items || items->empty()) return;
  const int n = static_cast<int>(items->size());
  int i = tracking.selected;
  // At most one full round, so a menu with nothing selectable keeps its selection. In a list of
  // four, going down from item 3 gives (3 + 1 + 4) % 4 = 0, and from item 1 a separator at 2 is
  // passed over to reach 3.
  for (int k = 0; k < n; ++k) {
    i = (i + direction + n) % n;
    if (i < 0) i = 0;
    if (Selectable((*items)[static_cast<std::size_t>(i)])) {
      Select(i);
      return;
    }
  }
}

void Choose(int index) {
  const std::vector<Item>* items = ItemsOfTracking();
  if (!items || index < 0 || index >= static_cast<int>(items->size())) return;
  const Item& item = (*items)[static_cast<std::size_t>(index)];
  // A greyed item or separator leaves the menu open with nothing chosen.
  if (!Selectable(item)) return;
  tracking.chosen = item.id;
  tracking.open = false;
}

// Three kinds of answer: an item's index, -1 for a spot inside the popup that belongs to no item,
// and -2 for outside. Only -2 makes a press close the menu.
int PopupItemUnderCursor() {
  const std::vector<Item>* items = ItemsOfTracking();
  if (!items || !tracking.popup) return -2;
  POINT p{};
  GetCursorPos(&p);
  RECT r{};
  GetWindowRect(tracking.popup, &r);
  if (!PtInRect(&r, p)) return -2;  // outside the menu
  return ItemAt(*items, p.y - r.top);
}

bool MnemonicKey(WPARAM key) {
  const std::vector<Item>* items = ItemsOfTracking();
  // Key codes for digits and letters equal their upper-case ASCII values, so the marked letter is
  // folded to upper case and compared directly.
  if (!items || key < '0' || key > 'Z') return false;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const ItemText t = Split((*items)[i].text);
    if (t.underline < 0) continue;
    const char c = kernel::FoldAsciiUpper(t.label[static_cast<std::size_t>(t.underline)]);
    if (c == static_cast<char>(key) && Selectable((*items)[i])) {
      Choose(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

// One message of the menu's loop; true when the menu took it.
bool MenuMessage(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (msg.wParam) {
        case VK_UP: Step(-1); break;
        case VK_DOWN: Step(1); break;
        case VK_RETURN: Choose(tracking.selected); break;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10: tracking.open = false; break;
        default: MnemonicKey(msg.wParam); break;
      }
      return true;
    // Releases and characters are swallowed too, or the window with the focus would receive the
    // rest of a keystroke whose press the menu took.
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      return true;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      const int i = PopupItemUnderCursor();
      if (i >= 0) {
        const std::vector<Item>* items = ItemsOfTracking();
        // Over a separator or greyed item the previous selection stays.
        if (items && Selectable((*items)[static_cast<std::size_t>(i)])) Select(i);
      }
      return msg.hwnd == tracking.popup;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (PopupItemUnderCursor() == -2) tracking.open = false;  // a click elsewhere closes
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONUP: {
      // The release that follows the press on the system box does not close the menu.
      const int i = PopupItemUnderCursor();
      if (i >= 0) Choose(i);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void TrackSystemMenu(HWND window) {
  if (tracking.open || !IsWindow(window)) return;
  window = TopLevelOf(window);
  const HMENU menu = GetSystemMenu(window, FALSE);
  Menu* m = FromHandle(menu);
  if (!m) return;
  SendMessage(window, WM_INITMENU, menu, 0);
  SendMessage(window, WM_INITMENUPOPUP, menu, MAKELPARAM(0, TRUE));
  // Both messages run the window's own code, which may grey items, create other menus or destroy
  // the window. The pointer is therefore looked up again.
  m = FromHandle(menu);
  if (!m || !IsWindow(window)) return;

  RegisterBuiltinClass(kPopupClass, PopupProc, CS_SAVEBITS, IDC_ARROW);

  tracking = Tracking{};
  tracking.window = window;
  tracking.slot = static_cast<std::size_t>((menu & 0x0FFF) - 1);
  tracking.open = true;

  // Size the popup to its longest item.
  HDC dc = GetDC(0);
  // The width is never under 120, and the 2 in the height leaves a pixel above and below the
  // items. Three items and a separator give 2 + 3 * 20 + 8 = 70.
  int width = 120, height = 2;
  for (const Item& item : m->items) {
    height += item.id ? kItemHeight : kSeparatorHeight;
    if (!item.id || !dc) continue;
    const ItemText t = Split(item.text);
    int w = kPadLeft + paint::TextWidth(dc, t.label) + kPadRight;
    if (!t.accel.empty()) w += kAccelGap + paint::TextWidth(dc, t.accel);
    if (w + 2 > width) width = w + 2;
  }
  if (dc) ReleaseDC(0, dc);
  RECT box = SystemBoxRect(window);
  if (IsRectEmpty(&box)) {
    RECT r{};
    GetWindowRect(window, &r);
    // Without a system box, an empty one at the window's top left corner serves as the anchor.
    box = RECT{r.left, r.top, r.left, r.top};
  }
  int x = box.left, y = box.bottom + 1;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + width > sw) x = sw - width;
  // A menu that would run off the bottom opens above the box instead. The checks against 0 come
  // last, so a menu larger than the screen still shows its top left corner.
  if (y + height > sh) y = box.top - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  tracking.popup = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, x, y,
                                  width, height, window, 0, 0, nullptr);
  if (!tracking.popup) {
    tracking = Tracking{};
    return;
  }
  Step(1);
  ShowWindow(tracking.popup, SW_SHOWNOACTIVATE);
  // The menu takes every click while it is open, so one anywhere else closes it.
  const HWND previousCapture = GetCapture();
  SetCapture(tracking.popup);

  while (tracking.open && IsWindow(tracking.window)) {
    MSG msg{};
    if (!GetMessage(&msg, 0, 0, 0)) {
      // GetMessage has consumed the WM_QUIT, so it is posted again with its exit code for the
      // outer loop to end as well.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (CallMsgFilter(&msg, MSGF_MENU)) continue;
    if (MenuMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Copied out because the tracking record is cleared before the command is sent. The handler then
  // runs with no menu open, and may open one or destroy the window.
  const HWND target = tracking.window;
  const int chosen = tracking.chosen;
  if (GetCapture() == tracking.popup) ReleaseCapture();
  if (previousCapture && IsWindow(previousCapture)) SetCapture(previousCapture);
  if (IsWindow(tracking.popup)) DestroyWindow(tracking.popup);
  tracking = Tracking{};
  if (chosen && IsWindow(target)) SendMessage(target, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
}

bool SystemMenuOpen() { return tracking.open; }

void ResetMenus() {
  Menus().clear();
  tracking = Tracking{};
}

}  // namespace platform::user

HMENU GetSystemMenu(HWND window, BOOL revert) {
  using namespace platform::user;
  if (!IsWindow(window)) return 0;
  if (platform::fault::ShouldFail(platform::fault::Call::GetSystemMenu)) return 0;
  // Reverting drops the copy and returns no handle; the next plain request builds a fresh one with
  // every item enabled.
  if (revert) {
    ForgetSystemMenu(window);
    return 0;
  }
  std::size_t slot = 0;
  if (CopyOf(window, &slot)) return HandleOf(slot);
  auto& menus = Menus();
  // Takes the lowest free slot, so a forgotten window's handle value can later name another
  // window's menu.
  for (slot = 0; slot < menus.size() && menus[slot].window != 0; ++slot) {
  }
  if (slot >= 0x0FFF) return 0;
  if (slot == menus.size()) menus.emplace_back();
  menus[slot].window = window;
  menus[slot].items = DefaultItems(window);
  return HandleOf(slot);
}

static BOOL EnableMenuItemUntraced(HMENU menu, UINT id, UINT flags) {
  using namespace platform::user;
  Menu* m = FromHandle(menu);
  if (!m) return -1;
  Item* target = nullptr;
  if (flags & MF_BYPOSITION) {
    if (id < m->items.size()) target = &m->items[id];
  } else {
    // Separators all have id 0, so by command they are never matched; only MF_BYPOSITION reaches
    // them.
    for (Item& item : m->items)
      if (item.id == id && id != 0) target = &item;
  }
  if (!target) return -1;
  const UINT previous = target->state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together and any others kept, so flags without either bit enable the
  // item. The result is the old pair, 0 if it was enabled, while -1 means no such menu or item.
  target->state = (target->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  DOZAR_TRACE(t, "EnableMenuItem", menu, id, flags);
  return t(EnableMenuItemUntraced(menu, id, flags));
}
