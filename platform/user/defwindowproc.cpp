// The default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/user/menu.h"
#include "platform/user/nonclient.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"
#include "platform/user/message_names.h"

namespace {

using platform::user::FindWindow;
using platform::user::Window;

// Gives each message that a window leaves unhandled its standard effect: closing, system menu
// keys, frame painting, hit testing, cursor choice and text storage. The frame's look depends on
// ncActive and the text in the Window record, so both are stored before the frame is repainted.
// User commands travel as a chain of sent messages, from key or click to WM_SYSCOMMAND to WM_CLOSE
// to DestroyWindow, and the window's own procedure can step in at each link. The exported function
// only adds tracing around the message switch.
LRESULT HitTest(const Window& w, POINT pt) {
  if (!PtInRect(&w.rect, pt)) return HTNOWHERE;
  RECT client = platform::user::ClientRectOnScreen(w);
  if (PtInRect(&client, pt)) return HTCLIENT;
  // WS_CAPTION consists of two bits, so the whole mask is compared; a window with only WS_BORDER
  // would pass a plain non-zero test.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    RECT box = platform::user::SystemBoxRect(w.handle);
    // Tested before the caption, whose strip would otherwise claim the system box too.
    if (!IsRectEmpty(&box) && PtInRect(&box, pt)) return HTSYSMENU;
    RECT caption{static_cast<std::int16_t>(w.rect.left + w.insets.left), w.rect.top,
                 static_cast<std::int16_t>(w.rect.right - w.insets.right), client.top};
    if (PtInRect(&caption, pt)) return HTCAPTION;
  }
  return HTBORDER;
}

// Repaints the frame at once, unless the window is not on the screen or has no frame to show.
void RepaintFrame(HWND window) {
  Window* w = FindWindow(window);
  if (w == nullptr || !platform::user::IsShownOnScreen(window)) return;
  if (w->insets.top == 0 && w->insets.left == 0) return;
  // A frame already due to be painted (a window just shown: it is activated before it
  // paints, as on the platform, where it is not on the screen yet at that moment) is
  // painted then, in the state it has then.
  if (w->ncPaintNeeded && !w->paintHandedOut) return;
  platform::user::PaintNonClient(window);
}

}  // namespace

static LRESULT DefWindowProcUntraced(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_NCCREATE: return TRUE;
    // The record w may be gone after this call, so nothing may use it before the return.
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 counts as 0xF060, which is SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU: platform::user::TrackSystemMenu(window); return 0;
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Alt+F4 asks the top-level window to close, while its Close item allows it.
      if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29))) {
        // The key goes to the focused window, often a child control, while the system menu belongs
        // to the top-level one.
        HWND top = platform::user::TopLevelOf(window);
        if (platform::user::IsSystemMenuItemEnabled(top, SC_CLOSE))
          SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wParam == ' ' && (static_cast<DWORD>(lParam) & (1u << 29)))
        SendMessage(platform::user::TopLevelOf(window), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_NCACTIVATE:
      w->ncActive = wParam != 0;
      RepaintFrame(window);
      // TRUE agrees to the change of activation; a window's own procedure can answer 0 to refuse.
      return TRUE;
    case WM_NCPAINT: platform::user::PaintNonClient(window); return 0;
    case WM_ERASEBKGND: {
      // The answer 0 says that the background was not erased, because there is no class brush or
      // no device context.
      if (w->classBrush == 0 || wParam == 0) return 0;
      RECT r{};
      GetClientRect(window, &r);
      FillRect(static_cast<HDC>(wParam), &r, w->classBrush);
      return 1;
    }
    case WM_SETCURSOR: {
      // A child asks its parent first; the class cursor is used in the client area.
      if (w->parent != 0 && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The low word is read as signed because some hit-test codes, such as HTTRANSPARENT, are
      // negative.
      if (static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))) == HTCLIENT &&
          w->classCursor != 0) {
        SetCursor(w->classCursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCHITTEST: {
      POINT pt{static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))),
               static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
      return HitTest(*w, pt);
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTSYSMENU) SendMessage(window, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double click on the system box closes, as the platform does.
      if (wParam == HTSYSMENU && platform::user::IsSystemMenuItemEnabled(window, SC_CLOSE))
        SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_PAINT: {
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
      PAINTSTRUCT ps{};
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_GETTEXT: {
      char* buffer = static_cast<char*>(LParamToPtr(lParam));
      if (buffer == nullptr || wParam == 0) return 0;
      // One byte is kept for the terminator: with "Cancel" and a size of 5, four characters are
      // copied and 4 is returned.
      std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1u);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETTEXT: {
      const char* text = static_cast<const char*>(LParamToPtr(lParam));
      // A null pointer clears the text instead of being read.
      w->text = text ? text : "";
      RepaintFrame(window);
      return TRUE;
    }
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    default: return 0;
  }
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DOZAR_TRACE(t, "DefWindowProc", window, platform::user::MessageArg(window, message), wParam,
              lParam);
  // The switch has many return points; wrapping it here passes each result through the trace once.
  return t(DefWindowProcUntraced(window, message, wParam, lParam));
}
