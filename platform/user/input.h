// Turning driver events into input messages: mouse routing, keys, the cursor.
#pragma once

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/user/message_fifo.h"

namespace platform::user {

// One driver event (or a synthetic move when synthetic) into zero or more messages.
void TranslateEvent(const driver::Event& event, bool synthetic, Fifo<MSG>& out);

// After a window was shown, hidden, moved or destroyed: when the window under the
// cursor changed, a move at the cursor's position is queued for the new one.
void CheckWindowUnderCursor();

// The cursor as the window manager keeps it.
POINT CursorPosition();
bool CursorShown();

void ResetInput();

}  // namespace platform::user
