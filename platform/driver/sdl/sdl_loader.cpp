/*
 * Gives the program its own definitions of SDL functions, which forward to a libSDL2 opened at run
 * time. A call enters a wrapper made by DOZAR_SDL, which keeps the real function's address in a
 * static pointer of its own. While that pointer is null, Resolve has Function load the library
 * through LoadSdl and look the name up; later calls go straight through the pointer. The wrappers
 * share one library handle, which is set on the first successful load and never closed, so the
 * kept addresses stay good until the process ends.
 */
#include "platform/driver/sdl/sdl_loader.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::driver::sdl {
namespace {

// The versioned run-time name, since the plain libSDL2.so usually comes only with development
// packages. Having no slash, it is looked for along the dynamic loader's usual search path.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// Null until a load succeeds, and null again after a failed one, so it also serves as the loaded
// flag.
void* gHandle = nullptr;

// Returns the address of the named function in libSDL2, never null: either failure ends the
// process. The wrappers have no common way to report an error, as their return types differ and
// SDL_GetError is itself one of them.
void* Function(const char* name) {
  std::string why;
  if (!LoadSdl(why)) {
    std::fprintf(stderr, "dozar: cannot load SDL (%s)\n", why.c_str());
    std::abort();
  }
  // Searching by this handle looks in libSDL2 and its dependencies. A search of the global scope
  // could find the program's own wrapper of the same name, which would then call itself without
  // end.
  void* f = dlsym(gHandle, name);
  if (!f) {
    std::fprintf(stderr, "dozar: %s has no %s (SDL 2.24 or later is needed)\n", kLibrary, name);
    std::abort();
  }
  return f;
}

// F is the exact pointer type of the wrapper's static, int (*)(Uint32) for SDL_Init, so the call
// made through the result is type-checked.
template <typename F>
F Resolve(F& cached, const char* name) {
  // POSIX lets a pointer from dlsym be converted to a function pointer. As Function never returns
  // null, one lookup per wrapper is enough.
  if (!cached) cached = reinterpret_cast<F>(Function(name));
  return cached;
}

}  // namespace

// Leaves the reason untouched on success. A failure is not remembered, so the next call tries
// again. RTLD_NOW binds every function symbol during the load, so an unresolved one shows up here
// as a failed load and not in the middle of a later call.
bool LoadSdl(std::string& why) {
  if (gHandle) return true;
  // Global: SDL's own loading of its back ends finds it by name.
  gHandle = dlopen(kLibrary, RTLD_NOW | RTLD_GLOBAL);
  if (!gHandle) {
    // Read at once, because a later dl call may replace the message. It can be null, which must
    // not be assigned to a std::string, hence the library's name instead.
    const char* error = dlerror();
    why = error ? error : kLibrary;
  }
  return gHandle != nullptr;
}

// Asks without loading anything, whereas a question put to SDL itself, such as SDL_WasInit, would
// load the library.
bool SdlLoaded() { return gHandle != nullptr; }

}  // namespace platform::driver::sdl

// Each has SDL's own declaration (the compiler holds the two together) and calls the
// function of that name in libSDL2.
#define DOZAR_SDL(ret, name, params, args)                                           \
  extern "C" ret SDLCALL name params {                                               \
    static decltype(&::name) real = nullptr;                                         \
    return platform::driver::sdl::Resolve(real, #name) args;                         \
  }

// Here SDL_Init(flags) becomes Resolve(real, "SDL_Init")(flags): the last macro argument, with its
// parentheses, is the call's argument list, so a function without parameters passes (). Keep its
// order equal to the parameters': the compiler would not notice two swapped ints such as w and h.
DOZAR_SDL(int, SDL_Init, (Uint32 flags), (flags))
DOZAR_SDL(int, SDL_InitSubSystem, (Uint32 flags), (flags))
DOZAR_SDL(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
DOZAR_SDL(Uint32, SDL_WasInit, (Uint32 flags), (flags))
DOZAR_SDL(void, SDL_Quit, (void), ())
DOZAR_SDL(const char*, SDL_GetError, (void), ())
DOZAR_SDL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
DOZAR_SDL(SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority),
          (name, value, priority))
DOZAR_SDL(SDL_bool, SDL_ResetHint, (const char* name), (name))
DOZAR_SDL(const char*, SDL_GetCurrentVideoDriver, (void), ())
DOZAR_SDL(int, SDL_GetNumVideoDisplays, (void), ())
DOZAR_SDL(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
DOZAR_SDL(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
DOZAR_SDL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
          (title, x, y, w, h, flags))
DOZAR_SDL(SDL_Window*, SDL_CreateWindowFrom, (const void* data), (data))
DOZAR_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window))
DOZAR_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
DOZAR_SDL(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window))
DOZAR_SDL(int, SDL_UpdateWindowSurface, (SDL_Window * window), (window))
DOZAR_SDL(int, SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect* rects, int numrects),
          (window, rects, numrects))
DOZAR_SDL(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info), (window, info))
DOZAR_SDL(void, SDL_RaiseWindow, (SDL_Window * window), (window))
DOZAR_SDL(void, SDL_SetWindowKeyboardGrab, (SDL_Window * window, SDL_bool grabbed), (window, grabbed))
DOZAR_SDL(void, SDL_SetWindowMouseGrab, (SDL_Window * window, SDL_bool grabbed), (window, grabbed))
DOZAR_SDL(SDL_bool, SDL_GetWindowKeyboardGrab, (SDL_Window * window), (window))
DOZAR_SDL(SDL_bool, SDL_GetWindowMouseGrab, (SDL_Window * window), (window))
DOZAR_SDL(void, SDL_WarpMouseInWindow, (SDL_Window * window, int x, int y), (window, x, y))
DOZAR_SDL(int, SDL_ShowCursor, (int toggle), (toggle))
DOZAR_SDL(void, SDL_StartTextInput, (void), ())
DOZAR_SDL(void, SDL_StopTextInput, (void), ())
DOZAR_SDL(SDL_Keymod, SDL_GetModState, (void), ())
DOZAR_SDL(void, SDL_PumpEvents, (void), ())
DOZAR_SDL(int, SDL_PollEvent, (SDL_Event * event), (event))
DOZAR_SDL(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
DOZAR_SDL(int, SDL_PeepEvents,
          (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType),
          (events, numevents, action, minType, maxType))
DOZAR_SDL(void, SDL_FlushEvent, (Uint32 type), (type))
DOZAR_SDL(Uint8, SDL_EventState, (Uint32 type, int state), (type, state))
DOZAR_SDL(int, SDL_LockSurface, (SDL_Surface * surface), (surface))
DOZAR_SDL(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface))
DOZAR_SDL(int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))
DOZAR_SDL(int, SDL_ConvertPixels,
          (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format, void* dst,
           int dst_pitch),
          (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch))
DOZAR_SDL(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags))
DOZAR_SDL(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
DOZAR_SDL(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info))
DOZAR_SDL(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))
DOZAR_SDL(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
          (renderer, r, g, b, a))
DOZAR_SDL(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
DOZAR_SDL(int, SDL_RenderCopy,
          (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),
          (renderer, texture, srcrect, dstrect))
DOZAR_SDL(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
DOZAR_SDL(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
          (renderer, format, access, w, h))
DOZAR_SDL(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
DOZAR_SDL(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
          (texture, rect, pixels, pitch))
DOZAR_SDL(int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode), (texture, blendMode))
DOZAR_SDL(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode scaleMode), (texture, scaleMode))
DOZAR_SDL(void*, SDL_GL_GetProcAddress, (const char* proc), (proc))
