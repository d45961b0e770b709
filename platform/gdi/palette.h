// Logical palettes and the 256-entry system palette of the palette display: twenty
// static colours (ten at each end), the rest handed out when a palette is realised in
// the foreground; PC_RESERVED entries get slots of their own, which AnimatePalette may
// change while they are on screen.
#pragma once

#include <array>
#include <cstdint>

#include "platform/api.h"
#include "platform/gdi/object_table.h"

namespace platform::gdi {

constexpr int kStaticColours = 20;
// The static colours in slot order (slots 0-9, then 246-255).
const std::array<PALETTEENTRY, kStaticColours>& StaticColours();
int StaticSlot(int i);  // slot of static colour i

// The system palette as 0x00RRGGBB, for composition of index surfaces.
const std::array<std::uint32_t, 256>& SystemPaletteRgb();

// A pixel value of the display's format for a colour drawn on dc (dc may be null):
// plain RGB on the palette display takes the nearest static colour; PALETTEINDEX and
// PALETTERGB go through the DC's palette.
std::uint32_t ColourToPixel(const DcData* dc, COLORREF colour);
COLORREF PixelToColour(std::uint32_t pixel);

// Lookup table for DIB colour tables: tableColours[i] (0x00RRGGBB) to a pixel value. On
// the palette display each colour goes to the nearest entry of the DC's palette as
// realised, i.e. to a system-palette slot.
void BuildColourLut(const DcData* dc, const std::uint32_t* tableColours, int count,
                    std::uint32_t* lut);
// The palette a DC has selected (the default palette when none).
PaletteData* DcPalette(const DcData* dc);

void ResetSystemPalette();

}  // namespace platform::gdi
