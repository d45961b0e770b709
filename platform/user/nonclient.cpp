// The non-client look of top-level windows.
#include "platform/user/nonclient.h"

namespace platform::user {

void PaintNonClient(HWND) {}

RECT SystemBoxRect(HWND) { return RECT{0, 0, 0, 0}; }

}  // namespace platform::user
