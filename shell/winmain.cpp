/*
 * Chooses from the command line between running the saver window's message loop and showing the
 * modal configuration dialog. WinMain first stores the instance, registers for pen input and
 * installs the F1 hook, so that a dialog opened later already has its help message. Whichever mode
 * ran, control comes back to WinMain, which undoes the pen registration and the hook before it
 * returns the exit code.
 */
#include "shell/winmain.h"

#include <cstdint>
#include <initializer_list>

#include "resources/ids.h"
#include "shell/globals.h"
#include "slideshow/configure.h"
#include "slideshow/screensaver.h"

HelpHookRecord HelpHook = {};

namespace {

using RegisterPenAppProc = void (*)(WORD flags, BOOL registerApp);

constexpr char SAVER_CLASS[] = "WindowsScreenSaverClass";
constexpr UINT SAVER_CLASS_STYLE = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;

// Held for the whole run, so that exit can undo the registration.
RegisterPenAppProc PenRegister = nullptr;

enum class Mode { Saver, ConfigureOwned, ConfigureAlone };

// The whole text must match, ignoring case: "/S" gives Saver, while a null or empty line, or "/s"
// with anything after it, gives ConfigureAlone.
Mode ModeOf(LPCSTR commandLine) {
  LPCSTR text = commandLine ? commandLine : "";
  for (LPCSTR literal : {"/s", "-s", "s"})
    if (lstrcmpi(text, literal) == 0) return Mode::Saver;
  for (LPCSTR literal : {"/c", "-c", "c"})
    if (lstrcmpi(text, literal) == 0) return Mode::ConfigureOwned;
  return Mode::ConfigureAlone;
}

int RunSaver(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
  if (!CreateSaverWindow(hInstance, hPrevInstance)) return 0;
  MSG msg;
  // WM_QUIT ends the loop. SaverBaseProc posts it on WM_DESTROY, and its wParam becomes the exit
  // code.
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<std::int16_t>(msg.wParam);
}

}  // namespace

WORD PrepareConfigureDialog(HINSTANCE /*hInstance*/) { return 1; }

WORD CreateSaverWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
  if (hPrevInstance) return 0;  // one saver at a time; the running copy stays as it is
  WNDCLASS wc = {};
  wc.style = SAVER_CLASS_STYLE;
  wc.lpfnWndProc = &SCREENSAVERPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_SAVER));
  // With a null class cursor, DefWindowProc has none to put back after SaverBaseProc hides it on
  // WM_SETCURSOR.
  wc.hCursor = 0;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = SAVER_CLASS;
  if (!RegisterClass(&wc)) return 0;
  // SaverWindow is assigned only when this call returns, so it is still null while SCREENSAVERPROC
  // handles WM_CREATE. A -1 from there makes the result null and the saver ends.
  SaverWindow = CreateWindowEx(WS_EX_TOPMOST, SAVER_CLASS, "", WS_POPUP | WS_VISIBLE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0,
                               0, hInstance, nullptr);
  return SaverWindow ? 1 : 0;
}

// Returns 1 once the thunk exists, whatever the user chose in the dialog; 0 means that no thunk
// could be made.
WORD RunConfigureDialog(HINSTANCE hInstance, WORD withOwner) {
  FARPROC thunk =
      MakeProcInstance(reinterpret_cast<FARPROC>(&SCREENSAVERCONFIGUREDIALOG), hInstance);
  if (!thunk) return 0;
  HWND owner = withOwner ? GetActiveWindow() : 0;
  if (PrepareConfigureDialog(hInstance)) {
    SaverWindow = 0;
    DialogBox(hInstance, MAKEINTRESOURCE(IDD_CONFIGURE), owner, thunk);
  }
  // DialogBox returns only after the dialog has closed, so nothing calls through the thunk any
  // more.
  FreeProcInstance(thunk);
  return 1;
}

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPMSG msg) {
  if (code < 0) return DefHookProc(code, wParam, msg, &HelpHook.chain);
  if (code > 0) return 0;  // menus and other loops keep their own handling
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && msg->hwnd) {
    // Up the parent chain to the first window that is not a child: the dialog.
    HWND target = msg->hwnd;
    while (static_cast<DWORD>(GetWindowLong(target, GWL_STYLE)) & WS_CHILD) {
      HWND parent = GetWindowWord(target, GWW_HWNDPARENT);
      // A child without a parent ends the climb here, so target is never null.
      if (!parent) break;
      target = parent;
    }
    // Posted rather than sent, so the hook returns before SCREENSAVERCONFIGUREDIALOG answers with
    // a modal box.
    PostMessage(target, HelpMessage, 0, 0);
    return 1;  // consumed: the focused control never sees F1
  }
  return DefHookProc(code, wParam, msg, &HelpHook.chain);
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR commandLine,
            int /*showCommand*/) {
  SaverInstance = hInstance;

  PenRegister = nullptr;
  // SM_PENWINDOWS gives the handle of the pen library, or 0 where there is none, so its function
  // is looked up at run time.
  if (auto pen = static_cast<HMODULE>(GetSystemMetrics(SM_PENWINDOWS))) {
    PenRegister = reinterpret_cast<RegisterPenAppProc>(GetProcAddress(pen, "RegisterPenApp"));
    if (PenRegister) PenRegister(1, 1);
  }

  LoadString(SaverInstance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
  // The section name doubles as the message name, so it must be loaded first. On 0 no hook is
  // installed.
  HelpMessage = RegisterWindowMessage(SaverSection);
  HelpHook = {};
  if (HelpMessage) {
    HelpHook.thunk = MakeProcInstance(
        reinterpret_cast<FARPROC>(&HELPMESSAGEFILTERHOOKFUNCTION), SaverInstance);
    if (HelpHook.thunk)
      HelpHook.chain =
          SetWindowsHook(WH_MSGFILTER, reinterpret_cast<HOOKPROC>(HelpHook.thunk));
  }

  int exitCode;
  switch (ModeOf(commandLine)) {
    case Mode::Saver:
      exitCode = RunSaver(hInstance, hPrevInstance);
      break;
    case Mode::ConfigureOwned:
      exitCode = RunConfigureDialog(hInstance, 1);
      break;
    default:
      exitCode = RunConfigureDialog(hInstance, 0);
      break;
  }

  if (PenRegister) PenRegister(1, 0);
  // A hook whose thunk could not be made was never installed: nothing to remove.
  if (HelpMessage && HelpHook.thunk) {
    // Unhook before freeing, or a message could still reach the released thunk.
    UnhookWindowsHook(WH_MSGFILTER, reinterpret_cast<HOOKPROC>(HelpHook.thunk));
    FreeProcInstance(HelpHook.thunk);
  }
  HelpHook = {};
  return exitCode;
}
