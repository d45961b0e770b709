// Live-object counts, for leak checks in tests and the soak run.
#pragma once

namespace platform {

struct LiveCounts {
  int windows = 0;
  int dcs = 0;
  int bitmaps = 0;
  int palettes = 0;
  int brushes = 0;  // created brushes and pens; stock objects are not counted
  int localBlocks = 0;
  int globalBlocks = 0;
  int files = 0;
};

LiveCounts GetLiveCounts();

}  // namespace platform
