#include "platform/driver/sdl/x11_grab.h"

#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/driver/sdl/x11_wait.h"
#include "platform/driver/sdl/x11_window.h"

namespace platform::driver::sdl {
namespace {

// Retries while a grab is missing, and how long that may last before we say so.
constexpr int kRetryMs = 50;
constexpr std::uint32_t kWarnAfterMs = 1000;
// Even when nothing says so, the grabs and the stacking are checked this often. The
// server tells of every loss (focus and crossing events of an ended grab, windows
// mapped, raised or restacked above ours): this only backs that up, and each check
// costs a wait for the server (a wake-up and Xlib's and xcb's code anew, as much as
// four batches of a held picture's steps), so it is rare.
constexpr int kRecheckMs = 30000;

constexpr unsigned int kPointerMask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

struct Hold {
  Display* display = nullptr;
  Window window = 0;  // SDL's full-screen window
  Window focus = 0;   // ours inside it: holds the input focus, so we see who takes it
  Window root = 0;
  long rootMaskBefore = 0;
  bool on = false;
  bool keyboard = false;  // as the server granted them
  bool pointer = false;
  std::uint32_t missingSince = 0;
  std::uint32_t lastCheck = 0;
  bool warned = false;
};

Hold hold;

bool Attached() { return hold.display != nullptr; }

void Warn() {
  if (hold.warned) return;
  hold.warned = true;
  const char* what = !hold.keyboard && !hold.pointer ? "the keyboard and pointer"
                     : !hold.keyboard                ? "the keyboard"
                                                     : "the pointer";
  std::fprintf(stderr,
               "dozar: cannot take %s: another program holds it and may get the input until "
               "it lets go\n",
               what);
}

// Asks the server for both grabs; what it answers is what we hold. Asking again while
// we hold them changes nothing.
void Grab(std::uint32_t now) {
  const bool hadAll = hold.keyboard && hold.pointer;
  {
    XErrorTrap trap(hold.display);
    // Not owner events: every key and pointer event comes to this window, wherever the
    // focus is.
    hold.keyboard = XGrabKeyboard(hold.display, hold.window, False, GrabModeAsync,
                                  GrabModeAsync, CurrentTime) == GrabSuccess;
    hold.pointer = XGrabPointer(hold.display, hold.window, False, kPointerMask, GrabModeAsync,
                                GrabModeAsync, hold.window, None, CurrentTime) == GrabSuccess;
    if (trap.Failed()) hold.keyboard = hold.pointer = false;
  }
  hold.lastCheck = now;
  if (hold.keyboard && hold.pointer) return;
  if (hadAll) hold.missingSince = now;
}

// Both grabs are gone without a word from the server: taken again at the next tend.
void LostGrabs(std::uint32_t now) {
  if (hold.keyboard && hold.pointer) hold.missingSince = now;
  hold.keyboard = hold.pointer = false;
}

void Ungrab() {
  XErrorTrap trap(hold.display);
  if (hold.keyboard) XUngrabKeyboard(hold.display, CurrentTime);
  if (hold.pointer) XUngrabPointer(hold.display, CurrentTime);
  hold.keyboard = hold.pointer = false;
}

// Puts the input focus back on our window; true when another program's window had it.
bool TakeFocus() {
  XErrorTrap trap(hold.display);
  Window current = None;
  int revert = 0;
  XGetInputFocus(hold.display, &current, &revert);
  if (current == hold.focus) return false;
  XSetInputFocus(hold.display, hold.focus, RevertToParent, CurrentTime);
  return current != hold.window;
}

// Raises the window when any other mapped window stands above it.
void RaiseIfCovered() {
  XErrorTrap trap(hold.display);
  Window rootBack = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  bool covered = true;
  if (XQueryTree(hold.display, hold.root, &rootBack, &parent, &children, &count)) {
    covered = false;
    bool seen = false;
    // Bottom to top: what follows our window is above it.
    for (unsigned int i = 0; i < count && !covered; ++i) {
      if (children[i] == hold.window) {
        seen = true;
        continue;
      }
      XWindowAttributes attributes{};
      if (seen && XGetWindowAttributes(hold.display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        covered = true;
    }
    if (!seen) covered = true;
    if (children) XFree(children);
  }
  if (covered) XRaiseWindow(hold.display, hold.window);
}

// The grabs and the stacking asked for all at once, on SDL's connection (the grabs must
// be its own): one wait for the answers instead of a round trip each. The answers carry
// their errors; none reaches Xlib's handler.
void Recheck(std::uint32_t now) {
  xcb_connection_t* c = XGetXCBConnection(hold.display);
  const bool hadAll = hold.keyboard && hold.pointer;
  // Not owner events: every key and pointer event comes to this window, wherever the
  // focus is.
  const auto keyboardAsk = xcb_grab_keyboard(c, 0, hold.window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC);
  const auto pointerAsk =
      xcb_grab_pointer(c, 0, hold.window, static_cast<std::uint16_t>(kPointerMask), XCB_GRAB_MODE_ASYNC,
                       XCB_GRAB_MODE_ASYNC, hold.window, XCB_NONE, XCB_CURRENT_TIME);
  const auto treeAsk = xcb_query_tree(c, hold.root);
  xcb_generic_error_t* error = nullptr;
  auto* keyboard = xcb_grab_keyboard_reply(c, keyboardAsk, &error);
  hold.keyboard = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(keyboard);
  std::free(error);
  error = nullptr;
  auto* pointer = xcb_grab_pointer_reply(c, pointerAsk, &error);
  hold.pointer = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(pointer);
  std::free(error);
  error = nullptr;
  hold.lastCheck = now;
  if (hadAll && !(hold.keyboard && hold.pointer)) hold.missingSince = now;
  // Covered when any mapped window stands above ours (bottom to top: what follows our
  // window is above it), or ours is not there at all.
  bool covered = true;
  if (auto* tree = xcb_query_tree_reply(c, treeAsk, &error)) {
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    int ours = -1;
    for (int i = 0; i < count; ++i)
      if (children[i] == hold.window) ours = i;
    if (ours >= 0) {
      covered = false;
      std::vector<xcb_get_window_attributes_cookie_t> above;
      for (int i = ours + 1; i < count; ++i) above.push_back(xcb_get_window_attributes(c, children[i]));
      for (const auto ask : above) {
        xcb_generic_error_t* gone = nullptr;
        auto* attributes = xcb_get_window_attributes_reply(c, ask, &gone);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) covered = true;
        std::free(attributes);
        std::free(gone);
      }
    }
    std::free(tree);
  }
  std::free(error);
  if (covered) {
    XErrorTrap trap(hold.display);
    XRaiseWindow(hold.display, hold.window);
  }
  // Events that came along with the answers wait in xcb's queue, unseen by Xlib's count.
  NoteXTraffic();
}

}  // namespace

void PrepareHeldWindow() {
  SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
  SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
}

bool AttachHold(SDL_Window* window) {
  DetachHold();
  // Windows made later (none in this run, but a next open) are ordinary ones.
  SDL_ResetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  XErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
  hold.display = display;
  hold.window = xwindow;
  hold.root = attributes.root;
  // SDL would follow the focus of its window and let go of every grab when it changes:
  // it sees none. The focus stays on a window of ours inside it instead.
  XSelectInput(display, xwindow,
               (attributes.your_event_mask | VisibilityChangeMask) & ~FocusChangeMask);
  XSetWindowAttributes none{};
  hold.focus = XCreateWindow(display, xwindow, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                             &none);
  XSelectInput(display, hold.focus, FocusChangeMask);
  XMapWindow(display, hold.focus);
  // Every window mapped or restacked on the screen.
  XWindowAttributes rootAttributes{};
  if (XGetWindowAttributes(display, hold.root, &rootAttributes)) {
    hold.rootMaskBefore = rootAttributes.your_event_mask;
    XSelectInput(display, hold.root, rootAttributes.your_event_mask | SubstructureNotifyMask);
  }
  if (trap.Failed()) {
    hold = Hold{};
    return false;
  }
  TakeFocus();
  return true;
}

void DetachHold() {
  if (!Attached()) return;
  {
    XErrorTrap trap(hold.display);
    Ungrab();
    XSelectInput(hold.display, hold.root, hold.rootMaskBefore);
    if (hold.focus) XDestroyWindow(hold.display, hold.focus);
  }
  hold = Hold{};
}

void SetHold(bool on, std::uint32_t now) {
  if (!Attached() || on == hold.on) return;
  hold.on = on;
  if (!on) {
    Ungrab();
    return;
  }
  hold.missingSince = now;
  RaiseIfCovered();
  TakeFocus();
  Grab(now);
}

HoldNews HoldXEvent(const SDL_SysWMmsg* message, std::uint32_t now) {
  if (!Attached() || !hold.on || !message || message->subsystem != SDL_SYSWM_X11)
    return HoldNews::Quiet;
  const XEvent& e = message->msg.x11.event;
  switch (e.type) {
    case FocusOut:
      // A grab starting (ours or another's) moves the focus only for its duration.
      if (e.xfocus.window != hold.focus || e.xfocus.mode == NotifyGrab ||
          e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior ||
          e.xfocus.detail == NotifyPointer)
        break;
      if (TakeFocus()) {
        RaiseIfCovered();
        return HoldNews::CloseAttempt;
      }
      break;
    case FocusIn:
      // The keyboard grab ended: not by us.
      if (e.xfocus.window == hold.focus && e.xfocus.mode == NotifyUngrab) Grab(now);
      break;
    case EnterNotify:
    case LeaveNotify:
      // So did the pointer grab.
      if (e.xcrossing.window == hold.window && e.xcrossing.mode == NotifyUngrab) Grab(now);
      break;
    case UnmapNotify:
      if (e.xunmap.event == hold.root && e.xunmap.window == hold.window) {
        XErrorTrap trap(hold.display);
        XMapRaised(hold.display, hold.window);
        LostGrabs(now);
        return HoldNews::CloseAttempt;
      }
      break;
    case MapNotify:
      // Seeing its window mapped, SDL applies its own grabs, which are none: it lets go of
      // ours. The server says so only to the focus window of that moment, which another
      // program may hold then.
      if (e.xmap.window == hold.window) LostGrabs(now);
      else if (e.xmap.event == hold.root) RaiseIfCovered();
      break;
    case ConfigureNotify:
      if (e.xconfigure.event == hold.root && e.xconfigure.window != hold.window)
        RaiseIfCovered();
      break;
    case CirculateNotify:
      if (e.xcirculate.event == hold.root) RaiseIfCovered();
      break;
    case VisibilityNotify:
      if (e.xvisibility.window == hold.window && e.xvisibility.state != VisibilityUnobscured)
        RaiseIfCovered();
      break;
    default: break;
  }
  return HoldNews::Quiet;
}

int TendHold(std::uint32_t now) {
  if (!Attached() || !hold.on) return -1;
  const bool missing = !hold.keyboard || !hold.pointer;
  if (missing || static_cast<std::int32_t>(now - hold.lastCheck) >= kRecheckMs) Recheck(now);
  if (!hold.keyboard || !hold.pointer) {
    if (now - hold.missingSince >= kWarnAfterMs) Warn();
    return hold.warned ? kRetryMs * 4 : kRetryMs;
  }
  // The recheck comes with whatever wakes us next (no wait is longer than a fraction of
  // a second): a wake-up of its own would cost as much again.
  return -1;
}

}  // namespace platform::driver::sdl
