// BUTTON: automatic check boxes and radio buttons, mouse and Space clicks.
#include "dialog_fixture.h"

#include "resources/ids.h"

namespace {

using namespace dlgtest;

// Adds nothing to the Dialogs fixture but a group name for the tests. Each test fills in run
// before it calls Open, because the callbacks act on the dialog while it is up; the last step
// passes 1 to EndDialog, and that 1 is the result expected from Open.
class Button : public Dialogs {};

TEST_F(Button, AutomaticControlsChangeBeforeTheirNoticeArrives) {
  // Static because the callback below captures nothing and could not reach an ordinary local;
  // cleared because a static keeps its contents if the test is repeated in one process.
  static std::vector<std::string> atNotice;
  atNotice.clear();
  run.onMessage = [](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
    // The whole of wParam is compared with the ids, so it must carry the control's id alone, with
    // no notification code packed in.
    if (m == WM_COMMAND && (w == 108 || w == 1000 || w == 1001))
      atNotice.push_back(std::to_string(w) + "=" + std::to_string(IsDlgButtonChecked(d, 108)) +
                         std::to_string(IsDlgButtonChecked(d, 1000)) +
                         std::to_string(IsDlgButtonChecked(d, 1001)));
    return FALSE;
  };
  // Radio button 1000 starts chosen, so the click on 1001 has to clear one button as well as set
  // the other.
  run.onInit = [](HWND d) { CheckRadioButton(d, 1000, 1001, 1000); };
  run.steps = {[](HWND d) {
                 const POINT p = Centre(GetDlgItem(d, 108));
                 Click(p.x, p.y);
                 const POINT r = Centre(GetDlgItem(d, 1001));
                 Click(r.x, r.y);
               },
               [](HWND d) {
                 // Space goes to the control with the focus, so the check box must have it first.
                 SetFocus(GetDlgItem(d, 108));
                 Press(VK_SPACE);
               },
               [](HWND d) { EndDialog(d, 1); }};
  ASSERT_EQ(Open(IDD_CONFIGURE), 1);
  // The digits are the states of 108, 1000 and 1001 at the notice. The first click sets 108 (110),
  // the second moves the choice to 1001 (101), and Space clears 108 again (001). A notice sent
  // before the change would read 108=010 first.
  EXPECT_EQ(atNotice, (std::vector<std::string>{"108=110", "1001=101", "108=001"}));
}

TEST_F(Button, APressDraggedOffTheButtonIsNoClick) {
  // The same event object is reused, so y stays at the button's centre and only x leaves it. The
  // events are just posted here; the outcome is checked in the next step.
  run.steps = {[](HWND d) {
                 const POINT p = Centre(GetDlgItem(d, 2));
                 platform::driver::Event e{};
                 e.type = platform::driver::EventType::MouseMove;
                 e.x = p.x;
                 e.y = p.y;
                 platform::user::PostDriverEvent(e);
                 e.type = platform::driver::EventType::ButtonDown;
                 platform::user::PostDriverEvent(e);
                 e.type = platform::driver::EventType::MouseMove;
                 e.x = static_cast<std::int16_t>(p.x + 200);
                 platform::user::PostDriverEvent(e);
                 e.type = platform::driver::EventType::ButtonUp;
                 platform::user::PostDriverEvent(e);
               },
               [](HWND d) {
                 // Bit 0x0004 is the pushed state: the release outside must also let the button
                 // up, not merely withhold the click.
                 EXPECT_EQ(SendDlgItemMessage(d, 2, BM_GETSTATE, 0, 0) & 0x0004, 0);
                 EndDialog(d, 1);
               }};
  ASSERT_EQ(Open(kRadioDialog), 1);
  for (auto [id, code] : run.commands) EXPECT_NE(id, 2);
}

TEST_F(Button, DialogCodesPerKind) {
  run.steps = {[](HWND d) {
    const struct {
      int id;
      UINT code;
    } cases[] = {{1, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
                 {2, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
                 {108, DLGC_BUTTON},
                 {1000, DLGC_BUTTON | DLGC_RADIOBUTTON},
                 {1003, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS}};
    // The whole value is compared, so an extra bit fails as well as a missing one.
    for (const auto& c : cases)
      EXPECT_EQ(SendDlgItemMessage(d, c.id, WM_GETDLGCODE, 0, 0), c.code) << c.id;
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(IDD_CONFIGURE), 1);
}

// A push button's corners stay the dialog's face whatever lay under them, its border is
// black, and its 3-D edges sit inside: drawn up, pressed, and as the default one.
TEST_F(Button, PushButtonsCoverTheirWholeRectangleWithCutCorners) {
  run.steps = {[](HWND d) {
    const COLORREF white = GetSysColor(COLOR_WINDOW), black = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    for (const int id : {1, 2})
      for (const bool pressed : {false, true}) {
        const HWND b = GetDlgItem(d, id);
        HDC face = GetDC(d);
        RECT all{};
        GetClientRect(d, &all);
        // Grey goes under the button first, so a white corner can only come from the button's own
        // painting, not from what was there before.
        FillRect(face, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        ReleaseDC(d, face);
        SendMessage(b, BM_SETSTATE, pressed, 0);
        // FALSE asks for no background erase, and UpdateWindow paints at once, before the pixels
        // are read.
        InvalidateRect(b, nullptr, FALSE);
        UpdateWindow(b);
        RECT r{};
        GetClientRect(b, &r);
        const int w = r.right, h = r.bottom, in = id == 1 ? 2 : 1;  // the default one's border is two thick
        HDC dc = GetDC(b);
        const std::string what = "button " + std::to_string(id) + (pressed ? " pressed" : " up");
        for (const POINT p : {POINT{0, 0}, POINT{static_cast<std::int16_t>(w - 1), 0},
                              POINT{0, static_cast<std::int16_t>(h - 1)},
                              POINT{static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1)}})
          EXPECT_EQ(GetPixel(dc, p.x, p.y), white) << what << " corner " << p.x << "," << p.y;
        EXPECT_EQ(GetPixel(dc, 1, 0), black) << what;
        EXPECT_EQ(GetPixel(dc, 0, h - 2), black) << what;
        // For button 1 this is (1,1), the inner ring of its thick border; for button 2 it is
        // (0,0), the cut corner again, hence white.
        EXPECT_EQ(GetPixel(dc, in - 1, in - 1), id == 1 ? black : white) << what;
        EXPECT_EQ(GetPixel(dc, in, in), pressed ? shadow : light) << what;
        // The opposite inner edge is in shadow only while the button is up; pressed, it shows the
        // plain face.
        EXPECT_EQ(GetPixel(dc, w - 1 - in, h - 1 - in), pressed ? GetSysColor(COLOR_BTNFACE) : shadow) << what;
        ReleaseDC(b, dc);
        // Lets the button up again, so the pressed look does not outlast its own round.
        SendMessage(b, BM_SETSTATE, FALSE, 0);
      }
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(IDD_CONFIGURE), 1);
}

// A radio button's 13 x 13 cell: the pixels within a squared distance of 40 of its
// centre, black beyond 26 and, when checked, within 6; the rest of the cell white.
TEST_F(Button, RadioButtonsAreARingWithADotWhenChecked) {
  run.onInit = [](HWND d) { CheckRadioButton(d, 1000, 1001, 1000); };
  run.steps = {[](HWND d) {
    const COLORREF white = GetSysColor(COLOR_WINDOW), black = GetSysColor(COLOR_WINDOWFRAME);
    for (const int id : {1000, 1001}) {
      const HWND b = GetDlgItem(d, id);
      InvalidateRect(b, nullptr, FALSE);
      UpdateWindow(b);
      RECT r{};
      GetClientRect(b, &r);
      // The cell sits at the left edge, centred in the height: a control 17 high puts it at row 2.
      const int top = (r.bottom - 13) / 2;
      HDC dc = GetDC(b);
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
          const int d2 = (x - 6) * (x - 6) + (y - 6) * (y - 6);
          // For example (6,0) gives 36, ring; (6,1) gives 25, white; (6,4) gives 4, black only for
          // the checked 1000; the corner (0,0) gives 72, white.
          const bool ink = d2 <= 40 && (d2 > 26 || (id == 1000 && d2 <= 6));
          EXPECT_EQ(GetPixel(dc, x, top + y), ink ? black : white) << id << " at " << x << "," << y;
        }
      ReleaseDC(b, dc);
    }
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(IDD_CONFIGURE), 1);
}

}  // namespace
