// The per-control state that the built-in controls keep in Window::control.
#pragma once

#include <memory>
#include <string_view>

#include "platform/api.h"
#include "platform/user/window.h"

namespace platform::user {

// The state of a control of class cls; made on first use, null for other windows.
template <class State>
State* ControlStateOf(HWND window, std::string_view cls) {
  Window* w = FindWindow(window);
  if (!w || !SameClassName(w->className, cls)) return nullptr;
  if (!w->control) w->control = std::make_shared<State>();
  return static_cast<State*>(w->control.get());
}

// Client rectangle of a window at the origin.
inline RECT ClientArea(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

inline void Notify(HWND control, WORD code) {
  Window* w = FindWindow(control);
  if (!w || !w->parent) return;
  SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(control, code));
}

}  // namespace platform::user
