// A headless platform with the module's four templates and a few of our own, and a
// dialog procedure that runs a list of steps, one per tick of its own timer, so a test
// can press keys and look at the dialog between them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/services.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"
#include "resources/module_resources.h"

namespace dlgtest {

using Step = std::function<void(HWND dialog)>;

// What one test asks of StepProc and what StepProc recorded for it. A test fills in the steps and
// hooks before Open and reads commands and messages once the dialog has ended. SetUp and TearDown
// each put a fresh one in place.
struct Script {
  std::vector<Step> steps;
  std::size_t next = 0;
  std::vector<std::pair<int, WORD>> commands;  // WM_COMMAND id, notification
  std::vector<UINT> messages;                  // every message the procedure saw
  // StepProc's answer to WM_INITDIALOG. FALSE tells the dialog that the procedure has placed the
  // focus itself.
  BOOL initAnswer = TRUE;
  std::function<void(HWND)> onInit;
  // Asked before StepProc's own handling. Claiming WM_INITDIALOG or the step timer's WM_TIMER
  // would keep the steps from running.
  std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> onMessage;  // nonzero: claimed
};
// Global because a dialog procedure is a plain function and cannot capture anything from the test.
inline Script run;

constexpr UINT kStepTimer = 77;
constexpr UINT kStepMs = 50;
// Differs from the -1 of a failed DialogBox and from the results the tests pass to EndDialog, so a
// script that runs out shows up as a wrong return value and not as a hang.
constexpr int kTimedOut = -77;

inline BOOL CALLBACK StepProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  run.messages.push_back(msg);
  if (run.onMessage && run.onMessage(dialog, msg, wParam, lParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      SetTimer(dialog, kStepTimer, kStepMs, nullptr);
      if (run.onInit) run.onInit(dialog);
      return run.initAnswer;
    case WM_TIMER:
      if (wParam != kStepTimer) return FALSE;
      if (run.next < run.steps.size()) {
        // The index moves on before the step is called, so a tick that arrives while the step
        // still runs gets the next step, not the same one again.
        run.steps[run.next++](dialog);
      } else {
        KillTimer(dialog, kStepTimer);
        EndDialog(dialog, kTimedOut);  // every test ends its dialog before this
      }
      return TRUE;
    case WM_COMMAND:
      // 16-bit message layout: the id fills wParam and the notification is the high word of
      // lParam. The FALSE below leaves the command unclaimed and the dialog open, so a test can
      // press several buttons in a row.
      run.commands.push_back({static_cast<int>(wParam), HIWORD(static_cast<DWORD>(lParam))});
      return FALSE;
    default:
      return FALSE;
  }
}

inline FARPROC Proc() { return reinterpret_cast<FARPROC>(&StepProc); }

inline void KeyEvent(platform::driver::EventType type, WORD vk, std::uint8_t mods) {
  platform::driver::Event e{};
  e.type = type;
  e.vk = vk;
  e.mods = mods;
  platform::user::PostDriverEvent(e);
}

// A full key press, with its modifiers held around it.
inline void Press(WORD vk, std::uint8_t mods = 0) {
  using platform::driver::EventType;
  // Press(VK_TAB, ModShift) posts four events: Shift down, Tab down, Tab up, Shift up. With both
  // modifiers, the one pressed last is released first.
  if (mods & platform::driver::ModShift) KeyEvent(EventType::KeyDown, VK_SHIFT, mods);
  if (mods & platform::driver::ModAlt) KeyEvent(EventType::KeyDown, VK_MENU, mods);
  KeyEvent(EventType::KeyDown, vk, mods);
  KeyEvent(EventType::KeyUp, vk, mods);
  if (mods & platform::driver::ModAlt) KeyEvent(EventType::KeyUp, VK_MENU, 0);
  if (mods & platform::driver::ModShift) KeyEvent(EventType::KeyUp, VK_SHIFT, 0);
}

// Types CP932 bytes as the driver hands text over (a double-byte character as one event).
inline void Type(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    platform::driver::Event e{};
    e.type = platform::driver::EventType::Char;
    const auto b = static_cast<unsigned char>(bytes[i]);
    // 0x81-0x9F and 0xE0-0xFC are the lead bytes of CP932: 82 A0 goes out as the one event 0x82A0,
    // while half-width katakana, between the two ranges, stay single bytes. A lead byte at the
    // very end has no partner and is sent alone.
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < bytes.size())
      e.ch = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(bytes[++i]));
    else
      e.ch = b;
    platform::user::PostDriverEvent(e);
  }
}

