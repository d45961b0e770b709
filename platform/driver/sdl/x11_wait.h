// Waiting for input on X11 without SDL's polling. SDL reads its X connection several
// times each time it is asked for events (a system call each, whether anything came or
// not), and its wait is made of such reads around the sleep: between two batches of the
// slideshow's steps that cost more than the steps themselves. So while nothing was sent
// to the server and nothing is queued, the connection is only watched, and SDL is asked
// for events when it has something to read, when anything was sent or queued since it
// was last asked, and now and then (it keeps the server's screen saver away, and settles
// focus changes a while after they come).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::driver::sdl {

// Starts watching the window's X connection; false when it is not X11 (SDL's own
// waiting then).
bool AttachInputWait(SDL_Window* window);
void DetachInputWait();
bool InputWaitAttached();

// Something was said on SDL's connection outside Xlib (through xcb): the next wait asks
// SDL first, for whatever events came along with the answers.
void NoteXTraffic();

// True when SDL should be asked for events now, before any wait: events already read or
// queued, requests sent since it was last asked, or its turn has come. `now` in real ms.
bool PumpDue(std::uint32_t now);
// Caps a wait so that SDL is asked again soon after the server sent something.
int CapWait(std::uint32_t now, int timeoutMs);
// Sleeps until the connection has something to read or timeoutMs pass (a signal ends
// it early); true when there is something to read.
bool AwaitX(int timeoutMs);
// SDL was just asked for events; `handed`: it handed some on.
void NotePumped(std::uint32_t now, bool handed);

}  // namespace platform::driver::sdl
