// The real display: SDL2 full screen, in a desktop window, or inside an X window that a
// screen-saver manager hands over.
#include "platform/driver/driver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/api.h"
#include "platform/driver/common/fit.h"
#include "platform/driver/common/text_input.h"
#include "platform/driver/sdl/keymap.h"
#include "platform/driver/sdl/monitors.h"
#include "platform/driver/sdl/pace.h"
#include "platform/driver/sdl/present.h"
#include "platform/driver/sdl/renderer_choice.h"
#include "platform/driver/sdl/sdl_loader.h"
#include "platform/driver/sdl/sdl_options.h"
#include "platform/driver/sdl/timing_log.h"
#include "platform/driver/sdl/x11_grab.h"
#include "platform/driver/sdl/x11_wait.h"
#include "platform/driver/sdl/x11_window.h"

namespace platform::driver {
namespace {

using common::Fit;

enum class Mode { FullScreen, Windowed, Foreign };

// Longest single sleep, so a signal's flag is seen soon even when nothing else wakes us.
constexpr int kSignalCheckMs = 200;
constexpr int kMaxScreenSide = 8192;
// The exit code of a start that failed (as the host's when the platform cannot start).
constexpr int kStartFailed = 2;

struct State {
  bool open = false;
  Mode mode = Mode::FullScreen;
  SDL_Window* window = nullptr;
  int screenWidth = 640, screenHeight = 480;
  // Full screen over several monitors: each one's area of the window, in window
  // coordinates. Empty: the window is one monitor.
  std::vector<Fit> monitors;
  bool x11 = false;
  bool imeOn = true;
  bool focused = true;
  bool exclusive = false;
  bool held = false;  // the X11 side holds the full-screen window (x11_grab)
  bool exclusiveAsked = false;  // the window manager has said when to hold the screen
  bool grabWarned = false;
  int keyPressChar = -1;    // from the X key press that precedes SDL's key-down
  bool keyTextDue = false;  // the next text input is the last key press's own
  std::deque<Event> pending;
  // The saver starts before SDL does (BringUp): what the platform asked for meanwhile.
  bool deferred = false;
  int failedCode = 0;  // SDL did not come up: the run ends with this code
  std::optional<std::pair<int, int>> cursorAsked;
  std::optional<bool> cursorShown;
  std::optional<bool> exclusiveWanted;
  // What open read, for BringUp.
  unsigned long xid = 0;
  bool root = false;
  bool sized = false;      // the screen's size was given (--screen)
  bool sizeKnown = false;  // the screen's size was taken before SDL came up
  bool driverChosen = false;
  bool wayland = false;
};

State state;
Services services;  // the platform's, from open

// ---- signals: the handler only sets a flag; nextEvent turns it into Quit.

volatile std::sig_atomic_t gQuitSignal = 0;
struct sigaction gOldInt {}, gOldTerm {};
bool gSignalsInstalled = false;

extern "C" void OnQuitSignal(int) { gQuitSignal = 1; }

void InstallSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // A manager may send SIGTERM more than once (timeout(1) sends it to the program and
  // again to its process group): each is the same clean end.
  sigaction(SIGTERM, &action, &gOldTerm);
  // A second Ctrl+C ends a program that hangs on its way out.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &gOldInt);
  gSignalsInstalled = true;
}

void RemoveSignals() {
  if (!gSignalsInstalled) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
  gSignalsInstalled = false;
}

// ---- clock

// The monotonic clock in nanoseconds, read straight from the C library (the same clock
// as std::chrono::steady_clock, one library's code fewer on the way at every step).
std::int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

const std::int64_t kClockStart = MonotonicNs();

// Milliseconds in 32 bits, wrapping as timeGetTime does.
std::uint32_t RealNow() { return static_cast<std::uint32_t>((MonotonicNs() - kClockStart) / 1'000'000); }

sdl::Pace pace;

// The platform's clock: the real one, or ahead of it after waits that were skipped.
std::uint32_t Now() { return pace.Now(RealNow()); }

// Milliseconds from now until target; negative once it has passed (wrap-safe).
std::int32_t MsUntil(std::uint32_t target) {
  return static_cast<std::int32_t>(target - Now());
}

// Real milliseconds until the platform's clock reaches target: the lead first.
std::int64_t RealMsUntil(std::uint32_t target) {
  return std::int64_t{pace.Lead()} + std::max<std::int32_t>(MsUntil(target), 0);
}

// Before a frame shows: the real clock catches up with the platform's, which stands
// still meanwhile, so the frame shows when it would have without the skipped waits.
void GiveBackLead() {
  if (pace.Lead() == 0) return;
  const std::int64_t slept = sdl::timing::SleepStarted();
  while (pace.Lead() > 0 && !gQuitSignal) {
    const std::uint32_t r0 = RealNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(pace.Lead(), kSignalCheckMs)));
    pace.Ran(RealNow() - r0);
  }
  // Not the step's own time.
  sdl::timing::Slept(slept);
}

