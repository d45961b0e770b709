// The slideshow's frames, fades, loads and step batches on this machine, each beside a
// peer doing the same job on the same picture and the same screen format: memcpy of the
// frame (the floor), SDL's own conversion of the picture, SDL's fills and blits of the
// tiles and mosaic frames, SDL's palette update and BMP loader. A summary of medians,
// ratios to the peers and shares of the 16 ms step comes last.
//
// Target: a full-screen (1920 x 1080) top-level window of the headless platform, drawn
// on through its client DC, as the saver draws; the picture is centred in it.
//
//   draw_bench [benchmark flags]          run (5 repetitions, medians, unless told)
//   draw_bench --write-pictures=DIR WxH N [BITS]
//                                         write K00.bmp .. of that size into DIR
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/host.h"
#include "resources/module_resources.h"
#include "slideshow/loader.h"
#include "slideshow/renderer.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr double kStepNs = 16e6;
constexpr double kBatchNs = 160e6;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};
constexpr int kDepths[] = {4, 8};

std::string SizeName(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
std::string DisplayName(bool palette) { return palette ? "palette" : "truecolour"; }
std::string PictureName(int bits, Size s) {
  return "p" + std::to_string(bits) + "_" + std::to_string(s.width) + ".bmp";
}

// ---------------------------------------------------------------- the platform session

struct Session {
  bool started = false;
  bool palette = false;
  HINSTANCE instance = 0, previous = 0;
  HWND window = 0;
  HDC dc = 0;
  std::filesystem::path folder;
  std::string loaded;  // picture now in PictureState
};
Session session;

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

void StopPlatform() {
  if (!session.started) return;
  FreePicture();
  PictureState = {};
  if (session.dc) ReleaseDC(session.window, session.dc);
  if (session.window) DestroyWindow(session.window);
  session.dc = 0;
  session.window = 0;
  session.loaded.clear();
  platform::Shutdown(0);
  session.started = false;
}

// The headless platform on the display asked for, with a saver-sized window.
bool EnsurePlatform(bool palette) {
  if (session.started && session.palette == palette) return true;
  StopPlatform();
  platform::HostOptions options;
  options.driver = "headless";
  options.screenWidth = kScreenWidth;
  options.screenHeight = kScreenHeight;
  options.paletteDisplay = palette;
  options.profileDir = session.folder.string();
  if (!platform::Startup(options, DozarResources(), session.instance, session.previous))
    return false;
  session.started = true;
  session.palette = palette;
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = session.instance;
  wc.lpszClassName = "DozarBenchWindow";
  RegisterClass(&wc);
  session.window = CreateWindowEx(WS_EX_TOPMOST, "DozarBenchWindow", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                  kScreenWidth, kScreenHeight, 0, 0, session.instance, nullptr);
  session.dc = session.window ? GetDC(session.window) : 0;
  SlideshowState = {};
  SlideshowState.paletteDevice = palette ? 1 : 0;
  return session.dc != 0;
}

void CentreOrigin(Size s) {
  SlideshowState.originX = static_cast<std::int16_t>(kScreenWidth / 2 - s.width / 2);
  SlideshowState.originY = static_cast<std::int16_t>(kScreenHeight / 2 - s.height / 2);
}

// Every entry of the picture list names the one picture, so any load finds it.
void PointListAt(const std::string& name) {
  lstrcpy(SaverSettings.pictureFolder, "pics\\");
  for (auto& entry : PictureList) lstrcpy(entry, name.c_str());
}

bool LoadBenchPicture(int bits, Size s) {
  const std::string name = PictureName(bits, s);
  if (session.loaded == name) return true;
  PointListAt(name);
  SlideshowState.paletteDevice = session.palette ? 1 : 0;
  if (LoadPicture(session.dc, 0, FALSE) != 0) return false;
  session.loaded = name;
  CentreOrigin(s);
  return true;
}

bool Prepare(benchmark::State& state, bool palette, int bits, Size s) {
  if (!EnsurePlatform(palette)) {
    state.SkipWithError("platform start-up failed");
    return false;
  }
  if (!LoadBenchPicture(bits, s)) {
    state.SkipWithError("LoadPicture failed");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- SDL's side

std::string PicturePath(int bits, Size s) { return (session.folder / "pics" / PictureName(bits, s)).string(); }

// The picture as an SDL surface of its own depth, with its colour table as palette.
SDL_Surface* SdlPicture(int bits, Size s) {
  SDL_Surface* file = SDL_LoadBMP(PicturePath(bits, s).c_str());
  return file;
}

// A surface in the screen's format: XRGB8888, or 8-bit indices through the system
// palette as the platform has it now (the picture realised).
SDL_Surface* SdlScreenFormat(bool palette, int width, int height) {
  if (!palette) return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
  if (!s) return nullptr;
  const auto& sys = platform::gdi::SystemPaletteRgb();
  std::array<SDL_Color, 256> colours{};
  for (int i = 0; i < 256; ++i)
    colours[static_cast<std::size_t>(i)] =
        SDL_Color{static_cast<Uint8>(sys[i] >> 16), static_cast<Uint8>(sys[i] >> 8), static_cast<Uint8>(sys[i]), 255};
  SDL_SetPaletteColors(s->format->palette, colours.data(), 0, 256);
  return s;
}

// RGB of a screen-format SDL surface's pixel.
std::uint32_t SdlRgb(SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(s->pitch) * y;
  if (s->format->BitsPerPixel == 8) {
    const SDL_Color c = s->format->palette->colors[row[x]];
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  std::uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return v & 0xFFFFFF;
}

// Pixels of the picture's rectangle where the platform's screen and SDL's differ.
long CountDifferences(SDL_Surface* sdlScreen, Size s) {
  std::vector<std::uint32_t> ours;
  int w = 0, h = 0;
  platform::gdi::ComposeScreen(ours, w, h);
  long wrong = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const int sx = SlideshowState.originX + x, sy = SlideshowState.originY + y;
      if ((ours[static_cast<std::size_t>(sy) * w + sx] & 0xFFFFFF) != SdlRgb(sdlScreen, sx, sy)) ++wrong;
    }
  return wrong;
}

// ---------------------------------------------------------------- the benchmarks

struct Effect {
  const char* name;
  WORD effect;
  int block;
};
constexpr Effect kEffects[] = {
    {"fade", EFFECT_FADE, 0}, {"tiles1", EFFECT_TILES, 1}, {"tiles4", EFFECT_TILES, 4}, {"mosaic8", EFFECT_MOSAIC, 8}, {"mosaic32", EFFECT_MOSAIC, 32}};

void DrawOurs(benchmark::State& state, bool palette, Effect e, int bits, Size s) {
  if (!Prepare(state, palette, bits, s)) return;
  SlideshowState.effect = e.effect;
  SlideshowState.blockSize = static_cast<std::int16_t>(e.block);
  const int bitmapsBefore = platform::gdi::LiveBitmapCount();
  for (auto _ : state) DrawPicture(session.dc);
  if (platform::gdi::LiveBitmapCount() != bitmapsBefore) state.SkipWithError("DrawPicture leaked a bitmap");
}

// SDL composing the same frame: convert, then fill and copy cells (tiles) or fill each
// block with its centre pixel (mosaic), then copy to the screen at the origin.
void DrawSdl(benchmark::State& state, bool palette, Effect e, int bits, Size s) {
  if (!Prepare(state, palette, bits, s)) return;
  SDL_Surface* picture = SdlPicture(bits, s);
  SDL_Surface* source = SdlScreenFormat(palette, s.width, s.height);
  SDL_Surface* frame = SdlScreenFormat(palette, s.width, s.height);
  SDL_Surface* screen = SdlScreenFormat(palette, kScreenWidth, kScreenHeight);
  if (!picture || !source || !frame || !screen) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const Uint32 black = SDL_MapRGB(frame->format, 0, 0, 0);
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 1, 2, 3));
  auto once = [&] {
    SDL_BlitSurface(picture, nullptr, source, nullptr);
    if (e.effect == EFFECT_TILES) {
      SDL_FillRect(frame, nullptr, black);
      for (int y = 0; y < s.height; y += 8)
        for (int x = 0; x < s.width; x += 8) {
          SDL_Rect cell{x, y, e.block, e.block};
          SDL_Rect to = cell;
          SDL_BlitSurface(source, &cell, frame, &to);
        }
    } else {
      const int bpp = source->format->BytesPerPixel;
      for (int y = 0; y < s.height; y += e.block) {
        const int bh = y + e.block > s.height ? s.height - y : e.block;
        const auto* row = static_cast<const std::uint8_t*>(source->pixels) +
                          static_cast<std::size_t>(source->pitch) * (y + bh / 2);
        for (int x = 0; x < s.width; x += e.block) {
          const int bw = x + e.block > s.width ? s.width - x : e.block;
          Uint32 pixel = 0;
          std::memcpy(&pixel, row + bpp * (x + bw / 2), static_cast<std::size_t>(bpp));
          SDL_Rect block{x, y, bw, bh};
          SDL_FillRect(frame, &block, pixel);
        }
      }
    }
    SDL_Rect at{SlideshowState.originX, SlideshowState.originY, s.width, s.height};
    SDL_BlitSurface(frame, nullptr, screen, &at);
  };
  for (auto _ : state) once();
  // The same frame from our side, to say whether the two match pixel for pixel.
  SlideshowState.effect = e.effect;
  SlideshowState.blockSize = static_cast<std::int16_t>(e.block);
  DrawPicture(session.dc);
  state.counters["differing_pixels"] = static_cast<double>(CountDifferences(screen, s));
  SDL_FreeSurface(screen);
  SDL_FreeSurface(frame);
  SDL_FreeSurface(source);
  SDL_FreeSurface(picture);
}

// SDL's conversion of the picture to the screen format: into a surface made once
// (SDL_BlitSurface), or into a new one each time (SDL_ConvertSurface).
void ConvertSdl(benchmark::State& state, bool palette, int bits, Size s, bool allocate) {
  if (!Prepare(state, palette, bits, s)) return;
  SDL_Surface* picture = SdlPicture(bits, s);
  SDL_Surface* target = SdlScreenFormat(palette, s.width, s.height);
  if (!picture || !target) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  if (SDL_BlitSurface(picture, nullptr, target, nullptr) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  if (allocate) {
    for (auto _ : state) {
      SDL_Surface* out = SDL_ConvertSurface(picture, target->format, 0);
      benchmark::DoNotOptimize(out);
      SDL_FreeSurface(out);
    }
  } else {
    for (auto _ : state) {
      SDL_BlitSurface(picture, nullptr, target, nullptr);
      benchmark::ClobberMemory();
    }
  }
  SDL_FreeSurface(target);
  SDL_FreeSurface(picture);
}

// The parts of a frame on their own: the conversion into a picture-sized memory bitmap,
// and the copy of such a bitmap into the window.
void Part(benchmark::State& state, bool palette, int bits, Size s, bool convert) {
  if (!Prepare(state, palette, bits, s)) return;
  HDC mem = CreateCompatibleDC(session.dc);
  HBITMAP bitmap = CreateCompatibleBitmap(session.dc, s.width, s.height);
  HGDIOBJ old = SelectObject(mem, bitmap);
  if (palette) SelectPalette(mem, PictureState.palette, FALSE);
  auto* header = static_cast<const BITMAPINFO*>(LocalLock(PictureState.header));
  const void* pixels = GlobalLock(PictureState.bits);
  SetDIBits(mem, bitmap, 0, static_cast<UINT>(s.height), pixels, header, DIB_RGB_COLORS);
  for (auto _ : state) {
    if (convert)
      SetDIBits(mem, bitmap, 0, static_cast<UINT>(s.height), pixels, header, DIB_RGB_COLORS);
    else
      BitBlt(session.dc, SlideshowState.originX, SlideshowState.originY, s.width, s.height, mem, 0, 0, SRCCOPY);
  }
  GlobalUnlock(PictureState.bits);
  LocalUnlock(PictureState.header);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

// The screen composed from the windows (what each step's present costs on the sdl
// driver), after a tiles frame: the saver's window covers the screen.
void Compose(benchmark::State& state, bool palette, Size s) {
  if (!Prepare(state, palette, 8, s)) return;
  SlideshowState.effect = EFFECT_TILES;
  SlideshowState.blockSize = 4;
  DrawPicture(session.dc);
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  for (auto _ : state) {
    platform::gdi::ComposeScreen(pixels, w, h);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// What each step's present costs now: only what the frame changed, composed or (the
// saver's window alone on the true-colour screen) made ready in the window's pixels.
void Present(benchmark::State& state, bool palette, Size s) {
  if (!Prepare(state, palette, 8, s)) return;
  SlideshowState.effect = EFFECT_TILES;
  SlideshowState.blockSize = 4;
  platform::driver::Frame frame;
  for (auto _ : state) {
    state.PauseTiming();
    DrawPicture(session.dc);
    state.ResumeTiming();
    benchmark::DoNotOptimize(platform::gdi::ComposeChanges(frame));
  }
}

void MemcpyFrame(benchmark::State& state, bool palette, Size s) {
  const std::size_t bytes = static_cast<std::size_t>(s.width) * s.height * (palette ? 1 : 4);
  std::vector<std::uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
}

void Fade(benchmark::State& state, bool palette, bool in) {
  if (!Prepare(state, palette, 8, kSizes[0])) return;
  BYTE step = 0;
  for (auto _ : state) {
    if (in)
      FadePaletteIn(step);
    else
      FadePaletteOut(step);
    step = static_cast<BYTE>(step == 240 ? 0 : step + 16);
  }
  FadePaletteIn(240);  // the true colours again for what follows
}

// The same darkening of 256 saved colours handed to SDL_SetPaletteColors.
void FadeSdl(benchmark::State& state) {
  SDL_Palette* pal = SDL_AllocPalette(256);
  std::array<SDL_Color, 256> saved{}, out{};
  for (int i = 0; i < 256; ++i) saved[static_cast<std::size_t>(i)] = SDL_Color{bench::Red(i), bench::Green(i), bench::Blue(i), 255};
  BYTE step = 0;
  for (auto _ : state) {
    const BYTE d = static_cast<BYTE>(240 - step);
    for (int i = 0; i < 256; ++i) {
      const SDL_Color c = saved[static_cast<std::size_t>(i)];
      out[static_cast<std::size_t>(i)] = SDL_Color{static_cast<Uint8>(c.r >= d ? c.r - d : 0), static_cast<Uint8>(c.g >= d ? c.g - d : 0),
                          static_cast<Uint8>(c.b >= d ? c.b - d : 0), 255};
    }
    SDL_SetPaletteColors(pal, out.data(), 0, 256);
    step = static_cast<BYTE>(step == 240 ? 0 : step + 16);
  }
  SDL_FreePalette(pal);
}

void Load(benchmark::State& state, bool palette) {
  if (!Prepare(state, palette, 8, kSizes[0])) return;
  PointListAt(PictureName(8, kSizes[0]));
  for (auto _ : state)
    if (LoadPicture(session.dc, 0, FALSE) != 0) state.SkipWithError("LoadPicture failed");
  session.loaded = PictureName(8, kSizes[0]);
}

void LoadSdl(benchmark::State& state) {
  const std::string path = PicturePath(8, kSizes[0]);
  for (auto _ : state) {
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    if (!s) state.SkipWithError(SDL_GetError());
    SDL_FreeSurface(s);
  }
}

// One timer message's ten steps without the waits, from the load of a picture: the
// entrance is where the steps draw most. `before` is the effect before the load.
void Batch(benchmark::State& state, bool palette, Size s, WORD before) {
  if (!Prepare(state, palette, 8, s)) return;
  PointListAt(PictureName(8, s));
  SaverSettings.displaySeconds = 3;
  for (auto _ : state) {
    SlideshowState = {};
    SlideshowState.effect = before;
    SlideshowState.paletteDevice = palette ? 1 : 0;
    for (int i = 0; i < STEPS_PER_TIMER; ++i) SlideshowStep(session.window);
  }
  session.loaded.clear();  // the batch leaves its own fade state behind
}

// DrawPicture as the running program meets it: a picture loaded afresh before every
// frame (two pictures in turn, so nothing of the last frame's is at hand), only the
// frame itself timed.
void DrawCold(benchmark::State& state, bool palette, Effect e, Size s) {
  if (!Prepare(state, palette, 8, s)) return;
  const std::string names[2] = {PictureName(8, s), "cold_" + PictureName(8, s)};
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PointListAt(names[turn]);
    turn ^= 1;
    if (LoadPicture(session.dc, 0, FALSE) != 0) state.SkipWithError("LoadPicture failed");
    CentreOrigin(s);
    SlideshowState.effect = e.effect;
    SlideshowState.blockSize = static_cast<std::int16_t>(e.block);
    state.ResumeTiming();
    DrawPicture(session.dc);
  }
  session.loaded.clear();
}

// A step that draws nothing (a held fade picture) and the present before the wait
// that follows it, on a display that shows the screen: the whole cost of an idle step.
void EmptyStep(benchmark::State& state, bool palette) {
  if (!Prepare(state, palette, 8, kSizes[0])) return;
  SlideshowState.effect = EFFECT_FADE;
  FadePaletteIn(240);
  DrawPicture(session.dc);
  platform::driver::Frame frame;
  platform::gdi::ComposeChanges(frame);
  SaverSettings.displaySeconds = 546;
  SlideshowState.stage = STAGE_SHOW;
  SlideshowState.phase = PHASE_HOLD;
  for (auto _ : state) {
    SlideshowState.counter = 1;
    SlideshowStep(session.window);
    platform::gdi::PresentIfDirty();
    benchmark::DoNotOptimize(platform::gdi::ComposeChanges(frame));
  }
  if (SlideshowState.phase != PHASE_HOLD) state.SkipWithError("the step left the hold");
  SlideshowState = {};
  SlideshowState.paletteDevice = palette ? 1 : 0;
}

// ---------------------------------------------------------------- registration

using Fn = std::function<void(benchmark::State&)>;
void Add(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& st) { fn(st); })->Unit(benchmark::kMicrosecond);
}

void RegisterAll() {
  // Grouped by display, so the platform starts once for each.
  for (bool palette : {false, true}) {
    const std::string disp = DisplayName(palette);
    for (Size s : kSizes) {
      const std::string size = SizeName(s);
      Add("memcpy/frame/" + size + "/" + disp, [=](benchmark::State& st) { MemcpyFrame(st, palette, s); });
      for (int bits : kDepths) {
        const std::string depth = std::to_string(bits) + "bit";
        for (const Effect& e : kEffects)
          Add(std::string("DrawPicture/") + e.name + "/" + depth + "/" + size + "/" + disp,
              [=](benchmark::State& st) { DrawOurs(st, palette, e, bits, s); });
        Add("SetDIBits/" + depth + "/" + size + "/" + disp,
            [=](benchmark::State& st) { Part(st, palette, bits, s, true); });
        if (bits == 8)
          Add("BitBlt/frame-to-window/" + size + "/" + disp,
              [=](benchmark::State& st) { Part(st, palette, bits, s, false); });
        Add("SDL_BlitSurface/convert/" + depth + "/" + size + "/" + disp,
            [=](benchmark::State& st) { ConvertSdl(st, palette, bits, s, false); });
        Add("SDL_ConvertSurface/" + depth + "/" + size + "/" + disp,
            [=](benchmark::State& st) { ConvertSdl(st, palette, bits, s, true); });
        for (const Effect& e : kEffects)
          if (e.effect != EFFECT_FADE)
            Add(std::string("SDL_frame/") + e.name + "/" + depth + "/" + size + "/" + disp,
                [=](benchmark::State& st) { DrawSdl(st, palette, e, bits, s); });
      }
      Add("ComposeScreen/after-tiles4/8bit/" + size + "/" + disp,
          [=](benchmark::State& st) { Compose(st, palette, s); });
      Add("Present/after-tiles4/8bit/" + size + "/" + disp, [=](benchmark::State& st) { Present(st, palette, s); });
      Add("SlideshowBatch/tiles-entrance/8bit/" + size + "/" + disp,
          [=](benchmark::State& st) { Batch(st, palette, s, EFFECT_FADE); });
      Add("SlideshowBatch/fade-entrance/8bit/" + size + "/" + disp,
          [=](benchmark::State& st) { Batch(st, palette, s, EFFECT_MOSAIC); });
      for (const Effect& e : kEffects)
        Add(std::string("DrawPicture/cold/") + e.name + "/8bit/" + size + "/" + disp,
            [=](benchmark::State& st) { DrawCold(st, palette, e, s); });
    }
    Add("EmptyStep/hold/" + disp, [=](benchmark::State& st) { EmptyStep(st, palette); });
    Add("FadePaletteIn/256/" + disp, [=](benchmark::State& st) { Fade(st, palette, true); });
    Add("FadePaletteOut/256/" + disp, [=](benchmark::State& st) { Fade(st, palette, false); });
    Add("LoadPicture/8bit/640x480/" + disp, [=](benchmark::State& st) { Load(st, palette); });
  }
  Add("SDL_SetPaletteColors/fade/256", FadeSdl);
  Add("SDL_LoadBMP/8bit/640x480", LoadSdl);
}

// ---------------------------------------------------------------- the summary

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;  // median real time per name
  std::map<std::string, double> cpuNs;  // median processor time per name
  std::map<std::string, double> counters;
  std::map<std::string, std::string> errors;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.error_occurred) {
        errors[name] = r.error_message;
        continue;
      }
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration && !ns.count(name);
      if (!median && !single) continue;
      // Times are reported in microseconds (Unit above).
      ns[name] = r.GetAdjustedRealTime() * 1000.0;
      cpuNs[name] = r.GetAdjustedCPUTime() * 1000.0;
      for (const auto& [key, c] : r.counters) counters[name + "#" + key] = c.value;
    }
  }
};

