// The message queue: posted messages first, then input, then WM_PAINT, then WM_TIMER;
// when nothing is ready the screen is presented and the driver waits for input until
// the next timer is due.
#include "platform/user/message_queue.h"

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/input.h"
#include "platform/user/message_fifo.h"
#include "platform/user/message_names.h"
#include "platform/user/paint.h"
#include "platform/user/timer.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

constexpr std::size_t kQueueLimit = 4096;

struct RawInput {
  driver::Event event;
  bool synthetic;
};

Fifo<MSG> posted;
Fifo<RawInput> raw;
Fifo<MSG> input;  // made from raw events, in order
bool quitPending = false;
int quitCode = 0;

struct RegisteredMessage {
  UINT id;
  std::string name;  // as first registered
};
// The entries from registeredCount on are room kept from before the last reset: the
// program registers the same names at every start.
std::vector<RegisteredMessage> registered;
std::size_t registeredCount = 0;

bool InRange(UINT m, UINT first, UINT last) {
  return (first == 0 && last == 0) || (m >= first && m <= last);
}

bool ForFilter(HWND msgWindow, HWND filter) {
  return filter == 0 || msgWindow == filter || IsChild(filter, msgWindow);
}

bool TakeFrom(Fifo<MSG>& q, HWND filter, UINT first, UINT last, bool remove, MSG& out) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!ForFilter(it->hwnd, filter) || !InRange(it->message, first, last)) continue;
    out = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

// One fetch. wait: block until something comes (GetMessage); else report at once.
bool Fetch(MSG& msg, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  for (;;) {
    if (TakeFrom(posted, filter, first, last, remove, msg)) return true;
    if (quitPending) {
      msg = MSG{0, WM_QUIT, static_cast<WPARAM>(quitCode), 0, timeGetTime(), CursorPosition()};
      if (remove) quitPending = false;
      return true;
    }
    if (TakeFrom(input, filter, first, last, remove, msg)) return true;
    if (!raw.empty()) {
      RawInput r = raw.front();
      raw.pop_front();
      TranslateEvent(r.event, r.synthetic, input);
      continue;  // translation may have posted or sent anything
    }
    if (HWND p = WindowNeedingPaint(filter); p != 0 && InRange(WM_PAINT, first, last)) {
      msg = MSG{p, WM_PAINT, 0, 0, timeGetTime(), CursorPosition()};
      if (remove) PaintHandedOut(p);
      return true;
    }
    // Whatever the program wrote since it last asked for input reaches the disk now,
    // as one replacement per file (asking may end a headless run).
    kernel::FlushProfiles();
    // What the messages handled so far drew shows before the driver is asked for input:
    // that may wait too (the real display gives back the lead of its clock there).
    if (wait) gdi::PresentIfDirty();
    const driver::Driver* d = driver::CurrentOrNull();
    // Input that is already due comes before any timer message.
    driver::Event e{};
    if (d != nullptr && d->nextEvent(e, d->now())) {
      raw.push_back(RawInput{e, false});
      continue;
    }
    if (InRange(WM_TIMER, first, last) && TakeDueTimer(filter, timeGetTime(), remove, msg))
      return true;
    if (!wait) return false;
    gdi::PresentIfDirty();
    std::optional<DWORD> deadline =
        InRange(WM_TIMER, first, last) ? NextTimerDue(filter) : std::nullopt;
    if (d != nullptr) {
      if (d->nextEvent(e, deadline)) raw.push_back(RawInput{e, false});
    } else if (deadline) {
      WaitForTime(*deadline);
    } else {
      // Nothing can ever come without a driver: end the loop rather than hang.
      msg = MSG{0, WM_QUIT, 0, 0, timeGetTime(), POINT{}};
      return true;
    }
  }
}

// Names match when they are the same with every byte folded to ASCII upper case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kernel::FoldAsciiUpper(a[i]) != kernel::FoldAsciiUpper(b[i])) return false;
  return true;
}

}  // namespace

const char* RegisteredMessageName(UINT message) {
  for (std::size_t i = 0; i < registeredCount; ++i)
    if (registered[i].id == message) return registered[i].name.c_str();
  return nullptr;
}

void QueueEvent(const driver::Event& event, bool synthetic) {
  if (raw.size() < kQueueLimit) raw.push_back(RawInput{event, synthetic});
}

void DropMessagesFor(HWND window) {
  posted.erase_if([&](const MSG& m) { return m.hwnd == window; });
  input.erase_if([&](const MSG& m) { return m.hwnd == window; });
}

void ResetQueue() {
  posted.clear();
  raw.clear();
  input.clear();
  quitPending = false;
  quitCode = 0;
  registeredCount = 0;
}

void PostDriverEvent(const driver::Event& event) { QueueEvent(event, false); }

}  // namespace platform::user

using namespace platform::user;

static LRESULT SendMessageUntraced(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  WNDPROC proc = w->proc;
  if (proc == nullptr) return DefWindowProc(window, message, wParam, lParam);
  const platform::trace::ModuleCode module(platform::trace::On() && IsModuleWindow(*w));
  return proc(window, message, wParam, lParam);
}

