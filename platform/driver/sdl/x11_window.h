// The X11 side of drawing into a window that a screen-saver manager hands over.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

struct _XDisplay;

namespace platform::driver::sdl {

// While one is alive, X protocol errors are caught instead of ending the process (Xlib's
// default handler, and SDL's behind it, would). Failed() syncs with the server first
// (unless every request made is already answered) and says whether any came since the
// trap was set or last asked.
class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  bool Failed();

 private:
  _XDisplay* display_;
  bool outer_;
};

// Parses a window id as managers pass it ("0x2c00007" or decimal); false when it is
// not a usable id.
bool ParseWindowId(const std::string& text, unsigned long& xid);

// Checks that the window exists and reads its size; root: looks up the root window of
// the default screen. False with a reason when it cannot (kNoXDisplay: no server answers).
inline constexpr const char* kNoXDisplay = "no X display";
bool LookUpWindow(bool root, unsigned long& xid, int& width, int& height, std::string& why);

// While installed, X protocol errors do not end the process (Xlib's default would); a
// BadWindow or BadDrawable naming the drawn-into window marks it lost (the manager
// destroyed it).
void InstallErrorHandler(unsigned long watchedXid);
void RemoveErrorHandler();
bool WindowLost();

// Installed before SDL starts, beneath SDL's handler: errors end the process as Xlib's
// default does, until EndingErrorsHarmless, from which on they are ignored. SDL wakes its
// own event wait through a second connection to the server, and a wake-up sent just
// before the window goes may reach the server after it: the error comes back when SDL
// closes that connection as it quits, with Xlib's default handler back in place, which
// would end the process with status 1. Removed after SDL has quit.
void InstallBaseErrorHandler();
void EndingErrorsHarmless();
void RemoveBaseErrorHandler();

// For an X11 key press seen through SDL's window-system events: the character it types
// with the server's layout, ignoring any input method (0 for none). -1 when the
// message is not an X11 key press.
int KeyPressChar(const SDL_SysWMmsg* message);

// Whether the window's X server offers direct rendering (DRI2 or DRI3): without it, any
// OpenGL there is done in software. Asked of the server, without loading OpenGL.
bool ServerHasDri(SDL_Window* window);

}  // namespace platform::driver::sdl
