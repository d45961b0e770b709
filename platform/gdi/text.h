// Text in the system font (16 pixels high; half-width characters 8 pixels wide,
// full-width 16), code page 932 in, with the shortcut marks of labels: byte 0x1E before
// a letter draws that letter underlined, byte 0x1F hides itself and the katakana after
// it. Helpers here serve the dialog controls.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"

namespace platform::gdi {

constexpr int kLineHeight = 16;

// Width in pixels of count bytes of text (count < 0: up to the terminating zero). With
// marks, 0x1E and 0x1F are read as the shortcut marks; without, they are zero-width.
int MeasureText(const char* text, int count, bool marks);
// The letter marked by 0x1E, upper-cased for ASCII; 0 when the text has none.
char ShortcutLetter(const char* text);
// The lines, as their bytes, that DrawText with DT_WORDBREAK makes of a text in a box
// maxWidth pixels wide (the blanks where a line was broken left out).
std::vector<std::string> WrapText(const char* text, int count, int maxWidth);
// The font file in use, or empty before it is loaded.
const char* FontPath();

void ResetText();

}  // namespace platform::gdi
