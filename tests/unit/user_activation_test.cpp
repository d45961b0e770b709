// Activation and focus: message order, refusal, disabled windows, the desktop focus.
#include "user_test_support.h"

namespace {

using namespace testwm;

// Checks which window is active and which has the focus, and the exact messages sent when either
// changes. Tests create windows, switch between them or feed desktop events, then compare the
// journal of received messages with an expected list. Entries in answers script a window's reply
// to a message, which is how a refusal is staged. The journal is cleared just before the step
// under test, so messages from the setup do not count.
class Activation : public Platform {};

constexpr std::initializer_list<UINT> kActivationMessages = {
    WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS};

// Keeps journal order but sets lParam to 0, so the expected lists need only the window, the
// message and wParam.
std::vector<Logged> ActivationJournal() {
  std::vector<Logged> out;
  for (const auto& e : journal)
    if (std::find(kActivationMessages.begin(), kActivationMessages.end(), e.message) !=
        kActivationMessages.end())
      out.push_back({e.hwnd, e.message, e.wParam, 0});
  return out;
}

TEST_F(Activation, SwitchingWindowsSendsTheMessagesInOrder) {
  HWND a = Top(0, 0, 10, 10);
  EXPECT_EQ(ActivationJournal(), (std::vector<Logged>{{a, WM_ACTIVATEAPP, TRUE, 0},
                                                      {a, WM_NCACTIVATE, TRUE, 0},
                                                      {a, WM_ACTIVATE, WA_ACTIVE, 0},
                                                      {a, WM_SETFOCUS, 0, 0}}));
  journal.clear();
  // Activation finishes before the focus moves: both WM_ACTIVATE messages precede WM_KILLFOCUS,
  // and each focus message names the other window in wParam.
  HWND b = Top(0, 0, 10, 10);
  // WM_ACTIVATEAPP only comes with the program's first activation.
  EXPECT_EQ(ActivationJournal(), (std::vector<Logged>{{a, WM_NCACTIVATE, FALSE, 0},
                                                      {a, WM_ACTIVATE, WA_INACTIVE, 0},
                                                      {b, WM_NCACTIVATE, TRUE, 0},
                                                      {b, WM_ACTIVATE, WA_ACTIVE, 0},
                                                      {a, WM_KILLFOCUS, b, 0},
                                                      {b, WM_SETFOCUS, a, 0}}));
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  // Destroying the active window hands activation to the next one.
  DestroyWindow(b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
}

TEST_F(Activation, AWindowThatRefusesDeactivationStaysActive) {
  HWND keeper = Top(0, 0, 10, 10);
  // Answering 0 to WM_NCACTIVATE refuses deactivation. The refusal comes before WM_ACTIVATE, so
  // the keeper must see none of those.
  answers[{keeper, WM_NCACTIVATE}] = 0;
  journal.clear();
  HWND other = Top(0, 0, 10, 10);
  EXPECT_EQ(GetActiveWindow(), keeper);
  EXPECT_EQ(GetFocus(), keeper);
  EXPECT_EQ(MessagesTo(keeper, {WM_ACTIVATE}).size(), 0u);
  EXPECT_EQ(SetActiveWindow(other), 0);
  EXPECT_EQ(SetFocus(other), 0);  // the focus cannot go to an inactive window
  answers.erase({keeper, WM_NCACTIVATE});
  // With the scripted answer gone the same call succeeds and returns the window that was active
  // before, where the refused call returned 0.
  EXPECT_EQ(SetActiveWindow(other), keeper);
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(Activation, DisabledWindowsCannotBeActivatedOrFocused) {
  HWND a = Top(0, 0, 10, 10);
  // Without WS_VISIBLE this window does not take activation when created, so a is still active
  // until b is shown.
  HWND b = Top(0, 0, 10, 10, WS_POPUP);
  HWND edit = Child(b, 1, 0, 0, 5, 5);
  EnableWindow(b, FALSE);
  EXPECT_EQ(SetActiveWindow(b), 0);
  EXPECT_EQ(SetFocus(edit), 0);
  EXPECT_EQ(GetActiveWindow(), a);
  EnableWindow(b, TRUE);
  ShowWindow(b, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), b);
  // SetFocus returns the previous focus window; b held it because showing b had activated it.
  ASSERT_EQ(SetFocus(edit), b);
  journal.clear();
  // Disabling an ancestor of the focus window takes the focus off it.
  EXPECT_FALSE(EnableWindow(b, FALSE));
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_EQ(MessagesTo(edit, {WM_KILLFOCUS}).size(), 1u);
  EXPECT_EQ(MessagesTo(b, {WM_ENABLE}).size(), 1u);
  // EnableWindow returns whether the window was disabled beforehand, hence false for the call
  // above and true here.
  EXPECT_TRUE(EnableWindow(b, TRUE));
}

TEST_F(Activation, FocusMessagesCarryTheOtherWindow) {
  HWND top = Top(0, 0, 10, 10);
  HWND c1 = Child(top, 1, 0, 0, 5, 5);
  HWND c2 = Child(top, 2, 5, 0, 5, 5);
  SetFocus(c1);
  journal.clear();
  EXPECT_EQ(SetFocus(c2), c1);
  EXPECT_EQ(ActivationJournal(), (std::vector<Logged>{{c1, WM_KILLFOCUS, c2, 0}, {c2, WM_SETFOCUS, c1, 0}}));
  // c2 has the focus when it is destroyed; it goes to the parent, not back to c1, which held it
  // earlier.
  DestroyWindow(c2);  // the focus falls back to the top-level window
  EXPECT_EQ(GetFocus(), top);
}

TEST_F(Activation, DesktopDeactivationHonoursRefusal) {
  using platform::driver::EventType;
  HWND h = Top(0, 0, 10, 10);
  // A refusal cannot keep the program in front: WM_ACTIVATEAPP with FALSE still arrives, but
  // WM_ACTIVATE and WM_KILLFOCUS do not, and the window keeps activation and focus.
  answers[{h, WM_NCACTIVATE}] = 0;
  journal.clear();
  Feed(EventType::Deactivate);
  Pump();
  EXPECT_EQ(ActivationJournal(), (std::vector<Logged>{{h, WM_NCACTIVATE, FALSE, 0}, {h, WM_ACTIVATEAPP, FALSE, 0}}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  Feed(EventType::Activate);
  Pump();
  // Dropping the scripted refusal lets the second round run in full: the window loses activation
  // and focus, and the next Activate event gives both back.
  answers.clear();
  journal.clear();
  Feed(EventType::Deactivate);
  Pump();
  EXPECT_EQ(ActivationJournal(), (std::vector<Logged>{{h, WM_NCACTIVATE, FALSE, 0},
                                                      {h, WM_ACTIVATE, WA_INACTIVE, 0},
                                                      {h, WM_KILLFOCUS, 0, 0},
                                                      {h, WM_ACTIVATEAPP, FALSE, 0}}));
  EXPECT_EQ(GetActiveWindow(), 0);
  journal.clear();
  Feed(EventType::Activate);
  Pump();
  EXPECT_EQ(ActivationJournal(), (std::vector<Logged>{{h, WM_ACTIVATEAPP, TRUE, 0},
                                                      {h, WM_NCACTIVATE, TRUE, 0},
                                                      {h, WM_ACTIVATE, WA_ACTIVE, 0},
                                                      {h, WM_SETFOCUS, 0, 0}}));
  EXPECT_EQ(GetActiveWindow(), h);
}

}  // namespace
