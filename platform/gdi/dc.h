// Device contexts: where a DC draws, with which offset and clip.
#pragma once

#include "platform/api.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_surface.h"

namespace platform::gdi {

// A DC resolved for one drawing call.
struct Target {
  DcData* dc = nullptr;
  Surface* surface = nullptr;
  int offX = 0, offY = 0;  // logical + off = surface coordinates
  Rect clip;               // surface coordinates, inside the surface
  bool onScreen = false;   // a visible window's surface: what it changes shows
  int screenX = 0, screenY = 0;  // the surface's top-left on the screen, when on screen
};

// A memory DC with a bitmap, no clip and no origin: logical coordinates are the
// bitmap's own (the frame and source of the slideshow are such DCs).
inline bool PlainMemoryDc(const DcData& d) {
  const DcState& s = d.state;
  return d.kind == DcKind::Memory && d.surface && !s.hasClip && s.windowOrgX == s.viewportOrgX &&
         s.windowOrgY == s.viewportOrgY;
}

// Every change to a DC's kind, bitmap, clip or origins ends with this.
inline void RefreshPlain(DcData& d) {
  d.plain = PlainMemoryDc(d) ? d.surface : nullptr;
  TableVersion::Advance();
}

// False when the DC is stale or has nothing to draw on (its window is gone).
bool ResolveDc(DcData& dc, Target& target);
inline bool Resolve(HDC dc, Target& target) {
  DcData* d = LookupDc(dc);
  if (!d) return false;
  if (d->plain) {
    // A plain memory DC, as the frame and source of the slideshow are: no work at all.
    target.dc = d;
    target.surface = d->plain;
    target.offX = target.offY = 0;
    target.clip = Rect{0, 0, d->plain->width, d->plain->height};
    target.onScreen = false;
    return true;
  }
  return ResolveDc(*d, target);
}
// After drawing: `changed` (surface coordinates) must show again when the target is on
// the screen.
inline void Touched(const Target& target, const Rect& changed) {
  if (target.onScreen && !changed.Empty())
    DamageScreen(Rect{changed.left + target.screenX, changed.top + target.screenY,
                      changed.right + target.screenX, changed.bottom + target.screenY});
}

}  // namespace platform::gdi
