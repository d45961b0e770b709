// The window record and the tables behind HWNDs: the window manager's inside, shared
// with the dialog manager and the controls.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace platform::user {

// A registered class. Windows copy what they need at creation, so unregistering a
// class never leaves a window pointing at freed memory.
struct WindowClass {
  ATOM atom = 0;
  std::string name;  // CP932, matched without regard to ASCII case
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  bool builtin = false;  // BUTTON, EDIT, STATIC, the dialog class: live for the process
};

// The dialog class, which the dialog manager registers.
inline constexpr const char* kDialogClass = "#32770";

// Class names match without regard to ASCII letter case.
bool SameClassName(std::string_view a, std::string_view b);

// The built-in class that a class name names (a program class may shadow one under its
// name): the controls and the dialog manager ask at every message.
enum class BuiltinClass : std::uint8_t { None, Button, Edit, Static, Dialog };
BuiltinClass BuiltinClassOf(std::string_view name);

// Looks a class up by name (case-insensitive); null when none.
const WindowClass* FindClass(std::string_view name);

// Built-in classes (BUTTON, EDIT, STATIC, "#32770") are registered by their owners'
// files with this; it is idempotent and the class survives ResetUser. Returns the atom.
ATOM RegisterBuiltinClass(const WNDCLASS& wc);
// The common case: a class with a procedure, a class style and a stock cursor.
ATOM RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, WORD cursor);

struct Window {
  HWND handle = 0;

  // Class data copied at creation.
  std::string className;
  BuiltinClass builtin = BuiltinClass::None;  // what className names
  UINT classStyle = 0;
  HCURSOR classCursor = 0;
  HBRUSH classBrush = 0;

  int id = 0;         // the control id (hMenu of a child)
  std::string text;   // CP932
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND owner = 0;     // top-level windows only
  HWND parent = 0;    // child windows only
  // Front to back (first child is on top). New children go to the back, so for a
  // dialog this order is also the creation (tab) order.
  std::vector<HWND> children;

  RECT rect{};        // window rectangle, screen coordinates
  RECT insets{};      // non-client thickness on each side (left, top, right, bottom)

  WNDPROC proc = nullptr;
  HINSTANCE instance = 0;
  bool visible = false;  // WS_VISIBLE of this window alone
  bool enabled = true;   // !WS_DISABLED

  std::vector<std::uint8_t> extra;  // cbWndExtra bytes (Get/SetWindowWord/Long >= 0)

  // Painting.
  bool updatePending = false;  // updateRect holds an invalid area
  RECT updateRect{};           // client coordinates
  bool eraseNeeded = false;    // WM_ERASEBKGND due at the next BeginPaint
  bool ncPaintNeeded = false;  // WM_NCPAINT due at the next BeginPaint
  bool inPaint = false;
  // A WM_PAINT for it was taken off the queue and it was not invalidated since.
  bool paintHandedOut = false;

  // Life.
  bool destroying = false;  // DestroyWindow has started on this window

  // Per-control state of the built-in controls (edit text buffer, check state...) and
  // of dialogs (DialogState).
  std::shared_ptr<void> control;

  bool ncActive = false;  // caption drawn active (last WM_NCACTIVATE that DefWindowProc saw)
};

namespace detail {
// The records by handle, as window.cpp keeps them: read inline below.
extern std::vector<std::unique_ptr<Window>> windowSlots;
}  // namespace detail

// The record behind a handle; null for 0, stale or wrong handles. Inline: nearly every
// call of the window manager asks it first.
inline Window* FindWindow(HWND window) {
  const auto& slots = detail::windowSlots;
  return window != 0 && window < slots.size() ? slots[window].get() : nullptr;
}

// A copy of a list of windows, safe to walk while windows come and go: kept in place
// for the few dozen that a dialog has (walks over the controls come at every key and
// click), on the heap past that.
class WindowList {
 public:
  WindowList() = default;
  WindowList(const HWND* first, const HWND* last) {
    size_ = static_cast<std::size_t>(last - first);
    if (size_ > kInPlace) heap_.assign(first, last);
    else std::copy(first, last, inPlace_.begin());
  }
  const HWND* begin() const { return size_ > kInPlace ? heap_.data() : inPlace_.data(); }
  const HWND* end() const { return begin() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  HWND operator[](std::size_t i) const { return begin()[i]; }
  void push_back(HWND h) {
    if (size_ < kInPlace) {
      inPlace_[size_++] = h;
      return;
    }
    if (size_ == kInPlace) heap_.assign(inPlace_.begin(), inPlace_.end());
    heap_.push_back(h);
    ++size_;
  }

 private:
  static constexpr std::size_t kInPlace = 32;
  std::array<HWND, kInPlace> inPlace_{};
  std::vector<HWND> heap_;
  std::size_t size_ = 0;
};

// Children of a window front to back (a copy: safe while windows are destroyed);
// parent 0 gives the top-level windows in z-order.
WindowList ChildrenFrontToBack(HWND parent);
// The top-level windows in z-order as they stand, for loops that send nothing (the
// message loop asks at every fetch which window needs painting).
const std::vector<HWND>& TopLevelsInOrder();

// The top-level window of a window (itself when it is top-level); 0 when stale.
HWND TopLevelOf(HWND window);

// Whether the window and all its ancestors are visible / enabled.
bool IsShownOnScreen(HWND window);
bool IsEnabledInTree(HWND window);

// Client rectangle in screen coordinates (inline: painting and input ask for it at
// every message).
[[gnu::always_inline]] inline RECT ClientRectOnScreen(const Window& w) {
  const auto clamp = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
  RECT r{clamp(w.rect.left + w.insets.left), clamp(w.rect.top + w.insets.top),
         clamp(w.rect.right - w.insets.right), clamp(w.rect.bottom - w.insets.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Every live window, in creation order (dumps and leak checks), as it stands: for
// loops that send nothing.
const std::vector<HWND>& AllWindows();

// Whether the window wears the dialog's modal frame (fewer system menu items, the
// thick frame): WS_EX_DLGMODALFRAME, or a dialog-class window with DS_MODALFRAME.
bool IsModalFrame(const Window& w);

// Whether the window's procedure is the module's (its class is not one of ours).
bool IsModuleWindow(const Window& w);

// Non-client thickness that the window's style asks for (caption, frame, border).
RECT InsetsForStyle(const Window& w);

// Raises a window to the front of its siblings (top-level: of its band, with its
// owned windows kept above it).
void BringToFront(HWND window);

// Window procedures as stable 32-bit values (GWL_WNDPROC, DWL_DLGPROC) and back.
LONG ProcedureToLong(WNDPROC proc);
WNDPROC LongToProcedure(LONG value);

void ResetWindows();

}  // namespace platform::user
