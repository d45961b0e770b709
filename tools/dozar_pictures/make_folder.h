// The whole run: the photos found, converted in parallel, and the saver's 44 names
// written into the folder (the pictures repeated in turn when there are fewer).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/dozar_pictures/convert.h"
#include "tools/dozar_pictures/sources.h"

namespace photos {

struct RunOptions {
  std::vector<std::string> sources;
  std::string to;  // "" = the saver's picture folder
  std::string profileDir, startIn;
  ConvertOptions convert;
  Order order = Order::kName;
  std::uint64_t seed = 0;
  bool force = false;
  int jobs = 0;  // photos converted at once; 0 = one per processor, at most 8
};

// Returns the exit code: 0 when the names were written, 1 when nothing could be.
int MakePictureFolder(const RunOptions& options, std::FILE* out, std::FILE* err);

}  // namespace photos
