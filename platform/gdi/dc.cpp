/*
 * Creates, resolves and frees device contexts. A DC holds a state of selected object handles, clip
 * and origins, plus a stack of saved states, and each state held owns one reference to each of its
 * handles. Before drawing, ResolveDc turns a DC into a Target: a surface, a clip in that surface's
 * coordinates and an offset to add to the caller's coordinates. Window DCs draw into the surface
 * of their top-level window, memory DCs into that of their selected bitmap. Code that changes a
 * DC's surface, clip or origins calls RefreshPlain afterwards.
 */
#include "platform/gdi/dc.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/window_surface.h"
#include "platform/kernel/fault.h"

namespace platform::gdi {

namespace {

void RefState(const DcState& s) {
  AddRef(s.brush);
  AddRef(s.pen);
  AddRef(s.font);
  AddRef(s.bitmap);
  AddRef(s.palette);
}

// Must release the same handles that RefState takes, or the counts drift with each SaveDC and
// RestoreDC.
void UnrefState(const DcState& s) {
  Release(s.brush);
  Release(s.pen);
  Release(s.font);
  Release(s.bitmap);
  Release(s.palette);
}

// Also restarts a kept DC, which still carries its last user's fields, so each is set again. The
// saved stack is not touched here: FreeDc empties it.
void StartDc(DcData& d, DcKind kind, HWND window) {
  d.kind = kind;
  d.window = window;
  d.surface = nullptr;
  d.state = DcState{};
  d.state.brush = Stock(WHITE_BRUSH);
  d.state.pen = Stock(BLACK_PEN);
  d.state.font = Stock(SYSTEM_FONT);
  d.state.bitmap = kind == DcKind::Memory ? StockBitmap() : 0;
  if (BitmapData* b = LookupBitmap(d.state.bitmap)) d.surface = b->surface.get();
  RefreshPlain(d);
  RefState(d.state);
}

HDC NewDc(DcKind kind, HWND window) {
  // Window and screen DCs reuse a kept DC when there is one; memory DCs, and the rest when none is
  // left, get an entry in the object table.
  if (kind != DcKind::Memory) {
    DcData* kept = nullptr;
    if (const HDC h = TakeKeptDc(kept); kept != nullptr) {
      StartDc(*kept, kind, window);
      return h;
    }
  }
  auto d = std::make_unique<DcData>();
  StartDc(*d, kind, window);
  GdiObject o;
  o.kind = ObjKind::Dc;
  o.dc = std::move(d);
  const HDC h = AddObject(std::move(o));
  return h;
}

void FreeDc(HDC dc, DcData& d) {
  UnrefState(d.state);
  for (const auto& s : d.saved) UnrefState(s);
  // Handles from kKeptDcFirst up belong to kept DCs, which go back for reuse instead of leaving
  // the table.
  if (dc >= kKeptDcFirst) {
    d.saved.clear();
    GiveBackKeptDc(dc);
    return;
  }
  RemoveObject(dc);
}

// A window DC: the window's area (client or whole) inside its top-level's surface,
// clipped by the client areas of its ancestors.
bool ResolveWindow(DcData& d, Target& t) {
  const WindowGeometry* g = FindWindowGeometry(d.window);
  const WindowGeometry* top = g ? FindWindowGeometry(g->topLevel) : nullptr;
  if (!top) return false;
  Surface* s = WindowSurface(g->topLevel);
  if (!s) return false;
  if (s->OnLoan()) AwaitOutput(s);
  const Rect area = ToRect(d.kind == DcKind::Client ? g->clientRect : g->windowRect);
  // The ancestors' clip applies to child windows only; a top-level window has just its own area.
  Rect clip = d.window == g->topLevel ? area : Intersect(area, ToRect(g->clip));
  const int sx = top->windowRect.left, sy = top->windowRect.top;
  // From screen to surface coordinates. With the top-level at (100, 50) and a child's area
  // starting at (130, 90), the child's origin is surface pixel (30, 40).
  clip = Rect{clip.left - sx, clip.top - sy, clip.right - sx, clip.bottom - sy};
  t.surface = s;
  t.clip = Intersect(clip, s->Bounds());
  t.offX = area.left - sx;
  t.offY = area.top - sy;
  t.onScreen = g->visible;
  t.screenX = sx;
  t.screenY = sy;
  return true;
}

}  // namespace

namespace {
// The last window DC resolved: a control's paint draws line after line through one DC,
// and its resolution stays the same while neither the DCs and objects nor the windows
// change.
struct ResolvedWindowDc {
  const DcData* dc = nullptr;
  TableVersion table;
  std::uint64_t geometry = 0;
  Target target;
} lastResolved;

// Field by field: a whole copy is a call to a checked copy under the sanitizers.
void CopyTarget(Target& to, const Target& from) {
  to.dc = from.dc;
  to.surface = from.surface;
  to.offX = from.offX;
  to.offY = from.offY;
  to.clip.left = from.clip.left;
  to.clip.top = from.clip.top;
  to.clip.right = from.clip.right;
  to.clip.bottom = from.clip.bottom;
  to.onScreen = from.onScreen;
  to.screenX = from.screenX;
  to.screenY = from.screenY;
}
}  // namespace

// On false, t may be partly filled and must not be drawn with.
bool ResolveDc(DcData& dc, Target& t) {
  if (lastResolved.dc == &dc && lastResolved.table.IsCurrent() && lastResolved.geometry == geometryVersion) {
    CopyTarget(t, lastResolved.target);
    // A cached resolution does not spare the wait: the lent buffer may have been presented since
    // the last call.
    if (t.surface->OnLoan()) AwaitOutput(t.surface);
    return true;
  }
  DcData* d = &dc;
  t = Target{};
  t.dc = d;
  switch (d->kind) {
    case DcKind::Memory:
      t.surface = d->surface;
      if (!t.surface) return false;
      t.clip = t.surface->Bounds();
      break;
    case DcKind::Screen:
      t.surface = ScreenSurface();
      if (!t.surface) return false;
      t.clip = t.surface->Bounds();
      break;
    case DcKind::Client:
    case DcKind::Window:
      if (!ResolveWindow(*d, t)) return false;
      break;
  }
  const DcState& s = d->state;
  // The stored clip already includes the origins in force when it was set, so it is shifted by the
  // area's offset alone, before the current origins are added below.
  if (s.hasClip) {
    t.clip = Intersect(t.clip, Rect{s.clip.left + t.offX, s.clip.top + t.offY,
                                    s.clip.right + t.offX, s.clip.bottom + t.offY});
  }
  // With an area offset of 30, a viewport origin of 10 and a window origin of 4, logical x 0 lands
  // in surface column 36.
  t.offX += s.viewportOrgX - s.windowOrgX;
  t.offY += s.viewportOrgY - s.windowOrgY;
  if (d->kind == DcKind::Client || d->kind == DcKind::Window) {
    lastResolved.dc = d;
    lastResolved.table = TableVersion::Current();
    lastResolved.geometry = geometryVersion;
    CopyTarget(lastResolved.target, t);
  }
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND window) {
  if (platform::fault::ShouldFail(platform::fault::Call::GetDC)) return 0;
  if (window == 0) return NewDc(DcKind::Screen, 0);
  if (!FindWindowGeometry(window)) return 0;
  return NewDc(DcKind::Client, window);
}

HDC GetWindowDC(HWND window) {
  if (window == 0) return NewDc(DcKind::Screen, 0);
  if (!FindWindowGeometry(window)) return 0;
  return NewDc(DcKind::Window, window);
}

// The window must be the one the DC was obtained for, 0 for a screen DC; otherwise nothing is
// freed and the result is 0.
int ReleaseDC(HWND window, HDC dc) {
  DcData* d = LookupDc(dc);
  if (!d || d->kind == DcKind::Memory || d->window != window) return 0;
  FreeDc(dc, *d);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (platform::fault::ShouldFail(platform::fault::Call::CreateCompatibleDC)) return 0;
  // The given DC is only checked for being valid; the new one starts with the stock bitmap
  // whatever dc has selected.
  if (dc != 0 && !LookupDc(dc)) return 0;
  return NewDc(DcKind::Memory, 0);
}

BOOL DeleteDC(HDC dc) {
  DcData* d = LookupDc(dc);
  if (!d || d->kind != DcKind::Memory) return FALSE;
  FreeDc(dc, *d);
  return TRUE;
}

// Returns the handle that was selected before, so the caller can put it back, or 0 when the object
// cannot go into this DC.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DcData* d = LookupDc(dc);
  GdiObject* o = LookupAny(object);
  if (!d || !o) return 0;
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case ObjKind::Brush: slot = &d->state.brush; break;
    case ObjKind::Pen: slot = &d->state.pen; break;
    case ObjKind::Font: slot = &d->state.font; break;
    case ObjKind::Bitmap:
      if (d->kind != DcKind::Memory) return 0;
      // A bitmap lives in one memory DC at a time.
      if (!o->stock && o->refs > 0 && d->state.bitmap != object) return 0;
      slot = &d->state.bitmap;
      break;
    default: return 0;  // palettes go through SelectPalette
  }
  const HGDIOBJ old = *slot;
  // Selecting the current object again leaves its reference count alone.
  if (old == object) return old;
  ++o->refs;
  if (o->kind == ObjKind::Bitmap) {
    // The surface pointer is a shortcut to the selected bitmap's pixels and has to change along
    // with the bitmap.
    d->surface = o->bitmap->surface.get();
    RefreshPlain(*d);
  }
  Release(old);
  *slot = object;
  return old;
}

