// System metrics and colours: sized for the 16-pixel system font, a classic light
// colour scheme.
#include <array>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

// Answers size and colour queries from fixed values; only the screen size is asked of the current
// driver, with 640 by 480 used when there is none. The colour table is built at compile time and
// has two readers: GetSysColor looks up one entry, and InitUser hands the whole table to the gdi
// layer. A colour changed in the table therefore changes for both.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      int w = 640, h = 480;
      if (const auto* d = platform::driver::CurrentOrNull()) d->screenSize(w, h);
      return index == SM_CXSCREEN ? w : h;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_PENWINDOWS: return 0;  // no pen services here
    case SM_DBCSENABLED: return 1;
    // An unknown index gives 0, which a caller cannot tell from a metric that really is 0, such as
    // SM_PENWINDOWS.
    default: return 0;
  }
}

namespace {

// The scheme, by COLOR_* index.
constexpr std::array<COLORREF, platform::gdi::kSystemColourCount> kSystemColours = [] {
  // The braces zero every entry first, so an index not assigned below reads as 0, which is black.
  std::array<COLORREF, platform::gdi::kSystemColourCount> c{};
  c[COLOR_SCROLLBAR] = RGB(192, 192, 192);
  c[COLOR_BACKGROUND] = RGB(0, 128, 128);
  c[COLOR_ACTIVECAPTION] = RGB(0, 0, 128);
  c[COLOR_INACTIVECAPTION] = RGB(255, 255, 255);
  c[COLOR_MENU] = RGB(255, 255, 255);
  c[COLOR_WINDOW] = RGB(255, 255, 255);
  c[COLOR_WINDOWFRAME] = RGB(0, 0, 0);
  c[COLOR_MENUTEXT] = RGB(0, 0, 0);
  c[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
  c[COLOR_CAPTIONTEXT] = RGB(255, 255, 255);
  c[COLOR_ACTIVEBORDER] = RGB(192, 192, 192);
  c[COLOR_INACTIVEBORDER] = RGB(192, 192, 192);
  c[COLOR_APPWORKSPACE] = RGB(255, 255, 255);
  c[COLOR_HIGHLIGHT] = RGB(0, 0, 128);
  c[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
  c[COLOR_BTNFACE] = RGB(192, 192, 192);
  c[COLOR_BTNSHADOW] = RGB(128, 128, 128);
  c[COLOR_GRAYTEXT] = RGB(128, 128, 128);
  c[COLOR_BTNTEXT] = RGB(0, 0, 0);
  c[COLOR_INACTIVECAPTIONTEXT] = RGB(0, 0, 0);
  c[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
  return c;
}();

}  // namespace

// The range check comes before the cast: a negative index would otherwise turn into a huge
// unsigned one. Out of range gives 0, the same value as black.
DWORD GetSysColor(int index) {
  return index >= 0 && index < static_cast<int>(kSystemColours.size()) ? kSystemColours[static_cast<std::size_t>(index)]
                                                                        : 0;
}

namespace platform::user {
void InitUser() { gdi::SetSystemColours(kSystemColours); }
}  // namespace platform::user
