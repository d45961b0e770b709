// Painting: update rectangles, BeginPaint/EndPaint, UpdateWindow.
#include "platform/user/paint.h"

#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

// Whether no window needs painting, as the last look over every window found: the
// message loop asks at each fetch. Every change that can make a window need painting
// (an update area, a frame due, a WM_PAINT no longer out, a window shown) forgets it.
bool noneNeedsPaint = false;

// The client area moved to the origin: a client at (100, 50)-(300, 200) on the screen gives (0,
// 0)-(200, 150).
RECT ClientSize(const Window& w) {
  RECT c = ClientRectOnScreen(w);
  return RECT{0, 0, static_cast<std::int16_t>(c.right - c.left),
              static_cast<std::int16_t>(c.bottom - c.top)};
}

// Takes r in client coordinates and clips it to the client. A window keeps one bounding rectangle,
// not a region: (0, 0)-(10, 10) and then (50, 50)-(60, 60) leave (0, 0)-(60, 60) due. Clearing
// paintHandedOut lets a window whose WM_PAINT is already out be asked again.
void AddUpdate(Window& w, const RECT& r, bool erase) {
  noneNeedsPaint = false;
  w.paintHandedOut = false;
  RECT clipped{};
  RECT whole = ClientSize(w);
  if (!IntersectRect(&clipped, &r, &whole)) {
    // An empty client still needs its frame drawn.
    if (erase) w.ncPaintNeeded = w.ncPaintNeeded || w.insets.top || w.insets.left;
    return;
  }
  if (w.updatePending)
    UnionRect(&w.updateRect, &w.updateRect, &clipped);
  else
    w.updateRect = clipped;
  w.updatePending = true;
  // Once one caller wants the background erased, later calls without erase do not take that back.
  w.eraseNeeded = w.eraseNeeded || erase;
}

// screenArea is in screen coordinates. Hidden children are skipped along with all they contain.
void InvalidateIntersectingChildren(Window& parent, const RECT& screenArea, bool erase) {
  for (HWND c : parent.children) {
    Window* cw = FindWindow(c);
    if (cw == nullptr || !cw->visible) continue;
    RECT hit{};
    if (!IntersectRect(&hit, &screenArea, &cw->rect)) continue;
    // Parents paint first and may paint over their children: those follow.
    RECT cc = ClientRectOnScreen(*cw);
    // A hit on the child's frame gives coordinates outside its client, even negative ones;
    // AddUpdate clips them off.
    RECT local{static_cast<std::int16_t>(hit.left - cc.left), static_cast<std::int16_t>(hit.top - cc.top),
               static_cast<std::int16_t>(hit.right - cc.left), static_cast<std::int16_t>(hit.bottom - cc.top)};
    AddUpdate(*cw, local, erase);
    noneNeedsPaint = false;
    cw->ncPaintNeeded = true;
    // Only the part inside this child is passed down, so grandchildren outside it are left alone.
    InvalidateIntersectingChildren(*cw, hit, erase);
  }
}

// Looks at a window before its children, so parents are painted first. A hidden window hides its
// whole subtree, but one whose WM_PAINT is out is passed over alone and its children are still
// searched.
HWND FirstNeedingPaint(HWND h) {
  const Window* w = FindWindow(h);
  if (w == nullptr || !w->visible) return 0;
  if ((w->updatePending || w->ncPaintNeeded) && !w->paintHandedOut) return h;
  for (HWND c : w->children)
    if (HWND p = FirstNeedingPaint(c)) return p;
  return 0;
}

}  // namespace

void PaintMayBeDue() { noneNeedsPaint = false; }

// The message loop calls this when it removes a WM_PAINT. Until BeginPaint or a new invalidation
// clears the mark, the window is not offered again.
void PaintHandedOut(HWND window) {
  if (Window* w = FindWindow(window)) w->paintHandedOut = true;
}

// Marks hidden windows too; FirstNeedingPaint finds them once they are visible.
void InvalidateTree(HWND window) {
  Window* w = FindWindow(window);
  if (w == nullptr) return;
  noneNeedsPaint = false;
  w->paintHandedOut = false;
  AddUpdate(*w, ClientSize(*w), true);
  w->ncPaintNeeded = true;
  for (HWND c : w->children) InvalidateTree(c);
}

void InvalidateUncovered(HWND window, const RECT& screenArea) {
  Window* w = FindWindow(window);
  RECT hit{};
  if (w == nullptr || !w->visible || w->destroying || !IntersectRect(&hit, &screenArea, &w->rect))
    return;
  const RECT client = ClientRectOnScreen(*w);
  RECT inside{};
  const bool inClient = IntersectRect(&inside, &hit, &client);
  // When part of the uncovered area lies outside the client, the frame was uncovered as well and
  // must be redrawn.
  if (!inClient || !EqualRect(&inside, &hit)) {
    noneNeedsPaint = false;
    w->paintHandedOut = false;
    w->ncPaintNeeded = true;
  }
  if (!inClient) return;
  OffsetRect(&inside, -client.left, -client.top);
  InvalidateRect(window, &inside, TRUE);
}

