// Forgetting every window-manager object, so that the platform can start afresh.
#include "platform/user/activation.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/timer.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace platform::user {

void ResetHooks();

void ResetUser() {
  ResetWindows();
  ResetClasses();
  ResetQueue();
  ResetTimers();
  ResetActivation();
  ResetInput();
  ResetHooks();
  ResetMenus();
}

}  // namespace platform::user
