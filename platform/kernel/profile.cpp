// GetPrivateProfileInt / GetPrivateProfileString / WritePrivateProfileString.
// A bare name lives in the profile folder; a name with a folder is a DOS-style path.
// Every write replaces the file atomically (temporary file, fsync, rename), so a
// failed write leaves the old file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_format.h"
#include "platform/kernel/start_in.h"

namespace platform::kernel {
namespace {

std::string HostPath(LPCSTR file) {
  if (HasFolder(file)) return MapDosPath(file, StartInFolder());
  return MapDosPath(file, ProfileDir());
}

enum class ReadResult { Ok, Missing, Error };

ReadResult ReadWhole(const std::string& path, std::string& content, int& error) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Error;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return ReadResult::Error;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      close(fd);
      return ReadResult::Error;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return ReadResult::Ok;
}

std::string ReadOrEmpty(LPCSTR file) {
  std::string content;
  int error = 0;
  if (file != nullptr && file[0] != 0) ReadWhole(HostPath(file), content, error);
  return content;
}

bool Fail(const std::string& path, const char* reason) {
  std::fprintf(stderr, "dozar: cannot write profile file %s: %s\n", path.c_str(), reason);
  return false;
}

// mkdir -p with mode 0700 for every folder made.
bool MakeFolders(const std::string& dir) {
  if (dir.empty()) return true;
  std::string partial;
  std::size_t pos = 0;
  while (pos <= dir.size()) {
    const std::size_t slash = dir.find('/', pos);
    const std::size_t end = slash == std::string::npos ? dir.size() : slash;
    partial = dir.substr(0, end);
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces path by bytes: a temporary file beside it, flushed, then renamed over it.
bool ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail(path, std::strerror(errno));
  temp = name.data();
  int error = 0;
  if (fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return Fail(path, std::strerror(error));
  }
  // Make the rename itself durable.
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// Copies a list of names as the platform hands them out: each name terminated, the
// list ended by one more zero byte, cut to fit size.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all += '\0';
  }
  const auto room = static_cast<std::size_t>(size);
  if (all.size() + 1 <= room) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    return static_cast<int>(all.size());
  }
  if (room < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, all.data(), room - 2);
  buffer[room - 2] = 0;
  buffer[room - 1] = 0;
  return size - 2;
}

}  // namespace
}  // namespace platform::kernel

namespace profile = platform::kernel::profile;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                            int size, LPCSTR file) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string content = platform::kernel::ReadOrEmpty(file);
  if (section == nullptr)
    return platform::kernel::CopyList(profile::SectionsOf(content), buffer, size);
  if (key == nullptr)
    return platform::kernel::CopyList(profile::KeysOf(content, section), buffer, size);
  const std::optional<std::string> value = profile::FindValue(content, section, key);
  const std::string text = value ? *value : std::string(defaultText ? defaultText : "");
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  if (section == nullptr || key == nullptr) return static_cast<UINT>(defaultValue);
  const std::optional<std::string> value =
      profile::FindValue(platform::kernel::ReadOrEmpty(file), section, key);
  if (!value) return static_cast<UINT>(defaultValue);
  // The leading decimal digits; none read as 0, and a number past 65535 stays 65535.
  unsigned long n = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + static_cast<unsigned long>(c - '0'), 65535ul);
  }
  return static_cast<UINT>(n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  using namespace platform::kernel;
  const std::string shown = file == nullptr ? "(none)" : Cp932ToUtf8(file);
  if (platform::fault::ShouldFail(platform::fault::Call::WritePrivateProfileString))
    return Fail(shown, "injected failure");
  if (file == nullptr || file[0] == 0 || section == nullptr)
    return Fail(shown, std::strerror(EINVAL));
  if (!HasFolder(file) && !MakeFolders(ProfileDir()))
    return Fail(ProfileDir() + "/" + shown, std::strerror(errno));

  std::string path = HostPath(file);
  // Write through a symbolic link to the file it names, so the link stays.
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string content;
  int error = 0;
  const ReadResult read = ReadWhole(path, content, error);
  // A file that exists but cannot be read must not be replaced by a new one.
  if (read == ReadResult::Error) return Fail(path, std::strerror(error));

  std::string updated;
  if (key == nullptr) {
    updated = profile::DeleteSection(content, section);
  } else if (value == nullptr) {
    updated = profile::DeleteKey(content, section, key);
  } else {
    std::optional<std::string> set = profile::SetValue(content, section, key, value);
    if (!set) return Fail(path, "the name or value cannot be stored on one line");
    updated = std::move(*set);
  }
  if (read == ReadResult::Ok && updated == content) return TRUE;
  if (read == ReadResult::Missing && (key == nullptr || value == nullptr)) return TRUE;

  mode_t mode = 0600;  // the file holds the password's stored form
  struct stat st;
  if (read == ReadResult::Ok && stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  return ReplaceFile(path, updated, mode) ? TRUE : FALSE;
}
