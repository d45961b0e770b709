// Fault injection: a named platform call fails as the platform would let it fail.
#pragma once

#include <string>

namespace platform::fault {

// count < 0: every call fails from now on; otherwise the next count calls fail.
void Arm(const std::string& call, int count);
void DisarmAll();
// Called at the top of each injectable call; true means: fail this call.
bool ShouldFail(const char* call);
// Every name that Arm accepts (for the host's --fail check).
bool IsKnownCall(const std::string& call);

}  // namespace platform::fault
