// The EDIT class (single line).
#pragma once

namespace platform::user {

void RegisterEditClass();

}  // namespace platform::user
