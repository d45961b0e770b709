/*
 * Runs the dialog that replaces the stored password once the old one has been confirmed. The
 * dialog procedure sends the opening to SetUp, which fills the shared state with control handles
 * and the stored form; the other handlers rely on both, so it must run first. Notices from the
 * edits then decide which controls are usable, and OK leads to Confirm, which checks the texts,
 * saves the new form and ends the dialog. An empty stored form stands for "no password" throughout
 * and switches several of these steps.
 */
#include "password/change_password.h"

#include "password/secret.h"
#include "password/store.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"
#include "shell/save_failed.h"

// SetUp refills the handles and the stored form at each opening; the IME and help fields keep
// their last values.
ChangePasswordStateRecord ChangePasswordState = {};

namespace {

constexpr DWORD HELP_CONTEXT_PASSWORD = 9000;

// Testing the first byte is enough: scrambling leaves no zero byte in a nonempty text, so a real
// password cannot look like none.
bool PasswordStored() { return ChangePasswordState.storedForm[0] != 0; }

void SetUp(HWND dialog) {
  ChangePasswordState.oldEdit = GetDlgItem(dialog, IDC_OLD_EDIT);
  ChangePasswordState.newEdit = GetDlgItem(dialog, IDC_NEW_EDIT);
  ChangePasswordState.retypeEdit = GetDlgItem(dialog, IDC_RETYPE_EDIT);
  ChangePasswordState.okButton = GetDlgItem(dialog, IDOK);
  ChangePasswordState.oldLabel = GetDlgItem(dialog, IDC_OLD_LABEL);
  ChangePasswordState.newLabel = GetDlgItem(dialog, IDC_NEW_LABEL);
  ChangePasswordState.retypeLabel = GetDlgItem(dialog, IDC_RETYPE_LABEL);
  // Limits typing to 20 bytes, which with the terminating zero fills a PASSWORD_BUFFER. Posted
  // messages take effect only once the message loop dispatches them.
  PostMessage(ChangePasswordState.oldEdit, EM_LIMITTEXT, PASSWORD_MAX_LENGTH, 0);
  PostMessage(ChangePasswordState.newEdit, EM_LIMITTEXT, PASSWORD_MAX_LENGTH, 0);
  PostMessage(ChangePasswordState.retypeEdit, EM_LIMITTEXT, PASSWORD_MAX_LENGTH, 0);
  // Must come before the PasswordStored test below, which looks at this buffer.
  ReadStoredPassword(ChangePasswordState.storedForm);
  if (PasswordStored()) {
    // The new password stays out of reach until OldTextRule sees some text in the old edit.
    EnableWindow(ChangePasswordState.newEdit, FALSE);
    EnableWindow(ChangePasswordState.newLabel, FALSE);
    EnableWindow(ChangePasswordState.retypeEdit, FALSE);
    EnableWindow(ChangePasswordState.retypeLabel, FALSE);
    SetFocus(ChangePasswordState.oldEdit);
  } else {
    EnableWindow(ChangePasswordState.oldEdit, FALSE);
    EnableWindow(ChangePasswordState.oldLabel, FALSE);
    // There is nothing to save yet, so Enter means Cancel until NewTextRule finds text and hands
    // the default back to OK.
    SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
    EnableWindow(ChangePasswordState.okButton, FALSE);
    SetFocus(ChangePasswordState.newEdit);
  }
}

// The losing edit's notice comes first, so the saved state is always the outside one.
void ImeSwitch(WORD notification) {
  if (notification == EN_SETFOCUS) {
    // The call returns the former state while switching the IME off, so one call both saves and
    // changes it.
    ChangePasswordState.imeWasOn = static_cast<WORD>(WINNLSEnableIME(0, FALSE));
  } else if (notification == EN_KILLFOCUS) {
    if (ChangePasswordState.imeWasOn) WINNLSEnableIME(0, TRUE);
  }
}

// Asks only whether anything is typed, not whether it is right; Confirm makes the comparison.
// Emptying the old edit disables the new fields again.
void OldTextRule(HWND dialog) {
  char text[PASSWORD_BUFFER] = {};
  GetDlgItemText(dialog, IDC_OLD_EDIT, text, PASSWORD_BUFFER);
  BOOL enable = text[0] != 0 ? TRUE : FALSE;
  WipeSecret(text, sizeof text);
  EnableWindow(ChangePasswordState.newEdit, enable);
  EnableWindow(ChangePasswordState.newLabel, enable);
  EnableWindow(ChangePasswordState.retypeEdit, enable);
  EnableWindow(ChangePasswordState.retypeLabel, enable);
}

void NewTextRule(HWND dialog) {
  char text[PASSWORD_BUFFER] = {};
  GetDlgItemText(dialog, IDC_NEW_EDIT, text, PASSWORD_BUFFER);
  bool hasText = text[0] != 0;
  WipeSecret(text, sizeof text);
  // With a password stored, OK stays usable even for an empty new text, because saving an empty
  // text is how the password is cleared.
  if (PasswordStored()) {
    EnableWindow(ChangePasswordState.okButton, TRUE);
    return;
  }
  SendMessage(dialog, DM_SETDEFID, hasText ? IDOK : IDCANCEL, 0);
  EnableWindow(ChangePasswordState.okButton, hasText ? TRUE : FALSE);
}

void QuitHelpIfShown(HWND dialog) {
  if (ChangePasswordState.helpShown)
    WinHelp(dialog, SharedStrings.helpFile, HELP_QUIT, 0);
}

// Returns 1 only when the new form was saved and the dialog ended; each refusal returns 0 and
// leaves it open.
BOOL Confirm(HWND dialog) {
  char oldText[PASSWORD_BUFFER] = {};
  char newText[PASSWORD_BUFFER] = {};
  char retyped[PASSWORD_BUFFER] = {};
  GetDlgItemText(dialog, IDC_OLD_EDIT, oldText, PASSWORD_BUFFER);
  // The file holds only the scrambled form, so the typed old password is scrambled the same way
  // before the two are compared.
  PreparePassword(oldText);
  GetDlgItemText(dialog, IDC_NEW_EDIT, newText, PASSWORD_BUFFER);
  GetDlgItemText(dialog, IDC_RETYPE_EDIT, retyped, PASSWORD_BUFFER);
  bool oldWrong = PasswordStored() && lstrcmpi(oldText, ChangePasswordState.storedForm) != 0;
  // Case is ignored, in line with PreparePassword, which upper-cases the text: "Abc" retyped as
  // "aBC" is accepted.
  bool differ = lstrcmpi(newText, retyped) != 0;
  // Wiped before any message box opens, so the texts do not stay in memory while the box waits for
  // the user.
  WipeSecret(oldText, sizeof oldText);
  WipeSecret(retyped, sizeof retyped);
  // Tested before the mismatch, so a wrong old password is the only error reported and clears all
  // three edits; a mismatch keeps the old text.
  if (oldWrong) {
    WipeSecret(newText, sizeof newText);
    MessageBox(dialog, SharedStrings.oldWrongText, SharedStrings.changeCaption,
               MB_ICONHAND | MB_OK);
    SetDlgItemText(dialog, IDC_NEW_EDIT, "");
    SetDlgItemText(dialog, IDC_RETYPE_EDIT, "");
    SetDlgItemText(dialog, IDC_OLD_EDIT, "");
    SetFocus(ChangePasswordState.oldEdit);
    return 0;
  }
  if (differ) {
    WipeSecret(newText, sizeof newText);
    MessageBox(dialog, SharedStrings.mismatchText, SharedStrings.changeCaption,
               MB_ICONHAND | MB_OK);
    SetDlgItemText(dialog, IDC_NEW_EDIT, "");
    SetDlgItemText(dialog, IDC_RETYPE_EDIT, "");
    SetFocus(ChangePasswordState.newEdit);
    return 0;
  }
  // The dialog ends only once the password is saved; a failed write says why and
  // leaves it open to try again.
  PreparePassword(newText);
  BOOL saved = WriteStoredPassword(newText);
  WipeSecret(newText, sizeof newText);
  if (!saved) {
    ShowSaveFailed(dialog, SharedStrings.changeCaption);
    return 0;
  }
  // EndDialog only marks the dialog as finished; the window lives until this procedure returns, so
  // its handle still serves for the help call.
  EndDialog(dialog, 1);
  QuitHelpIfShown(dialog);
  return 1;
}

void HelpRequest(HWND dialog) {
  BOOL shown = WinHelp(dialog, SharedStrings.helpFile, HELP_CONTEXT, HELP_CONTEXT_PASSWORD);
  ChangePasswordState.helpShown = static_cast<WORD>(shown);
  if (!shown) MessageBox(dialog, SharedStrings.noHelpMemoryText, SaverName, MB_OK);
}

}  // namespace

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetUp(dialog);
    return 0;  // the set-up has placed the focus
  }
  if (message == WM_COMMAND) {
    // In the 16-bit message layout wParam carries the control's id and the high word of lParam the
    // notification code.
    WORD notification = HIWORD(static_cast<DWORD>(lParam));
    switch (wParam) {
      case IDC_PASSWORD_HELP:
        HelpRequest(dialog);
        return 0;
      case IDC_OLD_EDIT:
        ImeSwitch(notification);
        OldTextRule(dialog);
        return 0;
      case IDC_NEW_EDIT:
        ImeSwitch(notification);
        NewTextRule(dialog);
        return 0;
      case IDC_RETYPE_EDIT:
        ImeSwitch(notification);
        return 0;
      case IDOK:
        return Confirm(dialog);
      case IDCANCEL:
        EndDialog(dialog, 0);
        QuitHelpIfShown(dialog);
        return 0;
      default:
        return 0;
    }
  }
  // HelpMessage 0 means no registration: message 0 must not pass for it.
  if (HelpMessage != 0 && message == HelpMessage) HelpRequest(dialog);
  return 0;
}
