// Opening files that others on the machine could turn against the user: no symbolic
// links followed, no FIFO or device that would block or act on open, no file of
// another user taken for ours, no folder that other users can write.
#pragma once

#include <string>

namespace platform::kernel {

// Refused: a link (when not followed), not a regular file, or another user's file.
enum class Opened { Ok, Missing, Refused, Error };

struct OpenResult {
  Opened state = Opened::Error;
  int fd = -1;          // valid only for Ok; the caller closes it
  int error = 0;        // errno for Error / Missing
  std::string reason;   // for Refused and Error: why, in a few words
  unsigned mode = 0;    // for Ok: the file's permission bits
};

// Opens path read-only and keeps it only when it is a regular file. The open does not
// block, and reads of a regular file never do, so O_NONBLOCK stays on.
// ownedByUs: a symbolic link is refused too, and so is a file of another user.
OpenResult OpenRegularFile(const std::string& path, int extraFlags, bool ownedByUs);

// Empty when folder is safe to keep private files in; else why not. A folder that
// others may write (world-writable, sticky or not, or group-writable for a group
// other than the user's own) lets them replace what we keep there.
std::string FolderOpenToOthers(const std::string& folder);

// mkdir -p, each folder made with mode 0700; false with errno set on failure.
bool MakePrivateFolders(const std::string& dir);

// The folder part of a path ("." when none) and the last component.
std::string FolderOf(const std::string& path);
std::string BaseName(const std::string& path);

}  // namespace platform::kernel
