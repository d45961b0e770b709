#include "platform/driver/sdl/present.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/driver/common/fit.h"
#include "platform/driver/sdl/scale.h"
#include "platform/driver/sdl/timing_log.h"
#include "platform/driver/sdl/x11_shm.h"

namespace platform::driver::sdl {
namespace {

constexpr int kMaxScreenSide = 8192;

struct Presenter {
  SDL_Window* window = nullptr;
  int screenWidth = 0, screenHeight = 0;
  std::vector<common::Fit> monitors;  // in window coordinates
  std::string name;
  // The renderer path: the texture holds the screen.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool hasFrame = false;
  // The surface path: the window's surface holds the screen, as last laid out.
  SDL_Surface* surface = nullptr;
  int surfaceWidth = 0, surfaceHeight = 0;
  std::vector<common::MonitorFit> fits;
  bool whole = true;  // the next present draws everything, bars included
  // The surface is lent to the platform as the screen's buffer: frames come drawn in it.
  bool lent = false;
  // Our own shared buffer (x11_shm) is what is lent, and what the window shows; SDL's
  // surface, if any, is then out of date. shmWidth x shmHeight: the buffer's size.
  bool shmShows = false;
  bool shmRefused = false;  // it failed once: SDL's surface from then on
  int shmWidth = 0, shmHeight = 0;
  bool replaced = false;  // during this present, the surface was replaced
  // Kept from one present to the next so that a step allocates nothing.
  std::vector<Rect> screenRects;
  std::vector<SDL_Rect> outputRects;
  std::vector<std::uint32_t> row;  // one output row, for surfaces not in our format
};

Presenter p;
void (*gReclaim)() = nullptr;  // asks the borrower for the surface back

// ---- the renderer path

// Whether the renderer draws through OpenGL done in software (its context is current
// right after it is made).
bool SoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::string(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* text = getString(kGlRenderer);
  return text && SoftwareGlRenderer(reinterpret_cast<const char*>(text));
}

bool MakeTexture() {
  if (p.texture) SDL_DestroyTexture(p.texture);
  p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                p.screenWidth, p.screenHeight);
  p.hasFrame = false;
  if (!p.texture) return false;
  SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
  return true;
}

// Whether the screens on the monitors leave any of a w x h output uncovered.
bool HasBars(const std::vector<common::MonitorFit>& fits, int w, int h) {
  std::int64_t covered = 0;
  for (const auto& f : fits) covered += std::int64_t{f.screen.w} * f.screen.h;
  return covered < std::int64_t{w} * h;
}

void Render() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(p.renderer, &w, &h);
  const std::vector<common::MonitorFit> fits = ScreenFits(w, h);
  const bool picture = p.texture && p.hasFrame;
  // The bars stay black; pictures over the whole output leave nothing to clear.
  if (!picture || HasBars(fits, w, h)) {
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
  }
  if (picture) {
    for (const auto& [monitor, fit] : fits) {
      // Whole-step scaling keeps hard pixel edges; only a shrunken screen is smoothed.
      SDL_SetTextureScaleMode(p.texture, fit.w >= p.screenWidth ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      const SDL_Rect target{fit.x, fit.y, fit.w, fit.h};
      SDL_RenderCopy(p.renderer, p.texture, nullptr, &target);
    }
  }
  SDL_RenderPresent(p.renderer);
}

void PresentToTexture(const Frame& frame, std::span<const Rect> rects, int stride) {
  for (const Rect& r : rects) {
    const SDL_Rect area{r.x, r.y, r.w, r.h};
    const std::uint32_t* first = frame.pixels + static_cast<std::size_t>(r.y) * stride + r.x;
    if (SDL_UpdateTexture(p.texture, &area, first, stride * 4) != 0) return;
  }
  p.hasFrame = true;
  Render();
}

// ---- the surface path

// The window's surface as it is now; null when there is none. A new one (first use, or
// the window's size changed) is laid out anew and drawn whole.
SDL_Surface* CurrentSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(p.window);
  if (!s) return nullptr;
  if (s != p.surface || s->w != p.surfaceWidth || s->h != p.surfaceHeight || p.whole) {
    p.surface = s;
    p.surfaceWidth = s->w;
    p.surfaceHeight = s->h;
    p.whole = true;
    p.fits = ScreenFits(s->w, s->h);
  }
  return s;
}

// Whether the window's size has moved away from that of what it shows (SDL's surface,
// which is then replaced at the next SDL_GetWindowSurface, or our buffer); until then
// that still holds the screen.
bool SurfaceOutOfDate() {
  int w = 0, h = 0;
  SDL_GetWindowSize(p.window, &w, &h);
  if (p.shmShows) return w != p.shmWidth || h != p.shmHeight;
  return p.surface && (w != p.surfaceWidth || h != p.surfaceHeight);
}

