// Blocks kept for use again instead of going back to the heap: a dialog's windows and
// control states come and go at every DialogBox, and each would be allocated anew.
// The address sanitizer keeps its eye on them: a waiting block is poisoned (a stale
// pointer into it is still caught), and it comes back only after kMinWaiting others
// were given back behind it, the oldest first. What a block owns on the heap waits
// beside it as Room (the leak checker reads no pointer in poisoned memory).
#pragma once

#include <cstddef>
#include <utility>

#include <sanitizer/asan_interface.h>

#include "platform/user/message_fifo.h"

namespace platform::user {

struct NoRoom {};

template <std::size_t kMinWaiting, std::size_t kMaxWaiting, class Room = NoRoom>
class SparePool {
 public:
  explicit SparePool(std::size_t blockSize) : size_(blockSize) {}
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
  // A block given back is kept; false when the pool is full (the caller frees it).
  bool Keep(void* block, Room room = {}) {
    if (waiting_.size() >= kMaxWaiting) return false;
    ASAN_POISON_MEMORY_REGION(block, size_);
    waiting_.push_back(Entry{block, std::move(room)});
    return true;
  }
  // The oldest block, once enough wait behind it; null before.
  void* Take(Room* room = nullptr) {
    if (waiting_.size() <= kMinWaiting) return nullptr;
    Entry& e = waiting_.front();
    void* block = e.block;
    if (room) *room = std::move(e.room);
    waiting_.pop_front();
    ASAN_UNPOISON_MEMORY_REGION(block, size_);
    return block;
  }
  // Every waiting block, handed to free (at the end of the process).
  template <class Free>
  void Drain(Free free) {
    while (!waiting_.empty()) {
      void* block = waiting_.front().block;
      waiting_.pop_front();
      ASAN_UNPOISON_MEMORY_REGION(block, size_);
      free(block);
    }
  }

 private:
  struct Entry {
    void* block;
    Room room;
  };
  std::size_t size_;
  Fifo<Entry> waiting_;
};

}  // namespace platform::user
