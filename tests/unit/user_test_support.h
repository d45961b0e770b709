// A headless platform for window-manager tests, and a test window that writes down
// the messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/services.h"
#include "platform/gdi/gdi.h"
#include "platform/host.h"
#include "platform/kernel/fault.h"
#include "platform/user/user.h"

namespace testwm {

// Gives window tests a platform of their own and a record of what happened on it. Windows of the
// two classes registered here share one procedure, Proc, which adds each message to the global
// journal, then lets onMessage, answers and DefWindowProc settle the result, in that order. SetUp
// opens the headless driver first, then the display and the user layer, and empties the globals. A
// test acts or feeds events, calls Pump to deliver what is waiting, and compares the journal.
struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Logged&) const = default;
};

inline std::vector<Logged> journal;
// Answers that differ from DefWindowProc's, per window and message.
inline std::map<std::pair<HWND, UINT>, LRESULT> answers;
// Returning kDefault passes the message on to answers and DefWindowProc; another value, 0
// included, is the final result.
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> onMessage;

// The entry is made before any handler runs, so messages a test answers itself are logged too, and
// a message sent from inside a handler comes after its cause.
inline LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  journal.push_back({h, m, w, l});
  if (onMessage) {
    if (LRESULT r = onMessage(h, m, w, l); r != 0x7FFF'FFFF) return r;
  }
  if (auto it = answers.find({h, m}); it != answers.end()) return it->second;
  return DefWindowProc(h, m, w, l);
}
constexpr LRESULT kDefault = 0x7FFF'FFFF;  // onMessage: go on as usual

// The messages of interest to one window, in order.
inline std::vector<UINT> MessagesTo(HWND h, std::initializer_list<UINT> only) {
  std::vector<UINT> out;
  for (const auto& e : journal)
    if (e.hwnd == h && std::find(only.begin(), only.end(), e.message) != only.end())
      out.push_back(e.message);
  return out;
}

class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::HostOptions o;
    o.driver = "headless";
    o.driverOptions.push_back({"--clock-start", "1000"});
    const platform::driver::Driver* headless = platform::driver::Find("headless");
    ASSERT_TRUE(headless->open(o, platform::DriverServices()));
    platform::driver::SetCurrent(headless);
    platform::gdi::InitDisplay(640, 480, false);
    platform::user::InitUser();
    // These globals outlive a test, and the DestroyWindow calls in TearDown add entries, so each
    // test starts by emptying them.
    journal.clear();
    answers.clear();
    onMessage = nullptr;
    Register("TestWindow", 0);
    Register("DblWindow", CS_DBLCLKS);
  }
  void TearDown() override {
    // A handler may capture a test's locals by reference, and they are gone by now, while
    // DestroyWindow below still sends messages through Proc.
    onMessage = nullptr;
    for (HWND h : platform::user::TopLevelWindowsFrontToBack())
      if (IsWindow(h)) DestroyWindow(h);
    // A fault armed but not reached would otherwise fail a call in a later test.
    platform::fault::DisarmAll();
    platform::user::ResetUser();
    platform::gdi::ResetGdi();
    platform::driver::Find("headless")->close();
    platform::driver::SetCurrent(nullptr);
  }
  static void Register(const char* name, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = Proc;
    wc.cbWndExtra = 6;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  static HWND Top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE,
                  DWORD ex = 0, HWND owner = 0, const char* cls = "TestWindow") {
    return CreateWindowEx(ex, cls, "", style, x, y, w, h, owner, 0, 0, nullptr);
  }
  static HWND Child(HWND parent, int id, int x, int y, int w, int h,
                    DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindowEx(0, "TestWindow", "", style, x, y, w, h, parent,
                          static_cast<HMENU>(id), 0, nullptr);
  }
  // Dispatches everything that is ready, without letting time pass.
  static int Pump() {
    MSG m;
    int n = 0;
    // WM_QUIT ends the loop, already taken off the queue and not counted. The limit keeps messages
    // that go on producing new ones from hanging the test.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE) && m.message != WM_QUIT && n < 10000) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      ++n;
    }
    return n;
  }
  static void Feed(platform::driver::EventType type, int x = 0, int y = 0, int button = 0) {
    platform::driver::Event e{};
    e.type = type;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    e.button = static_cast<std::uint8_t>(button);
    platform::user::PostDriverEvent(e);
  }
  static void Key(platform::driver::EventType type, WORD vk, std::uint8_t mods = 0,
                  bool repeat = false) {
    platform::driver::Event e{};
    e.type = type;
    e.vk = vk;
    e.mods = mods;
    e.repeat = repeat;
    platform::user::PostDriverEvent(e);
  }
  static void Advance(DWORD ms) { WaitForTime(timeGetTime() + ms); }
};

}  // namespace testwm
