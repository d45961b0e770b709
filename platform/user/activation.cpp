// Activation and focus, in the platform's message order.
#include "platform/user/activation.h"

#include "platform/user/window.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

// The handles may outlive their windows, so they are checked with FindWindow before a message goes
// to them.
HWND active = 0;
HWND focus = 0;
HWND capture = 0;
// Set by DesktopDeactivate for DesktopActivate to bring back; dropped when that window leaves in
// between.
HWND activeBeforeDeactivation = 0;
bool everActivated = false;
bool desktopActive = true;

bool Within(HWND root, HWND h) { return h != 0 && (h == root || IsChild(root, h)); }

void SendToTopLevels(UINT message, WPARAM wParam) {
  // A window procedure may destroy windows later in the list, so each is looked up just before its
  // turn.
  for (HWND h : ChildrenFrontToBack(0))
    if (FindWindow(h)) SendMessage(h, message, wParam, 0);
}

bool CanActivate(HWND h) {
  const Window* w = FindWindow(h);
  return w && w->parent == 0 && w->enabled && w->visible && !w->destroying;
}

// The window that takes over when the active one goes: its owner, else the front one.
HWND Successor(HWND leaving) {
  const Window* w = FindWindow(leaving);
  if (w && w->owner && CanActivate(w->owner)) return w->owner;
  for (HWND h : TopLevelsInOrder())
    if (h != leaving && CanActivate(h)) return h;
  return 0;
}

}  // namespace

// Each SendMessage runs a window procedure that may destroy windows or activate another one.
// Handles are therefore looked up again between steps, and the result tells whether top is still
// active at the end. force passes over a disabled window and a refusal by the old one.
bool ActivateWindow(HWND window, bool force, WORD how) {
  HWND top = TopLevelOf(window);
  Window* w = FindWindow(top);
  if (w == nullptr || w->destroying) return false;
  if (top == active) {
    if (focus == 0 || !Within(top, focus)) SetFocus(top);
    return true;
  }
  if (!force && !w->enabled) return false;
  HWND old = active;
  if (FindWindow(old)) {
    // A window that answers WM_NCACTIVATE(FALSE) with 0 keeps the activation.
    if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0) && !force) return false;
    if (FindWindow(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(top, 0));
  }
  if (FindWindow(top) == nullptr) return false;
  // Set before the new window hears of it: a SetFocus from its procedure then finds its top-level
  // window active and does not activate it a second time.
  active = top;
  if (!everActivated) {
    everActivated = true;
    SendToTopLevels(WM_ACTIVATEAPP, TRUE);
  }
  if (active != top || !FindWindow(top)) return false;
  SendMessage(top, WM_NCACTIVATE, TRUE, 0);
  SendMessage(top, WM_ACTIVATE, how, MAKELPARAM(old, 0));
  // The procedure may have placed the focus itself during WM_ACTIVATE; it is then left alone.
  if (active == top && FindWindow(top) && !Within(top, focus)) SetFocus(top);
  return active == top;
}

// Activation moves before the focus, because ActivateWindow may already take the focus out of
// window; the last step handles only a focus still within it.
void MoveActivationOff(HWND window) {
  if (Within(window, capture)) capture = 0;
  if (activeBeforeDeactivation != 0 && Within(window, activeBeforeDeactivation))
    activeBeforeDeactivation = 0;
  if (active != 0 && Within(window, active)) {
    HWND next = Successor(active);
    if (next != 0) {
      // Forced, so that the window going away cannot hold on to the activation by its answer.
      ActivateWindow(next, true);
    } else {
      HWND old = active;
      SendMessage(old, WM_NCACTIVATE, FALSE, 0);
      SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
      // Left alone if a procedure has activated another window meanwhile.
      if (active == old) active = 0;
    }
  }
  if (Within(window, focus)) {
    HWND top = TopLevelOf(window);
    // A child leaving gives the keys to its top-level window while that one stays.
    if (top != window && top == active && CanActivate(top))
      SetFocus(top);
    else
      SetFocus(0);
  }
}

void DesktopDeactivate() {
  if (!desktopActive) return;
  desktopActive = false;
  HWND old = active;
  if (FindWindow(old)) {
    // A window that refuses stays active and keeps the focus; DesktopActivate then only sends it
    // WM_NCACTIVATE(TRUE).
    bool refused = !SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (!refused && FindWindow(old)) {
      SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
      activeBeforeDeactivation = old;
      if (active == old) active = 0;
      SetFocus(0);
    }
  }
  SendToTopLevels(WM_ACTIVATEAPP, FALSE);
}

void DesktopActivate() {
  if (desktopActive) return;
  desktopActive = true;
  SendToTopLevels(WM_ACTIVATEAPP, TRUE);
  if (active == 0 && CanActivate(activeBeforeDeactivation)) {
    HWND h = activeBeforeDeactivation;
    activeBeforeDeactivation = 0;
    ActivateWindow(h, false);
  } else if (FindWindow(active)) {
    SendMessage(active, WM_NCACTIVATE, TRUE, 0);
  }
}

void ResetActivation() {
  active = focus = capture = activeBeforeDeactivation = 0;
  everActivated = false;
  desktopActive = true;
}

}  // namespace platform::user

using namespace platform::user;

HWND GetActiveWindow() { return FindWindow(active) ? active : 0; }

HWND SetActiveWindow(HWND window) {
  HWND old = GetActiveWindow();
  if (FindWindow(window) == nullptr) return 0;
  // 0 can mean failure, or success when no window was active before.
  return ActivateWindow(window, false) ? old : 0;
}

HWND GetFocus() { return FindWindow(focus) ? focus : 0; }

static HWND SetFocusUntraced(HWND window) {
  HWND old = GetFocus();
  if (window == 0) {
    focus = 0;
    if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = FindWindow(window);
  if (w == nullptr || w->destroying || !IsEnabledInTree(window)) return 0;
  if (window == old) return old;
  HWND top = TopLevelOf(window);
  if (top != active) {
    if (!ActivateWindow(top, false)) return 0;
    // ActivateWindow may have moved the focus, usually to top, so the old holder is read again:
    // for a child of an inactive window, top gets the focus first and then loses it to the child.
    old = GetFocus();
    if (old == window) return old;
  }
  // Changed before the messages, so GetFocus inside WM_KILLFOCUS already gives the new window.
  focus = window;
  if (old) SendMessage(old, WM_KILLFOCUS, window, 0);
  // The WM_KILLFOCUS procedure may have moved the focus on or destroyed window; WM_SETFOCUS is
  // then not sent.
  if (focus == window && FindWindow(window)) SendMessage(window, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetCapture() { return FindWindow(capture) ? capture : 0; }

HWND SetCapture(HWND window) {
  HWND old = GetCapture();
  // An unknown handle, 0 included, leaves the capture where it was.
  if (FindWindow(window)) capture = window;
  return old;
}

void ReleaseCapture() { capture = 0; }

HWND SetFocus(HWND window) {
  DOZAR_TRACE(t, "SetFocus", window);
  return t(SetFocusUntraced(window));
}
