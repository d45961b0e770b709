// The dialog manager: dialogs from templates, the modal loop, the dialog's default
// procedure and the control helpers (GetDlgItem, SetDlgItemText, CheckRadioButton...).
#include "platform/user/dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/button.h"
#include "platform/user/dialog_control.h"
#include "platform/user/dialog_paint.h"
#include "platform/user/edit.h"
#include "platform/user/menu.h"
#include "platform/user/static.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"
#include "platform/user/message_names.h"

namespace platform::user {
namespace {

// The system font's cell is 8 x 16 pixels: one dialog unit is 8/4 by 16/8 pixels.
constexpr int kBaseX = 8;
constexpr int kBaseY = 16;
// Multiplies before dividing, so no fraction is lost early: 50 units across become 50 * 8 / 4 =
// 100 pixels.
int UnitsToX(int units) { return units * kBaseX / 4; }
// 14 units down become 14 * 16 / 8 = 28 pixels.
int UnitsToY(int units) { return units * kBaseY / 8; }

// The dialog's own procedure is reached from DefDlgProc through the DialogState. That record is
// attached only after CreateWindowEx returns, so messages sent during creation get the default
// handling alone.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

bool Usable(HWND control) {
  return IsWindow(control) && IsWindowVisible(control) && IsWindowEnabled(control);
}

// Gives 0 when the dialog window itself has the focus, since a window is not its own child.
// Callers thereby treat that case as no control having it.
HWND FocusInside(HWND dialog) {
  const HWND focus = GetFocus();
  return (focus && IsChild(dialog, focus)) ? focus : 0;
}

// Keeps at most one push button with the heavy border. With OK as default and the focus on Cancel,
// Cancel wears it; when the focus moves to an edit field, it returns to OK. The default id itself
// is not changed here, only the button styles.
void UpdateDefaultLook(HWND dialog, HWND focus) {
  DialogState* st = DialogStateOf(dialog);
  if (!st) return;
  const int focusType = focus && IsChild(dialog, focus) ? ButtonType(focus) : -1;
  const bool focusIsPush = focusType == BS_PUSHBUTTON || focusType == BS_DEFPUSHBUTTON;
  // A focused push button is the one Enter presses, so it wears the heavy border.
  const HWND wanted = focusIsPush ? focus : (st->hasDefId ? GetDlgItem(dialog, st->defId) : 0);
  for (HWND c : DialogControls(dialog)) {
    const int t = ButtonType(c);
    if (t != BS_PUSHBUTTON && t != BS_DEFPUSHBUTTON) continue;
    const int desired = c == wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Sent only to buttons whose look is wrong, which spares the others a repaint. Styles change,
    // not ids, so defId still names the button to go back to.
    if (t != desired) SendMessage(c, BM_SETSTYLE, static_cast<WPARAM>(desired), TRUE);
  }
}

// The focus comes back to the control that had it, its text and caret as they were (what
// the user typed before another window took the focus is not selected, to be typed
// over); failing that, to the first tab stop.
void RestoreFocus(HWND dialog) {
  if (FocusInside(dialog)) return;
  DialogState* st = DialogStateOf(dialog);
  HWND target = st ? st->savedFocus : 0;
  // The remembered control may have been destroyed, hidden or disabled since it was saved.
  if (target && IsChild(dialog, target) && Usable(target)) {
    SetFocus(target);
    return;
  }
  target = NextTabStop(dialog, 0, false);
  if (target) FocusDialogControl(dialog, target);
}

// Handles WM_NEXTDLGCTL. With a non-zero low word in lParam, wParam is the control's handle;
// otherwise wParam gives the direction, non-zero meaning the previous tab stop.
void NextDialogControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const HWND inside = FocusInside(dialog);
  if (LOWORD(static_cast<DWORD>(lParam))) {
    HWND target = wParam;
    if (!target) {
      // No control named: the focus stays where it is; when no control of the dialog
      // holds it, the remembered control (else the first tab stop) gets it.
      RestoreFocus(dialog);
      return;
    }
    if (IsChild(dialog, target)) FocusDialogControl(dialog, target);
    return;
  }
  const HWND target = NextTabStop(dialog, inside, wParam != 0);
  if (target) FocusDialogControl(dialog, target);
}

// Accepts a numeric resource id or its text form, so MAKEINTRESOURCE(120) and "#120" find the same
// template.
const DialogResource* FindTemplate(HINSTANCE instance, LPCSTR name) {
  const ResourceTable* table = kernel::ModuleResources(instance);
  if (!table || !name) return nullptr;
  long id = -1;
  if (IS_INTRESOURCE(name)) {
    id = static_cast<long>(reinterpret_cast<std::uintptr_t>(name));
  } else if (name[0] == '#') {
    char* end = nullptr;
    id = std::strtol(name + 1, &end, 10);
    // Anything left after the digits, as in "#12x", makes the name invalid instead of matching 12.
    if (!end || *end) id = -1;
  }
  for (const DialogResource& d : table->dialogs)
    if (static_cast<long>(d.id) == id) return &d;
  return nullptr;
}

// A dialog larger than the screen keeps its top-left corner and as much of the rest on
// the screen as fits; it is moved, never resized.
void KeepOnScreen(HWND dialog) {
  RECT r{};
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // The outer max wins when both limits cannot hold. On a screen 640 wide, a 300 wide dialog at
  // 500 moves to 340; one 700 wide gives min(500, -60) = -60 and so lands at 0.
  const int x = std::max(0, std::min<int>(r.left, GetSystemMetrics(SM_CXSCREEN) - width));
  const int y = std::max(0, std::min<int>(r.top, GetSystemMetrics(SM_CYSCREEN) - height));
  if (x != r.left || y != r.top) MoveWindow(dialog, x, y, width, height, IsWindowVisible(dialog));
}

// Runs until EndDialog has set the ended flag, the dialog is gone or WM_QUIT arrives. The flag is
// tested before GetMessage, so the loop does not wait for one more message after the dialog has
// ended.
void RunModalLoop(HWND dialog, int filterCode) {
  for (;;) {
    // Fetched anew each turn, because the message just dispatched may have destroyed the dialog.
    const DialogState* st = DialogStateOf(dialog);
    if (!st || st->ended) return;
    MSG msg{};
    if (!GetMessage(&msg, 0, 0, 0)) {
      // WM_QUIT ends the dialog with what it has, and goes on to the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // A message taken by the filter hook goes no further.
    if (CallMsgFilter(&msg, filterCode)) continue;
    // Comes before translation: keys that the dialog uses for moving around are consumed here and
    // must not reach the control a second time.
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

}  // namespace

// The class test has to come before the cast, because other builtin classes keep records of other
// types in the same control field. The result is also null for a dialog whose record is not
// attached yet.
DialogState* DialogStateOf(HWND dialog) {
  Window* w = FindWindow(dialog);
  if (!w || w->builtin != BuiltinClass::Dialog || !w->control) return nullptr;
  return static_cast<DialogState*>(w->control.get());
}

// Returns a list separate from the window's own, so callers can send messages while walking it
// even if children come or go.
WindowList DialogControls(HWND parent) {
  if (!IsWindow(parent)) return {};
  return ChildrenFrontToBack(parent);
}

void RegisterDialogClasses() {
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = DialogClassProc;
  wc.cbWndExtra = 30;  // DLGWINDOWEXTRA of the platform
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = kDialogClass;
  RegisterBuiltinClass(wc);
  RegisterButtonClass();
  RegisterEditClass();
  RegisterStaticClass();
}

void FocusDialogControl(HWND dialog, HWND control) {
  if (!control || !IsChild(dialog, control)) return;
  // The selection below happens even when the control already has the focus; RunDialog counts on
  // that for the first control.
  if (GetFocus() != control) SetFocus(control);
  // Only controls that report DLGC_HASSETSEL get the message. Start 0 with end 0xFFFF selects the
  // whole text.
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

// Controls call this when they receive the focus. It does nothing when the direct parent is not a
// dialog, so the same controls work in ordinary windows.
void NoteControlFocus(HWND control) {
  const HWND dialog = GetParent(control);
  DialogState* st = DialogStateOf(dialog);
  if (!st) return;
  st->savedFocus = control;
  UpdateDefaultLook(dialog, control);
}

// Falls back to IDOK when neither the template nor DM_SETDEFID named a default button.
int DefaultId(HWND dialog) {
  DialogState* st = DialogStateOf(dialog);
  return st && st->hasDefId ? st->defId : IDOK;
}

// The group is the run of siblings from the nearest WS_GROUP at or before the control up to the
// next one after it. With WS_GROUP on children 1 and 4, the group of child 2 is 1, 2 and 3.
// Without any WS_GROUP it is all the siblings.
WindowList ControlGroup(HWND control) {
  const HWND parent = GetParent(control);
  const WindowList all = DialogControls(parent);
  std::size_t at = all.size();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == control) at = i;
  // A control that is not in its parent's list forms a group of its own, so the result is never
  // empty.
  if (at == all.size()) return WindowList(&control, &control + 1);
  const auto startsGroup = [&](std::size_t i) {
    return (static_cast<DWORD>(GetWindowLong(all[i], GWL_STYLE)) & WS_GROUP) != 0;
  };
  std::size_t first = at;
  while (first > 0 && !startsGroup(first)) --first;
  // Starts behind the control, so a WS_GROUP on the control itself begins its group and does not
  // end it.
  std::size_t last = at + 1;
  while (last < all.size() && !startsGroup(last)) ++last;
  return WindowList(all.begin() + first, all.begin() + last);
}

// Creates the dialog hidden, sizes it, attaches its state, adds the controls, sends WM_INITDIALOG
// and only then disables the owner and runs the loop. Returns the EndDialog value, or -1 when
// creation fails or the window disappears on the way. The window is looked up again after steps
// that send messages, since a handler may destroy it.
int RunDialog(const DialogSpec& spec, HINSTANCE instance, HWND owner, DLGPROC proc,
              LPARAM initParam, int filterCode) {
  RegisterDialogClasses();
  if (owner && !IsWindow(owner)) owner = 0;
  // Visibility is held back so that the dialog does not appear before it has its size, its
  // controls and its initial contents.
  const DWORD style = spec.style & ~WS_VISIBLE;
  const DWORD exStyle = (spec.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  const HWND dialog =
      CreateWindowEx(exStyle, kDialogClass, spec.caption, style, spec.x, spec.y,
                     spec.clientWidth, spec.clientHeight, owner, 0, instance, nullptr);
  Window* w = FindWindow(dialog);
  if (!w) return -1;
  // The template gives the client area; the frame and caption come on top of it.
  const int width = spec.clientWidth + w->insets.left + w->insets.right;
  const int height = spec.clientHeight + w->insets.top + w->insets.bottom;
  int x = spec.x, y = spec.y;
  if (spec.centre) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  MoveWindow(dialog, x, y, width, height, FALSE);
  KeepOnScreen(dialog);
  w = FindWindow(dialog);
  if (!w) return -1;
  // This function keeps its own reference, so state->ended and state->result stay readable after
  // the window is destroyed.
  auto state = MakeControlState<DialogState>();
  state->proc = proc;
  state->moduleProc = spec.moduleProc;
  // From here on messages to the dialog reach its procedure.
  w->control = state;
  const HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));

  for (const DialogItemSpec& item : spec.items) {
    const HWND c = CreateWindowEx(
        0, item.className, item.text, item.style | WS_CHILD, item.rect.left,
        item.rect.top, item.rect.right - item.rect.left, item.rect.bottom - item.rect.top,
        dialog, static_cast<HMENU>(static_cast<WORD>(item.id)), instance, nullptr);
    if (!c) {
      // A dialog with a missing control is not run; destroying the parent also removes the
      // children created so far.
      DestroyWindow(dialog);
      return -1;
    }
    SendMessage(c, WM_SETFONT, font, FALSE);
    // The first default push button in the template sets the id; later ones do not replace it.
    if (!state->hasDefId && SameClassName(item.className, "BUTTON") &&
        (item.style & 0x0F) == BS_DEFPUSHBUTTON) {
      state->defId = item.id;
      state->hasDefId = true;
    }
  }

  const HWND firstTab = NextTabStop(dialog, 0, false);
  // A non-zero answer leaves the focus to the dialog manager; zero means the procedure has placed
  // it itself.
  const LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, firstTab, initParam);
  w = FindWindow(dialog);
  if (!w) return -1;
  KeepOnScreen(dialog);  // also where the procedure placed it
  w = FindWindow(dialog);
  if (!w) return -1;
  if (setFocus && firstTab && IsWindow(firstTab)) {
    state->savedFocus = firstTab;
    // A dialog that is not active only remembers the control. RestoreFocus gives it the focus once
    // the dialog is activated.
    if (GetActiveWindow() == dialog) FocusDialogControl(dialog, firstTab);
  } else if (HWND inside = FocusInside(dialog)) {
    state->savedFocus = inside;
  }

  // The owner takes no input while its dialog runs.
  bool ownerWasDisabled = false;
  // EnableWindow reports whether the window was disabled before. An owner that was disabled
  // already, for instance under another dialog, is not enabled at the end.
  if (owner) ownerWasDisabled = EnableWindow(owner, FALSE) != 0;

  w = FindWindow(dialog);
  // EndDialog may have been called during WM_INITDIALOG; the dialog is then never shown and its
  // result is returned directly.
  if (w && !state->ended) {
    // A modal dialog is shown whether or not its template says WS_VISIBLE.
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (GetActiveWindow() != dialog) SetActiveWindow(dialog);
    if (GetActiveWindow() == dialog) {
      RestoreFocus(dialog);
      // The first focus selects the control's text, as moving there with Tab does.
      if (HWND first = FocusInside(dialog)) FocusDialogControl(dialog, first);
    }
    RunModalLoop(dialog, filterCode);
  }

  w = FindWindow(dialog);
  // A window that vanished without this function destroying it counts as failure, even if a result
  // had been set.
  const int result = w ? state->result : -1;
  // Done before the dialog goes, because a disabled owner could not take the activation back.
  if (owner && IsWindow(owner) && !ownerWasDisabled) EnableWindow(owner, TRUE);
  if (w) {
    const HWND active = GetActiveWindow();
    // The activation returns to the owner only if the dialog had it or nobody has; a window that
    // the user moved to meanwhile keeps it.
    if (owner && IsWindow(owner) && (active == dialog || active == 0)) SetActiveWindow(owner);
    DestroyWindow(dialog);
  }
  return result;
}

}  // namespace platform::user

