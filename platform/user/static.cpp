// The STATIC class. Text wraps between words and between Japanese characters and keeps
// its line feeds; an icon static shows its 32 x 32 icon whatever size it was made with.
#include "platform/user/static.h"

#include "platform/user/dialog_control.h"
#include "platform/user/dialog_paint.h"

namespace platform::user {
namespace {

constexpr const char* kClass = "STATIC";

struct StaticState {
  HICON icon = 0;
};

StaticState* StateOf(HWND w) { return ControlStateOf<StaticState>(w, BuiltinClass::Static); }

// The low four bits hold one type number, so they are compared as a whole; flags such as
// SS_NOPREFIX lie above them.
int TypeOf(const Window& w) { return static_cast<int>(w.style & 0x0F); }

void Paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = FindWindow(hwnd);
  StaticState* s = StateOf(hwnd);
  if (dc && w && s) {
    const RECT r = ClientArea(hwnd);
    const COLORREF face = paint::Sys(COLOR_WINDOW);
    switch (TypeOf(*w)) {
      case SS_ICON:
        paint::Fill(dc, r, face);
        if (s->icon) DrawIcon(dc, 0, 0, s->icon);
        break;
      case SS_BLACKRECT:
        paint::Fill(dc, r, paint::Sys(COLOR_WINDOWFRAME));
        break;
      case SS_GRAYRECT:
        paint::Fill(dc, r, paint::Sys(COLOR_BTNSHADOW));
        break;
      case SS_WHITERECT:
        paint::Fill(dc, r, face);
        break;
      // Types without a case of their own are drawn as text too, left-aligned and wrapped unless
      // changed below.
      default: {
        paint::Fill(dc, r, face);
        UINT format = DT_LEFT | DT_WORDBREAK;
        if (TypeOf(*w) == SS_CENTER) format = DT_CENTER | DT_WORDBREAK;
        if (TypeOf(*w) == SS_RIGHT) format = DT_RIGHT | DT_WORDBREAK;
        if (TypeOf(*w) == SS_LEFTNOWORDWRAP || TypeOf(*w) == SS_SIMPLE)
          format = DT_LEFT | DT_SINGLELINE;
        if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
        const bool enabled = IsWindowEnabled(hwnd) != 0;
        // LabelPastTheEdge is asked for the two left-aligned types only; when it returns true, the
        // ordinary Label call is left out.
        if ((TypeOf(*w) != SS_LEFT && TypeOf(*w) != SS_LEFTNOWORDWRAP) ||
            !paint::LabelPastTheEdge(hwnd, w->text, r, enabled))
          paint::Label(dc, w->text, r, format, enabled, face);
        break;
      }
    }
  }
  // Reached even when nothing was drawn, so that each BeginPaint has its EndPaint.
  EndPaint(hwnd, &ps);
}

void FitIcon(HWND hwnd) {
  // The platform sizes an icon static to its icon, so a 0 x 0 one still shows it.
  const int cx = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
  const int cy = GetSystemMetrics(SM_CYICON) > 0 ? GetSystemMetrics(SM_CYICON) : 32;
  RECT r = ClientArea(hwnd);
  // A window that already has the size is left alone, which spares it a WM_SIZE and a repaint.
  if (r.right != cx || r.bottom != cy)
    SetWindowPos(hwnd, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  StaticState* s = StateOf(hwnd);
  if (!w || !s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      if (TypeOf(*w) == SS_ICON) {
        // The text of an icon static names an icon of the module.
        if (!w->text.empty()) s->icon = LoadIcon(w->instance, w->text.c_str());
        // The size comes from the system metrics and not from the icon, so this is done even when
        // no icon was loaded.
        FitIcon(hwnd);
      }
      break;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Answers that the background is done: Paint fills the whole client area itself for every
      // type.
      return 1;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // HitChild in window.cpp then tries the siblings behind, and the parent gets the point when
      // none takes it.
      return HTTRANSPARENT;
    case STM_SETICON: {
      const HICON old = s->icon;
      s->icon = static_cast<HICON>(wParam);
      if (TypeOf(*w) == SS_ICON) FitIcon(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      // The former icon is handed back and not destroyed here.
      return old;
    }
    case STM_GETICON:
      return s->icon;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      // The new text must be stored before the repaint. On an icon static it loads no other icon;
      // that happens in WM_CREATE alone.
      const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterStaticClass() {
  RegisterBuiltinClass(kClass, StaticProc, CS_PARENTDC, IDC_ARROW);
}

}  // namespace platform::user
