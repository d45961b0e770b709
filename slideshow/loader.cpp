#include "slideshow/loader.h"

#include <cstring>

#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

PictureStateRecord PictureState = {};

namespace {

constexpr int PATH_BUFFER = 256;
constexpr DWORD FILE_HEADER_BYTES = 14;
constexpr DWORD INFO_HEADER_BYTES = 40;
constexpr DWORD MAX_TABLE_BYTES = 256 * 4;

void FreeLocal(HLOCAL& block) {
  if (block) LocalFree(block);
  block = 0;
}

void FreeGlobal(HGLOBAL& block) {
  if (block) GlobalFree(block);
  block = 0;
}

// Folder and name joined with nothing between; false when they do not fit.
bool BuildPicturePath(char path[PATH_BUFFER], WORD index) {
  if (index >= PICTURE_COUNT) return false;
  int folder = lstrlen(SaverSettings.pictureFolder);
  int name = lstrlen(PictureList[index]);
  if (folder + name > PATH_BUFFER - 1) return false;
  lstrcpy(path, SaverSettings.pictureFolder);
  lstrcat(path, PictureList[index]);
  return true;
}

// Row stride of an 8-bit row; 4-bit pictures use the same one.
LONG RowStride(LONG width) { return (width % 4 == 0) ? width : (width / 4 + 1) * 4; }

// What the header block can hold and what we are willing to allocate. A table over
// 1024 bytes or a bfOffBits below 54 would not fit the header block; cutting such a
// table down would take colour bytes for pixels, so those pictures are refused.
bool HeaderAcceptable(const BITMAPINFOHEADER& info, DWORD offBits) {
  if (info.biBitCount != 8 && info.biBitCount != 4) return false;
  if (info.biCompression != BI_RGB) return false;
  if (offBits < FILE_HEADER_BYTES + INFO_HEADER_BYTES) return false;
  if (((offBits - FILE_HEADER_BYTES - INFO_HEADER_BYTES) & ~3u) > MAX_TABLE_BYTES) return false;
  if (info.biClrUsed > 256) return false;
  if (info.biWidth <= 0 || info.biWidth > PICTURE_MAX_EDGE) return false;
  // Top-down rows (negative height) give a negative byte count: no block for them.
  if (info.biHeight <= 0 || info.biHeight > PICTURE_MAX_EDGE) return false;
  return RowStride(info.biWidth) * info.biHeight <= PICTURE_MAX_BYTES;
}

}  // namespace

WORD LoadPicture(HDC dc, WORD index, BOOL startBlack) {
  FreeLocal(PictureState.header);
  FreeGlobal(PictureState.bits);

  char path[PATH_BUFFER];
  if (!BuildPicturePath(path, index)) return 1;
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return 1;

  PictureState.header = LocalAlloc(LHND, PICTURE_HEADER_BYTES);
  if (!PictureState.header) {
    _lclose(file);
    return 1;
  }
  auto* header = static_cast<LPBYTE>(LocalLock(PictureState.header));
  BITMAPFILEHEADER fileHeader;
  std::memset(&fileHeader, 0, sizeof fileHeader);
  bool ok = header != nullptr;
  ok = ok && _lread(file, &fileHeader, FILE_HEADER_BYTES) != static_cast<UINT>(HFILE_ERROR);
  ok = ok && _lread(file, header, INFO_HEADER_BYTES) != static_cast<UINT>(HFILE_ERROR);
  BITMAPINFOHEADER info;
  std::memset(&info, 0, sizeof info);
  if (ok) std::memcpy(&info, header, sizeof info);
  ok = ok && HeaderAcceptable(info, fileHeader.bfOffBits);
  if (ok) {
    UINT tableBytes = static_cast<UINT>((fileHeader.bfOffBits - 54) & ~3u);
    ok = _lread(file, header + INFO_HEADER_BYTES, tableBytes) != static_cast<UINT>(HFILE_ERROR);
  }
  if (!ok) {
    _lclose(file);
    if (header) LocalUnlock(PictureState.header);
    FreeLocal(PictureState.header);
    return 1;
  }

  LONG byteCount = RowStride(info.biWidth) * info.biHeight;
  PictureState.bits = GlobalAlloc(GHND, static_cast<DWORD>(byteCount));
  void* bits = PictureState.bits ? GlobalLock(PictureState.bits) : nullptr;
  if (!bits) {
    FreeGlobal(PictureState.bits);
    LocalUnlock(PictureState.header);
    FreeLocal(PictureState.header);
    _lclose(file);
    return 1;
  }
  // A short read is no failure: the missing rows stay zero.
  _hread(file, bits, byteCount);
  GlobalUnlock(PictureState.bits);
  _lclose(file);

  BuildPalette(header, startBlack);
  LocalUnlock(PictureState.header);

  if (SlideshowState.paletteDevice && PictureState.palette) {
    SelectPalette(dc, PictureState.palette, FALSE);
    RealizePalette(dc);
  }
  return 0;
}

void BuildPalette(LPBYTE header, BOOL startBlack) {
  FreeLocal(PictureState.logPalette);
  FreeLocal(PictureState.savedColours);

  BITMAPINFOHEADER info;
  std::memcpy(&info, header, sizeof info);
  DWORD count = info.biClrUsed ? info.biClrUsed : (1u << info.biBitCount);
  if (count > 256) count = 256;  // the loader refuses more; never write past the table
  PictureState.colourCount = count;

  PictureState.savedColours = LocalAlloc(LHND, static_cast<UINT>(count * 4));
  if (!PictureState.savedColours) return;
  PictureState.logPalette = LocalAlloc(LHND, static_cast<UINT>((count + 2) * 4));
  if (!PictureState.logPalette) return;

  auto* saved = static_cast<LPBYTE>(LocalLock(PictureState.savedColours));
  auto* record = static_cast<LPBYTE>(LocalLock(PictureState.logPalette));
  if (saved && record) {
    const WORD version = 0x300;
    const WORD entries = static_cast<WORD>(count);
    std::memcpy(record, &version, 2);
    std::memcpy(record + 2, &entries, 2);
    for (DWORD i = 0; i < count; ++i) {
      LPBYTE quad = header + INFO_HEADER_BYTES + i * 4;  // blue, green, red, reserved
      LPBYTE entry = record + 4 + i * 4;                 // red, green, blue, flags
      saved[i * 4 + 0] = quad[2];
      saved[i * 4 + 1] = quad[1];
      saved[i * 4 + 2] = quad[0];
      if (startBlack) {
        entry[0] = entry[1] = entry[2] = 0;
        quad[0] = quad[1] = quad[2] = 0;
      } else {
        entry[0] = quad[2];
        entry[1] = quad[1];
        entry[2] = quad[0];
      }
      entry[3] = PC_RESERVED;
    }
    if (PictureState.palette) DeleteObject(PictureState.palette);
    PictureState.palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(record));
  }
  if (saved) LocalUnlock(PictureState.savedColours);
  if (record) LocalUnlock(PictureState.logPalette);
}

void FreePicture() {
  FreeLocal(PictureState.header);
  if (PictureState.palette) DeleteObject(PictureState.palette);
  PictureState.palette = 0;
  FreeLocal(PictureState.logPalette);
  FreeLocal(PictureState.savedColours);
  FreeGlobal(PictureState.bits);
  PictureState.colourCount = 0;
}
