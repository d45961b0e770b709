// The dialog manager's inside, shared by the controls, the message box and the
// keyboard navigation: dialog state, control order, focus and the default button.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/user/window.h"

namespace platform::user {

// What a dialog window keeps besides its Window record (held in Window::control).
struct DialogState {
  DLGPROC proc = nullptr;      // DWL_DLGPROC
  bool moduleProc = false;     // the module's procedure (not the message box's)
  LONG msgResult = 0;          // DWL_MSGRESULT
  bool ended = false;          // EndDialog was called
  int result = 0;              // its result
  int defId = 0;               // DM_SETDEFID / the template's default push button
  bool hasDefId = false;
  HWND savedFocus = 0;  // the control that gets the focus back on activation
};

// The dialog state of a dialog window; null for other windows.
DialogState* DialogStateOf(HWND dialog);

// The controls of a dialog in creation (tab) order: its children front to back.
WindowList DialogControls(HWND parent);

// Registers BUTTON, EDIT, STATIC and the dialog class (idempotent).
void RegisterDialogClasses();

// One control of a dialog being built, in pixels relative to the dialog's client area.
// The texts are the caller's (a template's, a message box's) and outlive the dialog's
// creation.
struct DialogItemSpec {
  const char* className;
  int id;
  const char* text;
  RECT rect;
  DWORD style;
};
// A dialog in pixels: the window position in screen coordinates, the client size.
struct DialogSpec {
  DWORD style;
  int x, y;                  // window origin, screen
  int clientWidth, clientHeight;
  const char* caption = "";
  std::span<const DialogItemSpec> items;  // the caller's
  bool centre = false;  // centre the finished window on the screen instead of x, y
  bool moduleProc = false;  // the procedure is the module's (DialogBox), for the trace
};

// Creates the dialog and its controls, runs WM_INITDIALOG, shows it, runs the modal
// loop with the given message-filter code and tears it all down. -1 when the dialog
// cannot be created.
int RunDialog(const DialogSpec& spec, HINSTANCE instance, HWND owner, DLGPROC proc,
              LPARAM initParam, int filterCode);

// Gives a control the focus the way the dialog manager does (an edit's text selected).
void FocusDialogControl(HWND dialog, HWND control);
// A control of the dialog received the focus: remember it and move the default look.
void NoteControlFocus(HWND control);
// The dialog's id of the default push button (IDOK when none is set).
int DefaultId(HWND dialog);

// The controls of the group that holds a control (WS_GROUP starts a group), in order.
WindowList ControlGroup(HWND control);

// MessageBeep calls so far (the platform has no speaker; tests count the beeps).
int BeepCount();

// The open help window, or 0 (help.cpp).
HWND HelpWindowForTests();

// Keyboard navigation (dialog_keyboard.cpp).
bool HandleDialogKey(HWND dialog, const MSG& msg);
HWND NextTabStop(HWND dialog, HWND from, bool previous);

}  // namespace platform::user
