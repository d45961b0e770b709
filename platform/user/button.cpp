// The BUTTON class. Painted like the platform's: grey 3-D push buttons with a black
// border (two pixels on the default one), square check boxes with an X, round radio
// buttons, group boxes with their caption on the frame.
#include "platform/user/button.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_control.h"
#include "platform/user/dialog_paint.h"

namespace platform::user {
namespace {

// Draws push buttons, check boxes, radio buttons and group boxes and turns mouse and Space input
// on them into clicks. One window procedure serves all four kinds and picks the behaviour from the
// low four bits of the window style. Input handlers only change the shared ButtonState record and
// invalidate the window; the picture is built later, in WM_PAINT, from that record and the style.
// A completed press ends in ClickButton, which changes the check state through BM_SETCHECK
// messages and then notifies the parent. Handlers that call out to other windows must assume the
// button may be gone afterwards.
constexpr const char* kClass = "BUTTON";

// The record kept per button window. The check field is 0 or 1, and 2 only for the three-state
// types; BM_SETCHECK is where that range is enforced.
struct ButtonState {
  UINT check = 0;
  bool pushed = false;   // drawn pressed
  bool focused = false;
  // While this is set the mouse decides pushed: moving off the button lifts it, moving back
  // presses it again. A release of Space is ignored during that time.
  bool tracking = false;  // mouse pressed on it, capture held
};

// Null when the window is gone or is not a BUTTON, so callers test the result before use.
ButtonState* StateOf(HWND w) { return ControlStateOf<ButtonState>(w, BuiltinClass::Button); }

int TypeOf(const Window& w) { return static_cast<int>(w.style & 0x0F); }

bool IsCheckType(int t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(int t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Only invalidates, without erasing; several state changes in a row can end in a single WM_PAINT.
void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Computes where Label puts one line of text in the area and widens that by two pixels at the
// sides and one above and below. The width is measured on the visible form of the text, as
// PaintGroup does too.
RECT TextFocusRect(HDC dc, const std::string& text, const RECT& area, bool centred) {
  const int width = paint::TextWidth(dc, paint::Visible(text));
  const int top = area.top + (area.bottom - area.top - paint::kTextHeight) / 2;
  const int left = centred ? area.left + (area.right - area.left - width) / 2 : area.left;
  return RECT{static_cast<std::int16_t>(left - 2), static_cast<std::int16_t>(top - 1),
              static_cast<std::int16_t>(left + width + 2),
              static_cast<std::int16_t>(top + paint::kTextHeight + 1)};
}

// Works from the outside in: corners, border, face, bevel, text. The later steps rely on the inner
// rectangle that the border leaves over.
void PaintPush(HDC dc, const Window& w, const ButtonState& s, const RECT& r) {
  using namespace paint;
  const COLORREF black = Sys(COLOR_WINDOWFRAME);
  const COLORREF face = Sys(COLOR_BTNFACE);
  const COLORREF shadow = Sys(COLOR_BTNSHADOW);
  const COLORREF light = Sys(COLOR_BTNHIGHLIGHT);
  const bool isDefault = TypeOf(w) == BS_DEFPUSHBUTTON;
  const int wdt = r.right, hgt = r.bottom;
  // Below four pixels there is no room for a border on both sides and a face between them.
  if (wdt < 4 || hgt < 4) return;
  // The corners stay the dialog's face: the platform's buttons have cut corners.
  // (Only they: the border and the face cover every other pixel.)
  const auto corner = [](int x, int y) {
    return RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + 1),
                static_cast<std::int16_t>(y + 1)};
  };
  const RECT corners[] = {corner(0, 0), corner(wdt - 1, 0), corner(0, hgt - 1), corner(wdt - 1, hgt - 1)};
  gdi::FillSolidRects(dc, corners, 4, Sys(COLOR_WINDOW));
  HLine(dc, 1, wdt - 1, 0, black);
  HLine(dc, 1, wdt - 1, hgt - 1, black);
  VLine(dc, 0, 1, hgt - 1, black);
  VLine(dc, wdt - 1, 1, hgt - 1, black);
  // The right and bottom edges of a RECT are exclusive, so in a 60 x 20 button this is 1, 1, 59,
  // 19: all but the one-pixel border.
  RECT inner{1, 1, static_cast<std::int16_t>(wdt - 1), static_cast<std::int16_t>(hgt - 1)};
  if (isDefault) {
    Frame(dc, inner, black);
    // Steps inside the second black frame, so that the face and bevel do not paint over it.
    InflateRect(&inner, -1, -1);
  }
  Fill(dc, inner, face);
  RECT text = inner;
  if (s.pushed) {
    HLine(dc, inner.left, inner.right, inner.top, shadow);
    VLine(dc, inner.left, inner.top, inner.bottom, shadow);
    // The label moves two pixels right and down with the press; the focus mark below is computed
    // from the same moved rectangle and follows it.
    OffsetRect(&text, 2, 2);
  } else {
    Edge(dc, inner, light, shadow, 2);
  }
  Label(dc, w.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, w.enabled, face);
  if (s.focused) FocusMark(dc, TextFocusRect(dc, w.text, text, true));
}

// Draws both check boxes and radio buttons, since they differ only in the 13 x 13 cell at the
// left. The whole client area is filled first because WM_ERASEBKGND leaves the erasing to
// painting.
void PaintCheck(HDC dc, const Window& w, const ButtonState& s, const RECT& r, bool radio) {
  using namespace paint;
  const COLORREF black = Sys(COLOR_WINDOWFRAME);
  const COLORREF white = Sys(COLOR_WINDOW);
  Fill(dc, r, white);
  constexpr int box = 13;
  const int top = (r.bottom - box) / 2;
  // A press greys the inside of the cell and leaves the check mark as it is; the mark changes only
  // when the click completes.
  const COLORREF inside = s.pushed ? Sys(COLOR_BTNFACE) : white;
  if (radio) {
    // A circle of radius 6 around (6, 6) in the 13 x 13 cell: in each row the pixels
    // within a squared distance of 40 of the centre, black beyond 26 (the ring) and,
    // when checked, within 6 (the dot); the rest inside.
    auto half = [](int dy, int most) {  // the largest |dx| with dx² + dy² <= most, or -1
      // Starting at -1 lets a row with no pixel at all be told from a row with just the centre
      // pixel, which gives 0.
      int dx = -1;
      while ((dx + 1) * (dx + 1) + dy * dy <= most) ++dx;
      return dx;
    };
    // Each row's ring, inside and dot as pieces side by side, all of a colour in one call.
    RECT ink[3 * box], rest[2 * box];
    int inks = 0, rests = 0;
    const auto piece = [&](RECT* to, int& n, int from, int past, int y) {
      // An empty piece is dropped here, so the counts passed to FillSolidRects cover only real
      // rectangles.
      if (from < past)
        to[n++] = RECT{static_cast<std::int16_t>(from), static_cast<std::int16_t>(top + y), static_cast<std::int16_t>(past),
                       static_cast<std::int16_t>(top + y + 1)};
    };
    for (int y = 0; y < box; ++y) {
      const int dy = y - 6;
      // In the middle row dy is 0, which gives outer 6, inner 5 and, when checked, dot 2. The row
      // then reads: ring at x 0, inside 1 to 3, dot 4 to 8, inside 9 to 11, ring at 12.
      const int outer = half(dy, 40), inner = half(dy, 26), dot = s.check ? half(dy, 6) : -1;
      if (outer < 0) continue;
      // The top and bottom rows are ring only: with dy at -6, outer is 2 and inner is -1, so x 4
      // to 8 is black.
      if (inner < 0) {
        piece(ink, inks, 6 - outer, 7 + outer, y);
        continue;
      }
      piece(ink, inks, 6 - outer, 6 - inner, y);
      piece(ink, inks, 7 + inner, 7 + outer, y);
      // Without a dot in this row the inside is one unbroken piece.
      if (dot < 0) {
        piece(rest, rests, 6 - inner, 7 + inner, y);
        continue;
      }
      piece(rest, rests, 6 - inner, 6 - dot, y);
      piece(rest, rests, 7 + dot, 7 + inner, y);
      piece(ink, inks, 6 - dot, 7 + dot, y);
    }
    gdi::FillSolidRects(dc, ink, inks, black);
    gdi::FillSolidRects(dc, rest, rests, inside);
  } else {
    const RECT cell{0, static_cast<std::int16_t>(top), box, static_cast<std::int16_t>(top + box)};
    Fill(dc, cell, inside);
    Frame(dc, cell, black);
    // A check of 1 draws the X and 2 draws a grey square three pixels in from the cell's edge; 0
    // leaves the cell empty.
    if (s.check == 1) {
      // Two strokes two pixels wide, crossing.
      for (int i = 2; i < box - 2; ++i) {
        // In row 2 the strokes cover x 2 to 3 and 9 to 10, in row 5 they cover 5 to 6 and 6 to 7,
        // where they meet.
        HLine(dc, i, i + 2, top + i, black);
        HLine(dc, box - 2 - i, box - i, top + i, black);
      }
    } else if (s.check == 2) {
      Fill(dc, RECT{3, static_cast<std::int16_t>(top + 3), box - 3, static_cast<std::int16_t>(top + box - 3)},
           Sys(COLOR_BTNSHADOW));
    }
  }
  RECT text{box + 5, 0, r.right, r.bottom};
  // The focus mark encloses the label as drawn, also where it runs past the edge.
  const RECT mark = TextFocusRect(dc, w.text, text, false);
  // When this call reports that it handled the label, neither the text nor the focus mark is drawn
  // here, so they are not drawn twice.
  if (!LabelPastTheEdge(w.handle, w.text, text, w.enabled, &mark, s.focused)) {
    Label(dc, w.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, w.enabled, white);
    if (s.focused) FocusMark(dc, mark);
  }
}

// Draws only lines and the caption. The top line runs through the middle of the caption's height,
// so the frame begins lower than the window does.
void PaintGroup(HDC dc, const Window& w, const RECT& r) {
  using namespace paint;
  const COLORREF black = Sys(COLOR_WINDOWFRAME);
  // The interior is left alone: the controls inside the box are drawn there.
  const int mid = kTextHeight / 2;
  const std::string visible = Visible(w.text);
  // The four extra pixels give two of clearance on each side. For a caption 40 pixels wide this is
  // 44, so the line breaks from x 6 to 50 while the text covers 8 to 48.
  const int textWidth = visible.empty() ? 0 : TextWidth(dc, visible) + 4;
  const int textLeft = 8;
  if (textWidth) {
    HLine(dc, 0, textLeft - 2, mid, black);
    HLine(dc, textLeft - 2 + textWidth, r.right, mid, black);
  } else {
    HLine(dc, 0, r.right, mid, black);
  }
  HLine(dc, 0, r.right, r.bottom - 1, black);
  VLine(dc, 0, mid, r.bottom, black);
  VLine(dc, r.right - 1, mid, r.bottom, black);
  if (textWidth) {
    const RECT back{static_cast<std::int16_t>(textLeft - 2), 0,
                    static_cast<std::int16_t>(textLeft - 2 + textWidth), kTextHeight};
    // The strip behind the caption is cleared first, since nothing else erases an old caption
    // before a new one is drawn.
    Fill(dc, back, Sys(COLOR_WINDOW));
    RECT text{textLeft, 0, r.right, kTextHeight};
    Label(dc, w.text, text, DT_LEFT | DT_TOP | DT_SINGLELINE, w.enabled, Sys(COLOR_WINDOW));
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  // BeginPaint and EndPaint stay paired even when nothing can be drawn. The window and its state
  // are looked up after BeginPaint, so they are current when the drawing uses them.
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = FindWindow(hwnd);
  ButtonState* s = StateOf(hwnd);
  if (dc && w && s) {
    const RECT r = ClientArea(hwnd);
    const int t = TypeOf(*w);
    if (t == BS_GROUPBOX)
      PaintGroup(dc, *w, r);
    else if (IsCheckType(t))
      PaintCheck(dc, *w, *s, r, false);
    else if (IsRadioType(t))
      PaintCheck(dc, *w, *s, r, true);
    else
      PaintPush(dc, *w, *s, r);
  }
  EndPaint(hwnd, &ps);
}

// Tells the dialog code what kind of control this is. The default and plain push buttons answer
// differently, so the answer changes when BM_SETSTYLE turns one into the other.
UINT DlgCode(const Window& w) {
  const int t = TypeOf(w);
  if (t == BS_GROUPBOX) return DLGC_STATIC;
  if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  // Mouse moves arrive in numbers while the button is held; without this test each would cause a
  // repaint.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  Redraw(hwnd);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  ButtonState* s = StateOf(hwnd);
  if (!w || !s) return DefWindowProc(hwnd, msg, wParam, lParam);
  const int type = TypeOf(*w);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting covers what it needs; a group box keeps its interior
    case WM_GETDLGCODE:
      return DlgCode(*w);
    case WM_NCHITTEST:
      // Clicks on a group box go to the controls inside it.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      // Lets the parent dialog remember this control and move the heavy border. That may send
      // BM_SETSTYLE back to this same button, so it comes after the button's own state is set.
      NoteControlFocus(hwnd);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->tracking) {
        // Cleared before the capture is released, so a message handled during the release finds
        // the press already over. Losing the focus abandons a press without a click.
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      s->pushed = false;
      Redraw(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other windows' handlers, which may destroy this button, so the state is
      // fetched again before it is written.
      s = StateOf(hwnd);
      if (!s) return 0;
      s->tracking = true;
      SetCapture(hwnd);
      SetPushed(hwnd, *s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        // The coordinates are signed: with the capture held the pointer can be left of or above
        // the button, where 0xFFFD means -3 and not 65533.
        const POINT p{static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                      static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        const RECT r = ClientArea(hwnd);
        SetPushed(hwnd, *s, PtInRect(&r, p) != 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        // Still pushed means the last move left the pointer inside; a release outside gives no
        // click.
        if (s->pushed) {
          SetPushed(hwnd, *s, false);
          // The last step, because the parent's answer to the click may destroy the button and
          // with it the state.
          ClickButton(hwnd);
        }
      }
      return 0;
    case WM_CANCELMODE:
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        SetPushed(hwnd, *s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        if (!(lParam & 0x40000000)) SetPushed(hwnd, *s, true);  // not an auto-repeat
        return 0;
      }
      break;
    case WM_KEYUP:
      // Losing the focus clears pushed, so a Space pressed here but released after the focus went
      // away and came back does not click.
      if (wParam == VK_SPACE && s->pushed && !s->tracking) {
        SetPushed(hwnd, *s, false);
        ClickButton(hwnd);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == ' ') return 0;
      break;
    case BM_GETCHECK:
      return (IsCheckType(type) || IsRadioType(type)) ? s->check : 0;
    case BM_SETCHECK:
      if (IsCheckType(type) || IsRadioType(type)) {
        UINT v = wParam;
        // Other values are brought into range rather than refused: 5 becomes 1, and 2 becomes 1
        // unless the button has three states.
        if (v > 2) v = 1;
        if (v == 2 && type != BS_3STATE && type != BS_AUTO3STATE) v = 1;
        if (IsRadioType(type) && v) v = 1;
        if (s->check != v) {
          s->check = v;
          Redraw(hwnd);
        }
      }
      return 0;
    case BM_GETSTATE:
      // The check value takes the low two bits, so a checked button with the focus and not pressed
      // answers 1 + 8 = 9.
      return s->check | (s->pushed ? 0x0004 : 0) | (s->focused ? 0x0008 : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, *s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // Only the low byte is replaced, so WS_ bits such as WS_GROUP and WS_VISIBLE survive a
      // change of button type.
      const DWORD style = (w->style & ~DWORD{0xFF}) | (wParam & 0xFF);
      if (style != w->style) {
        w->style = style;
        if (LOWORD(static_cast<DWORD>(lParam))) Redraw(hwnd);
      }
      return 0;
    }
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text that painting reads but repaints only the frame, so
      // the client area is invalidated here.
      const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int ButtonType(HWND window) {
  Window* w = FindWindow(window);
  if (!w || w->builtin != BuiltinClass::Button) return -1;
  return TypeOf(*w);
}

// The non-automatic types keep their check and only notify; changing it is then up to the parent.
void ClickButton(HWND button) {
  Window* w = FindWindow(button);
  ButtonState* s = StateOf(button);
  if (!w || !s) return;
  const int type = TypeOf(*w);
  if (type == BS_GROUPBOX) return;
  if (type == BS_AUTOCHECKBOX) {
    SendMessage(button, BM_SETCHECK, s->check ? 0 : 1, 0);
  } else if (type == BS_AUTO3STATE) {
    // Cycles 0, 1, 2 and back to 0.
    SendMessage(button, BM_SETCHECK, static_cast<WPARAM>((s->check + 1) % 3), 0);
  } else if (type == BS_AUTORADIOBUTTON) {
    // Checking one automatic radio button clears the others of its group.
    for (HWND other : ControlGroup(button))
      if (other != button && ButtonType(other) == BS_AUTORADIOBUTTON)
        SendMessage(other, BM_SETCHECK, 0, 0);
    // Set after the others are cleared, so this loop never shows two buttons of the group checked
    // at once.
    SendMessage(button, BM_SETCHECK, 1, 0);
  }
  // Sent after the check has changed, so a parent that asks with BM_GETCHECK in its handler sees
  // the new value.
  Notify(button, BN_CLICKED);
}

void RegisterButtonClass() {
  RegisterBuiltinClass(kClass, ButtonProc, CS_PARENTDC, IDC_ARROW);
}

}  // namespace platform::user
