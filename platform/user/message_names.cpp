// Messages by name, for the call trace. A number at or above WM_USER means something
// different to each class of control, so the window's class picks the table.
#include "platform/user/message_names.h"

#include <cstdio>
#include <string_view>

#include "platform/kernel/kernel.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

// A message number is turned into text through constant tables that pair each number with its
// spelling. Numbers below WM_USER are looked up in the system table. Higher ones are tried as
// registered messages first, and then in the table for the window's control class. Whatever has no
// name comes back in hex, so the caller always gets something to print.
struct Named {
  UINT id;
  const char* name;
};

// The # operator takes the argument as written, before macro expansion, so number and name cannot
// drift apart. The trailing comma lets entries stand side by side without separators.
#define DOZAR_NAMED(m) {m, #m},
constexpr Named kSystem[] = {
    DOZAR_NAMED(WM_NULL) DOZAR_NAMED(WM_CREATE) DOZAR_NAMED(WM_DESTROY) DOZAR_NAMED(WM_MOVE)
    DOZAR_NAMED(WM_SIZE) DOZAR_NAMED(WM_ACTIVATE) DOZAR_NAMED(WM_SETFOCUS)
    DOZAR_NAMED(WM_KILLFOCUS) DOZAR_NAMED(WM_ENABLE) DOZAR_NAMED(WM_SETTEXT)
    DOZAR_NAMED(WM_GETTEXT) DOZAR_NAMED(WM_GETTEXTLENGTH) DOZAR_NAMED(WM_PAINT)
    DOZAR_NAMED(WM_CLOSE) DOZAR_NAMED(WM_QUIT) DOZAR_NAMED(WM_ERASEBKGND)
    DOZAR_NAMED(WM_SHOWWINDOW) DOZAR_NAMED(WM_ACTIVATEAPP) DOZAR_NAMED(WM_SETCURSOR)
    DOZAR_NAMED(WM_MOUSEACTIVATE) DOZAR_NAMED(WM_WINDOWPOSCHANGED) DOZAR_NAMED(WM_NCCREATE)
    DOZAR_NAMED(WM_NCDESTROY) DOZAR_NAMED(WM_NCHITTEST) DOZAR_NAMED(WM_NCPAINT)
    DOZAR_NAMED(WM_NCACTIVATE) DOZAR_NAMED(WM_GETDLGCODE) DOZAR_NAMED(WM_KEYDOWN)
    DOZAR_NAMED(WM_KEYUP) DOZAR_NAMED(WM_CHAR) DOZAR_NAMED(WM_SYSKEYDOWN)
    DOZAR_NAMED(WM_SYSKEYUP) DOZAR_NAMED(WM_SYSCHAR) DOZAR_NAMED(WM_INITDIALOG)
    DOZAR_NAMED(WM_COMMAND) DOZAR_NAMED(WM_SYSCOMMAND) DOZAR_NAMED(WM_TIMER)
    DOZAR_NAMED(WM_INITMENU) DOZAR_NAMED(WM_MENUSELECT) DOZAR_NAMED(WM_ENTERIDLE)
    DOZAR_NAMED(WM_CTLCOLOR) DOZAR_NAMED(WM_MOUSEMOVE) DOZAR_NAMED(WM_LBUTTONDOWN)
    DOZAR_NAMED(WM_LBUTTONUP) DOZAR_NAMED(WM_LBUTTONDBLCLK) DOZAR_NAMED(WM_RBUTTONDOWN)
    DOZAR_NAMED(WM_RBUTTONUP) DOZAR_NAMED(WM_RBUTTONDBLCLK) DOZAR_NAMED(WM_MBUTTONDOWN)
    DOZAR_NAMED(WM_MBUTTONUP) DOZAR_NAMED(WM_MBUTTONDBLCLK) DOZAR_NAMED(WM_SETFONT)
    DOZAR_NAMED(WM_GETFONT) DOZAR_NAMED(WM_NEXTDLGCTL) DOZAR_NAMED(WM_QUERYNEWPALETTE)
    DOZAR_NAMED(WM_PALETTECHANGED) DOZAR_NAMED(WM_CANCELMODE)};
constexpr Named kEdit[] = {
    DOZAR_NAMED(EM_GETSEL) DOZAR_NAMED(EM_SETSEL) DOZAR_NAMED(EM_GETMODIFY)
    DOZAR_NAMED(EM_SETMODIFY) DOZAR_NAMED(EM_LINELENGTH) DOZAR_NAMED(EM_REPLACESEL)
    DOZAR_NAMED(EM_LIMITTEXT) DOZAR_NAMED(EM_SETPASSWORDCHAR)};
constexpr Named kButton[] = {DOZAR_NAMED(BM_GETCHECK) DOZAR_NAMED(BM_SETCHECK)
                                 DOZAR_NAMED(BM_GETSTATE) DOZAR_NAMED(BM_SETSTATE)
                                     DOZAR_NAMED(BM_SETSTYLE)};
constexpr Named kStatic[] = {DOZAR_NAMED(STM_SETICON) DOZAR_NAMED(STM_GETICON)};
constexpr Named kDialog[] = {DOZAR_NAMED(DM_GETDEFID) DOZAR_NAMED(DM_SETDEFID)};
#undef DOZAR_NAMED

// The table's length is deduced from the array type, so entries can be added without updating a
// count. The scan is linear, and the first match wins.
template <std::size_t N>
const char* Find(const Named (&table)[N], UINT id) {
  for (const Named& n : table)
    if (n.id == id) return n.name;
  return nullptr;
}

}  // namespace

std::string MessageName(HWND window, UINT message) {
  const char* name = nullptr;
  if (message < WM_USER) {
    name = Find(kSystem, message);
  } else if (const char* registered = RegisteredMessageName(message)) {
    // Registered names are checked before the class because they do not depend on the window, and
    // so work even when it is gone. The quotes set them apart from the constants.
    return "\"" + kernel::Cp932ToUtf8(registered) + "\"";
  } else if (const Window* w = FindWindow(window)) {
    // A class without a table, or a number its table lacks, leaves name null and falls through to
    // hex.
    if (SameClassName(w->className, "EDIT")) name = Find(kEdit, message);
    else if (SameClassName(w->className, "BUTTON")) name = Find(kButton, message);
    else if (SameClassName(w->className, "STATIC")) name = Find(kStatic, message);
    else if (SameClassName(w->className, kDialogClass)) name = Find(kDialog, message);
  }
  if (name) return name;
  // Room for "0x", up to five digits and the terminator. The width of four is a minimum with zero
  // padding, so 0x1A5 prints as 0x01A5, and snprintf would cut a longer number short instead of
  // writing past the end.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(message));
  return hex;
}

}  // namespace platform::user
