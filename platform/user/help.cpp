// The help engine's stand-in: WinHelp shows our own help page for the screen-saver
// password in a window of its own, and HELP_QUIT closes it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/kernel/fault.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_control.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

// Both the name the window class is registered under and the mark IsHelpWindow looks for, so the
// two uses must stay the same string.
constexpr const char* kHelpClass = "DozarHelp";
constexpr DWORD kPasswordContext = 9000;
constexpr int kTextId = 100;

// CP932: "Windows ヘルプ", "閉じる"
constexpr const char* kTitle = "Windows \x83w\x83\x8B\x83v";
constexpr const char* kClose = "\x95\xC2\x82\xB6\x82\xE9";

// スクリーン セーバーのパスワード / パスワードを設定するには / ... (four short paragraphs)
constexpr const char* kPasswordHelp =
    "\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xCC\x83p\x83X\x83\x8F\x81[\x83h"
    "\x0A\x0A"
    "\x81\x9C\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x90\xDD\x92\xE8\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x0A"
    "[\x83p\x83X\x83\x8F\x81[\x83h\x82\xC9\x82\xE6\x82\xE9\x83v\x83\x8D\x83" "e\x83N\x83g] \x82\xF0"
    "\x83I\x83\x93\x82\xC9\x82\xB5\x82\xC4\x82\xA9\x82\xE7 [\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x82\xCC"
    "\x90\xDD\x92\xE8] \x82\xF0\x91I\x82\xD1\x81" "A[\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81["
    "\x83h] \x82\xC6 [\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h\x82\xCC\x8D\xC4\x93\xFC"
    "\x97\xCD] \x82\xC9\x93\xAF\x82\xB6\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5"
    "\x82\xC4 OK \x82\xF0\x89\x9F\x82\xB5\x82\xDC\x82\xB7\x81" "B\x0A\x0A"
    "\x81\x9C\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x95\xCF\x8DX\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x0A"
    "[\x8C\xC3\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h] \x82\xC9\x8D\xA1\x82\xCC\x83p\x83X\x83\x8F\x81["
    "\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x81" "A\x90V\x82\xB5\x82\xA2\x83p"
    "\x83X\x83\x8F\x81[\x83h\x82\xF0\x82Q\x89\xF1\x93\xFC\x97\xCD\x82\xB5\x82\xC4 OK \x82\xF0\x89\x9F"
    "\x82\xB5\x82\xDC\x82\xB7\x81" "B\x0A\x0A"
    "\x81\x9C\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x89\xF0\x8F\x9C\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x0A"
    "[\x8C\xC3\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h] \x82\xC9\x8D\xA1\x82\xCC\x83p\x83X\x83\x8F\x81["
    "\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x81" "A\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h"
    "\x82\xCC\x97\x93\x82\xF0\x82Q\x82\xC2\x82\xC6\x82\xE0\x8B\xF3\x82\xC9\x82\xB5\x82\xBD\x82\xDC"
    "\x82\xDC OK \x82\xF0\x89\x9F\x82\xB5\x82\xDC\x82\xB7\x81" "B\x0A\x0A"
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xCD 20 \x95\xB6\x8E\x9A\x82\xDC\x82\xC5\x93\xFC\x97\xCD\x82"
    "\xC5\x82\xAB\x82\xDC\x82\xB7\x81" "B\x91\xE5\x95\xB6\x8E\x9A\x82\xC6\x8F\xAC\x95\xB6\x8E\x9A"
    "\x82\xCD\x8B\xE6\x95\xCA\x82\xB3\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B";

// The one open help window, or 0. OpenHelpWindow sets it once the window is complete; WM_DESTROY
// and HELP_QUIT clear it.
HWND helpWindow = 0;

// A stored handle counts only while it still finds a window and that window has the help class, so
// a stale value is not taken for an open page.
bool IsHelpWindow(HWND h) {
  Window* w = FindWindow(h);
  return w && SameClassName(w->className, kHelpClass);
}

