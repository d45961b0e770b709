// Block copies between resolved targets (BitBlt, StretchBlt and the DIB calls use it).
#pragma once

#include "platform/api.h"
#include "platform/gdi/dc.h"

namespace platform::gdi {

// Copies (srcX, srcY, srcW, srcH) of st onto (x, y, width, height) of dt, clipped on
// both sides; equal sizes copy rows, a 1 x 1 source fills, others stretch (nearest).
BOOL BlitTargets(const Target& dt, int x, int y, int width, int height, const Target& st,
                 int srcX, int srcY, int srcW, int srcH, DWORD rop);

// BitBlt and StretchBlt without the fast ways (fast_copy.h), which must match it.
BOOL GeneralBlit(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcW, int srcH,
                 DWORD rop);

}  // namespace platform::gdi