using namespace platform::user;

// Turns a template resource into a DialogSpec in pixels and runs it. A missing template gives -1
// before any window is created.
static int DialogBoxParamUntraced(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc,
                   LPARAM initParam) {
  if (platform::fault::ShouldFail(platform::fault::Call::DialogBox)) return -1;
  const platform::DialogResource* t = FindTemplate(instance, templateName);
  if (!t) return -1;
  DialogSpec spec;
  spec.style = t->style;
  // The template's position counts from the owner's client area (the screen without one).
  POINT origin{0, 0};
  if (owner && IsWindow(owner)) ClientToScreen(owner, &origin);
  // With the owner's client area at 100, 80 and a template position of 10, 10, the dialog starts
  // at 120, 100. KeepOnScreen may still move it.
  spec.x = origin.x + UnitsToX(t->x);
  spec.y = origin.y + UnitsToY(t->y);
  spec.clientWidth = UnitsToX(t->cx);
  spec.clientHeight = UnitsToY(t->cy);
  spec.caption = t->caption ? t->caption : "";
  // The controls' specs on the stack for a template of any ordinary size.
  std::array<DialogItemSpec, 48> onStack;
  std::vector<DialogItemSpec> large;
  DialogItemSpec* items = onStack.data();
  // Beyond 48 controls the vector is used instead. Either store must outlive RunDialog, because
  // the spec only holds a span over it.
  if (t->items.size() > onStack.size()) {
    large.resize(t->items.size());
    items = large.data();
  }
  std::size_t n = 0;
  for (const platform::DialogItemResource& item : t->items) {
    DialogItemSpec& s = items[n++];
    s.className = item.className ? item.className : "STATIC";
    s.id = item.id;
    s.text = item.text ? item.text : "";
    // Both edges are converted, not the size: x 7 with cx 50 gives 14 and 114. RunDialog takes the
    // difference for the width.
    s.rect = RECT{static_cast<std::int16_t>(UnitsToX(item.x)),
                  static_cast<std::int16_t>(UnitsToY(item.y)),
                  static_cast<std::int16_t>(UnitsToX(item.x + item.cx)),
                  static_cast<std::int16_t>(UnitsToY(item.y + item.cy))};
    s.style = item.style;
  }
  spec.items = std::span<const DialogItemSpec>(items, n);
  spec.moduleProc = true;
  return RunDialog(spec, instance, owner, reinterpret_cast<DLGPROC>(dialogProc), initParam,
                   MSGF_DIALOGBOX);
}