void Ratio(const SummaryReporter& r, const std::string& ours, const std::string& peer, const std::string& peerLabel) {
  auto a = r.ns.find(ours), b = r.ns.find(peer);
  if (a == r.ns.end() || b == r.ns.end()) return;
  std::printf("%s vs %s: %.0f %.0f %.2f", ours.c_str(), peerLabel.c_str(), a->second, b->second, a->second / b->second);
  auto c = r.counters.find(peer + "#differing_pixels");
  if (c != r.counters.end())
    std::printf("  (%s)", c->second == 0 ? "same frame" : (std::to_string(static_cast<long>(c->second)) + " pixels differ").c_str());
  std::printf("\n");
}

void PrintSummary(const SummaryReporter& r) {
  std::printf("\n==== summary: medians on this machine, ns (name: ours peer ratio) ====\n");
  for (bool palette : {false, true}) {
    const std::string disp = DisplayName(palette);
    for (Size s : kSizes) {
      const std::string size = SizeName(s);
      for (int bits : kDepths) {
        const std::string depth = std::to_string(bits) + "bit";
        for (const Effect& e : kEffects) {
          const std::string ours = std::string("DrawPicture/") + e.name + "/" + depth + "/" + size + "/" + disp;
          Ratio(r, ours, "SDL_BlitSurface/convert/" + depth + "/" + size + "/" + disp, "SDL_BlitSurface convert");
          if (e.effect != EFFECT_FADE)
            Ratio(r, ours, std::string("SDL_frame/") + e.name + "/" + depth + "/" + size + "/" + disp,
                  std::string("SDL ") + e.name + " frame");
          Ratio(r, ours, "memcpy/frame/" + size + "/" + disp, "memcpy frame");
        }
        Ratio(r, "SetDIBits/" + depth + "/" + size + "/" + disp,
              "SDL_BlitSurface/convert/" + depth + "/" + size + "/" + disp, "SDL_BlitSurface convert");
        if (bits == 8)
          Ratio(r, "BitBlt/frame-to-window/" + size + "/" + disp, "memcpy/frame/" + size + "/" + disp, "memcpy frame");
        Ratio(r, "SDL_ConvertSurface/" + depth + "/" + size + "/" + disp,
              "SDL_BlitSurface/convert/" + depth + "/" + size + "/" + disp, "SDL_BlitSurface convert");
      }
      // The screen is 1920 x 1080 words whatever the picture: its copy is the floor.
      Ratio(r, "ComposeScreen/after-tiles4/8bit/" + size + "/" + disp, "memcpy/frame/1920x1080/truecolour",
            "memcpy of a screen");
      Ratio(r, "Present/after-tiles4/8bit/" + size + "/" + disp, "memcpy/frame/1920x1080/truecolour",
            "memcpy of a screen");
    }
    Ratio(r, "FadePaletteIn/256/" + disp, "SDL_SetPaletteColors/fade/256", "SDL_SetPaletteColors");
    Ratio(r, "FadePaletteOut/256/" + disp, "SDL_SetPaletteColors/fade/256", "SDL_SetPaletteColors");
    Ratio(r, "LoadPicture/8bit/640x480/" + disp, "SDL_LoadBMP/8bit/640x480", "SDL_LoadBMP");
  }

  std::printf("(palette display: SDL maps the colours that find no free slot of their own to its nearest\n"
              " colour, the platform to the nearest shared one, so those pixels may differ)\n");
  std::printf("\n==== summary: share of the 16 ms step (a batch: of the 160 ms timer period) ====\n");
  for (const auto& [name, t] : r.ns) {
    const bool batch = name.rfind("SlideshowBatch/", 0) == 0;
    if (!batch && name.rfind("DrawPicture/", 0) != 0 && name.rfind("Fade", 0) != 0 && name.rfind("LoadPicture/", 0) != 0 &&
        name.rfind("ComposeScreen/", 0) != 0 && name.rfind("Present/", 0) != 0)
      continue;
    if (batch)
      std::printf("%s: %.0f ns = %.2f %% of the 160 ms batch\n", name.c_str(), t, 100.0 * t / kBatchNs);
    else if (name.rfind("DrawPicture/", 0) == 0) {
      // The aim: 2 % of the step for a 640 x 480 picture, 10 % for 1920 x 1080.
      const double aim = name.find("/640x480/") != std::string::npos ? 2.0 : 10.0;
      const double share = 100.0 * t / kStepNs;
      std::printf("%s: %.0f ns = %.2f %% of the 16 ms step (aim %.0f %%: %s)\n", name.c_str(), t, share, aim,
                  share <= aim ? "met" : "missed");
    } else
      std::printf("%s: %.0f ns = %.2f %% of the 16 ms step\n", name.c_str(), t, 100.0 * t / kStepNs);
  }
  // The idle step's processor time, against its aim of 10 microseconds.
  for (const auto& [name, t] : r.cpuNs)
    if (name.rfind("EmptyStep/", 0) == 0)
      std::printf("%s: %.0f ns of processor time (aim 10000 ns: %s)\n", name.c_str(), t, t <= 10000 ? "met" : "missed");
  for (const auto& [name, message] : r.errors) std::printf("%s: FAILED (%s)\n", name.c_str(), message.c_str());
}

