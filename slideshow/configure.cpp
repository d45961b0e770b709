/*
 * Shows the saved settings in a dialog and writes them back on OK. SaverSettings is the working
 * copy: InitDialog fills it from the profile, a click on the protection box changes it at once,
 * and Accept takes the remaining values from the controls. Cancel therefore leaves the profile
 * alone but does not undo a toggle in memory.
 */
#include "slideshow/configure.h"

#include "password/change_password.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"
#include "shell/save_failed.h"
#include "slideshow/settings.h"

namespace {

constexpr int FOLDER_BUFFER = 256;

// "WinHelp()呼び出しをここに挿入してください。"
constexpr char HELP_BOX_TEXT[] =
    "WinHelp()\x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\x82\xf0\x82\xb1\x82\xb1\x82\xc9\x91\x7d"
    "\x93\xfc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

// Set by InitDialog, which must run before ToggleProtection uses it.
HWND ChangePasswordButton = 0;

void InitDialog(HWND dialog) {
  LoadSharedStrings();
  ReadSettings();
  // Any nonzero flag is "on"; held as 1 so that flipping its lowest bit turns it off.
  SaverSettings.passwordProtected = SaverSettings.passwordProtected ? 1 : 0;
  SendDlgItemMessage(dialog, IDC_PROTECT, BM_SETCHECK, SaverSettings.passwordProtected, 0);
  ChangePasswordButton = GetDlgItem(dialog, IDC_CHANGE_PASSWORD);
  EnableWindow(ChangePasswordButton, SaverSettings.passwordProtected ? TRUE : FALSE);
  SetDlgItemText(dialog, IDC_FOLDER, SaverSettings.pictureFolder);
  // Any stored value other than 3 selects the five-second button, so a stored 10 is saved as 5 on
  // the next OK.
  CheckRadioButton(dialog, IDC_SECONDS_3, IDC_SECONDS_5,
                   SaverSettings.displaySeconds == 3 ? IDC_SECONDS_3 : IDC_SECONDS_5);
}

// A write that fails stops the save and says why; the dialog stays open to try again.
void Accept(HWND dialog) {
  SaverSettings.passwordProtected = IsDlgButtonChecked(dialog, IDC_PROTECT) ? 1 : 0;
  SaverSettings.displaySeconds = IsDlgButtonChecked(dialog, IDC_SECONDS_3) ? 3 : 5;
  // The && stops at the first failed write, so its error code is still current when ShowSaveFailed
  // reads it. A number already written stays in the profile.
  BOOL saved = WriteSettingNumber(SaverSection, SharedStrings.pwProtectedKey,
                                  SaverSettings.passwordProtected) &&
               WriteSettingNumber(SaverSection, DisplayTimeKey, SaverSettings.displaySeconds);
  if (saved) {
    // The folder is fetched only after both numbers are saved; an earlier failure leaves the one
    // in memory unchanged.
    GetDlgItemText(dialog, IDC_FOLDER, SaverSettings.pictureFolder, FOLDER_BUFFER);
    saved = WritePrivateProfileString(SaverSection, SharedStrings.bmpPathKey,
                                      SaverSettings.pictureFolder, SharedStrings.profileFile);
  }
  if (!saved) {
    ShowSaveFailed(dialog, SaverName);
    return;
  }
  EndDialog(dialog, 1);
}

void ToggleProtection(HWND dialog) {
  // Relies on the flag being 0 or 1: a raw 2 would become 3 and still count as on.
  SaverSettings.passwordProtected = static_cast<WORD>(SaverSettings.passwordProtected ^ 1);
  SendDlgItemMessage(dialog, IDC_PROTECT, BM_SETCHECK, SaverSettings.passwordProtected, 0);
  EnableWindow(ChangePasswordButton, SaverSettings.passwordProtected ? TRUE : FALSE);
}

void ChangePassword(HWND dialog) {
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(&DLGCHANGEPASSWORD), SaverInstance);
  if (!thunk) return;
  DialogBox(SaverInstance, MAKEINTRESOURCE(IDD_CHANGEPASSWORD), dialog, thunk);
  FreeProcInstance(thunk);
  // No control named: the dialog manager picks where the focus goes.
  SendMessage(dialog, WM_NEXTDLGCTL, 0, TRUE);
}

}  // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog);
    // TRUE lets the dialog manager give the first control the focus.
    return TRUE;
  }
  if (message == WM_COMMAND) {
    switch (wParam) {
      case IDOK:
        Accept(dialog);
        return TRUE;
      case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
      case IDC_PROTECT:
        ToggleProtection(dialog);
        return FALSE;
      case IDC_CHANGE_PASSWORD:
        ChangePassword(dialog);
        return FALSE;
      default:
        return FALSE;
    }
  }
  // The number is known only at run time, so it cannot be a case label. Without the zero test, a
  // failed registration would make message 0, WM_NULL, open this box.
  if (HelpMessage != 0 && message == HelpMessage) {
    MessageBox(dialog, HELP_BOX_TEXT, SaverName, MB_OK);
    return FALSE;
  }
  return FALSE;
}
