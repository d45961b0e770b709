/*
 * Clears memory with explicit_bzero and pins its pages with mlock; both skip a null pointer or
 * zero length, and a refused pin is ignored.
 */
#include "platform/kernel/secret.h"

#include <sys/mman.h>

#include <cstring>

namespace platform::kernel {

void Wipe(void* p, std::size_t n) {
  if (p != nullptr && n != 0) explicit_bzero(p, n);
}

void LockInMemory(const void* p, std::size_t n) {
  if (p != nullptr && n != 0) (void)mlock(p, n);  // refused beyond RLIMIT_MEMLOCK: fine
}

void WipeString(std::string& s) {
  Wipe(s.data(), s.capacity() + 1);
  s.clear();
}

}  // namespace platform::kernel
