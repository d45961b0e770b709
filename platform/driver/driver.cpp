// The running driver.
#include "platform/driver/driver.h"

#include <cstdio>
#include <cstdlib>

namespace platform::driver {
namespace {
// Not owned: SetCurrent stores just the pointer, so the table it points to must outlive every use.
// Null means none is set.
const Driver* current = nullptr;
}  // namespace

const Driver& Current() {
  if (current == nullptr) {
    std::fprintf(stderr, "dozar: no display driver is running\n");
    std::abort();
  }
  return *current;
}

const Driver* CurrentOrNull() { return current; }

void SetCurrent(const Driver* driver) { current = driver; }

}  // namespace platform::driver
