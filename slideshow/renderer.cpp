/*
 * Builds each frame on a memory surface and copies it to the window in one blit, so half-composed
 * effects don't show. DrawPicture locks the header and pixel rows that the loader left in
 * PictureState, converts them to the window's format and applies the effect from SlideshowState.
 * The fades draw nothing themselves: SetDarkness rewrites the colour table and animates the
 * palette. A palette display changes at once, while on others the darker table shows with the next
 * DrawPicture.
 */
#include "slideshow/renderer.h"

#include <cstdint>
#include <cstring>

#include "slideshow/loader.h"
#include "slideshow/sequencer.h"

namespace {

// A memory surface in the window's own format, of the picture's size.
struct Surface {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// Each surface must go back through ReleaseSurface. The bitmap is made from the caller's dc,
// because a new memory DC holds a monochrome bitmap and one compatible with it would be monochrome
// too.
Surface MakeSurface(HDC compatibleWith, int width, int height) {
  Surface s;
  s.dc = CreateCompatibleDC(compatibleWith);
  s.bitmap = CreateCompatibleBitmap(compatibleWith, width, height);
  s.previous = SelectObject(s.dc, s.bitmap);
  if (SlideshowState.paletteDevice) SelectPalette(s.dc, PictureState.palette, FALSE);
  return s;
}

void ReleaseSurface(const Surface& s) {
  // The old bitmap goes back in first, since a bitmap cannot be deleted while it is selected.
  SelectObject(s.dc, s.previous);
  DeleteObject(s.bitmap);
  DeleteDC(s.dc);
}

void ConvertPicture(const Surface& s, int height, const void* bits, const BITMAPINFO* info) {
  // DIB_RGB_COLORS takes the colours from the header's table, so darkening written there by
  // SetDarkness appears here.
  SetDIBits(s.dc, s.bitmap, 0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS);
}

void ComposeTiles(const Surface& frame, const Surface& source, int width, int height) {
  RECT all;
  SetRect(&all, 0, 0, width, height);
  FillRect(frame.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const int block = SlideshowState.blockSize;
  // A block of 8 fills its whole cell, so one copy does the work. A block of 2 shows the top-left
  // 2 by 2 pixels of each 8 by 8 cell and leaves the rest black.
  if (block == 8) {
    BitBlt(frame.dc, 0, 0, width, height, source.dc, 0, 0, SRCCOPY);
    return;
  }
  if (block <= 0) return;  // nothing of the picture shows yet
  // The cells step by 8 whatever the block size; the surface clips the edges.
  for (int y = 0; y < height; y += 8)
    for (int x = 0; x < width; x += 8)
      BitBlt(frame.dc, x, y, block, block, source.dc, x, y, SRCCOPY);
}

void ComposeMosaic(const Surface& frame, const Surface& source, int width, int height) {
  const int block = SlideshowState.blockSize;
  // A block size below 1 would never advance: take it as the sharp picture.
  if (block <= 0) {
    BitBlt(frame.dc, 0, 0, width, height, source.dc, 0, 0, SRCCOPY);
    return;
  }
  for (int y = 0; y < height; y += block) {
    int blockHeight = (y + block > height) ? height - y : block;
    int sampleY = y + blockHeight / 2;
    for (int x = 0; x < width; x += block) {
      int blockWidth = (x + block > width) ? width - x : block;
      int sampleX = x + blockWidth / 2;
      // Stretches one source pixel over the whole block.
      StretchBlt(frame.dc, x, y, blockWidth, blockHeight, source.dc, sampleX, sampleY, 1, 1,
                 SRCCOPY);
    }
  }
}

// Sets the colour table and the palette to the saved colours darkened by d.
void SetDarkness(BYTE d) {
  // A failed LoadPicture leaves the header null, and a fade step then changes nothing.
  if (!PictureState.logPalette || !PictureState.header || !PictureState.savedColours) return;
  auto* header = static_cast<LPBYTE>(LocalLock(PictureState.header));
  auto* record = static_cast<LPBYTE>(LocalLock(PictureState.logPalette));
  auto* saved = static_cast<LPBYTE>(LocalLock(PictureState.savedColours));
  DWORD count = PictureState.colourCount > 256 ? 256 : PictureState.colourCount;
  if (header && record && saved) {
    for (DWORD i = 0; i < count; ++i) {
      BYTE rgb[3];
      for (int c = 0; c < 3; ++c) {
        BYTE x = saved[i * 4 + c];
        // Works from the saved colours, so steps do not add up. A channel of 200 darkened by 50
        // gives 150; one of 10 darkened by 16 stops at 0 instead of wrapping to 250.
        rgb[c] = x >= d ? static_cast<BYTE>(x - d) : 0;
      }
      LPBYTE quad = header + 40 + i * 4;  // blue, green, red; reserved stays
      quad[0] = rgb[2];
      quad[1] = rgb[1];
      quad[2] = rgb[0];
      // The flags must keep PC_RESERVED, or AnimatePalette would leave the entry as it is.
      LPBYTE entry = record + 4 + i * 4;  // red, green, blue; flags stay
      entry[0] = rgb[0];
      entry[1] = rgb[1];
      entry[2] = rgb[2];
    }
    // The entries start at byte 4, after the version and count words.
    AnimatePalette(PictureState.palette, 0, static_cast<UINT>(count),
                   reinterpret_cast<const PALETTEENTRY*>(record + 4));
  }
  if (header) LocalUnlock(PictureState.header);
  if (record) LocalUnlock(PictureState.logPalette);
  if (saved) LocalUnlock(PictureState.savedColours);
}

}  // namespace

void DrawPicture(HDC dc) {
  if (!PictureState.bits || !PictureState.header) return;
  auto* header = static_cast<LPBYTE>(LocalLock(PictureState.header));
  void* bits = GlobalLock(PictureState.bits);
  if (!header || !bits) {
    if (header) LocalUnlock(PictureState.header);
    if (bits) GlobalUnlock(PictureState.bits);
    return;
  }
  BITMAPINFOHEADER info;
  std::memcpy(&info, header, sizeof info);
  // The loader refuses edges over 8192, so the signed 16-bit value cannot turn negative.
  const auto width = static_cast<std::int16_t>(info.biWidth & 0xFFFF);
  const auto height = static_cast<std::int16_t>(info.biHeight & 0xFFFF);
  const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(header);

  Surface frame = MakeSurface(dc, width, height);
  if (SlideshowState.paletteDevice) SelectPalette(dc, PictureState.palette, FALSE);

  switch (SlideshowState.effect) {
    case EFFECT_FADE:
      ConvertPicture(frame, height, bits, bitmapInfo);
      break;
    case EFFECT_TILES:
    case EFFECT_MOSAIC: {
      // Both effects read the untouched picture while writing the frame, so they need a second
      // surface.
      Surface source = MakeSurface(dc, width, height);
      ConvertPicture(source, height, bits, bitmapInfo);
      if (SlideshowState.effect == EFFECT_TILES)
        ComposeTiles(frame, source, width, height);
      else
        ComposeMosaic(frame, source, width, height);
      ReleaseSurface(source);
      break;
    }
    default:
      break;
  }

  BitBlt(dc, SlideshowState.originX, SlideshowState.originY, width, height, frame.dc, 0, 0,
         SRCCOPY);
  ReleaseSurface(frame);
  LocalUnlock(PictureState.header);
  GlobalUnlock(PictureState.bits);
}

// Step 0 darkens by 240 and step 240 by 0. Steps must not pass 240: 241 would wrap to 255 and turn
// the picture black.
void FadePaletteIn(BYTE step) { SetDarkness(static_cast<BYTE>(240 - step)); }

void FadePaletteOut(BYTE step) {
  // Step 0 gives 16 and step 224 gives 240; step 240 gives 256, which wraps to 0 in a byte and is
  // caught below.
  auto d = static_cast<BYTE>(step + 16);
  SetDarkness(d == 0 ? 255 : d);  // 255, not 240: channels above 240 must go dark too
}
