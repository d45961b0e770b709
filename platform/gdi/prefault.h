// A big buffer made afresh has no memory behind it yet: each 4 KB of it costs a fault
// on its first write, which on a virtual machine can cost microseconds apiece (a tiles
// frame's rows are first written over a whole transition, a millisecond or more a
// step). A helper thread asks the kernel for the pages at once, without touching the
// contents, while the buffer is put to use.
#pragma once

#include <cstddef>

namespace platform::gdi {

// Buffers from this size up are worth it.
constexpr std::size_t kPrefaultBytes = std::size_t{4} << 20;

// Has the pages of [p, p + bytes) made present soon, on the helper thread. Harmless
// whatever becomes of the buffer meanwhile: the contents are never read or written.
void PrefaultSoon(void* p, std::size_t bytes);

// Ends the helper (after the request it is working on); at shutdown.
void StopPrefault();

// Waits until every request so far is done; for tests.
void WaitForPrefault();

}  // namespace platform::gdi
