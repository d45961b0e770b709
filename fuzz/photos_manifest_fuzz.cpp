// The picture folder's manifest (what dozar-pictures wrote there, by name and hash), as
// another program may have left it: opening the folder reads it, and whatever it holds,
// a picture committed afterwards is known as ours by the next run, and what the next
// run thinks of every other picture stays as it was.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/dozar_pictures/picture_folder.h"

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// K01 is replaced by each input's commit; K02 and K03 are pictures the manifest may or
// may not name with their hashes (the seeds do); K04 is not there.
const std::vector<std::string> kNames = {"K01.bmp", "K02.bmp", "K03.bmp", "K04.bmp"};
const std::vector<std::string> kOthers = {"K02.bmp", "K03.bmp", "K04.bmp"};

std::vector<std::string> ForeignNow(const std::string& dir, const std::vector<std::string>& names) {
  photos::PictureFolder folder;
  std::string why;
  Require(folder.Open(dir, why), "the folder does not open again");
  return folder.Foreign(names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/photos_manifest_fuzz." + std::to_string(getpid());
  }();
  static const bool made = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)made;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  WriteFile(std::filesystem::path(dir) / photos::kManifestName, data, size);
  WriteFile(std::filesystem::path(dir) / "K01.bmp", "old", 3);
  WriteFile(std::filesystem::path(dir) / "K02.bmp", "two", 3);
  WriteFile(std::filesystem::path(dir) / "K03.bmp", "three", 5);

  const std::vector<std::string> before = ForeignNow(dir, kOthers);
  {
    photos::PictureFolder folder;
    std::string why;
    Require(folder.Open(dir, why), "the folder does not open");
    const std::vector<std::uint8_t> picture = {'n', 'e', 'w'};
    const std::string temporary = folder.WriteTemporary(picture, why);
    Require(!temporary.empty(), "no temporary file");
    std::map<std::string, photos::PictureFolder::Entry> entries;
    entries["K01.bmp"] = {temporary, photos::HashBytes(picture)};
    Require(folder.Commit(entries, why), "the commit failed");
  }
  const std::vector<std::string> after = ForeignNow(dir, kNames);
  Require(std::find(after.begin(), after.end(), "K01.bmp") == after.end(),
          "a committed picture is taken for another program's");
  std::vector<std::string> othersAfter;
  for (const std::string& n : after)
    if (n != "K01.bmp") othersAfter.push_back(n);
  Require(othersAfter == before, "a commit changed what the manifest says of other pictures");
  return 0;
}
