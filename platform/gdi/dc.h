// Device contexts: where a DC draws, with which offset and clip.
#pragma once

#include "platform/api.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/surface.h"

namespace platform::gdi {

// A DC resolved for one drawing call.
struct Target {
  DcData* dc = nullptr;
  Surface* surface = nullptr;
  int offX = 0, offY = 0;  // logical + off = surface coordinates
  Rect clip;               // surface coordinates, inside the surface
  bool onScreen = false;   // a visible window's surface: the screen must be composed again
};

// False when the DC is stale or has nothing to draw on (its window is gone).
bool Resolve(HDC dc, Target& target);
// After drawing: asks for a new composition when the target is on screen.
void Touched(const Target& target);

}  // namespace platform::gdi
