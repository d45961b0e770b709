// Live-object counts from every area of the platform.
#include "platform/diag.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace platform {

// Asks each area for its current count and keeps nothing itself, so a caller finds leftover
// objects by taking one snapshot before some work and comparing another after it.
LiveCounts GetLiveCounts() {
  LiveCounts c;
  c.windows = user::LiveWindowCount();
  c.dcs = gdi::LiveDcCount();
  c.bitmaps = gdi::LiveBitmapCount();
  c.palettes = gdi::LivePaletteCount();
  c.brushes = gdi::LiveBrushCount();
  c.localBlocks = kernel::LiveLocalBlocks();
  c.globalBlocks = kernel::LiveGlobalBlocks();
  c.files = kernel::LiveFiles();
  return c;
}

}  // namespace platform
