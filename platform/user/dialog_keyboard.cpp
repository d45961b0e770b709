// Keyboard navigation in dialogs: Tab and Shift+Tab over tab stops, arrows inside a
// group, Enter for the default button, Esc for Cancel, and the shortcut letters that
// labels mark with 0x1E.
#include <string>
#include <vector>

#include "platform/kernel/cp932.h"
#include "platform/user/button.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_control.h"
#include "platform/user/dialog_paint.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

// Turns keyboard messages aimed at a dialog into focus moves and button commands. IsDialogMessage
// checks that a message belongs to the dialog, offers it to HandleDialogKey, and translates and
// dispatches what that declines. HandleDialogKey asks the focused control through WM_GETDLGCODE
// which keys it keeps, then hands the rest to the Tab, arrow, Enter, Escape and shortcut helpers.
// No state is kept here: a walk takes a fresh control list and reads styles and enabled state from
// the windows.
DWORD StyleOf(HWND w) { return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)); }

bool Usable(HWND c) { return IsWindow(c) && IsWindowVisible(c) && IsWindowEnabled(c); }

// With a message, its key goes in wParam and a pointer to it in lParam, so a control can answer
// for that one key. A null control yields 0, which claims no keys.
UINT DlgCode(HWND c, const MSG* msg = nullptr) {
  if (!c) return 0;
  return static_cast<UINT>(SendMessage(c, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                       msg ? PtrToLParam(msg) : 0));
}

bool IsPush(HWND c) {
  const int t = ButtonType(c);
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Sends the command of a button (or of an id without a button, as IDOK may be).
void Command(HWND dialog, int id) {
  const HWND c = GetDlgItem(dialog, id);
  // A missing control is no error: the command still goes out, with a zero handle. Only an
  // existing, disabled one turns it into a beep.
  if (c && !IsWindowEnabled(c)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(c, BN_CLICKED));
}

void Enter(HWND dialog, HWND focus) {
  // A focused, enabled push button wins over the dialog's default; with the focus elsewhere the
  // default id is used.
  if (focus && IsPush(focus) && IsWindowEnabled(focus)) {
    Command(dialog, static_cast<std::int16_t>(GetDlgCtrlID(focus)));
    return;
  }
  Command(dialog, DefaultId(dialog));
}

void Escape(HWND dialog) {
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
}

// The next control of the focus's group that can take the focus: radio buttons move
// among the radio buttons, other controls skip labels and group boxes.
HWND NextInGroup(HWND focus, bool previous) {
  const WindowList group = ControlGroup(focus);
  const bool radio = (DlgCode(focus) & DLGC_RADIOBUTTON) != 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < group.size(); ++i)
    if (group[i] == focus) at = i;
  const std::size_t n = group.size();
  for (std::size_t step = 1; step < n; ++step) {
    // Walks the group as a ring and stops before reaching the focus again. With n = 4 and at = 0,
    // going back gives 3, 2, 1; adding n first keeps the unsigned index from wrapping below zero.
    const HWND c = group[(previous ? at + n - step : at + step) % n];
    if (!Usable(c)) continue;
    const UINT code = DlgCode(c);
    if (radio ? (code & DLGC_RADIOBUTTON) != 0 : (code & DLGC_STATIC) == 0) return c;
  }
  return 0;
}

void Arrow(HWND dialog, HWND focus, bool previous) {
  if (!focus) return;
  const HWND next = NextInGroup(focus, previous);
  if (!next) return;
  // The focus change and the WM_GETDLGCODE query both run handlers that may destroy the control,
  // so IsWindow is tested last, just before the click.
  FocusDialogControl(dialog, next);
  // Moving onto a radio button chooses it.
  if ((DlgCode(next) & DLGC_RADIOBUTTON) && IsWindow(next)) ClickButton(next);
}

bool SameLetter(unsigned char a, unsigned char b) {
  return kernel::FoldAsciiUpper(static_cast<char>(a)) == kernel::FoldAsciiUpper(static_cast<char>(b));
}

// The control whose label marks the letter; 0 when none.
HWND ShortcutTarget(HWND dialog, unsigned char letter) {
  if (letter <= ' ') return 0;
  for (HWND c : DialogControls(dialog)) {
    Window* w = FindWindow(c);
    if (!w || !IsWindowVisible(c)) continue;
    unsigned char latin = 0, kana = 0;
    paint::Shortcuts(w->text, latin, kana);
    // The kana byte must match exactly. The first visible match in tab order wins, even a disabled
    // one, whose letter Shortcut then swallows.
    if ((latin && SameLetter(latin, letter)) || (kana && kana == letter)) return c;
  }
  return 0;
}

