// The parts of the screen that changed since the last present: a few rectangles that
// never overlap, in screen coordinates. Held in place (no allocation per call); past
// its capacity the region becomes the one rectangle around everything.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "platform/gdi/surface.h"

namespace platform::gdi {

inline Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
inline bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class DamageRegion {
 public:
  static constexpr std::size_t kCapacity = 8;

  void Add(Rect r) {
    if (r.Empty()) return;
    // Inside one already (a window drawn in again and again): that one merges with
    // nothing else and goes last, as the merging below would leave it.
    for (std::size_t i = 0; i < count_; ++i) {
      const Rect& h = rects_[i];
      if (r.left >= h.left && r.right <= h.right && r.top >= h.top && r.bottom <= h.bottom) {
        if (i + 1 < count_) {
          // Field by field: a whole copy of one costs a call to a checked copy here.
          Rect& last = rects_[count_ - 1];
          Rect& in = rects_[i];
          std::swap(in.left, last.left);
          std::swap(in.top, last.top);
          std::swap(in.right, last.right);
          std::swap(in.bottom, last.bottom);
        }
        return;
      }
    }
    // Whatever it overlaps is merged into it, again and again, so none overlap.
    for (std::size_t i = 0; i < count_;) {
      if (Overlaps(rects_[i], r)) {
        r = Union(r, rects_[i]);
        rects_[i] = rects_[--count_];
        i = 0;
      } else {
        ++i;
      }
    }
    if (count_ == kCapacity) {
      for (std::size_t i = 0; i < count_; ++i) r = Union(r, rects_[i]);
      count_ = 0;
    }
    rects_[count_++] = r;
  }
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  std::span<const Rect> Rects() const { return {rects_.data(), count_}; }

 private:
  std::array<Rect, kCapacity> rects_{};
  std::size_t count_ = 0;
};

}  // namespace platform::gdi
