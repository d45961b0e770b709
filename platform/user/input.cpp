// Input: driver events become mouse and key messages for the window under the
// cursor or the focus window; the key state, double clicks and the cursor.
#include "platform/user/input.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/kernel/kernel.h"
#include "platform/user/activation.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

// TranslateEvent takes one driver event, updates the cursor or the key table first, and then
// builds messages from that new state onto the caller's list. Mouse messages go to the capture
// window, or else to the window under the cursor. Key presses and releases go to the focus window,
// or else to the active one. The mouse path also sends messages directly and may activate a
// window, so window procedures can run before anything is appended. The cursor, key table, last
// press and hovered window are shared by the API functions below, and ResetInput restores their
// starting values.
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

POINT cursor{-1, -1};  // placed at the screen's centre on first use
HCURSOR cursorShape = 1;  // the arrow
int showCount = 0;
// The visibility last passed to the driver. It starts true to agree with a nonzero shape and a
// count of 0, so the driver hears only of changes.
bool shownLast = true;
std::array<std::uint8_t, 256> keys{};  // 0x80 down, 0x01 toggled
// The last window found under the cursor. A captured mouse message leaves it alone.
HWND underCursor = 0;

struct LastPress {
  int button = -1;
  DWORD time = 0;
  POINT pt{};
  HWND window = 0;
} lastPress;

DWORD Now() { return timeGetTime(); }

void ScreenSize(int& w, int& h) {
  w = GetSystemMetrics(SM_CXSCREEN);
  h = GetSystemMetrics(SM_CYSCREEN);
}

void EnsureCursor() {
  if (cursor.x >= 0) return;
  int w = 0, h = 0;
  ScreenSize(w, h);
  cursor = POINT{static_cast<std::int16_t>(w / 2), static_cast<std::int16_t>(h / 2)};
  if (const auto* d = driver::CurrentOrNull()) d->setCursorPos(cursor.x, cursor.y);
}

// The inner max keeps the upper bound at 0 if the screen size is 0, because std::clamp needs
// ordered bounds. With a width of 640, an x of 700 becomes 639.
POINT ClampToScreen(int x, int y) {
  int w = 0, h = 0;
  ScreenSize(w, h);
  return POINT{static_cast<std::int16_t>(std::clamp(x, 0, std::max(0, w - 1))),
               static_cast<std::int16_t>(std::clamp(y, 0, std::max(0, h - 1)))};
}

void UpdateCursorVisibility() {
  bool shown = cursorShape != 0 && showCount >= 0;
  if (shown == shownLast) return;
  shownLast = shown;
  if (const auto* d = driver::CurrentOrNull()) d->showCursor(shown);
}

bool KeyDown(int vk) { return (keys[static_cast<std::size_t>(vk & 0xFF)] & 0x80) != 0; }