static int DialogBoxUntraced(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
  return DialogBoxParam(instance, templateName, owner, dialogProc, 0);
}

// Only leaves a note in the record. The window stays alive until the handler returns and the modal
// loop sees the flag, so a procedure can go on using its dialog after this call. The first result
// stands; later calls are ignored.
static void EndDialogUntraced(HWND dialog, int result) {
  DialogState* st = DialogStateOf(dialog);
  if (!st || st->ended) return;
  st->ended = true;
  st->result = result;
}

// The dialog's procedure sees each message first, apart from the case just below, and a non-zero
// answer from it ends the handling. What it declines goes through the dialog defaults and then to
// DefWindowProc.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!FindWindow(dialog)) return 0;
  DialogState* st = DialogStateOf(dialog);
  // A dialog that has ended holds on to no activation, whatever its procedure says.
  if (st && st->ended && message == WM_NCACTIVATE && !wParam)
    return DefWindowProc(dialog, message, wParam, lParam);
  if (st && st->proc) {
    // The record is shared, so it outlives a procedure that destroys its dialog.
    const auto keep = std::static_pointer_cast<DialogState>(FindWindow(dialog)->control);
    // Cleared first, so that a handled message for which the procedure sets no result answers 0
    // and not the result of an earlier one.
    st->msgResult = 0;
    const platform::trace::ModuleCode module(st->moduleProc);
    const BOOL handled = st->proc(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog; the defaults below need a live window.
    if (!FindWindow(dialog)) return handled;
    // For this message the answer itself is the result: RunDialog reads it to decide who places
    // the focus.
    if (message == WM_INITDIALOG) return handled;
    if (handled) {
      switch (message) {
        case WM_CTLCOLOR:
          // Here the procedure returns a brush handle and not a yes or no, so the value is passed
          // on as it is.
          return handled;
        default:
          return keep->msgResult;
      }
    }
    // The pointer taken before the call may be stale after the procedure has run.
    st = DialogStateOf(dialog);
  }
  switch (message) {
    case WM_CLOSE: {
      // The system menu's Close and Alt+F4 reach the procedure as Cancel.
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button means that the dialog may not be cancelled now, so closing is
      // refused with a beep.
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      // Posted, so the procedure handles it after the current message is finished. It is sent even
      // when the dialog has no Cancel button, with 0 as the handle.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      return 0;
    }
    case WM_NEXTDLGCTL:
      NextDialogControl(dialog, wParam, lParam);
      return 0;
    case DM_SETDEFID:
      if (st) {
        st->defId = wParam;
        st->hasDefId = true;
        // Moves the heavy border at once, unless a push button has the focus, which keeps it until
        // the focus leaves.
        UpdateDefaultLook(dialog, GetFocus());
      }
      return TRUE;
    case DM_GETDEFID:
      // The id is in the low word and DC_HASDEFID in the high word, so a default id of 0 can be
      // told from having none.
      return st && st->hasDefId ? MAKELONG(static_cast<WORD>(st->defId), DC_HASDEFID) : 0;
    case WM_ERASEBKGND: {
      const HDC dc = static_cast<HDC>(wParam);
      if (!dc) return 0;
      RECT r{};
      GetClientRect(dialog, &r);
      paint::Fill(dc, r, paint::Sys(COLOR_WINDOW));
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE) {
        // Saved only if a control inside still holds the focus; otherwise the control noted
        // earlier stays remembered.
        if (st)
          if (HWND inside = FocusInside(dialog)) st->savedFocus = inside;
      } else {
        RestoreFocus(dialog);
      }
      return 0;
    case WM_SETFOCUS:
      // The dialog window does not keep the focus for itself but hands it on to a control.
      RestoreFocus(dialog);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam && st)
        if (HWND inside = FocusInside(dialog)) st->savedFocus = inside;
      return DefWindowProc(dialog, message, wParam, lParam);
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}

