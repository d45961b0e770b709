// Wiping password buffers once they have served.
#pragma once

#include <cstddef>

// Writes zeros the optimiser may not drop: typed passwords do not linger on the stack.
inline void WipeSecret(char* buffer, std::size_t size) {
  volatile char* p = buffer;
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}
