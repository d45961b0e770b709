// The password gate of the running saver: the prompt and the wrong-password box.
#pragma once

#include "platform/api.h"

struct PasswordPromptStateRecord {
  WORD wrongBoxUp;     // 1 while the prompt shows the wrong-password box
  WORD imeWasOn;       // IME state found when the password edit last gained the focus
  WORD wrongBoxEnded;  // 0 when the box opens, 1 once it takes a command
};

extern PasswordPromptStateRecord PasswordPromptState;

// Nonzero when the saver may close; runs the modal prompt when protection is on.
WORD VerifyPasswordToClose(HWND window);

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
