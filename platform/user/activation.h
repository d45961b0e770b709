// Activation, focus and capture: who is active, who has the keys, who has the mouse.
#pragma once

#include "platform/api.h"

namespace platform::user {

// Makes a top-level window the active one. Without force the old one may refuse
// (WM_NCACTIVATE(0) answered 0) and disabled windows are refused. Focus goes to the
// window unless it already lies inside it.
bool ActivateWindow(HWND topLevel, bool force, WORD how = WA_ACTIVE);

// The window (or an ancestor) is being hidden or destroyed: activation, focus and
// capture move off it.
void MoveActivationOff(HWND window);

// The program lost / regained the focus of the outside desktop.
void DesktopDeactivate();
void DesktopActivate();

void ResetActivation();

}  // namespace platform::user