// ---- geometry

// Mouse positions come in window coordinates, which may differ from output pixels;
// the primary monitor's fit, or the one under the window point.
Fit WindowFit(std::optional<std::pair<int, int>> at = std::nullopt) {
  int w = 0, h = 0;
  if (state.window) SDL_GetWindowSize(state.window, &w, &h);
  const std::vector<common::MonitorFit> fits = sdl::ScreenFits(w, h);
  return fits[at ? common::MonitorAt(fits, at->first, at->second) : 0].screen;
}

void ToScreen(int wx, int wy, Event& event) {
  int sx = 0, sy = 0;
  common::OutputToScreen(WindowFit(std::pair{wx, wy}), state.screenWidth, state.screenHeight,
                         wx, wy, sx, sy);
  event.x = static_cast<std::int16_t>(sx);
  event.y = static_cast<std::int16_t>(sy);
}

void SetExclusive(bool exclusive, bool asked);

// ---- drawing

bool BringUp();

void Present(const Frame& frame) {
  if (state.deferred && !BringUp()) return;
  if (!state.open) return;
  if (!pace.ShowAtOnce()) GiveBackLead();
  sdl::PresentFrame(frame);
  // Until the window manager says otherwise, a full-screen saver holds the input from
  // its first picture on: a lock that forgot to grab would be no lock.
  if (state.mode == Mode::FullScreen && !state.exclusiveAsked && !state.exclusive)
    SetExclusive(true, false);
}

// ---- input

void Push(Event event) { state.pending.push_back(event); }

// Another program asked the covering saver to close, or took the focus: that is input
// like any key (a press of Shift, which nothing but the saver itself answers), so the
// saver asks for its password when protected.
void PushCloseAttempt() {
  Event event;
  event.type = EventType::KeyDown;
  event.vk = VK_SHIFT;
  Push(event);
  event.type = EventType::KeyUp;
  Push(event);
}

void PushChars(const std::vector<std::uint16_t>& chars) {
  for (std::uint16_t ch : chars) {
    Event event;
    event.type = EventType::Char;
    event.ch = ch;
    event.mods = sdl::Modifiers(static_cast<std::uint16_t>(SDL_GetModState()));
    Push(event);
  }
}

void TranslateKey(const SDL_KeyboardEvent& key) {
  const int xChar = state.keyPressChar;
  state.keyPressChar = -1;
  const std::uint16_t vk = sdl::VirtualKey(key.keysym.sym, key.keysym.scancode);
  if (vk == 0) return;
  Event event;
  event.type = key.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
  event.vk = vk;
  event.repeat = key.repeat != 0;
  event.mods = sdl::Modifiers(key.keysym.mod);
  Push(event);
  if (key.type != SDL_KEYDOWN || sdl::ShortcutModifiers(key.keysym.mod)) return;
  // The platform's TranslateMessage types the characters of most keys itself; the text
  // that SDL reports for such a key press is the same character again.
  if (sdl::TranslationTypes(vk)) {
    state.keyTextDue = true;
    return;
  }
  // Other keys (the ro key, kana lock): with the input method on their text arrives as
  // text input; with it off, text input is stopped (so nothing composes) and the X key
  // press says what the layout types.
  if (!state.imeOn && xChar > 0) PushChars({static_cast<std::uint16_t>(xChar)});
}

