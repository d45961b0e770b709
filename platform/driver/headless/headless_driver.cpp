// The headless driver: a memory screen, a virtual (or real) clock, input from a
// script, screenshots and state dumps.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/driver/driver.h"
#include "platform/driver/headless/headless.h"
#include "platform/driver/headless/script.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace platform::driver::headless {
namespace {

struct Preloaded {
  std::string path;
  std::vector<Command> commands;
};
std::optional<Preloaded> preloaded;

struct State {
  int width = 640;
  int height = 480;
  bool realClock = false;
  std::uint32_t clock = 0;  // virtual
  std::uint32_t start = 0;
  std::chrono::steady_clock::time_point realStart;
  std::unique_ptr<Timeline> timeline;
  std::deque<Event> pending;  // the rest of the command being carried out
  int cursorX = 320, cursorY = 240;
  std::vector<std::uint16_t> keysDown;
};
std::unique_ptr<State> state;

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

[[noreturn]] void EndOfScript() {
  std::fprintf(stderr, "dozar: the script ended before the program\n");
  std::fflush(stdout);
  std::fflush(stderr);
  kernel::ReleaseInstanceLock();
  std::_Exit(124);
}

void WriteDump(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << user::DumpStateJson();
  if (!out) std::fprintf(stderr, "dozar: cannot write the dump '%s'\n", path.c_str());
}

bool Open(const HostOptions& options) {
  auto s = std::make_unique<State>();
  if (options.screenWidth > 0 && options.screenHeight > 0) {
    s->width = options.screenWidth;
    s->height = options.screenHeight;
  }
  s->realClock = options.realClock;
  s->clock = s->start = options.clockStart;
  s->realStart = std::chrono::steady_clock::now();
  s->cursorX = s->width / 2;
  s->cursorY = s->height / 2;
  if (!options.script.empty()) {
    std::vector<Command> commands;
    if (preloaded && preloaded->path == options.script) {
      commands = preloaded->commands;
    } else {
      std::string error;
      if (!PreloadScript(options.script, error)) {
        std::fprintf(stderr, "dozar: %s\n", error.c_str());
        return false;
      }
      commands = preloaded->commands;
    }
    s->timeline = std::make_unique<Timeline>(std::move(commands), options.clockStart);
  }
  state = std::move(s);
  return true;
}

void Close() {
  if (!state) return;
  if (state->timeline && state->timeline->LinesLeft() > 0)
    std::fprintf(stderr, "%d script lines not run, from line %d\n", state->timeline->LinesLeft(),
                 state->timeline->FirstLineLeft());
  state.reset();
  preloaded.reset();
}

void ScreenSize(int& w, int& h) {
  w = state ? state->width : 640;
  h = state ? state->height : 480;
}

bool NextEvent(Event& event, std::optional<std::uint32_t> deadline) {
  if (!state) return false;
  for (;;) {
    if (!state->pending.empty()) {
      event = state->pending.front();
      state->pending.pop_front();
      return true;
    }
    Timeline* t = state->timeline.get();
    if (t == nullptr) {
      if (!deadline) {
        std::fprintf(stderr, "dozar: nothing left to wait for (no script)\n");
        EndOfScript();
      }
      WaitUntil(*deadline);
      return false;
    }
    std::uint32_t now = Now();
    if (t->Finished(now)) EndOfScript();
    if (const Command* c = t->Due(now)) {
      switch (c->op) {
        case Op::Screenshot: gdi::WriteScreenshotPng(c->text); t->CarriedOut(now); continue;
        case Op::Dump: WriteDump(c->text); t->CarriedOut(now); continue;
        case Op::Fail: fault::Arm(c->text, c->count, c->skip); t->CarriedOut(now); continue;
        default: break;
      }
      // A command counts as run once its first event is out; the rest of its events
      // still come before anything else of the script.
      for (const Event& e : EventsOf(*c, state->cursorX, state->cursorY, state->keysDown))
        state->pending.push_back(e);
      t->CarriedOut(now);
      continue;
    }
    std::uint32_t target = t->NextTime();
    if (deadline && static_cast<std::int32_t>(*deadline - target) < 0) {
      WaitUntil(*deadline);
      return false;
    }
    WaitUntil(target);
  }
}

void SetCursorPos(int x, int y) {
  if (!state) return;
  state->cursorX = x;
  state->cursorY = y;
}

void ShowCursor(bool) {}
void SetImeEnabled(bool) {}
void SetExclusive(bool) {}

const Driver kHeadless{
    "headless", Open,    Close,        ScreenSize,
    // No present: nothing shows the screen, so it is composed only for a screenshot.
    Now,        NextEvent, WaitUntil,  nullptr,
    SetCursorPos, ShowCursor, SetImeEnabled, SetExclusive,
};

}  // namespace

bool PreloadScript(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadAll(path, text, error)) return false;
  std::vector<Command> commands;
  if (!ParseScript(text, commands, error)) return false;
  preloaded = Preloaded{path, std::move(commands)};
  return true;
}

}  // namespace platform::driver::headless

namespace platform::driver {
const Driver& HeadlessDriver() { return headless::kHeadless; }
}  // namespace platform::driver
