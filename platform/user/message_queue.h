// The program's message queue: posted messages, input, paint and timers.
#pragma once

#include "platform/api.h"
#include "platform/driver/driver.h"

namespace platform::user {

void QueueEvent(const driver::Event& event, bool synthetic);
void DropMessagesFor(HWND window);
void ResetQueue();
// The name a RegisterWindowMessage number was registered under (code page 932); null
// for other numbers.
const char* RegisteredMessageName(UINT message);

}  // namespace platform::user