int SaveDC(HDC dc) {
  DcData* d = LookupDc(dc);
  if (!d) return 0;
  // The handles are now held twice, by the current state and by its saved copy. The result is the
  // new level, counted from 1.
  RefState(d->state);
  d->saved.push_back(d->state);
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  DcData* d = LookupDc(dc);
  if (!d) return FALSE;
  const int depth = static_cast<int>(d->saved.size());
  // Negative levels count back from the newest: at depth 3, -1 gives 3 and -3 gives 1. Zero is
  // refused.
  const int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return FALSE;
  UnrefState(d->state);
  d->state = d->saved[static_cast<std::size_t>(level - 1)];  // its references move over
  // Levels above the restored one are dropped. Restoring level 2 of 3 releases the third and
  // leaves one on the stack.
  for (int i = level; i < depth; ++i) UnrefState(d->saved[static_cast<std::size_t>(i)]);
  d->saved.resize(static_cast<std::size_t>(level - 1));
  // The surface is not part of the saved state, so it is looked up again from the restored bitmap.
  if (d->kind == DcKind::Memory) {
    BitmapData* b = LookupBitmap(d->state.bitmap);
    d->surface = b ? b->surface.get() : nullptr;
  }
  RefreshPlain(*d);
  return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DcData* d = LookupDc(dc);
  if (!d) return 0;
  DcState& s = d->state;
  const int dx = s.viewportOrgX - s.windowOrgX, dy = s.viewportOrgY - s.windowOrgY;
  // Converted with the current origins and stored that way, so moving an origin later does not
  // move the clip. With a viewport origin of 10 and a window origin of 4, left 5 is stored as 11.
  const Rect r{left + dx, top + dy, right + dx, bottom + dy};
  s.clip = s.hasClip ? Intersect(s.clip, r) : (r.Empty() ? Rect{} : r);
  s.hasClip = true;
  RefreshPlain(*d);
  return s.clip.Empty() ? NULLREGION : SIMPLEREGION;
}