inline void Click(int x, int y) {
  using platform::driver::EventType;
  platform::driver::Event e{};
  e.type = EventType::MouseMove;
  e.x = static_cast<std::int16_t>(x);
  e.y = static_cast<std::int16_t>(y);
  platform::user::PostDriverEvent(e);
  e.type = EventType::ButtonDown;
  platform::user::PostDriverEvent(e);
  e.type = EventType::ButtonUp;
  platform::user::PostDriverEvent(e);
}

// The centre of a control on the screen.
inline POINT Centre(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
               static_cast<std::int16_t>((r.top + r.bottom) / 2)};
}

inline std::string Text(HWND w) {
  char buffer[256] = {};
  GetWindowText(w, buffer, sizeof buffer);
  return buffer;
}

// Our own templates, beside the module's.
inline const platform::DialogItemResource kRadioItems[] = {
    {"BUTTON", 1, "OK", 4, 4, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    {"BUTTON", 11, "\x1E" "Alpha", 4, 24, 60, 12, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {"BUTTON", 12, "Beta", 4, 38, 60, 12, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
    {"BUTTON", 13, "Gamma", 4, 52, 60, 12, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
    {"BUTTON", 20, "\x1E" "Check", 4, 70, 60, 12, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"BUTTON", 2, "Cancel", 60, 4, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON},
};
// The label must stand right before the field its shortcut leads to. \x1E marks the shortcut
// letter after it, and the literals are split there because a letter such as A or C would be read
// as part of the hex escape.
inline const platform::DialogItemResource kEditItems[] = {
    {"STATIC", 30, "\x1E" "Name:", 4, 6, 30, 8, WS_CHILD | WS_VISIBLE | WS_GROUP},
    {"EDIT", 31, "", 36, 4, 80, 14, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {"EDIT", 32, "", 36, 20, 80, 14, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {"BUTTON", 1, "OK", 4, 40, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr WORD kRadioDialog = 500;
constexpr WORD kEditDialog = 501;

inline std::vector<platform::DialogResource>& AllDialogs() {
  static std::vector<platform::DialogResource> all = [] {
    std::vector<platform::DialogResource> v(DozarDialogs().begin(), DozarDialogs().end());
    v.push_back({kRadioDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 120, 90,
                 "Radio", nullptr, 0, kRadioItems});
    v.push_back({kEditDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 130, 60,
                 "Edit", nullptr, 0, kEditItems});
    return v;
  }();
  return all;
}

inline const platform::ResourceTable& Table() {
  static platform::ResourceTable table{"DLGTEST", "SCRNSAVE :TEST", {}, {}, AllDialogs(), {}};
  return table;
}

class Dialogs : public ::testing::Test {
 protected:
  HINSTANCE instance = 0;

  void SetUp() override {
    platform::HostOptions o;
    o.driver = "headless";
    o.driverOptions.push_back({"--clock-start", "1000"});
    const platform::driver::Driver* headless = platform::driver::Find("headless");
    ASSERT_TRUE(headless->open(o, platform::DriverServices()));
    platform::driver::SetCurrent(headless);
    platform::gdi::InitDisplay(640, 480, false);
    platform::user::InitUser();
    ASSERT_TRUE(platform::gdi::InitText());
    instance = platform::kernel::RegisterModule(Table());
    run = Script{};
  }
  void TearDown() override {
    // Cleared before the windows go, so that messages sent during their destruction no longer
    // reach a test's hooks.
    run = Script{};
    // Destroying an owner takes its owned windows with it, so a handle later in this list may
    // already be gone.
    for (HWND h : platform::user::TopLevelWindowsFrontToBack())
      if (IsWindow(h)) DestroyWindow(h);
    platform::fault::DisarmAll();
    platform::user::ResetUser();
    platform::gdi::ResetGdi();
    platform::kernel::ResetKernel();
    platform::driver::Find("headless")->close();
    platform::driver::SetCurrent(nullptr);
  }
  // Gives the value passed to EndDialog, -1 if no dialog could be made, 0 after a quit, or
  // kTimedOut.
  int Open(WORD id, HWND owner = 0) {
    return DialogBox(instance, MAKEINTRESOURCE(id), owner, Proc());
  }
};

}  // namespace dlgtest
