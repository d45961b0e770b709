// Resets of the kernel's areas, called by ResetKernel.
#pragma once

namespace platform::kernel {

void ResetMemory();
void ResetFiles();
void ResetModules();
void ResetIme();
void ResetProfileDir();
void ResetStartInFolder();
// Drops every pending profile write and remembered text.
void ResetProfiles();

}  // namespace platform::kernel
