// The program's entry: mode dispatch, the saver window, the configuration dialog,
// and the F1 hook that turns F1 in any of our dialogs into HelpMessage.
#pragma once

#include "platform/api.h"

struct HelpHookRecord {
  FARPROC thunk;  // HELPMESSAGEFILTERHOOKFUNCTION for SaverInstance
  DWORD chain;    // what SetWindowsHook returned, for DefHookProc
};

extern HelpHookRecord HelpHook;

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR commandLine, int showCommand);
WORD CreateSaverWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance);
WORD RunConfigureDialog(HINSTANCE hInstance, WORD withOwner);
WORD PrepareConfigureDialog(HINSTANCE hInstance);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPMSG msg);
