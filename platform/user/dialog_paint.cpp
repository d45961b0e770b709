// Drawing pieces of the dialog look, in plain colours: a control's paint makes no
// object.
#include "platform/user/dialog_paint.h"

#include <algorithm>
#include <initializer_list>

#include "platform/gdi/gdi.h"

namespace platform::user::paint {

// Draws the pieces of dialog controls straight onto a device context. Lines, frames and edges are
// thin filled rectangles, and labels go to DrawText with their shortcut marks still in the text.
// Visible and Shortcuts read the same mark bytes, the first to get the drawn text for measuring,
// the second to get the keys. LabelPastTheEdge combines fill, label and focus mark on the parent's
// device context.
COLORREF Sys(int index) { return static_cast<COLORREF>(GetSysColor(index)); }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // Empty and inverted rectangles end here, so callers may pass computed ones, such as a line
  // whose ends meet.
  if (r.right <= r.left || r.bottom <= r.top) return;
  gdi::FillSolid(dc, r, colour);
}

namespace {
RECT Line(int l, int t, int r, int b) {
  return RECT{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
              static_cast<std::int16_t>(b)};
}

// The non-empty ones of a few lines in one colour, in order, through one DC resolution.
void Lines(HDC dc, std::initializer_list<RECT> lines, COLORREF colour) {
  // Room for the four sides that Frame passes; a fifth non-empty line would be dropped by the n <
  // 4 test.
  RECT kept[4];
  int n = 0;
  for (const RECT& r : lines)
    if (r.right > r.left && r.bottom > r.top && n < 4) kept[n++] = r;
  if (n) gdi::FillSolidRects(dc, kept, n, colour);
}
}  // namespace

void HLine(HDC dc, int x0, int x1, int y, COLORREF colour) { Fill(dc, Line(x0, y, x1, y + 1), colour); }

void VLine(HDC dc, int x, int y0, int y1, COLORREF colour) { Fill(dc, Line(x, y0, x + 1, y1), colour); }

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  Lines(dc,
        {Line(r.left, r.top, r.right, r.top + 1), Line(r.left, r.bottom - 1, r.right, r.bottom),
         Line(r.left, r.top, r.left + 1, r.bottom), Line(r.right - 1, r.top, r.right, r.bottom)},
        colour);
}

// Each pass draws a ring one pixel further in. The bottomRight colour comes second and so takes
// the top-right and bottom-left corners. For a 10 by 10 rectangle at the origin, i = 1 covers
// columns 1 to 8 on rows 1 and 8.
void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, int width) {
  for (int i = 0; i < width; ++i) {
    Lines(dc, {Line(r.left + i, r.top + i, r.right - i, r.top + i + 1), Line(r.left + i, r.top + i, r.left + i + 1, r.bottom - i)},
          topLeft);
    Lines(dc,
          {Line(r.left + i, r.bottom - 1 - i, r.right - i, r.bottom - i),
           Line(r.right - 1 - i, r.top + i, r.right - i, r.bottom - i)},
          bottomRight);
  }
}

void FocusMark(HDC dc, const RECT& r) { gdi::DotFrame(dc, r, RGB(0, 0, 0)); }

namespace {
// Lead bytes of code page 932. Scans must step over the byte after one, or a second byte such as
// 0x81 would pass for a lead and swallow the next character.
bool Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
}  // namespace

// The bytes 0x1E 'O' 'K' 0x1F 0xB5 give "OK".
std::string Visible(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x1E) continue;
    if (b == 0x1F) {
      // The katakana after the mark is not drawn (a double-byte one is skipped whole).
      if (i + 1 < text.size())
        i += Lead(static_cast<unsigned char>(text[i + 1])) && i + 2 < text.size() ? 2 : 1;
      continue;
    }
    out.push_back(text[i]);
    if (Lead(b) && i + 1 < text.size()) out.push_back(text[++i]);
  }
  return out;
}

void Shortcuts(const std::string& text, unsigned char& latin, unsigned char& kana) {
  latin = kana = 0;
  // Stops one byte short of the end, since a mark needs a letter after it. The first mark of each
  // kind counts.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (Lead(b)) {
      ++i;
      continue;
    }
    if (b == 0x1E && !latin) latin = static_cast<unsigned char>(text[i + 1]);
    if (b == 0x1F && !kana) kana = static_cast<unsigned char>(text[i + 1]);
  }
}

int TextWidth(HDC dc, std::string_view visibleText) {
  if (visibleText.empty()) return 0;
  return LOWORD(GetTextExtent(dc, visibleText.data(), static_cast<int>(visibleText.size())));
}

// Leaves the background mode and both colours changed in the DC, so a caller that needs the old
// ones saves the DC first. r is a copy that DrawText may alter.
void Label(HDC dc, const std::string& text, RECT r, UINT format, bool enabled,
           COLORREF background) {
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, background);
  SetTextColor(dc, enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

bool LabelPastTheEdge(HWND control, const std::string& text, const RECT& textRect, bool enabled,
                      const RECT* focus, bool focused) {
  constexpr int kMostOverflow = 8;
  const HWND parent = GetParent(control);
  if (!parent || text.find('\n') != std::string::npos) return false;
  // With 16-pixel lines the limit is 31: from 32 pixels on, two lines fit.
  if (textRect.bottom - textRect.top > 2 * kTextHeight - 1) return false;  // room to wrap
  HDC own = GetDC(control);
  const int width = own ? TextWidth(own, Visible(text)) : 0;
  if (own) ReleaseDC(control, own);
  // For a text rectangle 40 pixels wide, a label of 45 goes on, while one of 49 is 9 over and is
  // refused.
  if (width - (textRect.right - textRect.left) > kMostOverflow) return false;
  // How far the label, and the focus mark around it, reach (the mark's place is
  // cleared when it is not shown).
  const int reach = std::max(textRect.left + width, focus ? static_cast<int>(focus->right) : 0);
  if (reach <= textRect.right) return false;
  RECT wr{};
  GetWindowRect(control, &wr);
  POINT origin{wr.left, wr.top};
  ScreenToClient(parent, &origin);
  RECT pc{};
  GetClientRect(parent, &pc);
  HDC dc = GetDC(parent);
  if (!dc) return false;
  const int controlRight = origin.x + (wr.right - wr.left);
  // Never reaches beyond the parent's client area, however long the label is.
  const int right = std::min<int>(origin.x + reach, pc.right);
  RECT r = textRect;
  OffsetRect(&r, origin.x, origin.y);
  r.right = static_cast<std::int16_t>(std::min<int>(r.left + width, pc.right));
  SaveDC(dc);
  IntersectClipRect(dc, origin.x, origin.y, right, origin.y + (wr.bottom - wr.top));
  // Clears just the strip to the right of the control; the part inside it is left as it is. The
  // label is then drawn whole from its usual start, so both parts line up.
  Fill(dc, RECT{static_cast<std::int16_t>(controlRight), static_cast<std::int16_t>(origin.y),
                static_cast<std::int16_t>(right), static_cast<std::int16_t>(origin.y + (wr.bottom - wr.top))},
       Sys(COLOR_WINDOW));
  Label(dc, text, r, DT_LEFT | DT_SINGLELINE | (textRect.bottom - textRect.top > kTextHeight ? DT_VCENTER : DT_TOP),
        enabled, Sys(COLOR_WINDOW));
  if (focus && focused) {
    RECT mark = *focus;
    OffsetRect(&mark, origin.x, origin.y);
    FocusMark(dc, mark);
  }
  RestoreDC(dc, -1);
  ReleaseDC(parent, dc);
  return true;
}

}  // namespace platform::user::paint
