// Picture bytes -> LoadPicture, then DrawPicture with every effect and a few block sizes,
// and both fades. The file is written to a picture folder of its own; bit 0 of the size
// picks the palette-device path, bit 1 whether the picture starts black. Two targets run
// this, one on the true-colour display and one on the 256-colour palette display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "fuzz/fuzz_platform.h"
#include "slideshow/loader.h"
#include "slideshow/renderer.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace picture_fuzz {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// A plain window standing in for the saver window: like the sequencer, every call
// gets a drawing context of its own and gives it back, so no palette stays selected.
HWND MakeWindow(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "PictureFuzzWindow";
  RegisterClass(&wc);
  return CreateWindowEx(0, "PictureFuzzWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, kClientWidth,
                        kClientHeight, 0, 0, instance, nullptr);
}

struct WindowDc {
  HWND window;
  HDC dc;
  explicit WindowDc(HWND w) : window(w), dc(GetDC(w)) {}
  ~WindowDc() { ReleaseDC(window, dc); }
};

void ExpectLoadedState(WORD result) {
  if (result > 1) fuzz::Fail("LoadPicture returned neither 0 nor 1");
  if (result == 1 && (PictureState.header || PictureState.bits))
    fuzz::Fail("a failed load kept its header or pixel block");
  if (result == 0 && (!PictureState.header || !PictureState.bits))
    fuzz::Fail("a successful load has no header or pixel block");
  if (PictureState.colourCount > 256) fuzz::Fail("more than 256 colours");
}

void Centre() {
  if (!PictureState.header) return;
  auto* header = static_cast<LPBYTE>(LocalLock(PictureState.header));
  if (!header) return;
  BITMAPINFOHEADER info;
  std::memcpy(&info, header, sizeof info);
  LocalUnlock(PictureState.header);
  SlideshowState.originX = static_cast<std::int16_t>(kClientWidth / 2 - static_cast<std::int16_t>(info.biWidth) / 2);
  SlideshowState.originY = static_cast<std::int16_t>(kClientHeight / 2 - static_cast<std::int16_t>(info.biHeight) / 2);
}

void Draw(HWND window) {
  WindowDc d(window);
  DrawPicture(d.dc);
}

WORD Load(HWND window, WORD index, BOOL startBlack) {
  WindowDc d(window);
  return LoadPicture(d.dc, index, startBlack);
}

// Large pictures get one frame of each effect: the fuzzer is after bytes, not pixels.
void DrawEveryEffect(HWND dc, bool large) {
  static const std::int16_t kTileBlocks[] = {0, 1, 5, 8};
  static const std::int16_t kMosaicBlocks[] = {7, 1, 2, 32, 0};
  SlideshowState.effect = EFFECT_FADE;
  for (BYTE step : {BYTE{0}, BYTE{96}, BYTE{240}}) {
    FadePaletteIn(step);
    Draw(dc);
    if (large) break;
  }
  for (BYTE step : {BYTE{0}, BYTE{120}, BYTE{239}, BYTE{240}}) FadePaletteOut(step);
  SlideshowState.effect = EFFECT_TILES;
  for (std::int16_t b : kTileBlocks) {
    SlideshowState.blockSize = b;
    Draw(dc);
    if (large) break;
  }
  SlideshowState.effect = EFFECT_MOSAIC;
  for (std::int16_t b : kMosaicBlocks) {
    SlideshowState.blockSize = b;
    Draw(dc);
    if (large) break;
  }
  // An origin far off the window must clip, not write outside the surface.
  SlideshowState.originX = -30000;
  SlideshowState.originY = 30000;
  Draw(dc);
}

}  // namespace picture_fuzz

inline int FuzzPicture(const std::uint8_t* data, std::size_t size, bool paletteDisplay) {
  using namespace picture_fuzz;
  static const fuzz::Platform& p =
      fuzz::StartPlatformOnce(paletteDisplay ? "picture-palette" : "picture", paletteDisplay);
  static bool folderMade = [] {
    std::filesystem::create_directories(p.folder / "PICS");
    return true;
  }();
  (void)folderMade;
  {
    std::ofstream f(p.folder / "PICS" / "K00.bmp", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static const std::string folder = (p.folder / "PICS").string() + "/";
  lstrcpyn(SaverSettings.pictureFolder, folder.c_str(), sizeof SaverSettings.pictureFolder);
  std::memset(PictureList, 0, sizeof PictureList);
  lstrcpy(PictureList[0], "K00.bmp");
  lstrcpy(PictureList[1], "k00.BMP");  // found by the letter-case match
  PictureState = {};
  SlideshowState = {};
  SlideshowState.paletteDevice = static_cast<WORD>(size & 1);
  const BOOL startBlack = (size >> 1) & 1;

  static const HWND window = MakeWindow(p.instance);
  const platform::LiveCounts start = platform::GetLiveCounts();
  WORD r = Load(window, 0, startBlack);
  ExpectLoadedState(r);
  if (r == 0) {
    DWORD bytes = GlobalSize(PictureState.bits);
    Centre();
    DrawEveryEffect(window, bytes > 64 * 1024);
  }
  // The same file again, through the other name and the other start: a load after a
  // load frees the blocks before it replaces them.
  r = Load(window, 1, !startBlack);
  ExpectLoadedState(r);
  if (r == 0) {
    Centre();
    SlideshowState.effect = EFFECT_TILES;
    SlideshowState.blockSize = 8;
    Draw(window);
  }
  // A slot without a name leaves the bare folder as the path: refused.
  if (Load(window, 2, startBlack) != 1) fuzz::Fail("an empty slot loaded");
  ExpectLoadedState(1);
  Draw(window);  // nothing to draw: must do nothing
  FadePaletteIn(240);
  FreePicture();
  fuzz::ExpectCountsBack(start, "a picture");
  return 0;
}
