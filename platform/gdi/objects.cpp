// Stock objects, brushes and pens, and the deletion of drawing objects.
#include "platform/gdi/gdi.h"
#include "platform/gdi/object_table.h"

using namespace platform::gdi;

HGDIOBJ GetStockObject(int index) { return Stock(index); }

HBRUSH CreateSolidBrush(COLORREF colour) {
  Stock(0);
  GdiObject o;
  o.kind = ObjKind::Brush;
  o.brush = BrushData{colour, false};
  return AddObject(std::move(o));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  Stock(0);
  GdiObject o;
  o.kind = ObjKind::Pen;
  o.pen = PenData{style, width < 1 ? 1 : width, colour};
  return AddObject(std::move(o));
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = LookupAny(object);
  if (!o) return FALSE;
  if (o->stock) return TRUE;  // stock objects stay; deleting one does nothing
  // DCs go through DeleteDC / ReleaseDC, icons stay loaded; an object still selected
  // into a DC is kept, since the DC would draw with a dangling object.
  if (o->kind == ObjKind::Dc || o->kind == ObjKind::Icon || o->refs > 0) return FALSE;
  RemoveObject(object);
  return TRUE;
}

namespace platform::gdi {
int LiveDcCount() { return LiveCount(ObjKind::Dc); }
int LiveBitmapCount() { return LiveCount(ObjKind::Bitmap); }
int LivePaletteCount() { return LiveCount(ObjKind::Palette); }
int LiveBrushCount() { return LiveCount(ObjKind::Brush) + LiveCount(ObjKind::Pen); }
}  // namespace platform::gdi
