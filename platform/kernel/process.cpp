// The end of the process when the run stops before the module returns.
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/kernel.h"
#include "platform/kernel/trace.h"

namespace platform::kernel {

void EndProcess(int code) {
  trace::Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  ReleaseInstanceLock();
  std::_Exit(code);
}

}  // namespace platform::kernel
