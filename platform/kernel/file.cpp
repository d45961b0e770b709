// _lopen / _lread / _hread / _lclose on DOS-style paths. File handles are small
// numbers into a table of host descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/api.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/start_in.h"
#include "platform/kernel/trace.h"

namespace platform::kernel {
namespace {

// DOS keeps 0..4 for the standard devices; our handles start above them.
constexpr int kFirstHandle = 5;
constexpr std::size_t kMaxFiles = 255;

std::vector<int>& Descriptors() {  // -1: slot free
  static std::vector<int> fds(kMaxFiles, -1);
  return fds;
}

int Descriptor(HFILE file) {
  const int slot = file - kFirstHandle;
  if (slot < 0 || static_cast<std::size_t>(slot) >= kMaxFiles) return -1;
  return Descriptors()[static_cast<std::size_t>(slot)];
}

// Reads until count bytes arrived or the file ends; -1 on an error.
long ReadAll(int fd, void* buffer, long count) {
  auto* out = static_cast<char*>(buffer);
  long done = 0;
  while (done < count) {
    const ssize_t n = read(fd, out + done, static_cast<std::size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int LiveFiles() {
  int n = 0;
  for (int fd : Descriptors()) n += fd >= 0 ? 1 : 0;
  return n;
}

void ResetFiles() {
  for (int& fd : Descriptors()) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace platform::kernel

using platform::kernel::Descriptor;
using platform::kernel::Descriptors;

static HFILE _lopenUntraced(LPCSTR path, int mode) {
  if (platform::fault::ShouldFail(platform::fault::Call::_lopen)) return HFILE_ERROR;
  if (path == nullptr || path[0] == 0) return HFILE_ERROR;
  int flags = O_RDONLY;
  switch (mode & 0x3) {  // the share bits above are not ours to keep
    case OF_READ: flags = O_RDONLY; break;
    case OF_WRITE: flags = O_WRONLY; break;
    case OF_READWRITE: flags = O_RDWR; break;
    default: return HFILE_ERROR;
  }
  auto& fds = Descriptors();
  std::size_t slot = 0;
  while (slot < fds.size() && fds[slot] >= 0) ++slot;
  if (slot == fds.size()) return HFILE_ERROR;  // too many open files

  bool missing = false;
  static std::string host;  // its room kept: the slideshow opens a picture a step
  platform::kernel::MapDosPath(path, platform::kernel::StartInFolder(), host, &missing);
  // The mapping has just seen that nothing is there: the open would only say so again
  // (the slideshow asks for each picture of a missing folder, one a step).
  if (missing) {
    errno = ENOENT;
    return HFILE_ERROR;
  }
  // Non-blocking, so that a FIFO or a device put in place of a file cannot hang the
  // open; only a regular file is a file (a folder, a FIFO or a device is an error).
  const int fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return HFILE_ERROR;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return HFILE_ERROR;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fds[slot] = fd;
  return static_cast<HFILE>(platform::kernel::kFirstHandle + static_cast<int>(slot));
}

static UINT _lreadUntraced(HFILE file, void* buffer, UINT count) {
  if (platform::fault::ShouldFail(platform::fault::Call::_lread)) return static_cast<UINT>(HFILE_ERROR);
  const int fd = Descriptor(file);
  if (fd < 0 || (buffer == nullptr && count != 0)) return static_cast<UINT>(HFILE_ERROR);
  // 0xFFFF is the error value: a full read of 65535 bytes would look like one, so one
  // call hands over at most 65534 bytes.
  if (count == 0xFFFF) count = 0xFFFE;
  const long n = platform::kernel::ReadAll(fd, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _hread(HFILE file, void* buffer, LONG count) {
  if (platform::fault::ShouldFail(platform::fault::Call::_hread)) return -1;
  const int fd = Descriptor(file);
  if (fd < 0 || count < 0 || (buffer == nullptr && count != 0)) return -1;
  return static_cast<LONG>(platform::kernel::ReadAll(fd, buffer, count));
}

static HFILE _lcloseUntraced(HFILE file) {
  const int fd = Descriptor(file);
  if (fd < 0) return HFILE_ERROR;
  Descriptors()[static_cast<std::size_t>(file - platform::kernel::kFirstHandle)] = -1;
  return close(fd) == 0 ? 0 : HFILE_ERROR;
}

HFILE _lopen(LPCSTR path, int mode) {
  DOZAR_TRACE(t, "_lopen", platform::trace::Text{path}, mode);
  return t(_lopenUntraced(path, mode));
}

HFILE _lclose(HFILE file) {
  DOZAR_TRACE(t, "_lclose", file);
  return t(_lcloseUntraced(file));
}

UINT _lread(HFILE file, void* buffer, UINT count) {
  DOZAR_TRACE(t, "_lread", file, count);
  return t(_lreadUntraced(file, buffer, count));
}
