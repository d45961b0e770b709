/*
 * Answers capability queries from the single display setting shared by all DCs: the handle only
 * has to be live, and a stale one gives 0, just as an unlisted index does.
 */
#include "platform/gdi/display.h"
#include "platform/gdi/object_table.h"

using namespace platform::gdi;

int GetDeviceCaps(HDC dc, int index) {
  if (!LookupDc(dc)) return 0;
  const bool pal = PaletteDisplay();
  switch (index) {
    case HORZRES: return ScreenWidth();
    case VERTRES: return ScreenHeight();
    case BITSPIXEL: return pal ? 8 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return pal ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | (pal ? RC_PALETTE : 0);
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
    default: return 0;
  }
}