static BOOL PostMessageUntraced(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != 0 && FindWindow(window) == nullptr) return FALSE;
  if (posted.size() >= kQueueLimit) return FALSE;
  posted.push_back(MSG{window, message, wParam, lParam, timeGetTime(), CursorPosition()});
  return TRUE;
}

static void PostQuitMessageUntraced(int exitCode) {
  quitPending = true;
  quitCode = exitCode;
}

BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last) {
  const platform::trace::Call quiet(nullptr);  // the loop: DispatchMessage shows each message
  MSG m{};
  Fetch(m, window, first, last, true, true);
  if (msg) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT flags) {
  const platform::trace::Call quiet(nullptr);  // the loop: DispatchMessage shows each message
  MSG m{};
  if (!Fetch(m, window, first, last, (flags & PM_REMOVE) != 0, false)) return FALSE;
  if (msg) *msg = m;
  return TRUE;
}

namespace {

// US layout: what a key gives with and without Shift.
char CharForKey(WORD vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk + 32);
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
  const platform::trace::Call quiet(nullptr);  // the loop: DispatchMessage shows each message
  if (msg == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (GetKeyState(VK_CAPITAL) & 1) {
    if (msg->wParam >= 'A' && msg->wParam <= 'Z') shift = !shift;
  }
  char c = CharForKey(msg->wParam, shift);
  if (ctrl && msg->message == WM_KEYDOWN) {
    if (msg->wParam >= 'A' && msg->wParam <= 'Z')
      c = static_cast<char>(msg->wParam - 'A' + 1);
    else if (c != '\r' && c != 0x1B && c != 0x08 && c != '\t')
      c = 0;
  }
  if (c == 0) return FALSE;
  UINT m = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The character is the very next message, ahead of anything posted before.
  posted.push_front(MSG{msg->hwnd, m, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                        msg->lParam, msg->time, msg->pt});
  return TRUE;
}

static LONG DispatchMessageUntraced(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER) {
    if (TIMERPROC proc = TimerProcOf(msg->hwnd, msg->wParam)) {
      const platform::trace::ModuleCode module(true);
      proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
      return 0;
    }
  }
  if (FindWindow(msg->hwnd) == nullptr) return 0;
  LONG r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that answers WM_PAINT without painting would be asked forever.
    if (Window* w = FindWindow(msg->hwnd); w && w->updatePending && !w->inPaint) {
      w->updatePending = false;
      w->eraseNeeded = false;
      w->ncPaintNeeded = false;
    }
  }
  return r;
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(window, message, wParam, lParam);
}

static UINT RegisterWindowMessageUntraced(LPCSTR name) {
  if (platform::fault::ShouldFail(platform::fault::Call::RegisterWindowMessage)) return 0;
  if (name == nullptr || IS_INTRESOURCE(name) || name[0] == '\0') return 0;
  for (std::size_t i = 0; i < registeredCount; ++i)
    if (SameName(registered[i].name, name)) return registered[i].id;
  if (registeredCount >= 0x3FFF) return 0;
  const UINT id = static_cast<UINT>(0xC000 + registeredCount);
  if (registeredCount == registered.size()) {
    registered.push_back(RegisteredMessage{id, name});
  } else {
    registered[registeredCount].id = id;
    registered[registeredCount].name.assign(name);
  }
  ++registeredCount;
  return id;
}

void WaitForTime(DWORD target) {
  // What was drawn shows before the wait, as when the message loop waits.
  platform::gdi::PresentIfDirty();
  // Only a target ahead of the clock (as a signed 32-bit distance) is waited for, so
  // the wrap of the clock never turns into a wait of 49 days.
  auto ahead = static_cast<std::int32_t>(target - timeGetTime());
  if (ahead <= 0) return;
  if (const auto* d = platform::driver::CurrentOrNull())
    d->waitUntil(target);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ahead));
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DOZAR_TRACE(t, "SendMessage", window, platform::user::MessageArg(window, message), wParam,
              lParam);
  return t(SendMessageUntraced(window, message, wParam, lParam));
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DOZAR_TRACE(t, "PostMessage", window, platform::user::MessageArg(window, message), wParam,
              lParam);
  return t(PostMessageUntraced(window, message, wParam, lParam));
}

void PostQuitMessage(int exitCode) {
  DOZAR_TRACE(t, "PostQuitMessage", exitCode);
  PostQuitMessageUntraced(exitCode);
}

LONG DispatchMessage(const MSG* msg) {
  DOZAR_TRACE(t, "DispatchMessage", msg ? msg->hwnd : 0,
              platform::user::MessageArg(msg ? msg->hwnd : 0, msg ? msg->message : 0),
              msg ? msg->wParam : 0, msg ? msg->lParam : 0);
  return t(DispatchMessageUntraced(msg));
}

UINT RegisterWindowMessage(LPCSTR name) {
  DOZAR_TRACE(t, "RegisterWindowMessage", platform::trace::Text{name});
  return t(RegisterWindowMessageUntraced(name));
}
