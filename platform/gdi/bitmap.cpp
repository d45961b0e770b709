// Bitmaps compatible with the display. Every memory DC here is compatible with the
// display, so a bitmap made for one has the display's format too.
#include "platform/gdi/object_table.h"
#include "platform/kernel/fault.h"

using namespace platform::gdi;

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (platform::fault::ShouldFail(platform::fault::Call::CreateCompatibleBitmap)) return 0;
  if (!LookupDc(dc) || width < 0 || height < 0) return 0;
  GdiObject o;
  o.kind = ObjKind::Bitmap;
  o.bitmap = std::make_unique<BitmapData>();
  if (width == 0 || height == 0) {
    // The platform's answer to an empty size: a 1 x 1 monochrome bitmap.
    o.bitmap->surface = MakeSurface(1, 1, true, 0);
    o.bitmap->monochrome = true;
  } else {
    // Contents start undefined, as the platform has it; a recycled buffer is not cleared.
    o.bitmap->surface = MakeSurface(width, height, false);
  }
  if (!o.bitmap->surface) return 0;
  return AddObject(std::move(o));
}
