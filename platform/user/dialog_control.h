// The per-control state that the built-in controls keep in Window::control.
#pragma once

#include <memory>
#include <string_view>

#include "platform/api.h"
#include "platform/user/spare_pool.h"
#include "platform/user/window.h"

namespace platform::user {

// Hands out the blocks of control states (each with its shared count) from a pool of
// its own per type, so that the states of a dialog's controls cost no allocation.
template <class T>
struct ControlStateAllocator {
  using value_type = T;
  ControlStateAllocator() = default;
  template <class U>
  ControlStateAllocator(const ControlStateAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n == 1)
      if (void* p = Pool().Take()) return static_cast<T*>(p);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1 && Pool().Keep(p)) return;
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const ControlStateAllocator<U>&) const { return true; }

 private:
  // Never destroyed: a state may still be freed while the process ends. A block comes
  // back after 16 others went behind it; 32 more alive at once are made at the start.
  using Blocks = SparePool<16, 128>;
  static Blocks& Pool() {
    static Blocks* pool = [] {
      auto* p = new Blocks(sizeof(T));
      p->Fill(48, [] { return std::allocator<T>().allocate(1); });
      return p;
    }();
    return *pool;
  }
};

// A fresh state for Window::control.
template <class State>
std::shared_ptr<State> MakeControlState() {
  return std::allocate_shared<State>(ControlStateAllocator<State>());
}

// The state of a control of class cls; made on first use, null for other windows.
template <class State>
State* ControlStateOf(HWND window, BuiltinClass cls) {
  Window* w = FindWindow(window);
  if (!w || w->builtin != cls) return nullptr;
  if (!w->control) w->control = MakeControlState<State>();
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
