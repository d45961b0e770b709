/*
 * Decides whether the saver may close by asking for the password in a modal prompt.
 * VerifyPasswordToClose opens DLGGETPASSWORD if protection is on; its OK button leads to
 * PromptConfirm, which compares the typed text with the stored form and on a mismatch shows
 * DLGINVALIDPASSWORD before ending the prompt with 0. The two dialogs share flags that tell them
 * when to hold on to the activation and when to let it go.
 */
#include "password/prompt.h"

#include "password/secret.h"
#include "password/store.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"

PasswordPromptStateRecord PasswordPromptState = {};

namespace {

void PromptSetUp(HWND dialog) {
  SendDlgItemMessage(dialog, IDC_PROMPT_ICON, STM_SETICON,
                     LoadIcon(0, MAKEINTRESOURCE(IDI_EXCLAMATION)), 0);
  SetWindowText(dialog, SaverName);
  RECT r;
  GetWindowRect(dialog, &r);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  // Centres the dialog: 200 pixels wide on a 640 pixel screen gives x = 320 - 100 = 220.
  int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
  int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
  MoveWindow(dialog, x, y, width, height, FALSE);
  // Posted, so the limit lands once the dialog's own loop runs.
  PostMessage(GetDlgItem(dialog, IDC_PASSWORD_EDIT), EM_LIMITTEXT, PASSWORD_MAX_LENGTH, 0);
  ShowWindow(dialog, SW_SHOWNORMAL);
  // Greys Close in this window's own copy of the system menu; the paths that end the prompt with 0
  // reset that menu first.
  EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE,
                 MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
}

void PromptImeSwitch(WORD notification) {
  if (notification == EN_SETFOCUS) {
    PasswordPromptState.imeWasOn = static_cast<WORD>(WINNLSEnableIME(0, FALSE));
  } else if (notification == EN_KILLFOCUS) {
    if (PasswordPromptState.imeWasOn) WINNLSEnableIME(0, TRUE);
  }
}

// A wrong password gets no second try here: the prompt ends with 0 after the box, and the caller
// must open it anew.
BOOL PromptConfirm(HWND dialog, HINSTANCE instance) {
  char typed[PASSWORD_BUFFER] = {};
  char stored[PASSWORD_BUFFER] = {};
  GetDlgItemText(dialog, IDC_PASSWORD_EDIT, typed, PASSWORD_BUFFER);
  ReadStoredPassword(stored);
  PreparePassword(typed);
  bool match = lstrcmpi(stored, typed) == 0;
  WipeSecret(typed, sizeof typed);
  WipeSecret(stored, sizeof stored);
  if (match) {
    EndDialog(dialog, 1);
    return 1;
  }
  // Set before the box opens, because opening it takes the activation from the prompt, which
  // otherwise swallows that message. Cleared even if no thunk could be made.
  PasswordPromptState.wrongBoxUp = 1;
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(&DLGINVALIDPASSWORD), instance);
  if (thunk) {
    DialogBox(instance, MAKEINTRESOURCE(IDD_INVALIDPASSWORD), dialog, thunk);
    FreeProcInstance(thunk);
  }
  PasswordPromptState.wrongBoxUp = 0;
  GetSystemMenu(dialog, TRUE);
  EndDialog(dialog, 0);
  return 0;
}

}  // namespace

WORD VerifyPasswordToClose(HWND window) {
  // Read from the file every time: the configuration may have changed meanwhile.
  if (GetPrivateProfileInt(SaverSection, SharedStrings.pwProtectedKey, 0,
                           SharedStrings.profileFile) == 0)
    return 1;
  HINSTANCE instance = GetWindowWord(window, GWW_HINSTANCE);
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(&DLGGETPASSWORD), instance);
  if (!thunk) return 0;
  int result = DialogBox(instance, MAKEINTRESOURCE(IDD_GETPASSWORD), window, thunk);
  FreeProcInstance(thunk);
  // Only 1 lets the saver close. DialogBox gives -1 when it fails, so a plain nonzero test would
  // take a failure for a correct password.
  return result == 1 ? 1 : 0;
}

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HINSTANCE instance = GetWindowWord(dialog, GWW_HINSTANCE);
  switch (message) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      // A zero wParam means activation is being lost; returning 1 claims the message, so the
      // default handling does not run.
      return (wParam == 0 && PasswordPromptState.wrongBoxUp == 0) ? 1 : 0;
    case WM_INITDIALOG:
      PromptSetUp(dialog);
      return 1;
    case WM_COMMAND:
      if (wParam == IDC_PASSWORD_EDIT) {
        PromptImeSwitch(HIWORD(static_cast<DWORD>(lParam)));
        return 0;
      }
      if (wParam == IDOK) return PromptConfirm(dialog, instance);
      if (wParam == IDCANCEL) {
        GetSystemMenu(dialog, TRUE);
        EndDialog(dialog, 0);
      }
      return 0;
    case WM_SYSCOMMAND:
      // Whole 16-bit values: the low four bits are not masked off.
      if (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW)
        return PasswordPromptState.wrongBoxUp == 0 ? static_cast<BOOL>(dialog) : 0;
      if (wParam == SC_CLOSE || wParam == SC_TASKLIST || wParam == SC_HOTKEY) return 1;
      return 0;
    default:
      return 0;
  }
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_NCACTIVATE:
      return (wParam == 0 && PasswordPromptState.wrongBoxEnded == 0) ? 1 : 0;
    case WM_INITDIALOG:
      // The flag is global and still 1 from the last box, so it must be reset at each opening.
      PasswordPromptState.wrongBoxEnded = 0;
      SendDlgItemMessage(dialog, IDC_INVALID_ICON, STM_SETICON,
                         LoadIcon(0, MAKEINTRESOURCE(IDI_HAND)), 0);
      ShowWindow(dialog, SW_SHOWNORMAL);
      SetWindowText(dialog, SaverName);
      return 1;
    case WM_COMMAND:
      // Any command closes the box. The flag goes up before EndDialog, so that the closing box no
      // longer holds back its loss of activation.
      PasswordPromptState.wrongBoxEnded = 1;
      EndDialog(dialog, 1);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW) return static_cast<BOOL>(dialog);
      if (wParam == SC_TASKLIST || wParam == SC_HOTKEY) return 1;
      return 0;
    default:
      return 0;
  }
}
