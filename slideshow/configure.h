// The configuration dialog: protection, display time, picture folder, password.
#pragma once

#include "platform/api.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
