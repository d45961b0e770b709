// Holding the screen on X11 while the full-screen saver covers it: keyboard and pointer
// grabs of our own, checked against what the server granted and taken back when lost;
// the window kept above everything else; close requests and focus changes from other
// programs reported as attempts to close, never as an exit.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::driver::sdl {

// Hints for the full-screen window, set before it is made: override-redirect (no window
// manager minimises, moves or closes it), no escape on Alt+Tab, and no automatic pointer
// capture (its release would drop our pointer grab).
void PrepareHeldWindow();

// Starts watching the shown full-screen window once it is made for good (a renderer may
// make it anew): other windows mapped or raised above it, its focus. False when it is
// not an X11 window.
bool AttachHold(SDL_Window* window);
// Lets go of everything; harmless when not attached.
void DetachHold();

// While on, the keyboard and pointer are grabbed and the window kept on top.
void SetHold(bool on, std::uint32_t now);

enum class HoldNews : std::uint8_t { Quiet, CloseAttempt };

// Every X event that SDL hands on (its window-system events). CloseAttempt when another
// program took the focus or unmapped the window while the hold is on.
HoldNews HoldXEvent(const SDL_SysWMmsg* message, std::uint32_t now);

// Takes back what is missing, and checks the grabs and the stacking now and then;
// returns how many milliseconds the caller may wait before calling again (negative: no
// need, beyond waking now and then for anything else).
int TendHold(std::uint32_t now);

}  // namespace platform::driver::sdl
