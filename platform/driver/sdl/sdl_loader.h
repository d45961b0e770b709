// SDL loaded when the driver first needs it, not at exec: libSDL2 pulls in some fifty
// libraries (sound servers, Wayland, D-Bus, codecs ...) whose loading and set-up would
// come before main and so before the saver starts. sdl_loader.cpp defines the SDL
// functions that the platform calls, each passing the call on to libSDL2's.
#pragma once

#include <string>

namespace platform::driver::sdl {

// Loads libSDL2 (once); false with the loader's reason when it cannot. A call of an SDL
// function before a successful load loads it then, and ends the process with that
// reason when it cannot.
bool LoadSdl(std::string& why);
bool SdlLoaded();

}  // namespace platform::driver::sdl
