// The output folder: lock, manifest, temporary files and the renames.
#include "tools/dozar_pictures/picture_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

namespace photos {
namespace {

// Keeps the output folder locked through one open descriptor and does its file work relative to
// it. New data passes through WriteTemporary, which creates, flushes and registers a file; Commit
// then renames these files over the final names, and the destructor deletes those still
// registered. The manifest read by Open lets Foreign tell our files from others, and Commit
// rewrites it before and after the renames. Open must succeed before the other operations are
// used.
constexpr const char* kTemporaryPrefix = ".dozar-pictures-tmp-";

// write may take only part of the data, so it goes on from where it stopped and retries after a
// signal. A size of 0 succeeds without a call.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int dirFd, const std::string& name, std::vector<std::uint8_t>& out) {
  // O_NOFOLLOW makes a symbolic link fail, and O_NONBLOCK keeps the open from waiting on a named
  // pipe; fstat then rejects whatever is not a regular file.
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  out.clear();
  std::uint8_t buffer[65536];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  close(fd);
  return ok;
}

}  // namespace

std::string HashBytes(const std::vector<std::uint8_t>& bytes) {
  gchar* text = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string hash = text ? text : "";
  g_free(text);
  return hash;
}

PictureFolder::~PictureFolder() {
  // Deletes before closing, since the names are relative to this descriptor and closing it gives
  // up the lock.
  for (const std::string& t : temporaries_) unlinkat(fd_, t.c_str(), 0);
  if (fd_ >= 0) close(fd_);
}

bool PictureFolder::Open(const std::string& dir, std::string& why) {
  dir_ = dir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return why = "cannot make the folder " + dir + ": " + ec.message(), false;
  fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return why = "cannot open the folder " + dir + ": " + std::strerror(errno), false;
  // Fails at once instead of waiting. The lock must come before the cleanup below, which would
  // otherwise delete the temporaries of a run still at work.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return why = "another dozar-pictures is writing to " + dir + " (or it cannot be locked)", false;
  // Left by a killed run: nothing refers to them.
  if (DIR* d = fdopendir(dup(fd_))) {
    // Names are collected first and deleted after the listing, so the folder does not change while
    // it is read. The directory stream has its own duplicate descriptor; closedir closes that one,
    // and fd_ keeps the lock.
    std::vector<std::string> stale;
    while (dirent* e = readdir(d))
      if (std::strncmp(e->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0) stale.push_back(e->d_name);
    closedir(d);
    for (const std::string& s : stale) unlinkat(fd_, s.c_str(), 0);
  }
  // Can we write here at all? Found now, before any photo is converted.
  std::string probe = WriteTemporary({}, why);
  if (probe.empty()) return why = "cannot write to the folder " + dir + ": " + why, false;
  RemoveTemporary(probe);

  std::vector<std::uint8_t> text;
  // A folder without a readable manifest is no error: the list stays empty, and Foreign then
  // reports every wanted name already present.
  if (ReadAll(fd_, kManifestName, text)) {
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // Splits at the last space, so a file name may itself contain spaces.
      auto space = line.rfind(' ');
      if (space == std::string::npos || space == 0) continue;
      manifest_.emplace(line.substr(0, space), line.substr(space + 1));
    }
  }
  return true;
}

std::string PictureFolder::FileHash(const std::string& name) const {
  std::vector<std::uint8_t> bytes;
  // This word is not a SHA-256 in hex, so it matches no hash that HashBytes produced and the file
  // counts as foreign.
  if (!ReadAll(fd_, name, bytes)) return "unreadable";
  return HashBytes(bytes);
}

std::vector<std::string> PictureFolder::Foreign(const std::vector<std::string>& names) const {
  std::vector<std::string> foreign;
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // free
    bool ours = false;
    // A link or folder under one of our names is foreign even if the manifest lists that name.
    if (S_ISREG(st.st_mode) && manifest_.count(name)) {
      const std::string hash = FileHash(name);
      // A name can have two hashes after an interrupted Commit, the old file's and the new one's;
      // either proves the file ours.
      auto [from, to] = manifest_.equal_range(name);
      for (auto it = from; it != to; ++it) ours = ours || it->second == hash;
    }
    if (!ours) foreign.push_back(name);
  }
  return foreign;
}