// The flags come from the key table, so a button's bit must be updated first: a press then carries
// its own flag and a release does not.
WORD MouseKeyFlags() {
  WORD f = 0;
  if (KeyDown(VK_LBUTTON)) f |= MK_LBUTTON;
  if (KeyDown(VK_RBUTTON)) f |= MK_RBUTTON;
  if (KeyDown(VK_MBUTTON)) f |= MK_MBUTTON;
  if (KeyDown(VK_SHIFT)) f |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

WORD ButtonVk(int button) {
  switch (button) {
    case driver::ButtonRight: return VK_RBUTTON;
    case driver::ButtonMiddle: return VK_MBUTTON;
    default: return VK_LBUTTON;
  }
}

// Each button's down, up and double-click numbers are consecutive: 0x201, 0x202 and 0x203 for the
// left one.
UINT ButtonMessage(int button, bool down, bool dbl) {
  UINT base = button == driver::ButtonRight    ? WM_RBUTTONDOWN
              : button == driver::ButtonMiddle ? WM_MBUTTONDOWN
                                               : WM_LBUTTONDOWN;
  if (!down) return base + 1;
  return dbl ? base + 2 : base;
}

MSG Make(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return MSG{h, m, wp, lp, Now(), cursor};
}

void MouseMessage(UINT clientMessage, bool isPress, int button, Fifo<MSG>& out) {
  HWND target = GetCapture();
  int hit = HTCLIENT;
  // With a capture there is no hit test, so hit stays HTCLIENT and the window gets client messages
  // even for points outside it.
  if (target == 0) {
    target = WindowFromPoint(cursor);
    underCursor = target;
    if (target == 0) return;  // over the bare desktop
    hit = static_cast<std::int16_t>(
        SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)));
    // The hit test ran a window procedure, which may have destroyed the window. The same check
    // follows the other calls that can do this.
    if (FindWindow(target) == nullptr) return;
  }
  // A disabled window gets nothing: the click is eaten.
  if (!IsEnabledInTree(target)) return;
  bool dbl = false;
  if (isPress) {
    const Window* w = FindWindow(target);
    // Outside the client area a double click needs no CS_DBLCLKS.
    bool wantsDouble = hit != HTCLIENT || (w && (w->classStyle & CS_DBLCLKS));
    DWORD now = Now();
    // The unsigned subtraction survives a wrap of the timer: from 0xFFFFFFF0 to 0x10 is 32 ms.
    // Both the time and the distance limits are inclusive.
    if (wantsDouble && lastPress.button == button && lastPress.window == target &&
        now - lastPress.time <= kDoubleClickMs &&
        std::abs(cursor.x - lastPress.pt.x) <= kDoubleClickDistance &&
        std::abs(cursor.y - lastPress.pt.y) <= kDoubleClickDistance) {
      dbl = true;
      lastPress = LastPress{};  // a third press starts afresh
    } else {
      lastPress = LastPress{button, now, cursor, target};
    }
    clientMessage = ButtonMessage(button, true, dbl);
  }
  SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), clientMessage));
  if (FindWindow(target) == nullptr) return;
  if (isPress) {
    HWND top = TopLevelOf(target);
    if (top != GetActiveWindow()) ActivateWindow(top, false, WA_CLICKACTIVE);
    if (FindWindow(target) == nullptr) return;
  }
  if (hit == HTCLIENT) {
    POINT p = cursor;
    ScreenToClient(target, &p);
    out.push_back(Make(target, clientMessage, MouseKeyFlags(),
                       MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
  } else {
    // Non-client mouse messages keep the order of the client ones, so a fixed shift converts them:
    // 0x201 - 0x200 + 0xA0 is 0xA1, WM_NCLBUTTONDOWN. These carry the hit code and screen
    // coordinates.
    UINT nc = clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    out.push_back(Make(target, nc, static_cast<WPARAM>(hit),
                       MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y))));
  }
}

void KeyMessage(const driver::Event& e, bool down, Fifo<MSG>& out) {
  int vk = e.vk & 0xFF;
  // Read this before the table changes: it keeps auto-repeat from flipping the toggle bit and sets
  // the previous-state bit below.
  bool wasDown = KeyDown(vk);
  if (down) {
    if (!wasDown) keys[static_cast<std::size_t>(vk)] ^= 0x01;
    keys[static_cast<std::size_t>(vk)] |= 0x80;
  } else {
    keys[static_cast<std::size_t>(vk)] &= static_cast<std::uint8_t>(~0x80);
  }
  // The test of vk itself matters when Alt is released, since its down bit has just been cleared.
  // A first F4 press with Alt held gives lp 0x20000001, and its release 0xE0000001.
  bool alt = vk == VK_MENU || KeyDown(VK_MENU) || (e.mods & driver::ModAlt);
  DWORD lp = 1;  // repeat count
  if (alt) lp |= 1u << 29;
  if (down ? (wasDown || e.repeat) : true) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  HWND target = GetFocus();
  bool sys = alt || vk == VK_F10;
  if (target == 0) {
    target = GetActiveWindow();
    sys = true;  // no focus: the active window gets system keys
  }
  if (target == 0 || !IsEnabledInTree(target)) return;
  UINT m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  out.push_back(Make(target, m, static_cast<WPARAM>(vk), static_cast<LPARAM>(lp)));
}

}  // namespace

