// Picture bytes -> LoadPicture, then DrawPicture with each effect (block sizes and fade
// steps picked by the input's last byte), and both fades. The file is written to a picture folder of its own; bit 0 of the size
// picks the palette-device path, bit 1 whether the picture starts black. Two targets run
// this, one on the true-colour display and one on the 256-colour palette display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>

#include "fuzz/fuzz_platform.h"
#include "slideshow/loader.h"
#include "slideshow/renderer.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace picture_fuzz {

// Smaller than most pictures, so clipping on every side is the common case.
constexpr int kClientWidth = 160;
constexpr int kClientHeight = 120;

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

constexpr long long kLarge = 200 * 150;

long long PixelCount() {
  auto* header = static_cast<LPBYTE>(LocalLock(PictureState.header));
  if (!header) return 0;
  BITMAPINFOHEADER info;
  std::memcpy(&info, header, sizeof info);
  LocalUnlock(PictureState.header);
  return std::llabs(static_cast<long long>(static_cast<std::int16_t>(info.biWidth)) * static_cast<std::int16_t>(info.biHeight));
}

void Draw(HWND window) {
  WindowDc d(window);
  DrawPicture(d.dc);
}

WORD Load(HWND window, WORD index, BOOL startBlack) {
  WindowDc d(window);
  return LoadPicture(d.dc, index, startBlack);
}

// One frame of each effect, the fade step and block sizes picked by `pick` (bits of the
// input), so that every input costs a few frames while the corpus covers them all. Large
// pictures get the fade only: under the fuzzer's tracing every pixel of a large frame
// costs several calls, and the window is smaller than most pictures anyway, so the small
// ones reach the clipping.
void DrawEffects(HWND dc, bool large, unsigned pick) {
  static const BYTE kFadeSteps[] = {0, 96, 240, 16};
  static const std::int16_t kTileBlocks[] = {0, 1, 5, 8, 9, 3, 8, 2};
  static const std::int16_t kMosaicBlocks[] = {7, 1, 2, 32, 0, 3, 16, 5};
  SlideshowState.effect = EFFECT_FADE;
  FadePaletteIn(kFadeSteps[pick & 3]);
  Draw(dc);
  FadePaletteOut(static_cast<BYTE>(pick & 0xF0));
  if (large) return;
  SlideshowState.effect = EFFECT_TILES;
  SlideshowState.blockSize = kTileBlocks[(pick >> 2) & 7];
  Draw(dc);
  SlideshowState.effect = EFFECT_MOSAIC;
  SlideshowState.blockSize = kMosaicBlocks[(pick >> 5) & 7];
  Draw(dc);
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
    Centre();
    DrawEffects(window, PixelCount() > kLarge, size >= 1 ? data[size - 1] ^ static_cast<unsigned>(size >> 2) : 0);
  }
  // The same file again, through the other name and the other start: a load after a
  // load frees the blocks before it replaces them.
  r = Load(window, 1, !startBlack);
  ExpectLoadedState(r);
  if (r == 0) {
    Centre();
    SlideshowState.effect = PixelCount() > kLarge ? EFFECT_FADE : EFFECT_TILES;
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
