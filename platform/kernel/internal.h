// Resets of the kernel's areas, called by ResetKernel.
#pragma once

#include <string>

namespace platform::kernel {

// An environment variable, "" when unset; the user's home folder ($HOME, else the
// password database's).
std::string Env(const char* name);
std::string HomeFolder();

void ResetMemory();
void ResetFiles();
void ResetModules();
void ResetIme();
void ResetProfileDir();
void ResetStartInFolder();
// Drops every pending profile write and remembered text.
void ResetProfiles();

}  // namespace platform::kernel