// Whether fits of a w x h output show the screen once, one to one, over all of it.
bool OneToOne(const std::vector<common::MonitorFit>& fits, int w, int h) {
  if (fits.size() != 1 || w != p.screenWidth || h != p.screenHeight) return false;
  const common::Fit& fit = fits[0].screen;
  return fit.x == 0 && fit.y == 0 && fit.w == w && fit.h == h;
}

// Our shared buffer, for a window that shows the screen one to one; false where MIT-SHM
// cannot serve it.
bool OpenShm() {
  if (p.renderer || p.shmRefused) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(p.window, &w, &h);
  if (!OneToOne(ScreenFits(w, h), w, h) || !ShmOpen(p.window, w, h)) return false;
  p.shmWidth = w;
  p.shmHeight = h;
  return true;
}

bool OurFormat(const SDL_Surface* s) { return s->format->format == SDL_PIXELFORMAT_RGB888; }

// Before the surface is replaced or freed: the platform draws in it no more.
void TakeBack() {
  if (!p.lent) return;
  if (gReclaim) gReclaim();
  p.lent = false;
}

// Writes the output pixels that show screen rectangle r, scaling as the fit says.
void WriteRect(SDL_Surface* s, const common::Fit& fit, const Frame& frame, int stride, const Rect& r,
               SDL_Rect& out) {
  OutputSpan span = OutputSpanOf(fit, p.screenWidth, p.screenHeight, r);
  // A surface smaller than the fit (a window shrunk to nothing) is drawn as far as it goes.
  span.w = std::min(span.x + span.w, s->w) - span.x;
  span.h = std::min(span.y + span.h, s->h) - span.y;
  out = SDL_Rect{span.x, span.y, std::max(span.w, 0), std::max(span.h, 0)};
  if (span.w <= 0 || span.h <= 0) return;
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  if (OurFormat(s)) {
    auto* first = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(span.y) * s->pitch) + span.x;
    ScaleInto(frame.pixels, stride, p.screenWidth, p.screenHeight, fit, span, first, s->pitch / 4);
    return;
  }
  // Another format (a 16-bit display): our rows, converted one at a time.
  p.row.resize(static_cast<std::size_t>(span.w));
  const int bytesPerPixel = s->format->BytesPerPixel;
  for (int y = span.y; y < span.y + span.h; ++y) {
    ScaleInto(frame.pixels, stride, p.screenWidth, p.screenHeight, fit, OutputSpan{span.x, y, span.w, 1},
              p.row.data(), 0);
    SDL_ConvertPixels(span.w, 1, SDL_PIXELFORMAT_RGB888, p.row.data(), span.w * 4, s->format->format,
                      base + static_cast<std::size_t>(y) * s->pitch + static_cast<std::size_t>(span.x) * bytesPerPixel,
                      s->pitch);
  }
}

void ClearBars(SDL_Surface* s) {
  if (HasBars(p.fits, s->w, s->h)) SDL_FillRect(s, nullptr, 0);
}

void Replace();
void PresentOnce(const Frame& frame, int stride);
void PresentToSurface(const Frame& frame, std::span<const Rect> rects, int stride);

// Our buffer shows no more (MIT-SHM failed): what it holds goes to SDL's surface, which
// shows everything from now on.
void LeaveShm() {
  TakeBack();
  p.shmRefused = true;
  if (p.shmShows) {
    p.shmShows = false;
    p.whole = true;
    Frame frame;
    frame.width = p.shmWidth;
    frame.height = p.shmHeight;
    frame.pixels = ShmPixels();
    frame.stride = ShmStride();
    if (frame.pixels && frame.width == p.screenWidth && frame.height == p.screenHeight)
      PresentToSurface(frame, std::span<const Rect>(), frame.stride);
  }
  ShmClose();
}

// The rectangles of our buffer to the window; the server reads them after we return.
void ShowShm(std::span<const Rect> rects) {
  p.shmShows = true;
  p.whole = true;  // SDL's surface no longer holds what shows
  if (!ShmShow(rects)) LeaveShm();
}

// A frame drawn in the lent surface itself: only the window is told what changed.
void PresentInPlace(std::span<const Rect> rects) {
  p.outputRects.clear();
  for (const Rect& r : rects) p.outputRects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  const bool all = p.whole;
  p.whole = false;
  const int failed = all ? SDL_UpdateWindowSurface(p.window)
                         : SDL_UpdateWindowSurfaceRects(p.window, p.outputRects.data(),
                                                        static_cast<int>(p.outputRects.size()));
  // SDL gave up the surface behind our back (it is made anew at the next use).
  if (failed) Replace();
}

