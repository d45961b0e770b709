// The non-client look: the dialog's thick modal frame, thin black borders (edit fields'
// too), and the caption bar with the system box at its left.
#include "platform/user/nonclient.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog_control.h"
#include "platform/user/dialog_paint.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

struct Layout {
  int width = 0, height = 0;
  int frame = 0;          // frame or border thickness
  int captionBottom = 0;  // 0: no caption
  bool systemBox = false;
};

Layout LayoutOf(const Window& w) {
  Layout l;
  l.width = w.rect.right - w.rect.left;
  l.height = w.rect.bottom - w.rect.top;
  l.frame = w.insets.left;
  if (w.insets.top > w.insets.left) l.captionBottom = w.insets.top;
  l.systemBox = l.captionBottom && (w.style & WS_SYSMENU);
  return l;
}

RECT Rect(int l, int t, int r, int b) {
  return RECT{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
              static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
}

// A child's border, an edit field's included, is a plain black line, as in the
// period's dialogs.
void PaintChildBorder(HDC dc, const Layout& l) {
  using namespace paint;
  for (int i = 0; i < l.frame; ++i) Frame(dc, Rect(i, i, l.width - i, l.height - i), Sys(COLOR_WINDOWFRAME));
}

void PaintSystemBox(HDC dc, const RECT& box) {
  using namespace paint;
  Fill(dc, box, Sys(COLOR_BTNFACE));
  VLine(dc, box.right, box.top, box.bottom, Sys(COLOR_WINDOWFRAME));
  // The small bar of the system box, with its shadow.
  const int w = box.right - box.left, h = box.bottom - box.top;
  const int barW = w * 3 / 5, barH = 3;
  const int x = box.left + (w - barW) / 2, y = box.top + (h - barH) / 2;
  Fill(dc, Rect(x + 1, y + 1, x + barW + 1, y + barH + 1), Sys(COLOR_WINDOWFRAME));
  Fill(dc, Rect(x, y, x + barW, y + barH), Sys(COLOR_BTNHIGHLIGHT));
  Frame(dc, Rect(x, y, x + barW, y + barH), Sys(COLOR_BTNSHADOW));
}

}  // namespace

RECT SystemBoxRect(HWND window) {
  Window* w = FindWindow(window);
  if (!w || w->parent) return RECT{0, 0, 0, 0};
  const Layout l = LayoutOf(*w);
  if (!l.systemBox) return RECT{0, 0, 0, 0};
  const int size = l.captionBottom - l.frame - 1;
  return Rect(w->rect.left + l.frame, w->rect.top + l.frame, w->rect.left + l.frame + size,
              w->rect.top + l.captionBottom - 1);
}

void PaintNonClient(HWND window) {
  Window* w = FindWindow(window);
  if (!w) return;
  const Layout l = LayoutOf(*w);
  if (l.frame == 0 && l.captionBottom == 0) return;
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  using namespace paint;
  const COLORREF black = Sys(COLOR_WINDOWFRAME);
  if (w->parent) {
    PaintChildBorder(dc, l);
  } else {
    const bool active = w->ncActive;
    if (l.frame >= 3) {
      // The modal frame: black outline, a band in the caption's colour, black inside.
      const COLORREF band = active ? Sys(COLOR_ACTIVECAPTION) : Sys(COLOR_INACTIVECAPTION);
      const int in = l.frame - 1;
      const int w = l.width, h = l.height;
      if (w >= 2 * l.frame && h >= 2 * l.frame && l.frame <= gdi::kMostRowColours) {
        // The rows between the inner line's top and bottom: black, the band, black at
        // either side, each side in one pass down its tall rows; the rest in fills.
        const RECT lines[] = {Rect(0, 0, w, 1),          Rect(0, h - 1, w, h),          Rect(0, 1, 1, in),
                              Rect(w - 1, 1, w, in),      Rect(0, h - in, 1, h - 1),     Rect(w - 1, h - in, w, h - 1),
                              Rect(in, in, w - in, in + 1), Rect(in, h - in - 1, w - in, h - in)};
        gdi::FillSolidRects(dc, lines, 8, black);
        const RECT bands[] = {Rect(1, 1, w - 1, in), Rect(1, h - in, w - 1, h - 1)};
        gdi::FillSolidRects(dc, bands, 2, band);
        COLORREF side[gdi::kMostRowColours];
        side[0] = side[in] = black;
        for (int i = 1; i < in; ++i) side[i] = band;
        gdi::FillRowsWith(dc, Rect(0, in, in + 1, h - in), side);
        gdi::FillRowsWith(dc, Rect(w - in - 1, in, w, h - in), side);
      } else {
        Frame(dc, Rect(0, 0, w, h), black);
        for (int i = 1; i < in; ++i) Frame(dc, Rect(i, i, w - i, h - i), band);
        Frame(dc, Rect(in, in, w - in, h - in), black);
      }
    } else {
      for (int i = 0; i < l.frame; ++i) Frame(dc, Rect(i, i, l.width - i, l.height - i), black);
    }
    if (l.captionBottom) {
      const RECT bar = Rect(l.frame, l.frame, l.width - l.frame, l.captionBottom - 1);
      Fill(dc, bar, active ? Sys(COLOR_ACTIVECAPTION) : Sys(COLOR_INACTIVECAPTION));
      HLine(dc, l.frame, l.width - l.frame, l.captionBottom - 1, black);
      RECT textArea = bar;
      if (l.systemBox) {
        RECT box = SystemBoxRect(window);
        OffsetRect(&box, -w->rect.left, -w->rect.top);
        PaintSystemBox(dc, box);
        textArea.left = static_cast<std::int16_t>(box.right + 1);
      }
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, active ? Sys(COLOR_CAPTIONTEXT) : Sys(COLOR_INACTIVECAPTIONTEXT));
      DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &textArea,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  ReleaseDC(window, dc);
}

}  // namespace platform::user
