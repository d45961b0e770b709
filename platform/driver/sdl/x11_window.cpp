#include "platform/driver/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdlib>

#include "platform/driver/sdl/keymap.h"

namespace platform::driver::sdl {
namespace {

// Xlib calls the handler with its own locks held: only flags here.
volatile bool gLost = false;
volatile bool gTrapped = false;
unsigned long gWatched = 0;
XErrorHandler gPrevious = nullptr;
bool gInstalled = false;

int SoftHandler(Display*, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == gWatched)
    gLost = true;
  return 0;
}

int TrapHandler(Display*, XErrorEvent*) {
  gTrapped = true;
  return 0;
}

XErrorHandler gBeforeTrap = nullptr;
int gTrapDepth = 0;

// Every request made so far has been answered, or a later one has: all their errors
// are in. A round trip (XSync) to make it so costs a sleep and a wake.
void Settle(Display* display) {
  if (LastKnownRequestProcessed(display) + 1 != NextRequest(display)) XSync(display, False);
}

// Beneath SDL's own handler, which hands errors on to the one it found at its start and
// puts that one back as it quits.
XErrorHandler gXlibDefault = nullptr;
volatile bool gEnding = false;

int BaseHandler(Display* display, XErrorEvent* error) {
  if (gEnding || !gXlibDefault) return 0;
  return gXlibDefault(display, error);
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(gTrapDepth++ == 0) {
  // Errors of requests made before the trap belong to whoever made them.
  Settle(display_);
  if (outer_) {
    gTrapped = false;
    gBeforeTrap = XSetErrorHandler(TrapHandler);
  }
}

XErrorTrap::~XErrorTrap() {
  Settle(display_);
  --gTrapDepth;
  if (outer_) {
    XSetErrorHandler(gBeforeTrap);
    gBeforeTrap = nullptr;
  }
}

bool XErrorTrap::Failed() {
  Settle(display_);
  const bool failed = gTrapped;
  gTrapped = false;
  return failed;
}

bool ParseWindowId(const std::string& text, unsigned long& xid) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  // X ids are 29 bits; anything longer is not one.
  if (errno != 0 || *end != '\0' || value == 0 || value > 0x1FFFFFFFull) return false;
  xid = static_cast<unsigned long>(value);
  return true;
}

bool LookUpWindow(bool root, unsigned long& xid, int& width, int& height, std::string& why) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    why = kNoXDisplay;
    return false;
  }
  if (root) xid = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  bool ok = false;
  {
    XErrorTrap trap(display);
    const Status status = XGetWindowAttributes(display, static_cast<Window>(xid), &attributes);
    ok = status != 0 && !trap.Failed() && attributes.width > 0 && attributes.height > 0;
  }
  XCloseDisplay(display);
  if (!ok) {
    why = "no such window";
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return true;
}

void InstallErrorHandler(unsigned long watchedXid) {
  gWatched = watchedXid;
  gLost = false;
  if (gInstalled) return;
  gPrevious = XSetErrorHandler(SoftHandler);
  gInstalled = true;
}

void RemoveErrorHandler() {
  if (!gInstalled) return;
  XSetErrorHandler(gPrevious);
  gPrevious = nullptr;
  gInstalled = false;
}

bool WindowLost() { return gLost; }

void InstallBaseErrorHandler() {
  gEnding = false;
  const XErrorHandler previous = XSetErrorHandler(BaseHandler);
  if (previous != BaseHandler) gXlibDefault = previous;
}

void EndingErrorsHarmless() { gEnding = true; }

void RemoveBaseErrorHandler() {
  if (!gXlibDefault) return;
  XSetErrorHandler(gXlibDefault);
  gXlibDefault = nullptr;
  gEnding = false;
}

int KeyPressChar(const SDL_SysWMmsg* message) {
  if (!message || message->subsystem != SDL_SYSWM_X11) return -1;
  XEvent event = message->msg.x11.event;
  if (event.type != KeyPress) return -1;
  char buffer[8];
  KeySym keysym = NoSymbol;
  // XLookupString applies Shift, Caps Lock and the layout's groups, but no input method.
  XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
  return KeysymChar(keysym);
}

bool ServerHasDri(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Not X: let the renderer find out.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
         XQueryExtension(display, "DRI2", &opcode, &event, &error);
}

}  // namespace platform::driver::sdl
