// Memory that may hold a typed password: wiped whenever it is given back, and locked
// into memory (never swapped out) where the system allows it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform::kernel {

// Zeros that the optimiser may not drop.
void Wipe(void* p, std::size_t n);
// Keeps the pages of [p, p + n) in memory where allowed (best effort; never undone,
// since a page may hold other secrets too).
void LockInMemory(const void* p, std::size_t n);

template <typename T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <typename U>
  WipingAllocator(const WipingAllocator<U>&) {}
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>().allocate(n);
    LockInMemory(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, std::size_t n) {
    Wipe(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const WipingAllocator<U>&) const { return true; }
};

using SecretString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Wipes the whole of a text's store, terminator and spare room included, then empties it.
void WipeString(std::string& s);

}  // namespace platform::kernel
