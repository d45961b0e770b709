// ResetKernel: every kernel object freed, so that Startup may run again.
#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"

namespace platform::kernel {

void ResetKernel() {
  ResetMemory();
  ResetFiles();
  ResetModules();
  ResetIme();
  ResetProfiles();
  ResetProfileDir();
  ResetStartInFolder();
  ReleaseInstanceLock();
  fault::DisarmAll();
}

void ResetKernelForNextRun(bool imeOn) {
  ResetMemory();
  ResetFiles();
  ResetProfiles();
  SetImeState(imeOn);
  SetLastError(0);
  fault::DisarmAll();
}

}  // namespace platform::kernel