void PresentToSurface(const Frame& frame, std::span<const Rect> rects, int stride) {
  if (p.lent && p.shmShows && frame.pixels == ShmPixels()) {
    ShowShm(rects);
    return;
  }
  if (p.lent && p.surface && frame.pixels == p.surface->pixels) {
    PresentInPlace(rects);
    return;
  }
  SDL_Surface* s = CurrentSurface();
  if (!s) return;
  const Rect whole{0, 0, p.screenWidth, p.screenHeight};
  const bool all = p.whole || rects.empty();
  if (all) rects = std::span<const Rect>(&whole, 1);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  if (all) ClearBars(s);
  p.outputRects.clear();
  for (const auto& [monitor, fit] : p.fits)
    for (const Rect& r : rects) {
      SDL_Rect out{};
      WriteRect(s, fit, frame, stride, r, out);
      if (out.w > 0 && out.h > 0) p.outputRects.push_back(out);
    }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  p.whole = false;
  p.shmShows = false;
  if (all)
    SDL_UpdateWindowSurface(p.window);
  else if (!p.outputRects.empty())
    SDL_UpdateWindowSurfaceRects(p.window, p.outputRects.data(), static_cast<int>(p.outputRects.size()));
}

// The damage as rectangles inside the screen; the whole screen when the frame says so.
std::span<const Rect> ScreenRects(const Frame& frame) {
  p.screenRects.clear();
  if (frame.damage.empty()) {
    p.screenRects.push_back(Rect{0, 0, frame.width, frame.height});
  } else {
    for (const Rect& r : frame.damage) {
      const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
      const int x1 = std::min(r.x + r.w, frame.width), y1 = std::min(r.y + r.h, frame.height);
      if (x1 > x0 && y1 > y0) p.screenRects.push_back(Rect{x0, y0, x1 - x0, y1 - y0});
    }
  }
  return p.screenRects;
}

}  // namespace

bool OpenPresenter(SDL_Window* window, int screenWidth, int screenHeight, PresentPath path,
                   const std::vector<common::Fit>& monitors) {
  ClosePresenter();
  p.window = window;
  p.monitors = monitors;
  p.screenWidth = screenWidth;
  p.screenHeight = screenHeight;
  if (path != PresentPath::Surface) {
    p.renderer = SDL_CreateRenderer(window, -1, 0);
    // OpenGL without a graphics card (Mesa's llvmpipe in a virtual machine, Xvfb, remote
    // X) draws each frame on the processor through a whole 3-D pipeline: plain copies to
    // the window cost a fraction of that. A render driver the user named is kept.
    if (p.renderer && path == PresentPath::Probe && SoftwareOpenGl(p.renderer)) {
      SDL_DestroyRenderer(p.renderer);
      p.renderer = nullptr;
    }
    if (p.renderer && !MakeTexture()) {
      SDL_DestroyRenderer(p.renderer);
      p.renderer = nullptr;
    }
  }
  if (p.renderer) {
    SDL_RendererInfo info{};
    p.name = SDL_GetRendererInfo(p.renderer, &info) == 0 && info.name ? info.name : "renderer";
    Render();
    return true;
  }
  // SDL would otherwise back the window's surface with an OpenGL texture: the very
  // pipeline chosen against, and one that lays a manager's window out wrongly.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  p.name = "surface";
  // A window that shows the screen one to one draws in our shared buffer: SDL's surface
  // is made only if something else needs it.
  if (OpenShm()) return true;
  // Nothing drawn yet: the first touch of a big surface's fresh pages costs tens of
  // milliseconds, better spent by the first present, which draws it whole anyway while
  // the saver waits for its first step.
  return CurrentSurface() != nullptr;
}

void ClosePresenter() {
  TakeBack();
  ShmClose();
  if (p.texture) SDL_DestroyTexture(p.texture);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  p = Presenter{};
}

void PresentFrame(const Frame& frame) {
  if (!p.window || !frame.pixels || frame.width <= 0 || frame.height <= 0 ||
      frame.width > kMaxScreenSide || frame.height > kMaxScreenSide)
    return;
  const int stride = frame.stride > 0 ? frame.stride : frame.width;
  if (stride < frame.width) return;
  const std::int64_t started = timing::PresentStarted();
  p.replaced = false;
  if (p.lent && SurfaceOutOfDate()) {
    // The frame is drawn in the surface that the window's new size replaces: what it
    // shows is laid out on the new one.
    Replace();
  } else {
    PresentOnce(frame, stride);
  }
  Frame shown = frame;
  if (p.replaced) shown.pixels = nullptr;  // a lent surface, freed by now
  timing::Presented(started, shown);
}

namespace {

void PresentOnce(const Frame& frame, int stride) {
  if (frame.width != p.screenWidth || frame.height != p.screenHeight) {
    TakeBack();
    if (p.shmShows) ShmClose();
    p.shmShows = false;
    p.screenWidth = frame.width;
    p.screenHeight = frame.height;
    p.whole = true;
    if (p.renderer && !MakeTexture()) return;
  }
  if (p.renderer) {
    // A new texture has never seen the rest of the screen.
    Frame all = frame;
    if (!p.hasFrame) all.damage = {};
    PresentToTexture(frame, ScreenRects(all), stride);
  } else {
    PresentToSurface(frame, ScreenRects(frame), stride);
  }
}

}  // namespace

