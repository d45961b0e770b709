// The profile files' texts: what was read last, what waits to be written, and the
// private temporary file that carries a pending text to the disk.
//
// A write stages its whole new text in a temporary file at once (an unnamed O_TMPFILE
// where the file system has one), so a refused or full disk shows at the write itself.
// FlushProfiles gives the temporary file a unique name beside the file and renames it
// over the file: however often a program writes between two waits for input, the file
// is replaced once, and a crash leaves it wholly old or wholly new. A named temporary
// file carries its writer's process id, so one left by a writer that died is known and
// removed at the next write.
#include "platform/kernel/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/safe_file.h"

namespace platform::kernel {
namespace {

struct Entry {
  bool haveGood = false;
  std::string lastGood;
  bool pending = false;
  std::string pendingText;
  int tempFd = -1;
  std::string tempName;  // empty for an unnamed (O_TMPFILE) file
  mode_t mode = 0600;    // a file we create holds the password's stored form
  mode_t tempMode = 0;   // the temporary file's, once set
  std::set<std::string> said;
  std::string folder;  // the folder of the entry's path
};

bool anyPending = false;  // the message loop asks at every fetch
unsigned long replacements = 0;

std::map<std::string, Entry>& Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}

Entry& EntryOf(const std::string& path) {
  Entry& e = Entries()[path];
  if (e.folder.empty()) e.folder = FolderOf(path);
  return e;
}

void SayOnce(Entry& e, const std::string& line) {
  if (e.said.insert(line).second) std::fprintf(stderr, "dozar: %s\n", line.c_str());
}

// Reads the whole file when it is safe to: its folder private, the file a regular
// file of ours (no link followed, no FIFO opened blocking).
Opened ReadSafely(const std::string& path, const std::string& folder, std::string& text,
                  mode_t& mode, ProfileFailure& failure) {
  text.clear();
  if (std::string why = FolderOpenToOthers(folder); !why.empty()) {
    failure = {EACCES, why, true};
    return Opened::Refused;
  }
  OpenResult r = OpenRegularFile(path, 0, true);
  if (r.state != Opened::Ok) {
    failure = {r.error, r.reason, r.state == Opened::Refused};
    return r.state;
  }
  mode = r.mode;
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(r.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = {errno, std::strerror(errno), false};
      close(r.fd);
      text.clear();
      return Opened::Error;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(r.fd);
  return Opened::Ok;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string TempPrefix(const std::string& path) {
  return "." + BaseName(path) + ".";
}

// The six random letters and digits of mkstemp, not all small letters (a name such as
// ".control.ini.backup" is the user's).
bool RandomTail(const std::string& tail) {
  if (tail.size() != 6) return false;
  bool other = false;
  for (char c : tail) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    other |= !std::islower(static_cast<unsigned char>(c));
  }
  return other;
}

// A temporary file of ours that no live writer will rename: its writer's process is
// gone, or it is of the form without a process id that older versions left.
bool Stale(const std::string& rest) {
  const std::size_t dot = rest.find('.');
  if (dot == std::string::npos) return RandomTail(rest);
  if (!RandomTail(rest.substr(dot + 1)) &&
      rest.find_first_not_of("0123456789", dot + 1) != std::string::npos)
    return false;
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  if (end != rest.c_str() + dot || pid <= 0) return false;
  if (pid == getpid()) return true;  // ours, and we hold none open now
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemps(const std::string& path, const std::string& folder) {
  const std::string prefix = TempPrefix(path);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dfd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!Stale(name.substr(prefix.size()))) continue;
    struct stat st;
    if (fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
      unlinkat(dfd, d->d_name, 0);
  }
  closedir(dir);
}

std::string NamedTempPattern(const std::string& path, const std::string& folder) {
  return folder + "/" + TempPrefix(path) + std::to_string(getpid()) + ".XXXXXX";
}

int MakeNamedTemp(const std::string& path, const std::string& folder, std::string& name) {
  std::string pattern = NamedTempPattern(path, folder);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd >= 0) name = buffer.data();
  return fd;
}

void DropTemp(Entry& e) {
  if (e.tempFd >= 0) close(e.tempFd);
  if (!e.tempName.empty()) unlink(e.tempName.c_str());
  e.tempFd = -1;
  e.tempName.clear();
  e.tempMode = 0;
}

// Writes text into the entry's temporary file, making one when there is none.
bool WriteTemp(const std::string& path, Entry& e, const std::string& text,
               ProfileFailure& failure) {
  const bool made = e.tempFd < 0;  // a new file is empty: nothing to cut
  if (made) {
    RemoveStaleTemps(path, e.folder);
#ifdef O_TMPFILE
    e.tempFd = open(e.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (e.tempFd < 0) e.tempFd = MakeNamedTemp(path, e.folder, e.tempName);
    if (e.tempFd < 0) {
      failure = {errno, std::strerror(errno), false};
      return false;
    }
  }
  if ((e.tempMode != e.mode && fchmod(e.tempFd, e.mode) != 0) ||
      (!made && ftruncate(e.tempFd, 0) != 0) || !WriteAll(e.tempFd, text)) {
    failure = {errno, std::strerror(errno), false};
    DropTemp(e);
    return false;
  }
  e.tempMode = e.mode;
  return true;
}

// Gives the unnamed temporary file a unique name beside the file. linkat cannot link
// onto the file itself (EEXIST), so the name is new and the rename replaces.
bool LinkTemp(const std::string& path, Entry& e, ProfileFailure& failure) {
  if (!e.tempName.empty()) return true;
  static unsigned counter = 0;
  static std::string name;  // room kept from flush to flush
  name.assign(e.folder).append("/").append(TempPrefix(path)).append(std::to_string(getpid())).append(".");
  const std::size_t tailAt = name.size();
  char viaProc[32];
  std::snprintf(viaProc, sizeof viaProc, "/proc/self/fd/%d", e.tempFd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "%06u", (counter++ * 7919u + static_cast<unsigned>(attempt)) % 1000000u);
    name.resize(tailAt);
    name.append(tail);
    if (linkat(e.tempFd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
        (errno != EEXIST &&
         linkat(AT_FDCWD, viaProc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
      e.tempName = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  failure = {errno, std::strerror(errno), false};
  return false;
}

bool FlushOne(const std::string& path, Entry& e) {
  ProfileFailure failure;
  bool ok = (e.tempFd >= 0 || WriteTemp(path, e, e.pendingText, failure)) &&
            fsync(e.tempFd) == 0;
  if (ok && !LinkTemp(path, e, failure)) {
    // No way to name the unnamed file here: write a named one instead.
    DropTemp(e);
    ok = false;
    if (e.tempFd = MakeNamedTemp(path, e.folder, e.tempName); e.tempFd >= 0)
      ok = fchmod(e.tempFd, e.mode) == 0 && WriteAll(e.tempFd, e.pendingText) &&
           fsync(e.tempFd) == 0;
  }
  if (ok) ok = rename(e.tempName.c_str(), path.c_str()) == 0;
  if (ok) ++replacements;
  if (!ok && failure.reason.empty()) failure = {errno, std::strerror(errno), false};
  if (ok) {
    e.tempName.clear();  // it is the file now
    const int dfd = open(e.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);  // the rename itself survives a crash
      close(dfd);
    }
    e.lastGood.swap(e.pendingText);  // the pending text is dropped below
    e.haveGood = true;
  } else {
    std::fprintf(stderr, "dozar: cannot write profile file %s: %s\n", path.c_str(),
                 failure.reason.c_str());
  }
  DropTemp(e);
  e.pending = false;
  e.pendingText.clear();
  return ok;
}

// Reads the file into the entry's last good text when it can be read; else leaves it.
Opened ReadInto(Entry& e, const std::string& path, ProfileFailure& failure) {
  static std::string text;  // read into room kept from read to read, then swapped in
  const Opened state = ReadSafely(path, e.folder, text, e.mode, failure);
  if (state == Opened::Ok) {
    e.lastGood.swap(text);
    e.haveGood = true;
  }
  return state;
}

}  // namespace

const std::string* ProfileTextIfRead(const std::string& path) {
  Entry& e = EntryOf(path);
  if (e.pending) return &e.pendingText;
  ProfileFailure failure;
  return ReadInto(e, path, failure) == Opened::Ok ? &e.lastGood : nullptr;
}

const std::string& ProfileText(const std::string& path) {
  static const std::string none;
  Entry& e = EntryOf(path);
  if (e.pending) return e.pendingText;
  ProfileFailure failure;
  switch (ReadInto(e, path, failure)) {
    case Opened::Ok:
      return e.lastGood;
    case Opened::Missing:
      e.lastGood.clear();
      e.haveGood = true;
      e.mode = 0600;
      return e.lastGood;
    case Opened::Refused:
    case Opened::Error:
      break;
  }
  SayOnce(e, "cannot use profile file " + path + ": " + failure.reason +
                 (e.haveGood ? "; the settings read last stand" : "; defaults are used"));
  return e.haveGood ? e.lastGood : none;
}

bool ProfileTextForWrite(const std::string& path, std::string& text, ProfileFailure& failure) {
  Entry& e = EntryOf(path);
  if (e.pending) {
    text = e.pendingText;
    return true;
  }
  switch (ReadSafely(path, e.folder, text, e.mode, failure)) {
    case Opened::Ok:
      e.lastGood = text;
      e.haveGood = true;
      return true;
    case Opened::Missing:
      e.mode = 0600;
      return true;
    case Opened::Refused:
    case Opened::Error:
      break;
  }
  return false;
}

bool StageProfileText(const std::string& path, const std::string& text, ProfileFailure& failure) {
  Entry& e = EntryOf(path);
  if (!WriteTemp(path, e, text, failure)) {
    // The temporary file is gone; a text still pending is written anew at the flush.
    return false;
  }
  e.pending = true;
  e.pendingText = text;
  anyPending = true;
  return true;
}

bool FlushProfiles() {
  if (!anyPending) return true;
  anyPending = false;
  bool ok = true;
  for (auto& [path, e] : Entries())
    if (e.pending) ok = FlushOne(path, e) && ok;
  return ok;
}

unsigned long ProfileReplacements() { return replacements; }

void DiscardPendingProfiles() {
  for (auto& [path, e] : Entries()) {
    DropTemp(e);
    e.pending = false;
    e.pendingText.clear();
  }
  anyPending = false;
}

// Every entry starts afresh; the entries themselves, and their texts' room, stay for
// the next run (a program uses a file or two).
void ResetProfiles() {
  for (auto& [path, e] : Entries()) {
    DropTemp(e);
    std::string lastGood = std::move(e.lastGood), pendingText = std::move(e.pendingText),
                folder = std::move(e.folder);
    e = Entry{};
    lastGood.clear();
    pendingText.clear();
    e.lastGood = std::move(lastGood);
    e.pendingText = std::move(pendingText);
    e.folder = std::move(folder);
  }
  anyPending = false;
}

}  // namespace platform::kernel
