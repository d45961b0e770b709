// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Makes a uniquely named folder under the system's temporary directory and deletes it with the
// object, which cannot be copied because two owners would delete the same path. The free functions
// read and write whole files in binary mode, so bytes pass unchanged.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dozar-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may have taken away the owner's rights, which would stop the removal; errors are
    // dropped so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline unsigned ModeOf(const std::string& path) {
  struct stat st;
  // Masked modes end at 0xFFF, so 0xFFFF can only mean that stat failed.
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}