// Returns the old origin packed as two 16-bit halves, x in the low one. New values are cut to 16
// bits as well, so 40000 becomes -25536.
DWORD SetWindowOrg(HDC dc, int x, int y) {
  DcData* d = LookupDc(dc);
  if (!d) return 0;
  const DWORD old = static_cast<DWORD>(MAKELONG(static_cast<WORD>(d->state.windowOrgX),
                                                static_cast<WORD>(d->state.windowOrgY)));
  d->state.windowOrgX = static_cast<std::int16_t>(x);
  d->state.windowOrgY = static_cast<std::int16_t>(y);
  RefreshPlain(*d);
  return old;
}

// Packs and narrows as SetWindowOrg does, but this origin is added to coordinates where the window
// origin is subtracted.
DWORD SetViewportOrg(HDC dc, int x, int y) {
  DcData* d = LookupDc(dc);
  if (!d) return 0;
  const DWORD old = static_cast<DWORD>(MAKELONG(static_cast<WORD>(d->state.viewportOrgX),
                                                static_cast<WORD>(d->state.viewportOrgY)));
  d->state.viewportOrgX = static_cast<std::int16_t>(x);
  d->state.viewportOrgY = static_cast<std::int16_t>(y);
  RefreshPlain(*d);
  return old;
}
