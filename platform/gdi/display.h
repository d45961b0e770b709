// The display the graphics layer draws for: its size and whether it is a palette device.
#pragma once

namespace platform::gdi {

int ScreenWidth();
int ScreenHeight();
bool PaletteDisplay();  // also declared in gdi.h

}  // namespace platform::gdi

namespace platform::gdi {
// Frees every object and surface but keeps the font (InitDisplay uses it).
void ResetGraphics();
}  // namespace platform::gdi
