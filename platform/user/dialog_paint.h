// Drawing pieces shared by the dialog face, the controls, menus and frames: solid
// fills, 3-D edges, the dotted focus mark, labels with the shortcut marks.
#pragma once

#include <string>
#include <string_view>

#include "platform/api.h"

namespace platform::user::paint {

void Fill(HDC dc, const RECT& r, COLORREF colour);
void Frame(HDC dc, const RECT& r, COLORREF colour);  // 1-pixel outline inside r
void HLine(HDC dc, int x0, int x1, int y, COLORREF colour);  // x1 exclusive
void VLine(HDC dc, int x, int y0, int y1, COLORREF colour);  // y1 exclusive
// Raised (light top-left) or sunken (dark top-left) edge, width pixels inside r.
void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, int width);
void FocusMark(HDC dc, const RECT& r);  // dotted outline

// The text without the shortcut marks, as it is drawn (0x1E dropped; 0x1F and the
// katakana after it dropped).
std::string Visible(const std::string& text);
// The shortcut letters of a label: the byte after 0x1E and the byte after 0x1F (0: none).
void Shortcuts(const std::string& text, unsigned char& latin, unsigned char& kana);

int TextWidth(HDC dc, std::string_view visibleText);
constexpr int kTextHeight = 16;

// Draws a label (marks handled by DrawText) in the window-text or grey-text colour.
void Label(HDC dc, const std::string& text, RECT r, UINT format, bool enabled,
           COLORREF background);

// A one-line label a few pixels wider than its control: drawn through the parent's DC
// (as CS_PARENTDC controls may), into the free face beside the control. focus is the
// place of the focus mark around it (control coordinates), drawn when focused and
// cleared when not. Returns false (drawing nothing) when the text and the mark fit, the
// text has several lines, or it would need more room.
bool LabelPastTheEdge(HWND control, const std::string& text, const RECT& textRect, bool enabled,
                      const RECT* focus = nullptr, bool focused = false);

COLORREF Sys(int index);

}  // namespace platform::user::paint
