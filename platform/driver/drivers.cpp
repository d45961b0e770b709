// The drivers of this build, in one list: a new driver is a folder with its table and
// one line here.
#include <array>

#include "platform/driver/driver.h"

namespace platform::driver {

extern const Driver kHeadlessDriver;
#ifdef DOZAR_HAVE_SDL
extern const Driver kSdlDriver;
#endif

namespace {
constexpr std::array kDrivers = {
#ifdef DOZAR_HAVE_SDL
    &kSdlDriver,
#endif
    &kHeadlessDriver,
};
}  // namespace

std::span<const Driver* const> Drivers() { return kDrivers; }

const Driver* Find(std::string_view name) {
  for (const Driver* d : kDrivers)
    if (name == d->name) return d;
  return nullptr;
}

}  // namespace platform::driver