// ---------------------------------------------------------------- set-up

bool WritePictures(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (Size s : kSizes)
    for (int bits : kDepths)
      if (!bench::WriteFile((dir / PictureName(bits, s)).string(), bench::MakeBmp(s.width, s.height, bits)) ||
          !bench::WriteFile((dir / ("cold_" + PictureName(bits, s))).string(),
                            bench::MakeBmp(s.width, s.height, bits, 1)))
        return false;
  return true;
}

// draw_bench --write-pictures=DIR WxH N [BITS]: K00.bmp, K01.bmp, ... for the memory check.
int WriteSaverPictures(int argc, char** argv) {
  const std::string dir = std::string(argv[1]).substr(std::strlen("--write-pictures="));
  int width = 0, height = 0, count = 0, bits = 8;
  if (argc < 4 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || std::sscanf(argv[3], "%d", &count) != 1 ||
      width <= 0 || height <= 0 || count <= 0 || count > PICTURE_COUNT || (argc > 4 && std::sscanf(argv[4], "%d", &bits) != 1) ||
      (bits != 4 && bits != 8)) {
    std::fprintf(stderr, "usage: draw_bench --write-pictures=DIR WxH N [4|8]\n");
    return 2;
  }
  std::filesystem::create_directories(dir);
  for (int k = 0; k < count; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "K%02d.bmp", k);
    // Alternate depths when asked for 4 bits, so both loaders' paths run.
    const int b = bits == 4 && k % 2 ? 8 : bits;
    if (!bench::WriteFile((std::filesystem::path(dir) / name).string(), bench::MakeBmp(width, height, b, k))) {
      std::fprintf(stderr, "draw_bench: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--write-pictures=", 17) == 0) return WriteSaverPictures(argc, argv);

  char pattern[] = "/tmp/dozar-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("draw_bench: mkdtemp");
    return 1;
  }
  session.folder = pattern;
  if (!WritePictures(session.folder / "pics")) {
    std::fprintf(stderr, "draw_bench: cannot write the pictures\n");
    return 1;
  }
  std::filesystem::path oldCwd = std::filesystem::current_path();
  std::filesystem::current_path(session.folder);  // "pics\\" resolves against it

  // Medians of five repetitions unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false, minTimeGiven = false;
  for (int i = 1; i < argc; ++i) {
    repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    minTimeGiven |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
  }
  static char reps[] = "--benchmark_repetitions=5";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char minTime[] = "--benchmark_min_time=0.1";
  if (!repetitionsGiven) {
    args.push_back(reps);
    args.push_back(aggregates);
  }
  if (!minTimeGiven) args.push_back(minTime);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;

  RegisterAll();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  StopPlatform();
  benchmark::Shutdown();
  PrintSummary(reporter);

  std::filesystem::current_path(oldCwd);
  std::error_code ec;
  std::filesystem::remove_all(session.folder, ec);
  return 0;
}