// Compares ids as 16-bit values, so -1 and 0xFFFF are the same id. When several children share an
// id, the first in the list is returned. Only direct children are searched.
static HWND GetDlgItemUntraced(HWND dialog, int id) {
  const Window* d = FindWindow(dialog);
  if (!d) return 0;
  // The children in place, not a copy: nothing here can change them.
  for (HWND c : d->children)
    if (const Window* w = FindWindow(c); w && static_cast<WORD>(w->id) == static_cast<WORD>(id))
      return c;
  return 0;
}

static int GetDlgItemTextUntraced(HWND dialog, int id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Set before the lookup, so the caller gets an empty string even when the control does not
  // exist.
  buffer[0] = '\0';
  const HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  return static_cast<int>(
      SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(size > 0xFFFF ? 0xFFFF : size),
                  PtrToLParam(buffer)));
}

static void SetDlgItemTextUntraced(HWND dialog, int id, LPCSTR text) {
  const HWND c = GetDlgItem(dialog, id);
  if (c) SendMessage(c, WM_SETTEXT, 0, PtrToLParam(text ? text : ""));
}

// Reads a decimal number with optional spaces around it. Since 0 is also the answer on failure,
// callers that must tell the two apart pass translated, which becomes TRUE only after the whole
// text has been accepted.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char text[32] = {};
  if (GetDlgItemText(dialog, id, text, sizeof text) <= 0) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  // In unsigned mode a minus sign is left in place and fails the digit test below.
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // Checked after each digit, so value never goes beyond 655359 and cannot overflow a long.
    if (value > 65535) return 0;  // does not fit: not translated
    ++p;
  }
  while (*p == ' ') ++p;
  // Rejects text such as "12a" as a whole instead of returning 12.
  if (*p) return 0;
  if (negative) value = -value;
  // "40000" passes the loop but fails here when signed; as an unsigned number it is accepted.
  if (isSigned && (value < -32768 || value > 32767)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

// The same 16 bits can give two texts: 0xFFFF is written as -1 when signed and as 65535 when not.
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
  else
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  SetDlgItemText(dialog, id, text);
}

