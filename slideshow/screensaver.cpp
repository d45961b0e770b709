// The saver's life in one place: set-up at creation, ten paced steps per timer
// message, the picture released at destruction. Everything else is the base's.
#include "slideshow/screensaver.h"

#include "resources/shared_strings.h"
#include "shell/saver_base.h"
#include "slideshow/loader.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace {

LRESULT OnCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  LoadSharedStrings();
  ReadSettings();
  LoadPictureList();
  SlideshowState.timerStarted =
      SetTimer(hwnd, SLIDESHOW_TIMER_ID, SLIDESHOW_TIMER_PERIOD, nullptr);
  if (!SlideshowState.timerStarted) return -1;  // no timer, no saver
  HDC dc = GetDC(hwnd);
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) SlideshowState.paletteDevice = 1;
  ReleaseDC(hwnd, dc);
  return SaverBaseProc(hwnd, WM_CREATE, wParam, lParam);
}

LRESULT OnDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (SlideshowState.timerStarted) KillTimer(hwnd, SLIDESHOW_TIMER_ID);
  FreePicture();
  return SaverBaseProc(hwnd, WM_DESTROY, wParam, lParam);
}

// Ten steps, each stretched to 16 ms on the millisecond clock; the unsigned
// difference keeps the test sound across the clock's wrap.
void RunStepBatch(HWND hwnd) {
  for (int i = 0; i < STEPS_PER_TIMER; ++i) {
    DWORD t0 = timeGetTime();
    SlideshowStep(hwnd);
    while (static_cast<DWORD>(timeGetTime() - t0) < SHORTEST_STEP) WaitForTime(t0 + SHORTEST_STEP);
  }
}

}  // namespace

LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(hwnd, wParam, lParam);
    case WM_DESTROY:
      return OnDestroy(hwnd, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(static_cast<HDC>(wParam), &client,
               static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      return 0;
    }
    case WM_TIMER:  // whatever id it carries
      RunStepBatch(hwnd);
      return 0;
    default:
      return SaverBaseProc(hwnd, message, wParam, lParam);
  }
}