bool Shortcut(HWND dialog, unsigned char letter) {
  const HWND target = ShortcutTarget(dialog, letter);
  if (!target) return false;
  if (!IsWindowEnabled(target)) return true;  // a greyed label's letter does nothing
  const UINT code = DlgCode(target);
  if ((code & DLGC_STATIC) && ButtonType(target) != BS_GROUPBOX) {
    // A label hands its letter to the control after it.
    const WindowList all = DialogControls(dialog);
    // The scan skips further labels up to the first usable tab stop and does not wrap round. If
    // none follows, the letter still counts as used.
    bool after = false;
    for (HWND c : all) {
      if (c == target) {
        after = true;
        continue;
      }
      if (!after) continue;
      if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) {
        FocusDialogControl(dialog, c);
        break;
      }
    }
    return true;
  }
  // What still answers DLGC_STATIC here is a group box: its letter is taken but moves nothing.
  if (code & DLGC_STATIC) return true;
  FocusDialogControl(dialog, target);
  if ((code & DLGC_BUTTON) && IsWindow(target)) ClickButton(target);
  return true;
}

}  // namespace

HWND NextTabStop(HWND dialog, HWND from, bool previous) {
  const WindowList all = DialogControls(dialog);
  const std::size_t n = all.size();
  if (n == 0) return 0;
  // The value n means that from is not in the list, as when it is 0. The search then starts at the
  // first control, or at the last one when going back.
  std::size_t at = n;
  for (std::size_t i = 0; i < n; ++i)
    if (all[i] == from) at = i;
  // Takes n steps, so from itself is tried last and a lone tab stop finds itself. With n = 3 and
  // at = 0, forward visits 1, 2, 0 and backward 2, 1, 0.
  for (std::size_t step = 0; step < n; ++step) {
    std::size_t i;
    if (at == n)
      i = previous ? n - 1 - step : step;
    else
      i = previous ? (at + n - 1 - step) % n : (at + 1 + step) % n;
    const HWND c = all[i];
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  return 0;
}

bool HandleDialogKey(HWND dialog, const MSG& msg) {
  const HWND focus = GetFocus();
  // A focus outside the dialog counts as none: no key is claimed and Tab starts from an end of the
  // list.
  const HWND inside = (focus && IsChild(dialog, focus)) ? focus : 0;
  const UINT code = inside ? DlgCode(inside, &msg) : 0;
  switch (msg.message) {
    case WM_KEYDOWN:
      if (code & DLGC_WANTALLKEYS) return false;
      switch (msg.wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) return false;
          if (HWND next = NextTabStop(dialog, inside, GetKeyState(VK_SHIFT) < 0))
            FocusDialogControl(dialog, next);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) return false;
          Arrow(dialog, inside, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
          return true;
        case VK_RETURN:
          Enter(dialog, inside);
          return true;
        case VK_ESCAPE:
          Escape(dialog);
          return true;
        default:
          return false;
      }
    case WM_CHAR:
      // A letter is a shortcut only where the focus control does not want characters.
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return false;
      if (msg.wParam == VK_TAB || msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)
        return true;  // handled on the key-down
      return Shortcut(dialog, static_cast<unsigned char>(msg.wParam & 0xFF));
    // Skips the DLGC_WANTCHARS test, so Alt with a letter reaches a shortcut even while an edit
    // field has the focus.
    case WM_SYSCHAR:
      return Shortcut(dialog, static_cast<unsigned char>(msg.wParam & 0xFF));
    default:
      return false;
  }
}

}  // namespace platform::user

using namespace platform::user;

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (HandleDialogKey(dialog, *msg)) return TRUE;
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return 0;
  if (control && !IsChild(dialog, control)) control = 0;
  return NextTabStop(dialog, control, previous != 0);
}

// Unlike the arrow keys' walk, this one does not skip labels or look for radio buttons. It returns
// the control itself when no other in the group is visible and enabled.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog) || !control || !IsChild(dialog, control)) return 0;
  const WindowList group = ControlGroup(control);
  std::size_t at = 0;
  for (std::size_t i = 0; i < group.size(); ++i)
    if (group[i] == control) at = i;
  const std::size_t n = group.size();
  for (std::size_t step = 1; step < n; ++step) {
    const HWND c = group[(previous ? at + n - step : at + step) % n];
    if (IsWindowVisible(c) && IsWindowEnabled(c)) return c;
  }
  return control;
}