static LRESULT SendDlgItemMessageUntraced(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND c = GetDlgItem(dialog, id);
  // A missing control answers 0, which callers cannot tell from a control that answered 0.
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
  SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

static UINT IsDlgButtonCheckedUntraced(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Works on the id range and not on WS_GROUP: with 101 to 103 and 102 to check, 101 and 103 are
// cleared. A checkId outside the range clears them all.
static void CheckRadioButtonUntraced(HWND dialog, int firstId, int lastId, int checkId) {
  for (HWND c : DialogControls(dialog)) {
    Window* w = FindWindow(c);
    if (!w) continue;
    const int id = static_cast<std::int16_t>(w->id);
    if (id < firstId || id > lastId) continue;
    SendMessage(c, BM_SETCHECK, id == checkId ? 1 : 0, 0);
  }
}

// Converts dialog units to pixels in place: 4, 8 becomes 8, 16. The dialog only has to exist, as
// the scale is the same for all of them.
void MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !IsWindow(dialog)) return;
  rect->left = static_cast<std::int16_t>(UnitsToX(rect->left));
  rect->right = static_cast<std::int16_t>(UnitsToX(rect->right));
  rect->top = static_cast<std::int16_t>(UnitsToY(rect->top));
  rect->bottom = static_cast<std::int16_t>(UnitsToY(rect->bottom));
}

