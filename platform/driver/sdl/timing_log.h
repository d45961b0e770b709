// Present timings for the whole-program benchmark, written only when $DOZAR_PRESENT_LOG
// names a file; otherwise each call is one test of a flag.
#pragma once

#include <cstdint>

#include "platform/driver/driver.h"

namespace platform::driver::sdl::timing {

void Open();
void Close();

extern bool gOn;

// A step starts when a wait ends (a skipped one is none: it takes no time, and reading
// the processor clock is a system call): the time from here to the end of the next
// present is the step's cost.
void NoteWaitEnded();
inline void WaitEnded() {
  if (gOn) NoteWaitEnded();
}

// A wait begins: a step that drew nothing but took a while (a picture loaded) is
// written as a step of its own, so that it is neither lost nor added to the next one
// (a skipped wait ends no step otherwise).
void NoteStepEnded();
inline void StepEnded() {
  if (gOn) NoteStepEnded();
}

// Around a sleep inside a step that is not the step's own cost (a lead of the clock
// given back before a frame shows).
std::int64_t SleepStarted();
void NoteSlept(std::int64_t started);
inline void Slept(std::int64_t started) {
  if (gOn) NoteSlept(started);
}

// Around a present: the step's and the present's own time, the pixels shown, and the
// moments the first frame and the first picture (anything not black) reached the window.
std::int64_t PresentStarted();
void NotePresented(std::int64_t started, const Frame& frame);
inline void Presented(std::int64_t started, const Frame& frame) {
  if (gOn) NotePresented(started, frame);
}

}  // namespace platform::driver::sdl::timing
