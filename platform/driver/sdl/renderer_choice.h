// Which OpenGL implementations draw on the processor rather than on a graphics card.
#pragma once

namespace platform::driver::sdl {

// True for the GL_RENDERER strings of the software rasterisers (Mesa's llvmpipe,
// softpipe and swrast, and the like).
bool SoftwareGlRenderer(const char* glRenderer);

}  // namespace platform::driver::sdl
