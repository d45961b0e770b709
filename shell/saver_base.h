// The saver window's base behaviour: input that ends the saver, cursor, IME, quit.
#pragma once

#include "platform/api.h"

struct SaverInputStateRecord {
  WORD mouseAnchored;  // 1 once a reference cursor position has been taken
  POINT mouseAnchor;   // the reference cursor position (screen)
  WORD closing;        // 1 while a close attempt runs, and for good after one succeeded
  WORD imeWasEnabled;  // what WINNLSEnableIME said when the window switched it off
};

extern SaverInputStateRecord SaverInputState;

// Called by SCREENSAVERPROC for every message it does not finish itself.
LRESULT SaverBaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
