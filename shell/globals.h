// Program-wide values of the start-up, read by every subsystem.
#pragma once

#include "platform/api.h"

extern HINSTANCE SaverInstance;  // this copy's instance
extern HWND SaverWindow;         // the saver window; null in configuration mode
extern UINT HelpMessage;         // registered F1 message; 0 when registration failed
extern char SaverSection[40];    // string 1007, the saver's own profile section
