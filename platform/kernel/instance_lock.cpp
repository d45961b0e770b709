// Another copy running: a lock file in the profile folder, held while a copy runs.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/kernel/kernel.h"

namespace platform::kernel {
namespace {

int lockFd = -1;

void MakeFolders(const std::string& dir) {
  for (std::size_t pos = dir.find('/', 1); ; pos = dir.find('/', pos + 1)) {
    mkdir(dir.substr(0, pos).c_str(), 0700);
    if (pos == std::string::npos) break;
  }
}

}  // namespace

bool AcquireInstanceLock(const std::string& profileDir) {
  ReleaseInstanceLock();
  if (!profileDir.empty()) MakeFolders(profileDir);
  const std::string path = (profileDir.empty() ? std::string(".") : profileDir) + "/dozar.lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  // Without a lock file nothing tells us of another copy: run as the only one.
  if (fd < 0) return false;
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
