// The graphics calls of one slideshow frame, against plain memory copies of the same
// bytes as their peer: a whole-picture SetDIBits, 4,800 small BitBlts (tiles), 4,800
// one-pixel StretchBlts (mosaic) and one full BitBlt.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/api.h"
#include "platform/gdi/gdi.h"

namespace {

// Holds the surfaces and the 8-bit picture for the three drawing benchmarks. The constructor makes
// what lasts for all iterations; Begin and End make and free the rest inside the timed loop, so
// that cost counts. old[0], old[1] and old[2] keep what window, frame and source had selected at
// first.
struct Frame {
  int w, h;
  // A 40-byte header, then 256 colours of four bytes. The zeros matter: biCompression 0 means
  // uncompressed, and biClrUsed 0 means the full 256-colour table.
  std::vector<std::uint8_t> info = std::vector<std::uint8_t>(40 + 1024, 0);
  std::vector<std::uint8_t> bits;
  HDC window = 0, frame = 0, source = 0;
  HBITMAP frameBmp = 0, sourceBmp = 0, windowBmp = 0;
  HGDIOBJ old[3] = {};

  Frame(int width, int height, bool palette) : w(width), h(height) {
    platform::gdi::InitDisplay(width, height, palette);
    auto* hd = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    hd->biSize = 40;
    hd->biWidth = w;
    hd->biHeight = h;
    hd->biPlanes = 1;
    hd->biBitCount = 8;
    // Each entry is blue, green, red and a byte left at zero. The casts keep the low eight bits: i
    // = 7 gives red 259, stored as 3.
    for (int i = 0; i < 256; ++i) {
      info[40 + 4 * i] = static_cast<std::uint8_t>(i);
      info[41 + 4 * i] = static_cast<std::uint8_t>(255 - i);
      info[42 + 4 * i] = static_cast<std::uint8_t>(i * 37);
    }
    // DIB rows are padded to a multiple of four bytes: 640 stays 640, while 641 would take 644.
    const int stride = (w + 3) / 4 * 4;
    bits.resize(static_cast<std::size_t>(stride) * h);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
    // A memory surface stands in for the window.
    window = CreateCompatibleDC(0);
    windowBmp = CreateCompatibleBitmap(window, w, h);
    old[0] = SelectObject(window, windowBmp);
  }
  ~Frame() {
    // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
    SelectObject(window, old[0]);
    DeleteObject(windowBmp);
    DeleteDC(window);
    platform::gdi::ResetGdi();
  }
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }

  void Begin(bool withSource) {
    frame = CreateCompatibleDC(window);
    frameBmp = CreateCompatibleBitmap(window, w, h);
    old[1] = SelectObject(frame, frameBmp);
    if (withSource) {
      source = CreateCompatibleDC(window);
      sourceBmp = CreateCompatibleBitmap(window, w, h);
      old[2] = SelectObject(source, sourceBmp);
      SetDIBits(source, sourceBmp, 0, static_cast<UINT>(h), bits.data(), bmi(), DIB_RGB_COLORS);
    }
  }
  // Must get the same flag as Begin. The source can go before the final BitBlt, because the frame
  // already holds the finished pixels.
  void End(bool withSource) {
    if (withSource) {
      SelectObject(source, old[2]);
      DeleteObject(sourceBmp);
      DeleteDC(source);
    }
    BitBlt(window, 0, 0, w, h, frame, 0, 0, SRCCOPY);
    SelectObject(frame, old[1]);
    DeleteObject(frameBmp);
    DeleteDC(frame);
  }
};

void Fade(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  for (auto _ : state) {
    f.Begin(false);
    SetDIBits(f.frame, f.frameBmp, 0, static_cast<UINT>(f.h), f.bits.data(), f.bmi(), DIB_RGB_COLORS);
    f.End(false);
  }
}

void Tiles(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  RECT all{0, 0, static_cast<std::int16_t>(f.w), static_cast<std::int16_t>(f.h)};
  for (auto _ : state) {
    f.Begin(true);
    FillRect(f.frame, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Copies the top left 4 x 4 of each 8 x 8 cell, the rest staying black: 80 x 60 = 4,800 calls
    // at 640 x 480, but 240 x 135 = 32,400 at 1920 x 1080.
    for (int y = 0; y < f.h; y += 8)
      for (int x = 0; x < f.w; x += 8) BitBlt(f.frame, x, y, 4, 4, f.source, x, y, SRCCOPY);
    f.End(true);
  }
}

void Mosaic(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  for (auto _ : state) {
    f.Begin(true);
    // Stretches the one pixel at offset (4, 4) of each cell over its whole 8 x 8 area.
    for (int y = 0; y < f.h; y += 8)
      for (int x = 0; x < f.w; x += 8)
        StretchBlt(f.frame, x, y, 8, 8, f.source, x + 4, y + 4, 1, 1, SRCCOPY);
    f.End(true);
  }
}

// The peer: copying the frame's bytes three times over with memcpy.
void MemcpyPeer(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * state.range(1) * 4;
  std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) std::memcpy(b.data(), a.data(), bytes);
    // Makes the result count as used, so the compiler cannot drop the copies.
    benchmark::DoNotOptimize(b.data());
  }
}

// The third argument is Frame's palette flag; MemcpyPeer reads only two, so it is registered
// without this.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 480, 0})->Args({1920, 1080, 0})->Args({640, 480, 1})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Fade)->Apply(Sizes);
BENCHMARK(Tiles)->Apply(Sizes);
BENCHMARK(Mosaic)->Apply(Sizes);
BENCHMARK(MemcpyPeer)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
