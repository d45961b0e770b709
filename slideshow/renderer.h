// Frames of the current picture (fade, tiles, mosaic) and the fade darkness.
#pragma once

#include "platform/api.h"

// Composes one frame with the current effect and block size and copies it to the origin.
void DrawPicture(HDC dc);
// Colours darkened by 240 - step (step 240: the true colours).
void FadePaletteIn(BYTE step);
// Colours darkened by step + 16, and black at step 240.
void FadePaletteOut(BYTE step);
