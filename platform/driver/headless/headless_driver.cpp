// The headless driver: a memory screen, a virtual (or real) clock, input from a
// script, screenshots and state dumps.
#include <chrono>
#include <cstdio>
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/driver/driver.h"
#include "platform/driver/headless/script.h"

namespace platform::driver::headless {
namespace {

// Exit code carried by the End event, whether the script ran out or there was none and the caller
// set no deadline.
constexpr int kScriptEnded = 124;

const Option kOptions[] = {
    {"--script", nullptr, false, "--script=FILE", "the input script ('-' for standard input)"},
    {"--clock", nullptr, false, "--clock=virtual|real", "the clock (default virtual)"},
    {"--clock-start", nullptr, false, "--clock-start=MS", "the clock's first value"},
};

struct Settings {
  std::string script;  // file, or "-" for standard input
  bool realClock = false;
  std::uint32_t clockStart = 0;
};

// A script read while the options were checked, so that standard input is read once
// and a bad line stops the program before anything starts.
struct Preloaded {
  std::string path;
  std::vector<Command> commands;
};
// Filled by Preload while the options are checked, read by Open to build the timeline and dropped
// by Close, so a later open reads the script again.
std::optional<Preloaded> preloaded;

Services services;  // the platform's, from open

struct State {
  int width = 640;
  int height = 480;
  bool realClock = false;
  std::uint32_t clock = 0;  // virtual
  std::uint32_t start = 0;
  std::chrono::steady_clock::time_point realStart;
  std::unique_ptr<Timeline> timeline;
  // NextEvent hands these out one per call. pendingAt is the next one to go, and both are reset
  // once the last is out.
  std::vector<Event> pending;  // the rest of the command being carried out, from pendingAt
  std::size_t pendingAt = 0;
  int cursorX = 320, cursorY = 240;
  // EventsOf keeps this list up to date, which is how a second press of a held key comes out as a
  // repeat.
  std::vector<std::uint16_t> keysDown;
};
std::unique_ptr<State> state;
// A closed driver's state, its room kept for the next open (the platform opens the
// driver afresh between the runs of a fuzz target).
std::unique_ptr<State> spare;

// Resets a spare state to its defaults but keeps the memory of its two vectors: they are moved
// out, cleared (which keeps their capacity), and put back after the assignment that would have
// replaced them.
std::unique_ptr<State> FreshState() {
  if (!spare) return std::make_unique<State>();
  std::unique_ptr<State> s = std::move(spare);
  std::vector<Event> pending = std::move(s->pending);
  std::vector<std::uint16_t> keysDown = std::move(s->keysDown);
  pending.clear();
  keysDown.clear();
  *s = State{};
  s->pending = std::move(pending);
  s->keysDown = std::move(keysDown);
  return s;
}

// Milliseconds that wrap at 32 bits: with the real clock, a start of 4294967290 and 10 ms elapsed
// give 4. Callers must therefore compare times by signed difference, not with <.
std::uint32_t Now() {
  if (!state) return 0;
  if (!state->realClock) return state->clock;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - state->realStart)
                .count();
  return state->start + static_cast<std::uint32_t>(ms);
}

void WaitUntil(std::uint32_t target) {
  if (!state) return;
  // The signed difference survives the wrap: target 5 with the clock at 4294967290 is 11 ms ahead.
  // A zero or negative result means the target has been reached, so the clock is not set back.
  auto ahead = static_cast<std::int32_t>(target - Now());
  if (ahead <= 0) return;
  if (state->realClock)
    std::this_thread::sleep_for(std::chrono::milliseconds(ahead));
  else
    state->clock = target;
}

bool ReadAll(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script '" + path + "'";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool Preload(const std::string& path, const Services& with, std::string& error) {
  // ReadOptions and then Open both get here with the same path. Standard input would be empty the
  // second time, so the first result is reused.
  if (preloaded && preloaded->path == path) return true;
  std::string text;
  if (!ReadAll(path, text, error)) return false;
  std::vector<Command> commands;
  if (!ParseScript(text, commands, error, with)) return false;
  // Stored only after the whole script has parsed, so a failed read or a bad line leaves no
  // half-filled entry.
  preloaded = Preloaded{path, std::move(commands)};
  return true;
}

// Returns an error line, or an empty string on success. Names it does not know are skipped, and
// when an option is repeated the last one wins. The script is loaded after the loop, so a bad
// clock option is reported without reading it.
std::string Read(const HostOptions& options, const Services& with, Settings& s) {
  s = Settings{};
  for (const auto& [name, value] : options.driverOptions) {
    const std::string v = value.value_or("");
    if (name == "--script") {
      if (v.empty()) return "--script needs a value";
      s.script = v;
    } else if (name == "--clock") {
      if (v != "virtual" && v != "real") return "--clock must be virtual or real";
      s.realClock = v == "real";
    } else if (name == "--clock-start") {
      unsigned long long n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // The end pointer must reach the end of the value, so "12x" is refused, and the last test
      // refuses 4294967296, which would become 0 in the cast.
      if (v.empty() || ec != std::errc{} || p != v.data() + v.size() || n > 0xFFFFFFFFull)
        return "--clock-start must be a number from 0 to 4294967295";
      s.clockStart = static_cast<std::uint32_t>(n);
    }
  }
  std::string error;
  if (!s.script.empty() && !Preload(s.script, with, error)) return error;
  return "";
}

// The settings are thrown away; what lasts from this check is the preloaded script.
std::string ReadOptions(const HostOptions& options, const Services& with) {
  Settings s;
  return Read(options, with, s);
}

// The run stops at once: the platform ends the process with the code.
Event End(const char* why) {
  std::fprintf(stderr, "dozar: %s\n", why);
  Event e{};
  e.type = EventType::End;
  e.code = kScriptEnded;
  return e;
}

// The state is asked for only if the file could be opened. A failure is reported on stderr and the
// script goes on.
void WriteDump(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << services.stateDump();
  if (!out) std::fprintf(stderr, "dozar: cannot write the dump '%s'\n", path.c_str());
}

bool Open(const HostOptions& options, const Services& platformServices) {
  services = platformServices;
  Settings settings;
  if (std::string error = Read(options, services, settings); !error.empty()) {
    std::fprintf(stderr, "dozar: %s\n", error.c_str());
    return false;
  }
  // Built in a local and moved into state at the end, so the other functions do not see a
  // half-prepared driver.
  std::unique_ptr<State> s = FreshState();
  // Both sizes must be positive to count: 800 by 0 keeps the default 640 by 480.
  if (options.screenWidth > 0 && options.screenHeight > 0) {
    s->width = options.screenWidth;
    s->height = options.screenHeight;
  }
  s->realClock = settings.realClock;
  s->clock = s->start = settings.clockStart;
  s->realStart = std::chrono::steady_clock::now();
  s->cursorX = s->width / 2;
  s->cursorY = s->height / 2;
  // preloaded holds a value here, because Read reported no error for a script that was named.
  if (!settings.script.empty())
    s->timeline = std::make_unique<Timeline>(preloaded->commands, settings.clockStart);
  state = std::move(s);
  return true;
}

void Close() {
  if (!state) return;
  // Tells the user that the run ended before its script did. This must come before the timeline is
  // released.
  if (state->timeline && state->timeline->LinesLeft() > 0)
    std::fprintf(stderr, "%d script lines not run, from line %d\n", state->timeline->LinesLeft(),
                 state->timeline->FirstLineLeft());
  state->timeline.reset();  // it reads the preloaded commands
  spare = std::move(state);
  preloaded.reset();
}

void ScreenSize(int& w, int& h) {
  w = state ? state->width : 640;
  h = state ? state->height : 480;
}

// Each turn of the loop first hands out a queued event, then carries out the script command that
// is due, else lets time pass. With "wait 100", "key A" and a clock at 0, a deadline of 50 moves
// the clock to 50 and returns false; a next call with deadline 200 moves it to 100 and returns the
// key press.
bool NextEvent(Event& event, std::optional<std::uint32_t> deadline) {
  if (!state) return false;
  for (;;) {
    if (state->pendingAt < state->pending.size()) {
      event = state->pending[state->pendingAt++];
      if (state->pendingAt == state->pending.size()) {
        state->pending.clear();
        state->pendingAt = 0;
      }
      return true;
    }
    Timeline* t = state->timeline.get();
    if (t == nullptr) {
      // With neither script nor deadline nothing could ever end the wait, so the run is ended
      // instead.
      if (!deadline) {
        event = End("nothing left to wait for (no script)");
        return true;
      }
      WaitUntil(*deadline);
      return false;
    }
    std::uint32_t now = Now();
    // Reached only with the queue empty, so the last command's events are all delivered before
    // End.
    if (t->Finished(now)) {
      event = End("the script ended before the program");
      return true;
    }
    if (const Command* c = t->Due(now)) {
      switch (c->op) {
        // These three produce no events: continue goes back to the outer loop, so several can run
        // within one call.
        case Op::Screenshot: services.screenshot(c->text); t->CarriedOut(now); continue;
        case Op::Dump: WriteDump(c->text); t->CarriedOut(now); continue;
        case Op::Fail: services.armFault(c->text, c->count, c->skip); t->CarriedOut(now); continue;
        default: break;
      }
      // A command counts as run once its first event is out; the rest of its events
      // still come before anything else of the script.
      for (const Event& e : EventsOf(*c, state->cursorX, state->cursorY, state->keysDown))
        state->pending.push_back(e);
      // Moves the timeline on, so the next wait in the script counts from this moment.
      t->CarriedOut(now);
      continue;
    }
    std::uint32_t target = t->NextTime();
    // Strictly earlier: when deadline and command fall on the same millisecond, the command runs
    // and its event is returned rather than a timeout.
    if (deadline && static_cast<std::int32_t>(*deadline - target) < 0) {
      WaitUntil(*deadline);
      return false;
    }
    WaitUntil(target);
  }
}

// Queues no MouseMove; later button events of the script without a point of their own use this
// position.
void SetCursorPos(int x, int y) {
  if (!state) return;
  state->cursorX = x;
  state->cursorY = y;
}

void ShowCursor(bool) {}
void SetImeEnabled(bool) {}
void SetExclusive(bool) {}

}  // namespace
}  // namespace platform::driver::headless

namespace platform::driver {

extern const Driver kHeadlessDriver;
const Driver kHeadlessDriver{
    "headless",
    "a memory screen, a virtual clock and input from a script (tests, automation)",
    headless::kOptions,
    headless::ReadOptions,
    headless::Open,
    headless::Close,
    headless::ScreenSize,
    [] { return std::optional<std::string>("headless"); },
    headless::Now,
    headless::NextEvent,
    headless::WaitUntil,
    nullptr,  // no present: nothing shows the screen, so it is composed only for a screenshot
    headless::SetCursorPos,
    headless::ShowCursor,
    headless::SetImeEnabled,
    headless::SetExclusive,
    nullptr,  // no output buffer to lend
    nullptr,
    nullptr,
};

}  // namespace platform::driver
