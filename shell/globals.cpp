/*
 * Holds the shared start-up values, zero until WinMain's run sets them.
 */
#include "shell/globals.h"

HINSTANCE SaverInstance = 0;
HWND SaverWindow = 0;
UINT HelpMessage = 0;
char SaverSection[40] = {};
