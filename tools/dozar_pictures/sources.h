// The photos named on the command line: files as given, folders searched through,
// in the order the user asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace photos {

enum class Order { kName, kDate, kShuffle };

struct Skipped {
  std::string path;
  std::string reason;
};

struct Candidates {
  std::vector<std::string> paths;
  std::vector<Skipped> skipped;  // named but not usable: missing, not a picture
};

// Every picture file under the sources. Inside folders, hidden files and those libvips
// does not know are left out (the latter reported as skipped); `exclude` (the output
// folder) is never searched.
Candidates FindPictures(const std::vector<std::string>& sources, const std::string& exclude);

// Natural order of paths: runs of digits compare as numbers (IMG_2 before IMG_10).
bool NaturalLess(const std::string& a, const std::string& b);

// kName: natural order; kDate: the time taken (EXIF) or else the file's time, oldest
// first; kShuffle: a shuffle fixed by the seed.
void SortPictures(std::vector<std::string>& paths, Order order, std::uint64_t seed);

}  // namespace photos
