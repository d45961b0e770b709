// The slideshow's state machine: load, show (enter, hold, exit), black pause.
#pragma once

#include <cstdint>

#include "platform/api.h"

constexpr WORD STAGE_LOAD = 0;
constexpr WORD STAGE_SHOW = 1;
constexpr WORD STAGE_PAUSE = 2;

constexpr WORD PHASE_ENTER = 0;
constexpr WORD PHASE_HOLD = 1;
constexpr WORD PHASE_EXIT = 2;

constexpr WORD EFFECT_FADE = 0;
constexpr WORD EFFECT_TILES = 1;
constexpr WORD EFFECT_MOSAIC = 2;

constexpr UINT SLIDESHOW_TIMER_ID = 200;
constexpr UINT SLIDESHOW_TIMER_PERIOD = 160;  // ms
constexpr int STEPS_PER_TIMER = 10;
constexpr DWORD SHORTEST_STEP = 16;  // ms on timeGetTime
constexpr int STEPS_PER_SECOND = 60;
constexpr WORD HOLD_16BIT_SECONDS = 546;  // the largest time whose × 60 fits 16 bits
constexpr std::int16_t PAUSE_LAST_STEP = 30;

struct SlideshowStateRecord {
  WORD stage;
  WORD phase;
  WORD effect;
  std::int16_t counter;
  std::int16_t blockSize;
  WORD pictureIndex;
  std::int16_t originX;
  std::int16_t originY;
  WORD paletteDevice;
  WORD timerStarted;
  // Hold steps done, counted in 32 bits only for display times above 546 seconds,
  // where the 16-bit product and counter would wrap.
  DWORD longHoldCount;
  // Loads failed in a row, up to PICTURE_COUNT: a whole cycle without a picture is
  // reported once, so a wrong folder is not a silent black screen.
  WORD failedLoads;
};

extern SlideshowStateRecord SlideshowState;

// One step of the machine on its own drawing context of the window.
void SlideshowStep(HWND window);
// Advances the effect and sets counter and block size for the exit that follows.
void NextEffect();
