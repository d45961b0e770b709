#include "platform/driver/sdl/timing_log.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace platform::driver::sdl::timing {

bool gOn = false;

namespace {

std::FILE* gFile = nullptr;
std::int64_t gStepStart = 0;
std::int64_t gStepStartCpu = 0;   // the process's processor time then
std::int64_t gStepStartMain = 0;  // this thread's: the helpers' is the rest
long gStepStartFaults = 0;        // the process's page faults then
bool gPictureSeen = false;
bool gFrameSeen = false;
// Steps that draw nothing are written from this long up (a held picture's take a few
// microseconds, 60 a second).
constexpr std::int64_t kQuietStepUs = 1000;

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

long Faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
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
  gStepStartMain = Micros(CLOCK_THREAD_CPUTIME_ID);
  gStepStartFaults = Faults();
}

void Close() {
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
  gOn = false;
}

void NoteWaitEnded() {
  gStepStart = Micros(CLOCK_MONOTONIC);
  gStepStartCpu = Micros(CLOCK_PROCESS_CPUTIME_ID);
  gStepStartMain = Micros(CLOCK_THREAD_CPUTIME_ID);
  gStepStartFaults = Faults();
}

void NoteStepEnded() {
  const std::int64_t end = Micros(CLOCK_MONOTONIC);
  if (end - gStepStart >= kQuietStepUs) {
    // quiet END_US step=US cpu=US main=US faults=N: as a present's line, for a step
    // that showed nothing.
    std::fprintf(gFile, "quiet %lld step=%lld cpu=%lld main=%lld faults=%ld\n", static_cast<long long>(end),
                 static_cast<long long>(end - gStepStart),
                 static_cast<long long>(Micros(CLOCK_PROCESS_CPUTIME_ID) - gStepStartCpu),
                 static_cast<long long>(Micros(CLOCK_THREAD_CPUTIME_ID) - gStepStartMain), Faults() - gStepStartFaults);
  }
  NoteWaitEnded();
}

std::int64_t SleepStarted() { return gOn ? Micros(CLOCK_MONOTONIC) : 0; }

void NoteSlept(std::int64_t started) { gStepStart += Micros(CLOCK_MONOTONIC) - started; }

std::int64_t PresentStarted() { return gOn ? Micros(CLOCK_MONOTONIC) : 0; }

void NotePresented(std::int64_t started, const Frame& frame) {
  const std::int64_t end = Micros(CLOCK_MONOTONIC);
  const std::int64_t endCpu = Micros(CLOCK_PROCESS_CPUTIME_ID);
  const std::int64_t endMain = Micros(CLOCK_THREAD_CPUTIME_ID);
  const long endFaults = Faults();
  long long pixels = 0;
  for (const Rect& r : frame.damage) pixels += static_cast<long long>(r.w) * r.h;
  if (frame.damage.empty()) pixels = static_cast<long long>(frame.width) * frame.height;
  // present END_US step=US present=US cpu=US pixels=N main=US faults=N: the step's and
  // the present's wall time (which includes waiting for the X server), the step's
  // processor time (all threads, the helpers that convert big pictures in bands
  // included) and the drawing thread's alone, which with the wall time says whether the
  // step waited, and the page faults of the step (fresh memory costs a fault a page).
  std::fprintf(gFile, "present %lld step=%lld present=%lld cpu=%lld pixels=%lld main=%lld faults=%ld\n",
               static_cast<long long>(end), static_cast<long long>(end - gStepStart),
               static_cast<long long>(end - started), static_cast<long long>(endCpu - gStepStartCpu), pixels,
               static_cast<long long>(endMain - gStepStartMain), endFaults - gStepStartFaults);
  // first-frame / first-picture REALTIME_US cpu=US: the window's first frame (the black
  // screen) and the first one with anything of a picture, with the process's processor
  // time so far.
  if (!gFrameSeen) {
    gFrameSeen = true;
    std::fprintf(gFile, "first-frame %lld cpu=%lld\n", static_cast<long long>(Micros(CLOCK_REALTIME)),
                 static_cast<long long>(endCpu));
  }
  // A late step runs on without waiting: the next one starts here.
  gStepStart = end;
  gStepStartCpu = endCpu;
  gStepStartMain = endMain;
  gStepStartFaults = endFaults;
  if (!gPictureSeen && frame.pixels) {
    // Looking costs a read of every black pixel shown: not the next step's time.
    if (AnythingShown(frame)) {
      gPictureSeen = true;
      std::fprintf(gFile, "first-picture %lld cpu=%lld\n", static_cast<long long>(Micros(CLOCK_REALTIME)),
                   static_cast<long long>(endCpu));
    }
    NoteWaitEnded();
  }
}

}  // namespace platform::driver::sdl::timing