namespace {

// What the window showed, shown again.
void ShowAgain() {
  if (p.shmShows) {
    const Rect whole{0, 0, p.shmWidth, p.shmHeight};
    ShowShm(std::span<const Rect>(&whole, 1));
    // Between presents the platform may draw in the buffer at any moment.
    ShmAwait();
  } else if (p.surface && !p.whole) {
    SDL_UpdateWindowSurface(p.window);
  }
}

}  // namespace

void RedrawOutput() {
  if (p.renderer)
    Render();
  else if (SurfaceOutOfDate())
    OutputResized();
  else
    ShowAgain();
}

void OutputResized() {
  if (p.renderer) {
    Render();
    return;
  }
  if (!SurfaceOutOfDate()) {
    ShowAgain();
    return;
  }
  Replace();
}

namespace {

void Replace() {
  p.replaced = true;
  TakeBack();
  if (p.shmShows) {
    // Our buffer holds the screen one to one: laid out on SDL's surface of the new size.
    std::vector<std::uint32_t> screen(ShmPixels(), ShmPixels() + static_cast<std::size_t>(ShmStride()) * p.shmHeight);
    ShmClose();
    p.shmShows = false;
    p.whole = true;
    Frame frame;
    frame.width = p.screenWidth;
    frame.height = p.screenHeight;
    frame.pixels = screen.data();
    frame.stride = p.shmWidth;
    PresentToSurface(frame, ScreenRects(frame), frame.stride);
    return;
  }
  if (p.whole || !p.surface || !OurFormat(p.surface) || p.fits.empty()) {
    p.whole = true;
    return;
  }
  // The old surface still holds the screen until the new one is made: take the screen
  // back out of it, then lay it out on the new one.
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(p.screenWidth) * p.screenHeight);
  ReadBack(static_cast<const std::uint32_t*>(p.surface->pixels), p.surface->pitch / 4, p.fits[0].screen,
           p.screenWidth, p.screenHeight, screen.data());
  p.whole = true;
  Frame frame;
  frame.width = p.screenWidth;
  frame.height = p.screenHeight;
  frame.pixels = screen.data();
  PresentToSurface(frame, ScreenRects(frame), frame.width);
}

}  // namespace

bool LendOutput(OutputBuffer& buffer) {
  // A new size on its way is laid out first; a surface we cannot write as it is, or one
  // that shows the screen scaled or more than once, keeps the copy.
  if (p.renderer || !p.window || !gReclaim || p.lent || SurfaceOutOfDate()) return false;
  if (OpenShm()) {
    ShmAwait();  // the platform writes in it at once
    buffer = OutputBuffer{ShmPixels(), p.shmWidth, p.shmHeight, ShmStride()};
    p.lent = true;
    p.shmShows = true;
    return true;
  }
  SDL_Surface* s = CurrentSurface();
  if (!s || !OurFormat(s) || SDL_MUSTLOCK(s) || p.fits.size() != 1) return false;
  const common::Fit& fit = p.fits[0].screen;
  if (s->w != p.screenWidth || s->h != p.screenHeight || fit.x != 0 || fit.y != 0 || fit.w != s->w ||
      fit.h != s->h)
    return false;
  buffer = OutputBuffer{static_cast<std::uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4};
  p.lent = true;
  return true;
}

void ReturnOutput() { p.lent = false; }

void AwaitOutput() { ShmAwait(); }

bool OutputBusy() { return ShmBusy(); }

bool AwaitOutputFor(int ms) { return ShmAwait(ms); }

void SetOutputReclaim(void (*reclaim)()) { gReclaim = reclaim; }

std::vector<common::MonitorFit> ScreenFits(int w, int h) {
  int ww = 0, wh = 0;
  if (p.window) SDL_GetWindowSize(p.window, &ww, &wh);
  std::vector<common::Fit> monitors = p.monitors;
  if (ww > 0 && wh > 0 && (ww != w || wh != h)) {  // output pixels differ from window units
    for (common::Fit& m : monitors) {
      m = {static_cast<int>(std::int64_t{m.x} * w / ww), static_cast<int>(std::int64_t{m.y} * h / wh),
           static_cast<int>(std::int64_t{m.w} * w / ww), static_cast<int>(std::int64_t{m.h} * h / wh)};
    }
  }
  return common::FitScreenOnMonitors(monitors, w, h, p.screenWidth, p.screenHeight);
}

const char* PresenterName() { return p.name.c_str(); }

}  // namespace platform::driver::sdl
