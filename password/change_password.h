// The change-password dialog: sets, changes or clears the saver password.
#pragma once

#include "password/store.h"
#include "platform/api.h"

struct ChangePasswordStateRecord {
  HWND oldEdit;        // edit 104
  HWND newEdit;        // edit 105
  HWND retypeEdit;     // edit 106
  HWND okButton;       // button 1
  HWND oldLabel;       // label 100
  HWND newLabel;       // label 101
  HWND retypeLabel;    // label 102
  char storedForm[PASSWORD_BUFFER];  // the stored form as read at set-up; empty: no password
  WORD imeWasOn;       // IME state saved when one of the three edits gained the focus
  WORD helpShown;      // result of the latest help request; outlives one opening
};

extern ChangePasswordStateRecord ChangePasswordState;

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
