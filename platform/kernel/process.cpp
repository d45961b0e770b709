// The end of the process when the run stops before the module returns.
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/kernel.h"

namespace platform::kernel {

void EndProcess(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  ReleaseInstanceLock();
  std::_Exit(code);
}

}  // namespace platform::kernel
