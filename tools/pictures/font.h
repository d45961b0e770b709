// A 5 x 7 capital font for the titles and the contact sheet's labels.
#pragma once

namespace pictures {

// Seven rows of five cells, '#' set; null for a character it does not have.
const char* Glyph(char c);

}  // namespace pictures
