// The message a dialog shows when its settings could not be saved.
#pragma once

#include "platform/api.h"

// Shows, owned by the dialog, that the settings could not be saved and why (from
// GetLastError after the failed profile write), with a stop icon and OK. The dialog
// stays open, so the user can try again or cancel.
void ShowSaveFailed(HWND dialog, LPCSTR caption);