namespace {

std::string TemporaryName() {
  // One generator per thread, so workers can draw names at the same time without a lock.
  static thread_local std::mt19937_64 random(std::random_device{}());
  char name[64];
  std::snprintf(name, sizeof name, "%s%016llx", kTemporaryPrefix, static_cast<unsigned long long>(random()));
  return name;
}

}  // namespace

std::string PictureFolder::CopyTemporary(const std::string& temporary, std::string& why) {
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(fd_, temporary, bytes)) return why = std::strerror(errno), "";
  return WriteTemporary(bytes, why);
}

std::string PictureFolder::WriteTemporary(const std::vector<std::uint8_t>& bytes, std::string& why) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName();
    const char* name = temporary.c_str();
    // O_EXCL refuses a name that already exists, so no file is overwritten; the loop then tries
    // another name.
    int fd = openat(fd_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return why = std::strerror(errno), "";
    // Flushed before any rename, so that a final name is not given to data still waiting to be
    // written.
    const bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    // Saved at once, because close and unlinkat can change errno before the message is built.
    const int error = errno;
    close(fd);
    if (!ok) {
      unlinkat(fd_, name, 0);
      return why = std::strerror(error), "";
    }
    std::lock_guard lock(mutex_);
    temporaries_.insert(temporary);
    return temporary;
  }
  return why = "no free temporary name", "";
}

void PictureFolder::RemoveTemporary(const std::string& temporary) {
  unlinkat(fd_, temporary.c_str(), 0);
  std::lock_guard lock(mutex_);
  temporaries_.erase(temporary);
}

bool PictureFolder::WriteManifest(const std::multimap<std::string, std::string>& entries, std::string& why) {
  std::string text = "# dozar-pictures wrote these files (name, SHA-256); it replaces only them\n";
  for (const auto& [name, hash] : entries) text += name + " " + hash + "\n";
  std::string temporary = WriteTemporary(std::vector<std::uint8_t>(text.begin(), text.end()), why);
  if (temporary.empty()) return false;
  // The rename swaps the whole manifest in one step, so a reader finds the old or the new text,
  // not half of one.
  if (renameat(fd_, temporary.c_str(), fd_, kManifestName) != 0) {
    why = std::strerror(errno);
    RemoveTemporary(temporary);
    return false;
  }
  // Erased without the mutex: Commit runs after Converter has joined its workers.
  temporaries_.erase(temporary);
  return true;
}

bool PictureFolder::Commit(const std::map<std::string, Entry>& entries, std::string& why) {
  // First the manifest knows both the old and the new file of every name, so that a
  // run killed among the renames leaves only files we own.
  std::multimap<std::string, std::string> both = manifest_;
  // If a name had hash A and now gets B, the manifest lists both during the renames and only B
  // afterwards.
  for (const auto& [name, entry] : entries) both.emplace(name, entry.hash);
  if (!WriteManifest(both, why)) return why = "cannot write the manifest: " + why, false;
  for (const auto& [name, entry] : entries) {
    // A failure here stops the loop. Names already renamed keep their new files, and the manifest
    // just written covers both kinds.
    if (renameat(fd_, entry.temporary.c_str(), fd_, name.c_str()) != 0)
      return why = "cannot replace " + name + ": " + std::strerror(errno), false;
    temporaries_.erase(entry.temporary);
  }
  std::multimap<std::string, std::string> now;
  // Files from earlier runs whose names are not in this commit stay recorded as ours.
  for (const auto& [name, hash] : manifest_)
    if (!entries.count(name)) now.emplace(name, hash);
  for (const auto& [name, entry] : entries) now.emplace(name, entry.hash);
  if (!WriteManifest(now, why)) return why = "cannot write the manifest: " + why, false;
  manifest_ = now;
  // Renames change the folder, not the files, so the folder itself is flushed to make them last.
  if (fsync(fd_) != 0) return why = std::string("cannot flush the folder: ") + std::strerror(errno), false;
  return true;
}

}  // namespace photos
