// Messages by name, for the call trace.
#pragma once

#include <string>

#include "platform/api.h"
#include "platform/kernel/trace.h"

namespace platform::user {

// "WM_TIMER"; a control's own message by the window's class ("EM_LIMITTEXT"); a
// registered message by its name in quotes; else the number in hex.
std::string MessageName(HWND window, UINT message);

inline trace::Raw MessageArg(HWND window, UINT message) { return {MessageName(window, message)}; }

}  // namespace platform::user