void TranslateEvent(const driver::Event& e, bool synthetic, Fifo<MSG>& out) {
  EnsureCursor();
  switch (e.type) {
    case driver::EventType::MouseMove:
      // A synthetic move keeps the current cursor, which may have moved since the event was
      // queued.
      if (!synthetic) cursor = ClampToScreen(e.x, e.y);
      MouseMessage(WM_MOUSEMOVE, false, 0, out);
      break;
    case driver::EventType::ButtonDown:
    case driver::EventType::ButtonUp: {
      // Buttons act where the cursor stands: the driver reports pointer motion as
      // moves, and SetCursorPos may have moved the cursor since.
      bool down = e.type == driver::EventType::ButtonDown;
      WORD vk = ButtonVk(e.button);
      if (down)
        keys[vk] |= 0x80;
      else
        keys[vk] &= static_cast<std::uint8_t>(~0x80);
      // For a press this number is only provisional: MouseMessage picks the final one once it
      // knows about a double click.
      MouseMessage(ButtonMessage(e.button, down, false), down, e.button, out);
      break;
    }
    case driver::EventType::KeyDown: KeyMessage(e, true, out); break;
    case driver::EventType::KeyUp: KeyMessage(e, false, out); break;
    case driver::EventType::Char: {
      HWND target = GetFocus();
      if (target == 0 || !IsEnabledInTree(target)) break;
      // A double-byte character arrives as two WM_CHARs, lead byte first.
      if (e.ch > 0xFF) out.push_back(Make(target, WM_CHAR, static_cast<WPARAM>(e.ch >> 8), 1));
      out.push_back(Make(target, WM_CHAR, static_cast<WPARAM>(e.ch & 0xFF), 1));
      break;
    }
    case driver::EventType::Deactivate: DesktopDeactivate(); break;
    case driver::EventType::Activate: DesktopActivate(); break;
    case driver::EventType::Quit: PostQuitMessage(0); break;
    case driver::EventType::End: kernel::EndProcess(e.code);
  }
}

void CheckWindowUnderCursor() {
  EnsureCursor();
  HWND now = GetCapture() ? GetCapture() : WindowFromPoint(cursor);
  if (now == underCursor) return;
  // Stored before queueing, so a second call with the same window queues no further move.
  underCursor = now;
  if (now != 0) {
    driver::Event e{};
    e.type = driver::EventType::MouseMove;
    e.x = cursor.x;
    e.y = cursor.y;
    QueueEvent(e, true);
  }
}

POINT CursorPosition() {
  EnsureCursor();
  return cursor;
}

bool CursorShown() { return cursorShape != 0 && showCount >= 0; }

void ResetInput() {
  cursor = POINT{-1, -1};
  cursorShape = 1;
  showCount = 0;
  shownLast = true;
  keys.fill(0);
  underCursor = 0;
  lastPress = LastPress{};
}

int KeyStateOf(int vk) {
  std::uint8_t k = keys[static_cast<std::size_t>(vk & 0xFF)];
  // The cast makes a held key negative: 0x81 in the table becomes 0x8001, which is -32767.
  return static_cast<std::int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

}  // namespace platform::user

using namespace platform::user;

int GetKeyState(int vkey) { return KeyStateOf(vkey); }

void GetCursorPos(LPPOINT point) {
  if (point) *point = CursorPosition();
}

void SetCursorPos(int x, int y) {
  EnsureCursor();
  cursor = ClampToScreen(x, y);
  if (const auto* d = platform::driver::CurrentOrNull()) d->setCursorPos(cursor.x, cursor.y);
}

HCURSOR SetCursor(HCURSOR shape) {
  HCURSOR old = cursorShape;
  cursorShape = shape;
  UpdateCursorVisibility();
  return old;
}

int ShowCursor(BOOL show) {
  // The calls nest: after two hides the count is -2, and two shows are needed before the cursor
  // returns.
  showCount += show ? 1 : -1;
  UpdateCursorVisibility();
  return showCount;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // Only the stock shapes exist; the module has no cursor resources.
  if (instance != 0 || !IS_INTRESOURCE(name)) return 0;
  switch (static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name))) {
    case IDC_ARROW: return 1;
    case IDC_IBEAM: return 2;
    case IDC_WAIT: return 3;
    default: return 0;
  }
}
