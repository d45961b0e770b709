/*
 * Keeps the one size and palette flag that all drawing goes by, and the resets of the graphics
 * state. The resets nest, each calling the smaller one before clearing more. InitDisplay runs one
 * first and only then stores the new values.
 */
#include "platform/gdi/display.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/prefault.h"
#include "platform/gdi/row_bands.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_surface.h"

namespace platform::gdi {

namespace {
struct DisplayState {
  int width = 640;
  int height = 480;
  bool palette = false;
};
DisplayState& Display() {
  static DisplayState d;
  return d;
}
}  // namespace

void InitDisplay(int screenWidth, int screenHeight, bool paletteDisplay) {
  // A change of format invalidates every surface, so start from a clean table.
  ResetGraphics();
  auto& d = Display();
  // Each side falls back on its own: 0 x 600 gives 640 x 600.
  d.width = screenWidth > 0 ? screenWidth : 640;
  d.height = screenHeight > 0 ? screenHeight : 480;
  d.palette = paletteDisplay;
  // ResetGraphics has already reset the screen, but under the old size and format.
  ResetScreen();  // sized now
}

bool PaletteDisplay() { return Display().palette; }
int ScreenWidth() { return Display().width; }
int ScreenHeight() { return Display().height; }

void ResetGraphics() {
  ResetGdiForNextRun();
  ClearSurfacePool();
}

void ResetGdiForNextRun() {
  ResetObjectTable();
  ResetWindowSurfaces();
  ResetScreen();
  ResetSystemPalette();
  ResetIcons();
}

void ResetGdi() {
  ResetGraphics();
  StopBandHelpers();
  StopPrefault();
  ResetText();
}

}  // namespace platform::gdi
