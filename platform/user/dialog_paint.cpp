// Drawing pieces of the dialog look, in plain colours: a control's paint makes no
// object.
#include "platform/user/dialog_paint.h"

#include <algorithm>

#include "platform/gdi/gdi.h"

namespace platform::user::paint {

COLORREF Sys(int index) { return static_cast<COLORREF>(GetSysColor(index)); }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  gdi::FillSolid(dc, r, colour);
}

void HLine(HDC dc, int x0, int x1, int y, COLORREF colour) {
  Fill(dc, RECT{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y),
                static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y + 1)},
       colour);
}

void VLine(HDC dc, int x, int y0, int y1, COLORREF colour) {
  Fill(dc, RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y0),
                static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y1)},
       colour);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  HLine(dc, r.left, r.right, r.top, colour);
  HLine(dc, r.left, r.right, r.bottom - 1, colour);
  VLine(dc, r.left, r.top, r.bottom, colour);
  VLine(dc, r.right - 1, r.top, r.bottom, colour);
}

void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, int width) {
  for (int i = 0; i < width; ++i) {
    HLine(dc, r.left + i, r.right - i, r.top + i, topLeft);
    VLine(dc, r.left + i, r.top + i, r.bottom - i, topLeft);
    HLine(dc, r.left + i, r.right - i, r.bottom - 1 - i, bottomRight);
    VLine(dc, r.right - 1 - i, r.top + i, r.bottom - i, bottomRight);
  }
}

void FocusMark(HDC dc, const RECT& r) { gdi::DotFrame(dc, r, RGB(0, 0, 0)); }

namespace {
bool Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
}  // namespace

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
  if (textRect.bottom - textRect.top > 2 * kTextHeight - 1) return false;  // room to wrap
  HDC own = GetDC(control);
  const int width = own ? TextWidth(own, Visible(text)) : 0;
  if (own) ReleaseDC(control, own);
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
  const int right = std::min<int>(origin.x + reach, pc.right);
  RECT r = textRect;
  OffsetRect(&r, origin.x, origin.y);
  r.right = static_cast<std::int16_t>(std::min<int>(r.left + width, pc.right));
  SaveDC(dc);
  IntersectClipRect(dc, origin.x, origin.y, right, origin.y + (wr.bottom - wr.top));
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
