// The EDIT class, single line: a white field in a black frame, with a caret bar. The text lives
// in an EditBuffer only (it may be a password, which the buffer wipes wherever it has
// been); GetWindowText and the state dump read it through WM_GETTEXT (the dump masks
// ES_PASSWORD fields itself).
#include "platform/user/edit.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/kernel/secret.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_control.h"
#include "platform/user/dialog_paint.h"
#include "platform/user/edit_buffer.h"

namespace platform::user {
namespace {

// Implements a single-line edit control as one window procedure over an EditBuffer. EditProc finds
// the window and its EditState, lets Sync move any creation text into the buffer, then acts on the
// message. Keys and mouse change the buffer; AfterCaretMove then scrolls and invalidates, and
// Changed also marks the text modified and notifies the parent. Paint redraws the whole field from
// the buffer. Scrolling, hit testing and painting all measure with XOf, so their positions agree.
constexpr const char* kClass = "EDIT";
constexpr int kLeftMargin = 3;   // air between the frame and the text
constexpr int kRightMargin = 1;
constexpr int kMaskPitch = 7;    // masked characters sit a little closer than text

struct EditState {
  EditBuffer buffer;
  bool focused = false;
  bool selecting = false;  // mouse drag under capture
  bool modified = false;
  char mask = 0;           // password character, 0 for none
  // Set by EM_SETPASSWORDCHAR. From then on mask alone decides, so a mask of 0 shows plain text
  // even with ES_PASSWORD.
  bool maskSet = false;
  int scroll = 0;          // pixels scrolled off at the left (ES_AUTOHSCROLL)
};

EditState* StateOf(HWND w) { return ControlStateOf<EditState>(w, BuiltinClass::Edit); }

char MaskOf(const Window& w, const EditState& s) {
  if (s.maskSet) return s.mask;
  return (w.style & ES_PASSWORD) ? '*' : 0;
}

// The text given at creation (the window's title) moves into the buffer once; the
// window record keeps no copy of it.
void Sync(Window& w, EditState& s) {
  // Sync runs for each message, and this test keeps later calls from replacing what was typed
  // since.
  if (w.text.empty()) return;
  s.buffer.SetText(w.text);
  // Must follow SetText, which still reads the title.
  kernel::WipeString(w.text);
  s.scroll = 0;
}

// Pixel offset of a byte offset from the start of the shown text.
int XOf(HDC dc, const Window& w, const EditState& s, std::size_t offset) {
  const char mask = MaskOf(w, s);
  // Masked text has a fixed pitch and needs no measuring: a display offset of 3 lies at 21 pixels.
  if (mask) return static_cast<int>(s.buffer.DisplayOffset(offset, mask)) * kMaskPitch;
  return paint::TextWidth(dc, s.buffer.text().substr(0, offset));
}

int TextPixels(HDC dc, const Window& w, const EditState& s) {
  return XOf(dc, w, s, s.buffer.text().size());
}

int VisibleWidth(HWND hwnd) {
  const RECT r = ClientArea(hwnd);
  return std::max(0, r.right - kLeftMargin - kRightMargin);
}

void ScrollToCaret(HWND hwnd, HDC dc, const Window& w, EditState& s) {
  if (!(w.style & ES_AUTOHSCROLL)) {
    s.scroll = 0;
    return;
  }
  const int caret = XOf(dc, w, s, s.buffer.caret());
  const int visible = VisibleWidth(hwnd);
  // The -1 leaves room for the one-pixel caret bar. Scrolling goes a quarter field further than
  // needed, so that typing does not scroll at each character: with visible = 96, caret = 120 and
  // scroll = 0, scroll becomes 48 and the caret shows at 72.
  if (caret - s.scroll > visible - 1) s.scroll = caret - visible + visible / 4;
  // The same quarter on the way back: with visible = 96, a caret at 40 under a scroll of 48 gives
  // 16.
  if (caret < s.scroll) s.scroll = std::max(0, caret - visible / 4);
  if (s.scroll < 0) s.scroll = 0;
}

// No erase is requested, because Paint fills the whole client area itself.
void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void AfterCaretMove(HWND hwnd, Window& w, EditState& s) {
  HDC dc = GetDC(hwnd);
  ScrollToCaret(hwnd, dc, w, s);
  if (dc) ReleaseDC(hwnd, dc);
  Redraw(hwnd);
}

// The text changed: mirror it, repaint, tell the parent (EN_UPDATE before EN_CHANGE).
void Changed(HWND hwnd, Window& w, EditState& s) {
  s.modified = true;
  AfterCaretMove(hwnd, w, s);
  // Notifications come last, when the state is complete. The parent's handler may destroy the
  // window, so callers return right after Changed without touching w or s again.
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
}

// Without ES_AUTOHSCROLL the platform takes no text that would run past the field.
bool Fits(HWND hwnd, const Window& w, const EditState& s) {
  // Measures the buffer as already edited. Callers copy it before the edit and put the copy back
  // when this returns false.
  if (w.style & ES_AUTOHSCROLL) return true;
  HDC dc = GetDC(hwnd);
  const int width = TextPixels(dc, w, s);
  if (dc) ReleaseDC(hwnd, dc);
  return width <= VisibleWidth(hwnd);
}

std::size_t OffsetAt(HWND hwnd, const Window& w, const EditState& s, int x) {
  HDC dc = GetDC(hwnd);
  // Undoes the shift that Paint applies, giving a position from the start of the text.
  const int target = x - kLeftMargin + s.scroll;
  std::size_t best = 0;
  int bestDistance = 1 << 30;
  const std::size_t size = s.buffer.text().size();
  // Tries the character boundaries and keeps the nearest. With boundaries at 0, 8 and 16, a target
  // of 11 picks 8; a tie keeps the earlier one. The exit test follows the measuring, so the end of
  // the text is a candidate too.
  for (std::size_t i = 0;; i = s.buffer.NextBoundary(i)) {
    const int d = std::abs(XOf(dc, w, s, i) - target);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
    if (i >= size) break;
  }
  if (dc) ReleaseDC(hwnd, dc);
  return best;
}

// x0 is where the whole text starts, not this run, so the runs before, inside and after a
// selection join up.
void DrawRun(HDC dc, const Window& w, const EditState& s, std::size_t from, std::size_t to,
             int x0, int y) {
  const char mask = MaskOf(w, s);
  if (from >= to) return;
  if (mask) {
    const std::size_t first = s.buffer.DisplayOffset(from, mask);
    const std::size_t last = s.buffer.DisplayOffset(to, mask);
    for (std::size_t i = first; i < last; ++i)
      TextOut(dc, x0 + static_cast<int>(i) * kMaskPitch, y, &mask, 1);
    return;
  }
  const std::string_view t = s.buffer.text();
  TextOut(dc, x0 + XOf(dc, w, s, from), y, t.data() + from, static_cast<int>(to - from));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = FindWindow(hwnd);
  EditState* s = StateOf(hwnd);
  if (dc && w && s) {
    Sync(*w, *s);
    const RECT r = ClientArea(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != 0;
    // A white field; its one-pixel black frame is the window's border.
    paint::Fill(dc, r, paint::Sys(COLOR_WINDOW));
    const int y = (r.bottom - paint::kTextHeight) / 2;
    const int x0 = kLeftMargin - s->scroll;
    SaveDC(dc);
    // Starts at column 1, so scrolled text stays clear of the leftmost pixel column.
    IntersectClipRect(dc, 1, 0, r.right, r.bottom);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? paint::Sys(COLOR_WINDOWTEXT) : paint::Sys(COLOR_GRAYTEXT));
    const std::size_t size = s->buffer.text().size();
    const bool showSel = s->focused && s->buffer.hasSelection();
    // Without a shown selection both ends equal size: the first run draws all the text and the
    // last one is empty.
    const std::size_t a = showSel ? s->buffer.selStart() : size;
    const std::size_t b = showSel ? s->buffer.selEnd() : size;
    DrawRun(dc, *w, *s, 0, a, x0, y);
    if (showSel) {
      const int sx = x0 + XOf(dc, *w, *s, a);
      const int ex = x0 + XOf(dc, *w, *s, b);
      paint::Fill(dc,
                  RECT{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(y),
                       static_cast<std::int16_t>(ex),
                       static_cast<std::int16_t>(y + paint::kTextHeight)},
                  paint::Sys(COLOR_HIGHLIGHT));
      SetTextColor(dc, paint::Sys(COLOR_HIGHLIGHTTEXT));
      DrawRun(dc, *w, *s, a, b, x0, y);
      SetTextColor(dc, paint::Sys(COLOR_WINDOWTEXT));
    }
    DrawRun(dc, *w, *s, b, size, x0, y);
    // The caret is painted as part of the field, so moving it takes a repaint, which
    // AfterCaretMove requests.
    if (s->focused) {
      const int cx = x0 + XOf(dc, *w, *s, s->buffer.caret());
      paint::Fill(dc,
                  RECT{static_cast<std::int16_t>(cx), static_cast<std::int16_t>(y),
                       static_cast<std::int16_t>(cx + 1),
                       static_cast<std::int16_t>(y + paint::kTextHeight)},
                  paint::Sys(COLOR_WINDOWTEXT));
    }
    RestoreDC(dc, -1);
  }
  EndPaint(hwnd, &ps);
}

void TypeByte(HWND hwnd, Window& w, EditState& s, unsigned char byte) {
  if (w.style & ES_READONLY) return;
  // Typing may replace a selection, so the whole buffer is copied, not just the text.
  const EditBuffer before = s.buffer;
  switch (s.buffer.Char(byte)) {
    case EditBuffer::Typed::Inserted:
      if (!Fits(hwnd, w, s)) {
        s.buffer = before;
        MessageBeep(0);
        return;
      }
      Changed(hwnd, w, s);
      return;
    // A refused byte beeps and sends EN_MAXTEXT; text too wide for the field, above, only beeps.
    case EditBuffer::Typed::Refused:
      MessageBeep(0);
      Notify(hwnd, EN_MAXTEXT);
      return;
    case EditBuffer::Typed::Pending:
    case EditBuffer::Typed::Ignored:
      return;
  }
}

void KeyDown(HWND hwnd, Window& w, EditState& s, WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_BACK:
      // When the buffer reports no change, there is neither a repaint nor a notification.
      if (!(w.style & ES_READONLY) && s.buffer.Backspace()) Changed(hwnd, w, s);
      return;
    case VK_DELETE:
      if (!(w.style & ES_READONLY) && s.buffer.Delete()) Changed(hwnd, w, s);
      return;
    case VK_LEFT:
      s.buffer.Left(shift);
      break;
    case VK_RIGHT:
      s.buffer.Right(shift);
      break;
    case VK_HOME:
      s.buffer.Home(shift);
      break;
    case VK_END:
      s.buffer.End(shift);
      break;
    default:
      return;
  }
  // Only the caret keys arrive here. They work in a read-only field too, and the parent hears
  // nothing of them.
  AfterCaretMove(hwnd, w, s);
}

// The caller's text itself: a copy of it would outlive the call unwiped.
std::string_view TextFrom(LPARAM lParam) {
  const char* p = static_cast<const char*>(LParamToPtr(lParam));
  return p ? std::string_view(p) : std::string_view();
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  EditState* s = StateOf(hwnd);
  if (!w || !s) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Done before the switch, so that even a first WM_GETTEXT finds the creation text in the buffer.
  Sync(*w, *s);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      // Keeps letters and arrow keys from the dialog's navigation. Tab is not claimed, so it still
      // moves the focus.
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      NoteControlFocus(hwnd);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Losing the focus ends a drag; otherwise later mouse moves would go on extending the
      // selection.
      if (s->selecting) {
        s->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      Redraw(hwnd);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      TypeByte(hwnd, *w, *s, static_cast<unsigned char>(wParam & 0xFF));
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, *w, *s, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs handlers that may destroy this window, so both pointers are fetched again.
      w = FindWindow(hwnd);
      s = StateOf(hwnd);
      if (!w || !s) return 0;
      const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
      s->buffer.PlaceCaret(OffsetAt(hwnd, *w, *s, x), (wParam & MK_SHIFT) != 0);
      s->selecting = true;
      SetCapture(hwnd);
      AfterCaretMove(hwnd, *w, *s);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->selecting) {
        // Under capture the mouse may be left of the field, so the word is read as signed: 0xFFFB
        // is -5.
        const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        s->buffer.PlaceCaret(OffsetAt(hwnd, *w, *s, x), true);
        AfterCaretMove(hwnd, *w, *s);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (s->selecting) {
        s->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_SETTEXT:
      s->buffer.SetText(TextFrom(lParam));
      s->scroll = 0;
      // Text set by a program does not count as an edit, yet the parent still gets both
      // notifications.
      s->modified = false;
      Redraw(hwnd);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT: {
      char* out = static_cast<char*>(LParamToPtr(lParam));
      if (!out || wParam == 0) return 0;
      const std::string_view t = s->buffer.text();
      // wParam counts the terminator: with 5 and an 8-byte text, 4 bytes are copied, out[4] gets
      // the zero and 4 is returned. The test for 0 above keeps the subtraction from wrapping.
      const std::size_t n = std::min<std::size_t>(t.size(), wParam - 1u);
      t.copy(out, n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
    case EM_LINELENGTH:
      return static_cast<LRESULT>(s->buffer.text().size());
    case EM_GETSEL:
      return MAKELONG(static_cast<WORD>(s->buffer.selStart()),
                      static_cast<WORD>(s->buffer.selEnd()));
    case EM_SETSEL: {
      // Low word the start, high word the end; values past the text mean its end.
      const WORD start = LOWORD(static_cast<DWORD>(lParam));
      const WORD end = HIWORD(static_cast<DWORD>(lParam));
      const auto clamp = [&](WORD v) {
        // Words from 0x8000 up become -1, so 0xFFFF arrives as -1; smaller ones pass unchanged.
        return v >= 0x8000 ? -1L : static_cast<long>(v);
      };
      s->buffer.SetSelection(clamp(start), clamp(end));
      AfterCaretMove(hwnd, *w, *s);
      return 0;
    }
    case EM_REPLACESEL: {
      // Two checks can refuse the text: the buffer's own, and the width, which restores this copy.
      // ES_READONLY is not tested here; it stops only keyboard edits.
      const EditBuffer before = s->buffer;
      const std::string_view text = TextFrom(lParam);
      if (!s->buffer.ReplaceSelection(text)) {
        MessageBeep(0);
        return 0;
      }
      if (!Fits(hwnd, *w, *s)) {
        s->buffer = before;
        MessageBeep(0);
        return 0;
      }
      Changed(hwnd, *w, *s);
      return 0;
    }
    case EM_LIMITTEXT:
      s->buffer.SetLimit(wParam);
      return 0;
    case EM_GETMODIFY:
      return s->modified ? 1 : 0;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETPASSWORDCHAR:
      s->mask = static_cast<char>(wParam & 0xFF);
      s->maskSet = true;
      Redraw(hwnd);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Registration creates no state: StateOf makes a control's EditState when its first message
// reaches EditProc.
void RegisterEditClass() {
  RegisterBuiltinClass(kClass, EditProc, CS_PARENTDC, IDC_IBEAM);
}

}  // namespace platform::user