void TranslateText(const char* utf8) {
  std::vector<std::uint16_t> chars = common::Cp932Chars(utf8, services.utf8ToCp932);
  // The first character belongs to the key press just before: already typed.
  if (state.keyTextDue && !chars.empty()) chars.erase(chars.begin());
  state.keyTextDue = false;
  if (!state.imeOn || sdl::ShortcutModifiers(static_cast<std::uint16_t>(SDL_GetModState())))
    return;
  PushChars(chars);
}

void TranslateButton(const SDL_MouseButtonEvent& button) {
  Event event;
  switch (button.button) {
    case SDL_BUTTON_LEFT: event.button = ButtonLeft; break;
    case SDL_BUTTON_RIGHT: event.button = ButtonRight; break;
    case SDL_BUTTON_MIDDLE: event.button = ButtonMiddle; break;
    default: return;
  }
  event.type = button.type == SDL_MOUSEBUTTONDOWN ? EventType::ButtonDown : EventType::ButtonUp;
  event.mods = sdl::Modifiers(static_cast<std::uint16_t>(SDL_GetModState()));
  ToScreen(button.x, button.y, event);
  Push(event);
}

void SetFocused(bool focused) {
  if (focused == state.focused) return;
  state.focused = focused;
  Event event;
  event.type = focused ? EventType::Activate : EventType::Deactivate;
  Push(event);
}

void Translate(const SDL_Event& e) {
  // A key's own text comes as the very next event, or not at all.
  const bool keyTextDue = state.keyTextDue;
  state.keyTextDue = false;
  if (e.type == SDL_TEXTINPUT) state.keyTextDue = keyTextDue;
  switch (e.type) {
    case SDL_QUIT: {
      // Only signals end the covering saver; its window closing is an attempt to close.
      if (state.exclusive) {
        PushCloseAttempt();
        break;
      }
      Event event;
      event.type = EventType::Quit;
      Push(event);
      break;
    }
    case SDL_SYSWMEVENT: {
      const int ch = sdl::KeyPressChar(e.syswm.msg);
      if (ch >= 0) state.keyPressChar = ch;
      if (sdl::HoldXEvent(e.syswm.msg, RealNow()) == sdl::HoldNews::CloseAttempt) PushCloseAttempt();
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: TranslateText(e.text.text); break;
    case SDL_MOUSEMOTION: {
      Event event;
      event.type = EventType::MouseMove;
      event.mods = sdl::Modifiers(static_cast<std::uint16_t>(SDL_GetModState()));
      ToScreen(e.motion.x, e.motion.y, event);
      Push(event);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocused(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetFocused(false); break;
        case SDL_WINDOWEVENT_EXPOSED: sdl::RedrawOutput(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: sdl::OutputResized(); break;
        default: break;
      }
      break;
    default: break;
  }
}

bool TakeSignal() {
  bool quit = false;
  if (gQuitSignal) {
    gQuitSignal = 0;
    quit = true;
  }
  if (state.mode == Mode::Foreign && sdl::WindowLost()) {
    // The manager took its window away: nothing left to draw into.
    sdl::InstallErrorHandler(0);
    quit = true;
  }
  if (quit) {
    Event event;
    event.type = EventType::Quit;
    Push(event);
  }
  return quit;
}

// Moves what SDL has into state.pending, waiting up to timeoutMs for something to come
// (0: only what is already there). True when SDL handed on anything.
bool Gather(int timeoutMs) {
  SDL_Event e;
  // With text input on, SDL also hears the input method over D-Bus: its own waiting.
  if (!sdl::InputWaitAttached() || state.imeOn) {
    if (timeoutMs > 0 ? !SDL_WaitEventTimeout(&e, timeoutMs) : !SDL_PollEvent(&e)) return false;
    Translate(e);
    while (SDL_PollEvent(&e)) Translate(e);
    return true;
  }
  const std::uint32_t now = RealNow();
  if (!sdl::PumpDue(now) && !sdl::AwaitX(sdl::CapWait(now, timeoutMs))) return false;
  SDL_PumpEvents();
  bool any = false;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Translate(e);
    any = true;
  }
  sdl::NotePumped(RealNow(), any);
  return any;
}

bool NextEvent(Event& event, std::optional<std::uint32_t> deadline) {
  if (state.deferred) BringUp();
  if (state.failedCode != 0) {
    event = Event{};
    event.type = EventType::End;
    event.code = state.failedCode;
    return true;
  }
  if (!state.open) return false;
  if (sdl::OutputBusy()) {
    // The last frame leaves now, and input waits the few milliseconds that the X server
    // takes to read it (no more than the deadline allows).
    const std::int64_t left = deadline ? RealMsUntil(*deadline) : kSignalCheckMs;
    const std::uint32_t r0 = RealNow();
    sdl::AwaitOutputFor(static_cast<int>(std::clamp<std::int64_t>(left, 0, kSignalCheckMs)));
    pace.Ran(RealNow() - r0);
  }
  bool waitedOut = false;  // the last wait ran to its end and nothing came
  for (;;) {
    if (state.pending.empty()) TakeSignal();
    if (!state.pending.empty()) {
      event = state.pending.front();
      state.pending.pop_front();
      pace.InputTaken();
      sdl::timing::WaitEnded();
      return true;
    }
    std::int64_t timeout = kSignalCheckMs;
    if (const int tend = sdl::TendHold(RealNow()); tend >= 0 && tend < timeout) timeout = tend;
    if (deadline) {
      // A lead is given back here too, taking input meanwhile: between the slideshow's
      // batches of steps, as the batch would have taken that long.
      const std::int64_t left = RealMsUntil(*deadline);
      if (left <= 0) {
        // Past the deadline: take only what is already there (a wait that just ran out
        // has looked).
        if (!waitedOut) Gather(0);
        if (state.pending.empty()) {
          sdl::timing::WaitEnded();
          return false;
        }
        continue;
      }
      if (left < timeout) timeout = left;
    }
    const std::uint32_t r0 = RealNow();
    waitedOut = !Gather(static_cast<int>(timeout));
    pace.Ran(RealNow() - r0);
  }
}

void WaitUntil(std::uint32_t target) {
  sdl::timing::StepEnded();
  const bool busy = sdl::OutputBusy();
  if (busy) {
    // The X server reads the last frame meanwhile: the next step, which may draw in its
    // buffer, starts once it has (within the wait, which is skipped no further).
    const std::uint32_t r0 = RealNow();
    sdl::AwaitOutputFor(static_cast<int>(std::min<std::int64_t>(RealMsUntil(target), kSignalCheckMs)));
    pace.Ran(RealNow() - r0);
  }
  // A skipped wait takes no time: for the present log the step goes on.
  if (pace.SkipWait(RealNow(), target)) {
    if (busy) sdl::timing::WaitEnded();
    return;
  }
  // As far ahead as it may go: the whole lead and the rest of the wait, for real.
  for (;;) {
    const std::int64_t left = RealMsUntil(target);
    if (left <= 0 || gQuitSignal) break;
    const std::uint32_t r0 = RealNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(left, kSignalCheckMs)));
    pace.Ran(RealNow() - r0);
  }
  sdl::timing::WaitEnded();
}

