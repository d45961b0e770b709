// Class lookup beyond window.h, for the window manager itself.
#pragma once

#include "platform/user/window.h"

namespace platform::user {

const WindowClass* FindClassByAtom(ATOM atom);
void ResetClasses();  // forgets the program's classes; built-in ones stay

}  // namespace platform::user
