// Blocks kept for use again instead of going back to the heap: a dialog's windows and
// control states come and go at every DialogBox, and each would be allocated anew.
// The address sanitizer keeps its eye on them: a waiting block is poisoned (a stale
// pointer into it is still caught), and it comes back only after kMinWaiting others
// were given back behind it, the oldest first. What a block owns on the heap waits
// beside it as Room (the leak checker reads no pointer in poisoned memory).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <sanitizer/asan_interface.h>

namespace platform::user {

struct NoRoom {};

template <std::size_t kMinWaiting, std::size_t kMaxWaiting, class Room = NoRoom>
class SparePool {
 public:
  // The slots are made once: a block given back and taken again moves no other.
  explicit SparePool(std::size_t blockSize) : size_(blockSize), slots_(kMaxWaiting) {}
  SparePool(const SparePool&) = delete;
  SparePool& operator=(const SparePool&) = delete;

  // Made at the start, so that the blocks of the first windows already wait: the pool
  // grows no more once the most ever alive at once were taken from it.
  template <class Make, class MakeRoom>
  void Fill(std::size_t count, Make make, MakeRoom makeRoom) {
    for (std::size_t i = 0; i < count; ++i) Keep(make(), makeRoom());
  }
  template <class Make>
  void Fill(std::size_t count, Make make) {
    Fill(count, make, [] { return Room{}; });
  }
  bool Full() const { return count_ >= kMaxWaiting; }
  // A block given back is kept; false when the pool is full (the caller frees it).
  bool Keep(void* block, Room room = {}) {
    return KeepWith(block, [&room](Room& slot) { slot = std::move(room); });
  }
  // The same, with the room handed over in its slot by fill(Room&), before the block is
  // poisoned.
  template <class FillRoom>
  bool KeepWith(void* block, FillRoom fill) {
    if (Full()) return false;
    Entry& e = slots_[(head_ + count_) % kMaxWaiting];
    fill(e.room);
    ASAN_POISON_MEMORY_REGION(block, size_);
    e.block = block;
    ++count_;
    return true;
  }
  // The oldest block, once enough wait behind it; null before.
  void* Take(Room* room = nullptr) {
    return TakeWith([room](void*, Room& slot) {
      if (room) *room = std::move(slot);
    });
  }
  // The same, with the block (no longer poisoned) and its room handed to use(block, Room&).
  template <class Use>
  void* TakeWith(Use use) {
    return count_ > kMinWaiting ? Pop(use) : nullptr;
  }
  // Every waiting block, handed to free (at the end of the process).
  template <class Free>
  void Drain(Free free) {
    while (count_ > 0) {
      free(Pop([](void*, Room& slot) { slot = Room{}; }));
    }
  }

 private:
  template <class Use>
  void* Pop(Use use) {
    Entry& e = slots_[head_];
    void* block = e.block;
    e.block = nullptr;
    head_ = (head_ + 1) % kMaxWaiting;
    --count_;
    ASAN_UNPOISON_MEMORY_REGION(block, size_);
    use(block, e.room);
    return block;
  }

  struct Entry {
    void* block = nullptr;
    Room room;
  };
  std::size_t size_;
  std::vector<Entry> slots_;  // a ring: count_ waiting from head_ on
  std::size_t head_ = 0, count_ = 0;
};

}  // namespace platform::user
