// The services the platform hands a driver at open (and to its option reader).
#pragma once

#include "platform/driver/driver.h"

namespace platform {

const driver::Services& DriverServices();

}  // namespace platform
