// The current picture: its header and colour table, pixel rows and animatable palette.
#pragma once

#include "platform/api.h"

constexpr UINT PICTURE_HEADER_BYTES = 40 + 256 * 4;  // info header + room for 256 colours
constexpr LONG PICTURE_MAX_EDGE = 8192;              // widest and tallest picture taken
constexpr LONG PICTURE_MAX_BYTES = 16L * 1024 * 1024; // largest pixel block taken

struct PictureStateRecord {
  HLOCAL header;        // BITMAPINFOHEADER + colour table (1064 bytes)
  HGLOBAL bits;         // pixel rows as the file stores them
  HPALETTE palette;     // built from logPalette; every entry PC_RESERVED
  HLOCAL logPalette;    // LOGPALETTE of colourCount entries
  HLOCAL savedColours;  // colourCount entries: red, green, blue, 0
  DWORD colourCount;    // at most 256
};

extern PictureStateRecord PictureState;

// 0 when PictureList entry `index` is loaded, 1 when it is not.
WORD LoadPicture(HDC dc, WORD index, BOOL startBlack);
// Palette, palette record and saved colours from the colour table of a locked header.
void BuildPalette(LPBYTE header, BOOL startBlack);
// Releases every member of PictureState (the saver window's end).
void FreePicture();