// The help file is matched by its name alone, whatever folder and letter case.
bool IsOurHelpFile(LPCSTR file) {
  if (!file) return false;
  const char* base = file;
  // Each separator moves base on, so the part after the last one remains: "C:\WINDOWS\CONTROL.HLP"
  // leaves "CONTROL.HLP". A name with no separator is compared whole.
  for (const char* p = file; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  // Must be written in lower case, as only the caller's name is folded before the comparison.
  const char* expected = "control.hlp";
  // Equal lengths keep base[i] inside the string in the loop below and rule out longer names such
  // as "control.hlp.bak".
  if (std::strlen(base) != std::strlen(expected)) return false;
  for (std::size_t i = 0; expected[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(base[i])) != expected[i]) return false;
  return true;
}

// The help window is no dialog, so no dialog manager turns Enter and Esc on its only
// button, 閉じる (focused, with the default look), into its command: the button does.
WNDPROC buttonProc = nullptr;

LRESULT CALLBACK CloseButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    // Posted, not sent: the command destroys the help window and this button with it, so the key
    // message is finished first. It carries the same id and notification as a click.
    PostMessage(GetParent(hwnd), WM_COMMAND, IDCANCEL, MAKELPARAM(hwnd, BN_CLICKED));
    return 0;
  }
  // SetWindowLong puts this procedure in place before its result reaches buttonProc, so on the
  // first opening a message can arrive while buttonProc is still null.
  return buttonProc ? CallWindowProc(buttonProc, hwnd, msg, wParam, lParam)
                    : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (wParam == IDCANCEL) DestroyWindow(hwnd);
      return 0;
    case WM_SETFOCUS:
      // Passes the focus on to the button, since Enter and Esc are handled in CloseButtonProc and
      // not here.
      if (HWND button = GetDlgItem(hwnd, IDCANCEL)) SetFocus(button);
      return 0;
    case WM_DESTROY:
      // A window destroyed after a failed opening was never stored, so the handle is compared
      // before it is cleared.
      if (helpWindow == hwnd) helpWindow = 0;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Returns the window already open, or builds a new one; 0 when the window or one of its children
// can't be created.
HWND OpenHelpWindow() {
  if (helpWindow && IsHelpWindow(helpWindow)) return helpWindow;
  RegisterDialogClasses();
  WNDCLASS wc{};
  wc.lpfnWndProc = HelpProc;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kHelpClass;
  RegisterBuiltinClass(wc);

  constexpr int clientW = 480, clientH = 400;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  const int frame = GetSystemMetrics(SM_CXBORDER);
  // The outer size is worked out from the wanted client area: with a border of 1 and a caption of
  // 20, 480 by 400 becomes 482 by 422.
  const int width = clientW + 2 * frame;
  const int height = clientH + 2 * frame + GetSystemMetrics(SM_CYCAPTION);
  // Centred across and a third down; on a smaller screen its top-left corner stays on it.
  const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  // With that size on a 640 by 480 screen, x is 79 and y is 19. On a 320-wide screen x would be
  // -81 and becomes 0.
  const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 3);
  const HWND h = CreateWindowEx(0, kHelpClass, kTitle, style, x, y, width, height, 0, 0, 0, nullptr);
  if (!h) return 0;
  RECT client{};
  GetClientRect(h, &client);
  // In a 480 by 400 client area the text covers 448 by 336 from (16, 12) and ends at 348, 12 above
  // the button's top at 360.
  const HWND text = CreateWindowEx(0, "STATIC", kPasswordHelp, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                   16, 12, client.right - 32, client.bottom - 12 - 52, h,
                                   static_cast<HMENU>(kTextId), 0, nullptr);
  const HWND button = CreateWindowEx(0, "BUTTON", kClose,
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                     (client.right - 80) / 2, client.bottom - 40, 80, 28, h,
                                     static_cast<HMENU>(IDCANCEL), 0, nullptr);
  // Destroying the parent also takes the child that was created; helpWindow is still unset, so the
  // next call starts afresh.
  if (!text || !button) {
    DestroyWindow(h);
    return 0;
  }
  buttonProc = LongToProcedure(
      SetWindowLong(button, GWL_WNDPROC, ProcedureToLong(CloseButtonProc)));
  helpWindow = h;
  ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

}  // namespace

HWND HelpWindowForTests() { return IsHelpWindow(helpWindow) ? helpWindow : 0; }

}  // namespace platform::user

using namespace platform::user;

static BOOL WinHelpUntraced(HWND, LPCSTR helpFile, UINT command, DWORD data) {
  if (platform::fault::ShouldFail(platform::fault::Call::WinHelp)) return FALSE;
  // Handled before the file name and data are looked at, so closing needs neither, and it succeeds
  // even when no help window is open.
  if (command == HELP_QUIT) {
    if (helpWindow && IsHelpWindow(helpWindow)) DestroyWindow(helpWindow);
    helpWindow = 0;
    return TRUE;
  }
  if (!IsOurHelpFile(helpFile)) return FALSE;
  // The context number matters for HELP_CONTEXT alone; HELP_CONTENTS opens the same page whatever
  // data holds.
  if (command == HELP_CONTEXT && data != kPasswordContext) return FALSE;
  if (command != HELP_CONTEXT && command != HELP_CONTENTS) return FALSE;
  const HWND h = OpenHelpWindow();
  if (!h) return FALSE;
  // Also done for a page that was already open, so asking again brings it back to the user.
  SetActiveWindow(h);
  return TRUE;
}

// The caller's window is only traced: the help window is created without a parent or owner.
BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data) {
  DOZAR_TRACE(t, "WinHelp", window, platform::trace::Text{helpFile}, command, data);
  return t(WinHelpUntraced(window, helpFile, command, data));
}
