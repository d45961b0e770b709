// Safe opens for the profile files, the instance lock and the pictures.
#include "platform/kernel/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::kernel {

// The type and owner are checked on the open descriptor, not on the path, so the file tested is
// the one later read even if the path is replaced in between. Every outcome but Ok leaves fd at
// -1, with nothing for the caller to close.
OpenResult OpenRegularFile(const std::string& path, int extraFlags, bool ownedByUs) {
  OpenResult r;
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags;
  // O_NOFOLLOW looks at the last component only: links in the folder part are still followed.
  if (ownedByUs) flags |= O_NOFOLLOW;
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    r.error = errno;
    if (errno == ENOENT || errno == ENOTDIR) {
      r.state = Opened::Missing;
    } else if (ownedByUs && errno == ELOOP) {
      r.state = Opened::Refused;
      r.reason = "it is a symbolic link";
    } else {
      r.state = Opened::Error;
      r.reason = std::strerror(errno);
    }
    return r;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // errno is taken before close(), which may change it; the state keeps its default, Error.
    r.error = errno;
    r.reason = std::strerror(errno);
    close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    r.state = Opened::Refused;
    r.reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
    close(fd);
    return r;
  }
  if (ownedByUs && st.st_uid != geteuid()) {
    r.state = Opened::Refused;
    r.error = EPERM;
    r.reason = "it belongs to another user";
    close(fd);
    return r;
  }
  r.state = Opened::Ok;
  r.mode = st.st_mode & 07777;
  r.fd = fd;
  return r;
}

std::string FolderOpenToOthers(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return "";  // missing: we make it private
  if (st.st_mode & S_IWOTH) return "the folder " + folder + " can be written by other users";
  // Mode 0775 passes when the folder's group is the caller's effective group; 0777 has already
  // failed above.
  if ((st.st_mode & S_IWGRP) && st.st_gid != getegid())
    return "the folder " + folder + " can be written by its group";
  return "";
}

bool MakePrivateFolders(const std::string& dir) {
  if (dir.empty()) return true;
  // Every write asks: a folder that is there needs no mkdir of each of its parents.
  if (struct stat st; stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  // Walks the path slash by slash: "/a/b" gives "" (skipped), "/a" and "/a/b". A folder already
  // there answers EEXIST and the walk goes on.
  for (std::size_t pos = 0; pos <= dir.size();) {
    const std::size_t slash = dir.find('/', pos);
    const std::size_t end = slash == std::string::npos ? dir.size() : slash;
    const std::string partial = dir.substr(0, end);
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  struct stat st;
  // mkdir answers EEXIST for a plain file too, so the end result is looked at once more.
  if (stat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/x" has its slash at 0 and gives "/", not an empty text.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform::kernel
