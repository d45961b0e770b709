// Where bare profile names such as "control.ini" live.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"

namespace platform::kernel {
namespace {

// Empty until a folder is set or first asked for; an engaged optional holding "" still counts as
// chosen.
std::optional<std::string>& Chosen() {
  static std::optional<std::string> dir;
  return dir;
}

}  // namespace

// An unset variable and an empty one both give "", so callers treat them alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
      home = pw->pw_dir;
  }
  return home;
}

// The first non-empty source wins; with only XDG_CONFIG_HOME=/x set the result is "/x/dozar", and
// with no home at all it is relative to the working directory.
std::string ResolveProfileDir(const std::string& option) {
  if (!option.empty()) return option;
  if (std::string v = Env("DOZAR_PROFILE_DIR"); !v.empty()) return v;
  if (std::string v = Env("XDG_CONFIG_HOME"); !v.empty()) return v + "/dozar";
  const std::string home = HomeFolder();
  if (home.empty()) return ".dozar";
  return home + "/.config/dozar";
}

void SetProfileDir(const std::string& dir) { Chosen() = dir; }

// The environment is read once, so later changes to it show only after ResetProfileDir, which also
// ends the returned reference's validity.
const std::string& ProfileDir() {
  if (!Chosen()) Chosen() = ResolveProfileDir("");
  return *Chosen();
}

void ResetProfileDir() { Chosen().reset(); }

}  // namespace platform::kernel
