// Another copy running: one lock file per display, held while a copy that owns that
// display's screen runs (the full-screen saver, or the configuration dialog). It lives
// in $XDG_RUNTIME_DIR/dozar/ (the user's own, 0700), else in the profile folder, so no
// other user can hold it; a link or a file not ours there is not used.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/kernel/safe_file.h"

namespace platform::kernel {
namespace {

int lockFd = -1;

// Without a usable lock nothing tells us of another copy: run as the only one rather
// than let a planted file keep the saver from starting.
bool Unused(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "dozar: instance lock %s not used: %s\n", path.c_str(), why.c_str());
  return false;
}

}  // namespace

std::string InstanceLockFolder(const std::string& profileDir) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/dozar";
  return profileDir.empty() ? std::string(".") : profileDir;
}

std::string InstanceLockName(const std::string& display) {
  std::string name = display.empty() ? std::string("default") : display;
  // ":0.0" and ":0" are one display: the screen number goes.
  if (const std::size_t colon = name.rfind(':'); colon != std::string::npos)
    if (const std::size_t dot = name.find('.', colon); dot != std::string::npos)
      name.erase(dot);
  for (char& c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '-' ||
          c == '_'))
      c = '_';
  if (name.size() > 100) name.resize(100);
  return "dozar-" + name + ".lock";
}

bool AcquireInstanceLock(const std::string& folder, const std::string& display) {
  ReleaseInstanceLock();
  const std::string path = folder + "/" + InstanceLockName(display);
  if (!MakePrivateFolders(folder)) return Unused(path, std::strerror(errno));
  if (std::string why = FolderOpenToOthers(folder); !why.empty()) return Unused(path, why);
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return Unused(path, errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return Unused(path, "it is not a file of ours");
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held;
  }
  lockFd = fd;  // kept open: the lock lasts as long as the descriptor
  return false;
}

void ReleaseInstanceLock() {
  if (lockFd < 0) return;
  flock(lockFd, LOCK_UN);
  close(lockFd);
  lockFd = -1;
}

}  // namespace platform::kernel
