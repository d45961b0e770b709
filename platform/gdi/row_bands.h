// Passes over big pictures (a screen-sized picture converted into the window) split
// into bands of rows done side by side by the calling thread and a few helper threads:
// one core alone cannot move 33 MB of pixels in the time of a step. Every band writes
// rows of its own, so the result is the same however the bands fall.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <type_traits>

namespace platform::gdi {

// Below this many pixels a pass stays on the calling thread.
constexpr std::size_t kBandedPixels = std::size_t{1} << 20;

// Calls band(context, top, bottom) for bands that cover rows [0, rows) once each, and
// returns when all are done. The calling thread takes bands too, so a helper that is
// slow to wake only means fewer hands.
void ForEachBand(int rows, std::size_t pixelsPerRow, void (*band)(void* context, int top, int bottom), void* context);

template <typename F>
void ForEachBand(int rows, std::size_t pixelsPerRow, F&& f) {
  using Fn = std::remove_reference_t<F>;
  ForEachBand(
      rows, pixelsPerRow, [](void* c, int top, int bottom) { (*static_cast<Fn*>(c))(top, bottom); },
      const_cast<void*>(static_cast<const void*>(&f)));
}

// A helper thread that takes no signals: a signal for the process must reach the
// thread that waits for input, or it would wait on past it.
std::thread StartHelperThread(std::function<void()> body);

// Ends the helper threads (they start again when next needed); at shutdown.
void StopBandHelpers();

// How many helper threads there are now (0 before the first big pass); for tests.
int BandHelperCount();

}  // namespace platform::gdi
