// Icons: the module's own (from its resource table) and the system's, 32 x 32.
#pragma once

#include "platform/api.h"

namespace platform::gdi {

constexpr int kIconSize = 32;
void ResetIcons();

}  // namespace platform::gdi