// Gives up to four pieces that do not overlap, since above and below take the full width and left
// and right only the height of the cut. Taking (50, 50)-(150, 150) from (0, 0)-(100, 100) leaves
// (0, 0)-(100, 50) above and (0, 50)-(50, 100) at the left; the other two are empty and dropped.
std::vector<RECT> RectMinus(const RECT& before, const RECT& after) {
  RECT cut{};
  if (IsRectEmpty(&before)) return {};
  if (!IntersectRect(&cut, &before, &after)) return {before};
  std::vector<RECT> out;
  const auto add = [&](int l, int t, int r, int b) {
    if (l < r && t < b)
      out.push_back(RECT{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                         static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)});
  };
  add(before.left, before.top, before.right, cut.top);        // above
  add(before.left, cut.bottom, before.right, before.bottom);  // below
  add(before.left, cut.top, cut.left, cut.bottom);            // left
  add(cut.right, cut.top, before.right, cut.bottom);          // right
  return out;
}

HWND WindowNeedingPaint(HWND filter) {
  // A filtered search neither reads nor sets noneNeedsPaint, as that flag speaks for all windows.
  if (filter != 0) return IsShownOnScreen(filter) ? FirstNeedingPaint(filter) : 0;
  if (noneNeedsPaint) return 0;
  for (HWND h : TopLevelsInOrder())
    if (HWND p = FirstNeedingPaint(h)) return p;
  noneNeedsPaint = true;
  return 0;
}

}  // namespace platform::user

using namespace platform::user;

void InvalidateRect(HWND window, LPCRECT rect, BOOL erase) {
  if (window == 0) {
    // Each window listed takes rect in its own client coordinates.
    for (HWND h : ChildrenFrontToBack(0)) InvalidateRect(h, rect, erase);
    return;
  }
  Window* w = FindWindow(window);
  if (w == nullptr) return;
  RECT whole = ClientSize(*w);
  RECT area = rect ? *rect : whole;
  AddUpdate(*w, area, erase != 0);
  RECT cc = ClientRectOnScreen(*w);
  RECT screenArea{};
  RECT shifted = area;
  OffsetRect(&shifted, cc.left, cc.top);
  // Children are reached only through the part of the area that lies within this window's client.
  if (IntersectRect(&screenArea, &shifted, &cc)) InvalidateIntersectingChildren(*w, screenArea, erase != 0);
}

// With (10, 10)-(50, 50) due, (0, 0)-(60, 60) clears it and (0, 0)-(30, 30) changes nothing. A
// frame that is due stays due either way.
void ValidateRect(HWND window, LPCRECT rect) {
  Window* w = FindWindow(window);
  if (w == nullptr || !w->updatePending) return;
  RECT covered{};
  // Only a rectangle that covers the whole update area clears it; a part stays due.
  if (rect == nullptr || (UnionRect(&covered, rect, &w->updateRect) && EqualRect(&covered, rect))) {
    w->updatePending = false;
    w->eraseNeeded = false;
  }
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  noneNeedsPaint = false;
  w->paintHandedOut = false;
  w->inPaint = true;
  if (w->ncPaintNeeded) {
    // Cleared before the message is sent, so a frame made due again while it is handled is not
    // lost.
    w->ncPaintNeeded = false;
    SendMessage(window, WM_NCPAINT, 0, 0);
    // The window procedure may destroy the window, so the pointer is looked up again after each
    // message sent.
    if ((w = FindWindow(window)) == nullptr) return 0;
  }
  RECT area = w->updatePending ? w->updateRect : RECT{};
  bool erase = w->eraseNeeded;
  // Taken and cleared before WM_ERASEBKGND, so an invalidation made while erasing starts a new
  // update area instead of being wiped.
  w->updatePending = false;
  w->eraseNeeded = false;
  HDC dc = GetDC(window);
  // Clipped to the update area before the erase: the background is erased only where
  // the window was invalidated.
  if (dc && !IsRectEmpty(&area)) IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  bool erased = false;
  if (erase && dc) erased = SendMessage(window, WM_ERASEBKGND, dc, 0) != 0;
  if ((w = FindWindow(window)) == nullptr) return dc;
  if (paint) {
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    // TRUE tells the program that an erase was due but WM_ERASEBKGND did not do it.
    paint->fErase = erase && !erased ? TRUE : FALSE;
    paint->rcPaint = area;
  }
  return dc;
}

void EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (Window* w = FindWindow(window)) w->inPaint = false;
  if (paint && paint->hdc) ReleaseDC(window, paint->hdc);
}

// Sends WM_PAINT straight to the window procedure, past the queue, for this window first and then
// for its children.
void UpdateWindow(HWND window) {
  Window* w = FindWindow(window);
  if (w == nullptr || !IsShownOnScreen(window)) return;
  if (w->updatePending || w->ncPaintNeeded) SendMessage(window, WM_PAINT, 0, 0);
  if ((w = FindWindow(window)) == nullptr) return;
  // Iterates over a copy, because painting a child may add or destroy windows; a child that is
  // gone by its turn is not found and is skipped.
  const WindowList kids(w->children.data(), w->children.data() + w->children.size());
  for (HWND c : kids) UpdateWindow(c);
}
