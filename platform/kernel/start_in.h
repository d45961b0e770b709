// The start-in folder: what a shortcut's working folder is on the old system. Relative
// DOS paths (pictures, profile names with a folder) are taken against it.
#pragma once

#include <string>

namespace platform::kernel {

// The folder a start-in folder should hold by default: the module's picture folder.
inline constexpr const char* kStartInHolds = "DOZAR";

// The option when given (made absolute); else the first of the current folder,
// UserDataFolder() and InstalledDataFolder() that holds a folder named `holds` (letter
// case aside); else the current folder.
std::string ResolveStartInFolder(const std::string& option, const std::string& holds = kStartInHolds);

// $XDG_DATA_HOME/dozar, else ~/.local/share/dozar ("" without a home).
std::string UserDataFolder();
// share/dozar of the installation: beside the running program's bin folder (so an
// unpacked tree works where it lies), else the folder the build was configured for.
std::string InstalledDataFolder();

void SetStartInFolder(const std::string& dir);
// The folder set by Startup; resolved with the defaults on first use otherwise.
const std::string& StartInFolder();

}  // namespace platform::kernel