// The horizontal base is in the low word and the vertical in the high word. Callers divide by 4
// and 8 themselves, as UnitsToX and UnitsToY do here.
LONG GetDialogBaseUnits() { return MAKELONG(kBaseX, kBaseY); }

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc,
                   LPARAM initParam) {
  DOZAR_TRACE(t, "DialogBoxParam", instance, platform::trace::Text{templateName}, owner,
              dialogProc, initParam);
  return t(DialogBoxParamUntraced(instance, templateName, owner, dialogProc, initParam));
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
  DOZAR_TRACE(t, "DialogBox", instance, platform::trace::Text{templateName}, owner, dialogProc);
  // The inner function calls the public DialogBoxParam, so one DialogBox call goes through both
  // trace points.
  return t(DialogBoxUntraced(instance, templateName, owner, dialogProc));
}

void EndDialog(HWND dialog, int result) {
  DOZAR_TRACE(t, "EndDialog", dialog, result);
  EndDialogUntraced(dialog, result);
}

HWND GetDlgItem(HWND dialog, int id) {
  DOZAR_TRACE(t, "GetDlgItem", dialog, id);
  return t(GetDlgItemUntraced(dialog, id));
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  DOZAR_TRACE(t, "GetDlgItemText", dialog, id, size);
  return t(GetDlgItemTextUntraced(dialog, id, buffer, size));
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  DOZAR_TRACE(t, "SetDlgItemText", dialog, id, platform::trace::Text{text});
  SetDlgItemTextUntraced(dialog, id, text);
}

// The control is looked up with the untraced function for the trace arguments, so that building
// them does not itself add a GetDlgItem entry.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  DOZAR_TRACE(t, "SendDlgItemMessage", dialog, id,
              platform::user::MessageArg(GetDlgItemUntraced(dialog, id), message), wParam, lParam);
  return t(SendDlgItemMessageUntraced(dialog, id, message, wParam, lParam));
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  DOZAR_TRACE(t, "IsDlgButtonChecked", dialog, id);
  return t(IsDlgButtonCheckedUntraced(dialog, id));
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  DOZAR_TRACE(t, "CheckRadioButton", dialog, firstId, lastId, checkId);
  CheckRadioButtonUntraced(dialog, firstId, lastId, checkId);
}
