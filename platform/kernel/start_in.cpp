// Where relative paths start, so that the default picture folder "DOZAR\" finds the
// installed sample set from any current folder.
#include "platform/kernel/start_in.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/kernel/dos_path.h"
#include "platform/kernel/internal.h"

#ifndef DOZAR_INSTALL_DATADIR
#define DOZAR_INSTALL_DATADIR "/usr/local/share"
#endif
#ifndef DOZAR_BINDIR_TO_DATADIR
#define DOZAR_BINDIR_TO_DATADIR "../share"
#endif

namespace platform::kernel {
namespace {

// Empty until SetStartInFolder or the first StartInFolder call fills it, and again after
// ResetStartInFolder.
std::optional<std::string>& Chosen() {
  static std::optional<std::string> dir;
  return dir;
}

std::string CurrentFolder() {
  std::string buffer(4096, '\0');
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name is mapped as a DOS path with folder as its base, not just appended, and the result must
// be a folder itself.
bool Holds(const std::string& folder, const std::string& name) {
  return IsFolder(folder) && IsFolder(MapDosPath(name.c_str(), folder));
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string UserDataFolder() {
  // A relative XDG_DATA_HOME is passed over for the home folder.
  if (std::string v = Env("XDG_DATA_HOME"); !v.empty() && v[0] == '/') return v + "/dozar";
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/share/dozar";
}

std::string InstalledDataFolder() {
  std::string exe(4096, '\0');
  // readlink adds no terminator, so its count sets the length.
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n > 0) {
    exe.resize(static_cast<std::size_t>(n));
    // "/opt/x/bin/prog" gives "/opt/x/bin/../share/dozar" with the default define.
    const std::string beside = FolderOf(exe) + "/" DOZAR_BINDIR_TO_DATADIR "/dozar";
    if (IsFolder(beside)) return beside;
  }
  return DOZAR_INSTALL_DATADIR "/dozar";
}

std::string ResolveStartInFolder(const std::string& option, const std::string& holds) {
  const std::string current = CurrentFolder();
  // An option is taken without a look at the disk: "pics" from "/home/u" gives "/home/u/pics"
  // whether or not it is there.
  if (!option.empty()) return option[0] == '/' ? option : current + "/" + option;
  // Without a home UserDataFolder() is empty, which IsFolder turns down.
  for (const std::string& candidate : {current, UserDataFolder(), InstalledDataFolder()})
    if (Holds(candidate, holds)) return candidate;
  return current;
}

void SetStartInFolder(const std::string& dir) { Chosen() = dir; }

// The reference is to the shared static: SetStartInFolder changes the text under it and
// ResetStartInFolder ends it.
const std::string& StartInFolder() {
  if (!Chosen()) Chosen() = ResolveStartInFolder("");
  return *Chosen();
}

void ResetStartInFolder() { Chosen().reset(); }

}  // namespace platform::kernel
