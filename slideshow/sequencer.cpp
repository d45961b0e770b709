/*
 * Runs the slideshow one small step at a time. SlideshowStep reads the stage in the shared
 * SlideshowState and runs one handler: a load, one step of an entrance, hold or exit, or one step
 * of the black pause. Handlers hand over by writing stage and phase, so a change takes effect on
 * the next step. They reuse the same counter and block size, so whoever changes the phase must
 * also set what its successor starts from. The effect advances at each load and again before each
 * exit.
 */
#include "slideshow/sequencer.h"

#include <cstring>

#include "slideshow/loader.h"
#include "slideshow/renderer.h"
#include "slideshow/settings.h"

// All zero means the load stage, picture 0 and the fade as the effect last used, so a start from
// here brings in its first picture with tiles.
SlideshowStateRecord SlideshowState = {};

namespace {

// How each effect starts, by effect: counter and block size.
struct EffectSetUp {
  std::int16_t counter;
  std::int16_t blockSize;
};
// The mosaic starts at counter 1 so that MosaicToggle draws on the very first step: (1 + 1) % 2 is
// 0.
constexpr EffectSetUp kEntrance[] = {{0, 0}, {0, 0}, {1, 64}};  // fade, tiles, mosaic
constexpr EffectSetUp kExit[] = {{0, 0}, {0, 8}, {1, 8}};

WORD Next(WORD effect) { return effect == EFFECT_FADE ? EFFECT_TILES
                              : effect == EFFECT_TILES ? EFFECT_MOSAIC : EFFECT_FADE; }

void Blackout(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SlideshowState.stage = STAGE_PAUSE;
  SlideshowState.counter = 0;
  SlideshowState.phase = PHASE_ENTER;
}

// The picture centred in the client area; each half rounds toward zero.
void CentrePicture(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  LONG width = 0, height = 0;
  // With no header to lock, the size stays 0 and the origin falls on the centre of the window.
  if (auto* header = static_cast<LPBYTE>(LocalLock(PictureState.header))) {
    BITMAPINFOHEADER info;
    std::memcpy(&info, header, sizeof info);
    width = info.biWidth;
    height = info.biHeight;
    LocalUnlock(PictureState.header);
  }
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  // The halves are subtracted, not the difference halved: a client width of 640 and a picture of
  // 321 give 320 - 160 = 160, not 319 / 2 = 159. A picture larger than the window gets a negative
  // origin.
  SlideshowState.originX = static_cast<std::int16_t>(
      static_cast<std::int16_t>(clientWidth / 2) - static_cast<std::int16_t>(width / 2));
  SlideshowState.originY = static_cast<std::int16_t>(
      static_cast<std::int16_t>(clientHeight / 2) - static_cast<std::int16_t>(height / 2));
}

// Names the folder the pictures were looked for in, as the host sees it.
void ReportNoPictures() {
  OFSTRUCT where;
  LPCSTR folder = SaverSettings.pictureFolder;
  if (OpenFile(folder, &where, OF_PARSE) == 0) folder = where.szPathName;
  char line[64 + OFS_MAXPATHNAME + sizeof SaverSettings.pictureFolder];
  lstrcpy(line, "dozar: no picture of the list could be loaded from ");
  lstrcat(line, folder[0] != 0 ? folder : ".");
  lstrcat(line, "; the slideshow keeps trying\r\n");
  OutputDebugString(line);
}

void StepLoad(HWND window, HDC dc) {
  SlideshowState.effect = Next(SlideshowState.effect);
  const EffectSetUp& entrance = kEntrance[SlideshowState.effect];
  SlideshowState.counter = entrance.counter;
  SlideshowState.blockSize = entrance.blockSize;
  // The fade brings its picture in from black.
  const BOOL startBlack = SlideshowState.effect == EFFECT_FADE ? 1 : 0;
  WORD failed = LoadPicture(dc, SlideshowState.pictureIndex, startBlack);
  // Moves on before the result is looked at, so one bad file cannot hold up the show; after
  // picture 43 comes 0 again.
  SlideshowState.pictureIndex = static_cast<WORD>(SlideshowState.pictureIndex + 1);
  if (SlideshowState.pictureIndex == PICTURE_COUNT) SlideshowState.pictureIndex = 0;
  if (failed) {  // the next step tries the next picture with the next effect
    // The count stops at PICTURE_COUNT, so a run of failures is reported once; a successful load
    // sets it back to 0.
    if (SlideshowState.failedLoads < PICTURE_COUNT && ++SlideshowState.failedLoads == PICTURE_COUNT)
      ReportNoPictures();
    return;
  }
  SlideshowState.failedLoads = 0;
  SlideshowState.stage = STAGE_SHOW;
  SlideshowState.phase = PHASE_ENTER;
  CentrePicture(window);
}

// Mosaic frames come on every second step; true when this one draws.
bool MosaicToggle() {
  SlideshowState.counter = static_cast<std::int16_t>((SlideshowState.counter + 1) % 2);
  return SlideshowState.counter == 0;
}

void EnterHold() {
  SlideshowState.phase = PHASE_HOLD;
  SlideshowState.counter = 0;
  SlideshowState.longHoldCount = 0;
}

void StepEnter(HDC dc) {
  switch (SlideshowState.effect) {
    case EFFECT_FADE:
      FadePaletteIn(static_cast<BYTE>(SlideshowState.counter));
      DrawPicture(dc);
      // The fade runs at 0, 16, up to 240, sixteen steps; reaching 256 ends it before the cast to
      // BYTE could turn that into 0.
      SlideshowState.counter = static_cast<std::int16_t>(SlideshowState.counter + 16);
      if (SlideshowState.counter >= 256) EnterHold();
      break;
    case EFFECT_TILES: {
      DrawPicture(dc);
      std::int16_t old = SlideshowState.blockSize;
      SlideshowState.blockSize = static_cast<std::int16_t>(old + 1);
      // Tests the size just drawn, not the new one: tiles are drawn at 0 to 9, ten steps, and then
      // the size settles at 8.
      if (old > 8) {
        EnterHold();
        SlideshowState.blockSize = 8;
      }
      break;
    }
    case EFFECT_MOSAIC:
      if (!MosaicToggle()) break;
      DrawPicture(dc);
      // Frames are drawn at 64, 60, down to 8, fifteen of them over 29 steps.
      SlideshowState.blockSize = static_cast<std::int16_t>(SlideshowState.blockSize - 4);
      if (SlideshowState.blockSize < 8) {
        EnterHold();
        SlideshowState.blockSize = 0;
      }
      break;
  }
}

// displaySeconds × 60 + 1 steps. Up to 546 seconds the product and the counter are
// 16-bit and signed; above that they would wrap, so the hold is counted in 32 bits.
void StepHold(HDC dc) {
  const WORD seconds = SaverSettings.displaySeconds;
  // The fade's last step has just drawn the picture; tiles and mosaic draw once more because their
  // block size was changed after their last frame.
  if (SlideshowState.effect != EFFECT_FADE && SlideshowState.counter == 0) DrawPicture(dc);
  bool done;
  if (seconds <= HOLD_16BIT_SECONDS) {
    std::int16_t old = SlideshowState.counter;
    SlideshowState.counter = static_cast<std::int16_t>(old + 1);
    // Compares the count before this step: 3 seconds end when old is 180, the 181st step, and 0
    // seconds end on the first.
    done = static_cast<std::int16_t>(seconds * STEPS_PER_SECOND) <= old;
  } else {
    DWORD old = SlideshowState.longHoldCount;
    SlideshowState.longHoldCount = old + 1;
    SlideshowState.counter = 1;  // past the first hold step: nothing more to draw
    done = static_cast<DWORD>(seconds) * STEPS_PER_SECOND <= old;
  }
  if (!done) return;
  SlideshowState.longHoldCount = 0;
  NextEffect();
  SlideshowState.phase = PHASE_EXIT;
}

void StepExit(HWND window, HDC dc) {
  switch (SlideshowState.effect) {
    case EFFECT_FADE:
      FadePaletteOut(static_cast<BYTE>(SlideshowState.counter));
      DrawPicture(dc);
      SlideshowState.counter = static_cast<std::int16_t>(SlideshowState.counter + 16);
      if (SlideshowState.counter >= 256) Blackout(window, dc);
      break;
    case EFFECT_TILES: {
      DrawPicture(dc);
      std::int16_t old = SlideshowState.blockSize;
      SlideshowState.blockSize = static_cast<std::int16_t>(old - 1);
      if (old <= 0) Blackout(window, dc);
      break;
    }
    case EFFECT_MOSAIC:
      if (!MosaicToggle()) break;
      DrawPicture(dc);
      SlideshowState.blockSize = static_cast<std::int16_t>(SlideshowState.blockSize + 4);
      if (SlideshowState.blockSize > 64) Blackout(window, dc);
      break;
  }
}

void StepPause() {
  std::int16_t old = SlideshowState.counter;
  SlideshowState.counter = static_cast<std::int16_t>(old + 1);
  if (old >= PAUSE_LAST_STEP) SlideshowState.stage = STAGE_LOAD;
}

}  // namespace

// Together with the advance in StepLoad this pairs tiles in with mosaic out, fade in with tiles
// out, and mosaic in with fade out, then repeats. A failed load shifts the sequence by one effect.
void NextEffect() {
  SlideshowState.effect = Next(SlideshowState.effect);
  const EffectSetUp& exit = kExit[SlideshowState.effect];
  SlideshowState.counter = exit.counter;
  SlideshowState.blockSize = exit.blockSize;
}

void SlideshowStep(HWND window) {
  HDC dc = GetDC(window);
  switch (SlideshowState.stage) {
    case STAGE_LOAD:
      StepLoad(window, dc);
      break;
    case STAGE_SHOW:
      switch (SlideshowState.phase) {
        case PHASE_ENTER:
          StepEnter(dc);
          break;
        case PHASE_HOLD:
          StepHold(dc);
          break;
        case PHASE_EXIT:
          StepExit(window, dc);
          break;
      }
      break;
    case STAGE_PAUSE:
      StepPause();
      break;
  }
  ReleaseDC(window, dc);
}
