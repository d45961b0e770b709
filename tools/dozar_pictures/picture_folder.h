// The folder the pictures go to. Nothing there is replaced that we did not write (a
// manifest names our files and their hashes), and every name is replaced atomically:
// pictures are written to temporary files first, flushed, then renamed over their
// names together, so a run killed at any moment leaves each name old or new, whole.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace photos {

constexpr const char* kManifestName = ".dozar-pictures";

// SHA-256 of the bytes, in hex.
std::string HashBytes(const std::vector<std::uint8_t>& bytes);

class PictureFolder {
 public:
  PictureFolder() = default;
  ~PictureFolder();
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  // Makes the folder if needed, locks it against a second run, makes sure it can be
  // written and removes temporary files a killed run left. False with the reason.
  bool Open(const std::string& dir, std::string& why);
  const std::string& path() const { return dir_; }

  // The names that hold a file we did not write (or one changed since).
  std::vector<std::string> Foreign(const std::vector<std::string>& names) const;

  // A temporary file holding bytes, flushed to the disk; its name, or "" with why.
  std::string WriteTemporary(const std::vector<std::uint8_t>& bytes, std::string& why);
  void RemoveTemporary(const std::string& temporary);
  // A copy of a temporary (a picture shown under several names: each name its own
  // file, so that changing one changes no other); "" with why.
  std::string CopyTemporary(const std::string& temporary, std::string& why);

  // Renames each temporary over its name (name -> temporary, hash) and records them
  // in the manifest. False with the reason; the names not yet renamed keep their files.
  struct Entry {
    std::string temporary;
    std::string hash;
  };
  bool Commit(const std::map<std::string, Entry>& entries, std::string& why);

 private:
  bool WriteManifest(const std::multimap<std::string, std::string>& entries, std::string& why);
  std::string FileHash(const std::string& name) const;

  std::string dir_;
  int fd_ = -1;
  std::multimap<std::string, std::string> manifest_;  // name -> hash (more than one mid-run)
  std::mutex mutex_;  // temporaries are written from every worker
  std::set<std::string> temporaries_;
};

}  // namespace photos
