// Window classes: the program's own and the built-in ones of the controls.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/kernel/cp932.h"
#include "platform/kernel/fault.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/kernel/trace.h"

namespace platform::user {

// Keeps two lists of window classes, the program's and the built-in ones, and finds an entry by
// name or atom. Each registration goes through FromRecord, which copies the caller's record and
// draws atoms from one counter for both lists. Lookups by name try the program's list first, so a
// program class can hide a built-in one of the same name. They return pointers into the vectors,
// so such a pointer must be used before the next registration or removal.
bool SameClassName(std::string_view a, std::string_view b) {
  // Folding changes no length: most names differ there already.
  return a.size() == b.size() && kernel::CompareNoCase(a, b) == 0;
}

BuiltinClass BuiltinClassOf(std::string_view name) {
  if (SameClassName(name, "BUTTON")) return BuiltinClass::Button;
  if (SameClassName(name, "EDIT")) return BuiltinClass::Edit;
  if (SameClassName(name, "STATIC")) return BuiltinClass::Static;
  if (SameClassName(name, kDialogClass)) return BuiltinClass::Dialog;
  return BuiltinClass::None;
}

// Asks the class list at the time of the call, so a window whose class name is no longer
// registered counts as not the module's.
bool IsModuleWindow(const Window& w) {
  const WindowClass* c = FindClass(w.className);
  return c != nullptr && !c->builtin;
}
namespace {

std::vector<WindowClass> programClasses;
std::vector<WindowClass> builtinClasses;  // survive ResetUser
ATOM nextAtom = 0xC000;

WindowClass FromRecord(const WNDCLASS& wc, bool builtin) {
  WindowClass c;
  c.atom = nextAtom++;
  // The 16-bit counter wraps to 0 after 0xFFFF. Going back to 0xC000 keeps 0 free, since
  // registration returns it for failure.
  if (nextAtom == 0) nextAtom = 0xC000;
  c.name = wc.lpszClassName;
  c.style = wc.style;
  c.proc = wc.lpfnWndProc;
  c.clsExtra = std::max(0, wc.cbClsExtra);
  c.wndExtra = std::clamp(wc.cbWndExtra, 0, 1024);
  c.instance = wc.hInstance;
  c.icon = wc.hIcon;
  c.cursor = wc.hCursor;
  c.background = wc.hbrBackground;
  c.builtin = builtin;
  return c;
}

}  // namespace

const WindowClass* FindClass(std::string_view name) {
  for (const auto& c : programClasses)
    if (SameClassName(c.name, name)) return &c;
  for (const auto& c : builtinClasses)
    if (SameClassName(c.name, name)) return &c;
  return nullptr;
}

const WindowClass* FindClassByAtom(ATOM atom) {
  for (const auto& c : programClasses)
    if (c.atom == atom) return &c;
  for (const auto& c : builtinClasses)
    if (c.atom == atom) return &c;
  return nullptr;
}

ATOM RegisterBuiltinClass(const WNDCLASS& wc) {
  if (wc.lpszClassName == nullptr || IS_INTRESOURCE(wc.lpszClassName)) return 0;
  // A repeated registration returns the first atom and leaves the first record as it was, even if
  // the new procedure or style differs.
  for (const auto& c : builtinClasses)
    if (SameClassName(c.name, wc.lpszClassName)) return c.atom;
  builtinClasses.push_back(FromRecord(wc, true));
  return builtinClasses.back().atom;
}

ATOM RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, WORD cursor) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(cursor));
  wc.lpszClassName = name;
  return RegisterBuiltinClass(wc);
}

// The atom counter is not reset, so classes registered afterwards go on from the last number.
void ResetClasses() { programClasses.clear(); }

}  // namespace platform::user

using platform::user::FindClass;

static ATOM RegisterClassUntraced(const WNDCLASS* wc) {
  if (platform::fault::ShouldFail(platform::fault::Call::RegisterClass)) return 0;
  // The order matters: the name may be read as text only once null and integer ids are ruled out.
  if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) ||
      wc->lpszClassName[0] == '\0' || wc->lpfnWndProc == nullptr)
    return 0;
  // A program class may not be registered twice; it may shadow a built-in one.
  for (const auto& c : platform::user::programClasses)
    if (platform::user::SameClassName(c.name, wc->lpszClassName)) return 0;
  platform::user::programClasses.push_back(platform::user::FromRecord(*wc, false));
  return platform::user::programClasses.back().atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
  (void)instance;
  if (className == nullptr) return FALSE;
  auto& list = platform::user::programClasses;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // A small integer in place of a name is an atom: 0xC001 passed as a pointer matches the class
    // whose atom is 0xC001.
    bool match = IS_INTRESOURCE(className)
                     ? it->atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className))
                     : platform::user::SameClassName(it->name, className);
    if (!match) continue;
    // Not while a window of the class lives.
    for (HWND h : platform::user::AllWindows()) {
      const auto* w = platform::user::FindWindow(h);
      if (w && platform::user::SameClassName(w->className, it->name)) return FALSE;
    }
    list.erase(it);
    return TRUE;
  }
  return FALSE;
}

int GetClassName(HWND window, LPSTR buffer, int size) {
  const auto* w = platform::user::FindWindow(window);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  // One byte is kept for the terminator: "BUTTON" with size 4 gives "BUT" and returns 3.
  int n = std::min<int>(static_cast<int>(w->className.size()), size - 1);
  std::memcpy(buffer, w->className.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

ATOM RegisterClass(const WNDCLASS* wc) {
  DOZAR_TRACE(t, "RegisterClass", platform::trace::Text{wc ? wc->lpszClassName : nullptr});
  return t(RegisterClassUntraced(wc));
}