// ---- cursor, input method, grab

void SetCursorPos(int x, int y) {
  // In a manager's window the pointer is the manager's business.
  if (state.mode == Mode::Foreign) return;
  if (state.deferred) state.cursorAsked = std::pair{x, y};
  if (!state.open) return;
  int wx = 0, wy = 0;
  common::ScreenToOutput(WindowFit(), state.screenWidth, state.screenHeight, x, y, wx, wy);
  SDL_WarpMouseInWindow(state.window, wx, wy);
}

void ShowCursor(bool shown) {
  if (state.deferred) state.cursorShown = shown;
  if (state.open) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SetImeEnabled(bool enabled) {
  state.imeOn = enabled;
  if (!state.open) return;
  if (enabled) SDL_StartTextInput();
  else SDL_StopTextInput();
}

void SetExclusive(bool exclusive, bool asked) {
  state.exclusiveAsked = state.exclusiveAsked || asked;
  if (state.deferred) state.exclusiveWanted = exclusive;
  if (!state.open || state.mode != Mode::FullScreen || exclusive == state.exclusive) return;
  state.exclusive = exclusive;
  if (state.held) {
    sdl::SetHold(exclusive, RealNow());
    return;
  }
  if (exclusive) SDL_RaiseWindow(state.window);
  SDL_SetWindowKeyboardGrab(state.window, exclusive ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowMouseGrab(state.window, exclusive ? SDL_TRUE : SDL_FALSE);
  if (exclusive && !state.grabWarned &&
      (!SDL_GetWindowKeyboardGrab(state.window) || !SDL_GetWindowMouseGrab(state.window))) {
    state.grabWarned = true;
    std::fprintf(stderr, "dozar: could not take the keyboard and pointer; other programs may "
                         "still get input\n");
  }
}

void SetExclusiveAsked(bool exclusive) { SetExclusive(exclusive, true); }

bool LendOutput(OutputBuffer& buffer) {
  if (state.deferred && !BringUp()) return false;
  return sdl::LendOutput(buffer);
}

// ---- open and close

void Close() {
  sdl::DetachInputWait();
  sdl::DetachHold();
  sdl::EndingErrorsHarmless();
  if (state.window && state.exclusive && !state.held) {
    SDL_SetWindowKeyboardGrab(state.window, SDL_FALSE);
    SDL_SetWindowMouseGrab(state.window, SDL_FALSE);
  }
  sdl::ClosePresenter();
  sdl::timing::Close();
  if (state.window) SDL_DestroyWindow(state.window);  // a foreign X window stays
  if (state.mode == Mode::Foreign) sdl::RemoveErrorHandler();
  if (state.open || (sdl::SdlLoaded() && SDL_WasInit(SDL_INIT_VIDEO))) SDL_Quit();
  sdl::RemoveBaseErrorHandler();
  RemoveSignals();
  gQuitSignal = 0;
  state = State{};
  pace = sdl::Pace{};
}

bool Fail(const char* what, const std::string& why) {
  std::fprintf(stderr, "dozar: %s (%s); use --driver=headless\n", what, why.c_str());
  const bool late = state.deferred;
  Close();
  // The module runs already: the run ends as a start that failed would.
  if (late) state.failedCode = kStartFailed;
  return false;
}

bool NoXServer() {
  const char* display = std::getenv("DISPLAY");
  return Fail("cannot open the display", std::string("no X server answers at ") + (display ? display : ""));
}

bool Open(const HostOptions& options, const Services& platformServices) {
  if (state.open || state.deferred) Close();
  services = platformServices;
  state.imeOn = options.imeOn;

  sdl::Settings settings;
  if (std::string error = sdl::ReadOptions(options, settings); !error.empty()) {
    std::fprintf(stderr, "dozar: %s\n", error.c_str());
    return false;
  }
  if (settings.Foreign()) {
    state.mode = Mode::Foreign;
    if (!settings.root && !sdl::ParseWindowId(settings.windowId, state.xid)) {
      std::fprintf(stderr, "dozar: bad window id \"%s\" (a number such as 0x2c00007)\n",
                   settings.windowId.c_str());
      return false;
    }
  } else {
    state.mode = settings.windowed ? Mode::Windowed : Mode::FullScreen;
  }
  state.root = settings.root;
  if (options.screenWidth < 0 || options.screenHeight < 0 ||
      options.screenWidth > kMaxScreenSide || options.screenHeight > kMaxScreenSide) {
    std::fprintf(stderr, "dozar: screen size %dx%d is out of range (1..%d)\n",
                 options.screenWidth, options.screenHeight, kMaxScreenSide);
    return false;
  }
  state.sized = options.screenWidth > 0 && options.screenHeight > 0;
  if (state.sized) {
    state.screenWidth = options.screenWidth;
    state.screenHeight = options.screenHeight;
  }

  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  state.driverChosen = chosen && *chosen;
  const char* x11Display = std::getenv("DISPLAY");
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const bool x11 = x11Display && *x11Display;
  state.wayland = waylandDisplay && *waylandDisplay;
  // Without either, SDL would fall back to drawing nowhere (its offscreen driver).
  if (!state.driverChosen && !x11 && !state.wayland)
    return Fail("cannot open the display", "neither DISPLAY nor WAYLAND_DISPLAY is set");
  InstallSignals();
  // The saver on X: the module starts (its window made, the slideshow's timer running)
  // while SDL comes up, at the first frame or input: SDL's start-up (its libraries'
  // set-up, dozens of round trips, the input method's tables) then takes none of the
  // time to the first picture. Only the screen's size is needed first.
  if (state.mode == Mode::Windowed || state.driverChosen || state.wayland) return BringUp();
  if (state.mode == Mode::Foreign) {
    int w = 0, h = 0;
    std::string why;
    if (!sdl::LookUpWindow(state.root, state.xid, w, h, why))
      return why == sdl::kNoXDisplay ? NoXServer() : Fail("cannot draw into the given window", why);
    if (!state.sized) {
      state.screenWidth = w;
      state.screenHeight = h;
    }
  } else {
    // As SDL will see them (its displays, primary first): the smallest monitor's size.
    const std::vector<Fit> monitors = sdl::XMonitors();
    if (monitors.empty()) return NoXServer();
    if (!state.sized) {
      state.screenWidth = monitors[0].w;
      state.screenHeight = monitors[0].h;
      if (monitors.size() > 1)
        for (const Fit& m : monitors) {
          state.screenWidth = std::min(state.screenWidth, m.w);
          state.screenHeight = std::min(state.screenHeight, m.h);
        }
    }
  }
  if (state.screenWidth <= 0 || state.screenHeight <= 0 ||
      state.screenWidth > kMaxScreenSide || state.screenHeight > kMaxScreenSide)
    return Fail("cannot open the display", "unusable screen size");
  state.sizeKnown = true;
  state.deferred = true;
  return true;
}

// SDL, its window and the presenter: at open, or for the saver at the first frame or
// input. What the platform asked for meanwhile is done here.
bool BringUp() {
  if (std::string why; !sdl::LoadSdl(why)) return Fail("cannot load SDL", why);
  // Our own handlers turn SIGINT/SIGTERM into Quit; SDL's would post SDL_QUIT late.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The input method shows its own composition window; our edit fields take only
  // finished text.
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  // Only the full-screen saver keeps the system's own blanker away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, state.mode == Mode::FullScreen ? "0" : "1");
  const char* x11Display = std::getenv("DISPLAY");
  // Only X: no detour through the other back ends when its server does not answer.
  if (!state.driverChosen && !state.wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  sdl::InstallBaseErrorHandler();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (!state.driverChosen && x11Display && *x11Display && !state.wayland) return NoXServer();
    return Fail("cannot open the display", SDL_GetError());
  }
  state.open = true;  // from here Close() undoes everything
  const std::string videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!state.driverChosen && (videoDriver == "offscreen" || videoDriver == "dummy"))
    return Fail("cannot open the display", "no display server answered");
  state.x11 = videoDriver == "x11";

  switch (state.mode) {
    case Mode::Foreign: {
      if (!state.x11)
        return Fail("cannot draw into a given window", "needs an X11 display");
      if (!state.sizeKnown) {
        int w = 0, h = 0;
        std::string why;
        if (!sdl::LookUpWindow(state.root, state.xid, w, h, why))
          return Fail("cannot draw into the given window", why);
        state.screenWidth = state.sized ? state.screenWidth : w;
        state.screenHeight = state.sized ? state.screenHeight : h;
      }
      sdl::InstallErrorHandler(state.xid);
      state.window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(state.xid)));
      if (!state.window) return Fail("cannot draw into the given window", SDL_GetError());
      break;
    }
    case Mode::Windowed:
      state.screenWidth = state.sized ? state.screenWidth : 640;
      state.screenHeight = state.sized ? state.screenHeight : 480;
      state.window = SDL_CreateWindow("DOZAR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      state.screenWidth, state.screenHeight,
                                      SDL_WINDOW_RESIZABLE);
      if (!state.window) return Fail("cannot open a window", SDL_GetError());
      break;
    case Mode::FullScreen: {
      SDL_DisplayMode mode{};
      if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return Fail("cannot open the display", SDL_GetError());
      // Several monitors: one window over them all, and a screen that each of them shows
      // whole, scaled by whole steps.
      const std::vector<Fit> monitors = sdl::Monitors(state.x11);
      const Fit all = sdl::Bounds(monitors);
      const int desktopWidth = mode.w, desktopHeight = mode.h;
      if (monitors.size() > 1) {
        mode.w = monitors[0].w;
        mode.h = monitors[0].h;
        for (const Fit& m : monitors) {
          mode.w = std::min(mode.w, m.w);
          mode.h = std::min(mode.h, m.h);
          state.monitors.push_back({m.x - all.x, m.y - all.y, m.w, m.h});
        }
      }
      // A size taken from the X server before SDL came up stays: the module drew for it
      // (and the monitors show it fitted, should SDL see them otherwise).
      if (!state.sizeKnown) {
        state.screenWidth = state.sized ? state.screenWidth : mode.w;
        state.screenHeight = state.sized ? state.screenHeight : mode.h;
      }
      if (state.x11) sdl::PrepareHeldWindow();
      if (state.x11 || SDL_GetNumVideoDisplays() > 1) {
        // Full screen is one display's; a plain window spans them all. On X the window is
        // override-redirect, which no window manager answers a request for full screen
        // on: SDL would wait 100 ms for that answer.
        const Fit area = all.w > 0 && all.h > 0 ? all : Fit{0, 0, desktopWidth, desktopHeight};
        state.window = SDL_CreateWindow("DOZAR", area.x, area.y, area.w, area.h, SDL_WINDOW_BORDERLESS);
      } else {
        state.window = SDL_CreateWindow("DOZAR", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        desktopWidth, desktopHeight, SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      if (!state.window) return Fail("cannot open the display", SDL_GetError());
      break;
    }
  }
  if (state.screenWidth <= 0 || state.screenHeight <= 0 ||
      state.screenWidth > kMaxScreenSide || state.screenHeight > kMaxScreenSide)
    return Fail("cannot open the display", "unusable screen size");

  const sdl::PresentPath path = sdl::ChoosePresentPath(
      std::getenv("SDL_RENDER_DRIVER"), std::getenv("LIBGL_ALWAYS_SOFTWARE"), std::getenv("GALLIUM_DRIVER"),
      !state.x11 || sdl::ServerHasDri(state.window), state.mode == Mode::Foreign);
  sdl::SetOutputReclaim(services.reclaimOutput);
  if (!sdl::OpenPresenter(state.window, state.screenWidth, state.screenHeight, path, state.monitors))
    return Fail("cannot draw on the display", SDL_GetError());
  sdl::timing::Open();

  if (state.x11) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  if (state.imeOn) SDL_StartTextInput();
  else SDL_StopTextInput();
  if (state.cursorShown) SDL_ShowCursor(*state.cursorShown ? SDL_ENABLE : SDL_DISABLE);

  if (state.mode == Mode::FullScreen) {
    // The window manager's pointer starts at the centre of the screen; put the real
    // one there too, so the first movement is measured from where it really is.
    SDL_PumpEvents();
    int wx = 0, wy = 0;
    common::ScreenToOutput(WindowFit(), state.screenWidth, state.screenHeight,
                        state.screenWidth / 2, state.screenHeight / 2, wx, wy);
    SDL_WarpMouseInWindow(state.window, wx, wy);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
  }
  // Only now: making the renderer may have made the window anew.
  if (state.x11 && state.mode == Mode::FullScreen) state.held = sdl::AttachHold(state.window);
  if (state.x11) sdl::AttachInputWait(state.window);
  state.deferred = false;
  if (state.cursorAsked) SetCursorPos(state.cursorAsked->first, state.cursorAsked->second);
  if (state.exclusiveWanted) SetExclusive(*state.exclusiveWanted, false);
  return true;
}

void ScreenSize(int& width, int& height) {
  width = state.screenWidth;
  height = state.screenHeight;
}

std::optional<std::string> OwnedDisplay() {
  if (state.mode == Mode::Foreign) return std::nullopt;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v != nullptr && v[0] != 0) return v;
  return "";
}

std::string ReadOptions(const HostOptions& options, const Services&) {
  sdl::Settings settings;
  return sdl::ReadOptions(options, settings);
}

}  // namespace

extern const Driver kSdlDriver;
const Driver kSdlDriver{"sdl",      "the real display through SDL2 (X11 or Wayland)",
                        sdl::Options(), ReadOptions,
                        Open,       Close,          ScreenSize,  OwnedDisplay,
                        Now,        NextEvent,      WaitUntil,   Present,
                        SetCursorPos, ShowCursor,   SetImeEnabled, SetExclusiveAsked,
                        LendOutput, sdl::ReturnOutput, sdl::AwaitOutput};

}  // namespace platform::driver
