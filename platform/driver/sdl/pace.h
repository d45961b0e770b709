// The clock that the real display hands the platform. Nobody can tell a wait from none
// until something shows or input is taken: the slideshow's steps each wait 16 ms, most
// of them after drawing nothing (a held picture, the black pause, every second mosaic
// step), and every sleep and wake costs the processor far more than such a step. So a
// wait for time is skipped: the platform's clock leaps to its target and runs ahead of
// the real one. The lead is given back, the platform's clock standing still while the
// real one catches up, before a frame shows and whenever the driver waits for input, so
// every frame shows, and input is taken, at the real moment it would have been, and the
// steps between cost no sleep at all. Input taken while the lead is being given back
// comes at its real moment, ahead of the platform's clock: what it makes show (the
// password prompt, a typed character) shows at once, not when the lead is back; the
// slideshow's next batch comes only once it is.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform::driver::sdl {

class Pace {
 public:
  // Never further ahead than this: a little more than a timer period of the slideshow,
  // whose message loop gives the lead back between batches of steps.
  static constexpr std::uint32_t kMaxLeadMs = 250;

  // The platform's clock at real time `real`.
  std::uint32_t Now(std::uint32_t real) const { return real + lead_; }
  std::uint32_t Lead() const { return lead_; }
  // Input was taken; until the lead is back, a frame shows without waiting for it.
  void InputTaken() { inputAhead_ = lead_ > 0; }
  bool ShowAtOnce() const { return inputAhead_; }

  // A wait until target (platform clock): true when it may be skipped, the clock then
  // standing at target; false when the real clock must run lead + what is left.
  bool SkipWait(std::uint32_t real, std::uint32_t target) {
    const auto left = static_cast<std::int32_t>(target - Now(real));
    if (left <= 0) return true;
    if (lead_ + static_cast<std::uint32_t>(left) > kMaxLeadMs) return false;
    lead_ += static_cast<std::uint32_t>(left);
    return true;
  }
  // The real clock ran `elapsed` ms in a wait: the lead is given back first, so the
  // platform's clock stood still until it was.
  void Ran(std::uint32_t elapsed) {
    lead_ -= std::min(lead_, elapsed);
    if (lead_ == 0) inputAhead_ = false;
  }

 private:
  std::uint32_t lead_ = 0;
  bool inputAhead_ = false;
};

}  // namespace platform::driver::sdl
