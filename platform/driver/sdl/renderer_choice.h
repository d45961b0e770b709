// How frames reach the window, and which OpenGL implementations draw on the processor
// rather than on a graphics card.
#pragma once

namespace platform::driver::sdl {

enum class PresentPath {
  Surface,   // plain copies into the window's own surface (X draws them)
  Renderer,  // an SDL renderer the user named: kept whatever it turns out to be
  Probe,     // try SDL's default renderer; fall back to Surface when its OpenGL is software
};

// What the environment tells before anything is loaded. renderDriver is
// $SDL_RENDER_DRIVER, alwaysSoftware $LIBGL_ALWAYS_SOFTWARE, gallium $GALLIUM_DRIVER (each
// null when unset); serverHasDri: the X server offers DRI2 or DRI3, without which its
// OpenGL can only be done in software. foreign: drawing into a manager's window, where
// plain copies are always enough and a probe would reopen the window for OpenGL.
PresentPath ChoosePresentPath(const char* renderDriver, const char* alwaysSoftware,
                              const char* gallium, bool serverHasDri, bool foreign);

// True for the GL_RENDERER strings of the software rasterisers (Mesa's llvmpipe,
// softpipe and swrast, and the like).
bool SoftwareGlRenderer(const char* glRenderer);

}  // namespace platform::driver::sdl
