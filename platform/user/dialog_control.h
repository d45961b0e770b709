// The per-control state that the built-in controls keep in Window::control.
#pragma once

#include <memory>
#include <string_view>

#include "platform/api.h"
#include "platform/user/window.h"

namespace platform::user {

inline bool SameClassName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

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
