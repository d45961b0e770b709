// Rectangle helpers, in the platform's signed 16-bit coordinates.
#include <algorithm>

#include "platform/api.h"

namespace {
// Results saturate instead of wrapping: 32760 moved by 20 becomes 32767, not -32756.
std::int16_t S16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }
}  // namespace

void SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect) *rect = RECT{S16(left), S16(top), S16(right), S16(bottom)};
}

void SetRectEmpty(LPRECT rect) {
  if (rect) *rect = RECT{};
}

void CopyRect(LPRECT dst, LPCRECT src) {
  if (dst && src) *dst = *src;
}

void OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return;
  // Each edge is clamped by itself, so a rectangle pushed past the range gets narrower or empty.
  SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

void InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return;
  // Width grows by twice dx. A negative dx can make the edges cross: 0..4 with dx -3 becomes 3..1,
  // which IsRectEmpty counts as empty.
  SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

BOOL IsRectEmpty(LPCRECT rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (dst == nullptr) return FALSE;
  if (a == nullptr || b == nullptr) {
    *dst = RECT{};
    return FALSE;
  }
  // Worked out in a local, so dst may also be a or b, as in AncestorClip.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that only touch do not intersect: 0..10 and 10..20 give 10..10.
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *dst = RECT{};
    return FALSE;
  }
  // An empty rectangle must not stretch the union towards its own position.
  if (ea) {
    *dst = *b;
    return TRUE;
  }
  if (eb) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL PtInRect(LPCRECT rect, POINT pt) {
  // The right and bottom edges lie outside, so neighbours never share a point.
  return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top &&
         pt.y < rect->bottom;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}
