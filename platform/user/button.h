// The BUTTON class: push buttons, check boxes, radio buttons, group boxes.
#pragma once

#include "platform/api.h"

namespace platform::user {

void RegisterButtonClass();

// A click as the mouse or Space gives it: an automatic check box or radio button changes
// first, then BN_CLICKED goes to the parent.
void ClickButton(HWND button);

// The BS_ type of a BUTTON window (style & 0x0F); -1 for other windows.
int ButtonType(HWND window);

}  // namespace platform::user
