// The screen shown through MIT-SHM on an X connection of our own: the platform draws in
// a buffer that the X server maps too, and a present only asks the server to copy the
// damaged rectangles. Unlike SDL's window surface, a present does not wait for the server
// to have read them: it asks to be told when it has, and only the next write into the
// buffer waits for that (by then, a step later, it is long done).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

#include "platform/driver/driver.h"

namespace platform::driver::sdl {

// A buffer of width x height for the window, made anew when the size changes; false
// when MIT-SHM cannot serve it (not X11, a display reached over the network, no SHM 1.2
// on the server, a visual not in our format, the server refused the memory).
bool ShmOpen(SDL_Window* window, int width, int height);
void ShmClose();
bool ShmIsOpen();

// The buffer: width x height pixels of 0x00RRGGBB, ShmStride() pixels a row.
std::uint32_t* ShmPixels();
int ShmStride();

// Asks the server to show the rectangles of the buffer (inside it) and returns at once
// (the request leaves at the next ShmAwait, which every wait of the driver begins with);
// false when it cannot (the connection failed, or the server refused a put): the buffer
// stays mapped until ShmClose, but shows nothing more.
bool ShmShow(std::span<const Rect> rects);
bool ShmBroken();

// Whether the server may still be reading the buffer for the last ShmShow.
bool ShmBusy();
// Sends what ShmShow asked for, then waits until the server has read it, at most
// timeoutMs (negative: as long as it takes); true when it is done.
bool ShmAwait(int timeoutMs = -1);

}  // namespace platform::driver::sdl
