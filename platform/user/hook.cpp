// Message-filter hooks. The chain value handed out is the number of the hook that
// was installed before (0 when none), so DefHookProc can find the next one.
#include <vector>

#include "platform/api.h"
#include "platform/kernel/trace.h"
#include "platform/user/message_names.h"

namespace {

struct Hook {
  int type;
  HOOKPROC proc;
  DWORD number;  // grows with every installation
};

std::vector<Hook> hooks;  // most recent last
DWORD nextNumber = 1;

// The newest hook of this type installed no later than number (a hook removed from
// the middle leaves the chain whole).
const Hook* NewestUpTo(int type, DWORD number) {
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->type == type && it->number <= number) return &*it;
  return nullptr;
}

}  // namespace

namespace platform::user {
void ResetHooks() {
  hooks.clear();
  nextNumber = 1;
}
int HookCount() { return static_cast<int>(hooks.size()); }
}  // namespace platform::user

static DWORD SetWindowsHookUntraced(int type, HOOKPROC proc) {
  if (proc == nullptr) return 0;
  DWORD previous = 0;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->type == type) {
      previous = it->number;
      break;
    }
  hooks.push_back(Hook{type, proc, nextNumber++});
  return previous;
}

static BOOL UnhookWindowsHookUntraced(int type, HOOKPROC proc) {
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->type == type && it->proc == proc) {
      hooks.erase(std::next(it).base());
      return TRUE;
    }
  return FALSE;
}

static LRESULT DefHookProcUntraced(int code, WPARAM wParam, LPMSG msg, DWORD* chain) {
  if (chain == nullptr || *chain == 0) return 0;
  const Hook* next = NewestUpTo(WH_MSGFILTER, *chain);
  const platform::trace::ModuleCode module(true);
  return next ? next->proc(code, wParam, msg) : 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) {
  const Hook* first = NewestUpTo(WH_MSGFILTER, nextNumber);
  if (first == nullptr) return FALSE;
  const platform::trace::ModuleCode module(true);
  return first->proc(code, 0, msg) != 0 ? TRUE : FALSE;
}

DWORD SetWindowsHook(int type, HOOKPROC proc) {
  DOZAR_TRACE(t, "SetWindowsHook", type, proc);
  return t(SetWindowsHookUntraced(type, proc));
}

BOOL UnhookWindowsHook(int type, HOOKPROC proc) {
  DOZAR_TRACE(t, "UnhookWindowsHook", type, proc);
  return t(UnhookWindowsHookUntraced(type, proc));
}

LRESULT DefHookProc(int code, WPARAM wParam, LPMSG msg, DWORD* chain) {
  DOZAR_TRACE(t, "DefHookProc", code, wParam,
              platform::user::MessageArg(msg ? msg->hwnd : 0, msg ? msg->message : 0));
  return t(DefHookProcUntraced(code, wParam, msg, chain));
}
