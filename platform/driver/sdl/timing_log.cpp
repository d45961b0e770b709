#include "platform/driver/sdl/timing_log.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace platform::driver::sdl::timing {

bool gOn = false;

namespace {

std::FILE* gFile = nullptr;
std::int64_t gStepStart = 0;
std::int64_t gStepStartCpu = 0;  // the process's processor time then
bool gPictureSeen = false;
bool gFrameSeen = false;

std::int64_t Micros(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

bool AnythingShown(const Frame& frame) {
  const int stride = frame.stride > 0 ? frame.stride : frame.width;
  const Rect whole{0, 0, frame.width, frame.height};
  const std::span<const Rect> rects = frame.damage.empty() ? std::span<const Rect>(&whole, 1) : frame.damage;
  for (const Rect& r : rects)
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (frame.pixels[static_cast<std::size_t>(y) * stride + x] & 0xFFFFFF) return true;
  return false;
}

}  // namespace

void Open() {
  const char* path = std::getenv("DOZAR_PRESENT_LOG");
  if (!path || !*path || gFile) return;
  gFile = std::fopen(path, "w");
  if (!gFile) {
    std::fprintf(stderr, "dozar: cannot write the present log %s\n", path);
    return;
  }
  gOn = true;
  gPictureSeen = false;
  gFrameSeen = false;
  // Wall-clock microseconds, so the log can be set against the moment of exec.
  std::fprintf(gFile, "open %lld\n", static_cast<long long>(Micros(CLOCK_REALTIME)));
  gStepStart = Micros(CLOCK_MONOTONIC);
  gStepStartCpu = Micros(CLOCK_PROCESS_CPUTIME_ID);
}

void Close() {
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
  gOn = false;
}

void NoteWaitEnded() {
  gStepStart = Micros(CLOCK_MONOTONIC);
  gStepStartCpu = Micros(CLOCK_PROCESS_CPUTIME_ID);
}

std::int64_t SleepStarted() { return gOn ? Micros(CLOCK_MONOTONIC) : 0; }

void NoteSlept(std::int64_t started) { gStepStart += Micros(CLOCK_MONOTONIC) - started; }

std::int64_t PresentStarted() { return gOn ? Micros(CLOCK_MONOTONIC) : 0; }

void NotePresented(std::int64_t started, const Frame& frame) {
  const std::int64_t end = Micros(CLOCK_MONOTONIC);
  const std::int64_t endCpu = Micros(CLOCK_PROCESS_CPUTIME_ID);
  long long pixels = 0;
  for (const Rect& r : frame.damage) pixels += static_cast<long long>(r.w) * r.h;
  if (frame.damage.empty()) pixels = static_cast<long long>(frame.width) * frame.height;
  // present END_US step=US present=US cpu=US pixels=N: the step's and the present's wall
  // time (which includes waiting for the X server), and the step's processor time.
  std::fprintf(gFile, "present %lld step=%lld present=%lld cpu=%lld pixels=%lld\n", static_cast<long long>(end),
               static_cast<long long>(end - gStepStart), static_cast<long long>(end - started),
               static_cast<long long>(endCpu - gStepStartCpu), pixels);
  // first-frame / first-picture REALTIME_US cpu=US: the window's first frame (the black
  // screen) and the first one with anything of a picture, with the process's processor
  // time so far.
  if (!gFrameSeen) {
    gFrameSeen = true;
    std::fprintf(gFile, "first-frame %lld cpu=%lld\n", static_cast<long long>(Micros(CLOCK_REALTIME)),
                 static_cast<long long>(endCpu));
  }
  if (!gPictureSeen && frame.pixels && AnythingShown(frame)) {
    gPictureSeen = true;
    std::fprintf(gFile, "first-picture %lld cpu=%lld\n", static_cast<long long>(Micros(CLOCK_REALTIME)),
                 static_cast<long long>(endCpu));
  }
  // A late step runs on without waiting: the next one starts here.
  gStepStart = end;
  gStepStartCpu = endCpu;
}

}  // namespace platform::driver::sdl::timing
