// Script lines and the timeline.
#include "platform/driver/headless/script.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/api.h"
#include "platform/driver/common/text_input.h"

namespace platform::driver::headless {
namespace {

// Returns a view into the caller's text. A carriage return is dropped at the end only, which lets
// files with CRLF line ends parse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The words are views too, so they are valid only as long as the line they came from. A blank line
// gives an empty list.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    s = Trim(s);
    if (s.empty()) break;
    std::size_t end = s.find_first_of(" \t");
    out.push_back(s.substr(0, end));
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return out;
}

// Changes ASCII letters only and leaves other bytes alone, whatever the locale.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

// Succeeds only if the whole of s is a number from lo to hi; "12x", an empty string and a value
// too big for long long fail. out is written on success only.
bool Integer(std::string_view s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool Button(std::string_view s, std::uint8_t& out) {
  std::string u = Upper(s);
  if (u == "LEFT") out = ButtonLeft;
  else if (u == "RIGHT") out = ButtonRight;
  else if (u == "MIDDLE") out = ButtonMiddle;
  else return false;
  return true;
}

struct KeyName {
  const char* name;
  std::uint16_t vk;
};
// Names must be in capitals here, since Key compares them with the upper-cased word.
constexpr KeyName kKeys[] = {
    {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"TAB", VK_TAB},       {"SPACE", VK_SPACE},
    {"BACK", VK_BACK},    {"DELETE", VK_DELETE}, {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},
    {"UP", VK_UP},        {"DOWN", VK_DOWN},     {"HOME", VK_HOME},     {"END", VK_END},
    {"SHIFT", VK_SHIFT},  {"CTRL", VK_CONTROL},  {"ALT", VK_MENU},
};

// Strips modifier prefixes in any order, then looks up what is left: "ctrl+shift+F5" gives mods 3
// (2 | 1) and vk VK_F1 + 4. A prefix with no key after it, such as "shift+", fails.
bool Key(std::string_view s, std::uint16_t& vk, std::uint8_t& mods) {
  std::string u = Upper(s);
  mods = 0;
  for (;;) {
    if (u.starts_with("SHIFT+")) mods |= ModShift, u.erase(0, 6);
    else if (u.starts_with("CTRL+")) mods |= ModCtrl, u.erase(0, 5);
    else if (u.starts_with("ALT+")) mods |= ModAlt, u.erase(0, 4);
    else break;
  }
  // The virtual key of a letter or digit is its ASCII code. A lone F is caught here as the letter,
  // before the function keys.
  if (u.size() == 1 && ((u[0] >= 'A' && u[0] <= 'Z') || (u[0] >= '0' && u[0] <= '9'))) {
    vk = static_cast<std::uint16_t>(u[0]);
    return true;
  }
  if (u.size() >= 2 && u[0] == 'F') {
    long long n = 0;
    // F1 to F12 only; F13 falls through to the table, matches nothing and is refused.
    if (Integer(std::string_view(u).substr(1), 1, 12, n)) {
      vk = static_cast<std::uint16_t>(VK_F1 + n - 1);
      return true;
    }
  }
  for (const auto& k : kKeys)
    if (u == k.name) {
      vk = k.vk;
      return true;
    }
  return false;
}

std::string Where(int line) { return "script line " + std::to_string(line) + ": "; }

Event Make(EventType type) {
  Event e{};
  e.type = type;
  return e;
}

}  // namespace

// Returns nothing both for a blank or comment line and for a bad one; only error tells them apart,
// which is why it is cleared first.
std::optional<Command> ParseLine(std::string_view raw, int lineNumber, std::string& error,
                                 const Services& services) {
  error.clear();
  std::string_view line = Trim(raw);
  if (line.empty() || line.front() == '#') return std::nullopt;
  std::vector<std::string_view> w = Words(line);
  std::string verb(w[0]);
  std::string_view rest = Trim(line.substr(w[0].size()));
  Command c;
  c.line = lineNumber;
  auto fail = [&](const std::string& what) {
    error = Where(lineNumber) + what;
    return std::nullopt;
  };
  // Counts the words after the verb. The line is not blank here, so w has at least one entry and
  // the subtraction cannot wrap.
  auto args = [&](std::size_t lo, std::size_t hi) { return w.size() - 1 >= lo && w.size() - 1 <= hi; };
  long long a = 0, b = 0;
  if (verb == "wait") {
    // The upper limit keeps a single wait within the positive half of 32 bits, the range in which
    // the timeline's signed time comparisons work.
    if (!args(1, 1) || !Integer(w[1], 0, 0x7FFFFFFF, a)) return fail("wait needs a number of milliseconds");
    c.op = Op::Wait;
    c.ms = static_cast<std::uint32_t>(a);
  } else if (verb == "mouse") {
    // The limits are those of the 16-bit coordinates in Event, so the later casts lose nothing.
    if (!args(2, 2) || !Integer(w[1], -32768, 32767, a) || !Integer(w[2], -32768, 32767, b))
      return fail("mouse needs X Y");
    c.op = Op::Mouse;
    c.x = static_cast<int>(a);
    c.y = static_cast<int>(b);
    c.hasPoint = true;
  } else if (verb == "press" || verb == "release" || verb == "click" || verb == "dblclick") {
    bool point = verb == "click" || verb == "dblclick";
    // A click takes a button alone or a button with both coordinates: "click left 10" is refused.
    // press and release act where the pointer already is.
    if (!(args(1, 1) || (point && args(3, 3))) || !Button(w[1], c.button))
      return fail(verb + " needs a button (left, right, middle)" + (point ? " and optionally X Y" : ""));
    if (w.size() == 4) {
      if (!Integer(w[2], -32768, 32767, a) || !Integer(w[3], -32768, 32767, b))
        return fail(verb + ": X and Y must be numbers");
      c.x = static_cast<int>(a);
      c.y = static_cast<int>(b);
      c.hasPoint = true;
    }
    c.op = verb == "press" ? Op::Press : verb == "release" ? Op::Release : verb == "click" ? Op::Click : Op::DblClick;
  } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
    if (!args(1, 1) || !Key(w[1], c.vk, c.mods))
      return fail(verb + " needs a key name such as F1, ENTER, A or shift+TAB");
    c.op = verb == "key" ? Op::Key : verb == "keydown" ? Op::KeyDown : Op::KeyUp;
  } else if (verb == "type") {
    // The rest of the line, blanks inside kept: one blank after the verb separates.
    std::string_view text = line.substr(4);
    // Further blanks belong to the text: with three blanks after the verb, two are typed. Blanks
    // at the end of the line are already gone through Trim.
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty()) return fail("type needs text");
    // Converted while parsing, so text that cannot be typed stops the program before the run
    // rather than in the middle of it.
    c.text = services.utf8ToCp932(text);
    if (c.text.empty()) return fail("type: the text cannot be written in code page 932");
    c.op = Op::Type;
  } else if (verb == "screenshot" || verb == "dump") {
    if (rest.empty()) return fail(verb + " needs a file name");
    c.op = verb == "dump" ? Op::Dump : Op::Screenshot;
    // Taken from the rest of the line, not from the words, so a file name may contain blanks.
    c.text = std::string(rest);
  } else if (verb == "fail") {
    if (!args(1, 2)) return fail("fail needs a call name and optionally a count (N or N@K)");
    c.text = std::string(w[1]);
    // A misspelt call name is caught here, before the run, instead of arming nothing later.
    if (!services.isFaultName(c.text)) return fail("fail: unknown call '" + c.text + "'");
    if (w.size() == 3) {  // N or N@K: fail N calls after K have gone through
      std::string_view count = w[2];
      // "2@5" gives skip 5 and count 2. "@5" leaves an empty count, which the check below refuses.
      if (auto at = count.find('@'); at != std::string_view::npos) {
        if (!Integer(count.substr(at + 1), 0, 1000000, b))
          return fail("fail: the calls to skip must be a number, 0 or more");
        c.skip = static_cast<int>(b);
        count = count.substr(0, at);
      }
      if (!Integer(count, 1, 1000000, a)) return fail("fail: the count must be a positive number");
      c.count = static_cast<int>(a);
    }
    c.op = Op::Fail;
  } else if (verb == "deactivate" || verb == "activate") {
    if (!args(0, 0)) return fail(verb + " takes no arguments");
    c.op = verb == "deactivate" ? Op::Deactivate : Op::Activate;
  } else {
    return fail("unknown command '" + verb + "'");
  }
  return c;
}

// Stops at the first bad line with error set; out then still holds the commands before it, so use
// it only on success.
bool ParseScript(std::string_view text, std::vector<Command>& out, std::string& error,
                 const Services& services) {
  out.clear();
  int number = 0;
  while (!text.empty() || number == 0) {
    // Blank and comment lines are counted as well, so the numbers in messages match the user's
    // file.
    ++number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    auto c = ParseLine(line, number, error, services);
    // Tests error and not c, because a blank line also yields no command.
    if (!error.empty()) return false;
    if (c) out.push_back(std::move(*c));
    if (text.empty()) break;
  }
  return true;
}

std::vector<Event> EventsOf(const Command& c, int& cx, int& cy, std::vector<std::uint16_t>& down) {
  std::vector<Event> out;
  EventsOf(c, cx, cy, down, out);
  return out;
}

// Turns one command into input events and brings cx, cy and down up to date as it goes. That
// happens when the events are made, not when they are delivered. out is emptied first.
void EventsOf(const Command& c, int& cx, int& cy, std::vector<std::uint16_t>& down, std::vector<Event>& out) {
  out.clear();
  auto move = [&] {
    // Without a point there is no MouseMove, and the buttons that follow use the current cx and
    // cy.
    if (!c.hasPoint) return;
    cx = c.x;
    cy = c.y;
    Event e = Make(EventType::MouseMove);
    e.x = static_cast<std::int16_t>(cx);
    e.y = static_cast<std::int16_t>(cy);
    out.push_back(e);
  };
  auto button = [&](bool isDown) {
    Event e = Make(isDown ? EventType::ButtonDown : EventType::ButtonUp);
    e.button = c.button;
    e.x = static_cast<std::int16_t>(cx);
    e.y = static_cast<std::int16_t>(cy);
    out.push_back(e);
  };
  auto key = [&](std::uint16_t vk, bool isDown, std::uint8_t mods) {
    Event e = Make(isDown ? EventType::KeyDown : EventType::KeyUp);
    e.vk = vk;
    e.mods = mods;
    // Looked up before the list changes: a second keydown of the same key is marked as a repeat
    // and not added twice. A keyup is sent even for a key that was not down.
    bool held = std::find(down.begin(), down.end(), vk) != down.end();
    if (isDown) {
      e.repeat = held;
      if (!held) down.push_back(vk);
    } else {
      std::erase(down, vk);
    }
    out.push_back(e);
  };
  static constexpr std::pair<std::uint8_t, std::uint16_t> kMods[] = {
      {ModShift, VK_SHIFT}, {ModCtrl, VK_CONTROL}, {ModAlt, VK_MENU}};
  auto pressMods = [&] {
    // Each press reports the modifiers held so far including itself: for shift+ctrl, Shift goes
    // down with mods 1, then Ctrl with mods 3.
    std::uint8_t held = 0;
    for (auto [bit, vk] : kMods)
      if (c.mods & bit) key(vk, true, held |= bit);
  };
  auto releaseMods = [&] {
    // The reverse of pressMods, each release without its own bit: for shift+ctrl, Ctrl goes up
    // with mods 1, then Shift with mods 0.
    std::uint8_t held = c.mods;
    for (int i = 2; i >= 0; --i)
      if (c.mods & kMods[i].first) key(kMods[i].second, false, held &= static_cast<std::uint8_t>(~kMods[i].first));
  };
  switch (c.op) {
    case Op::Mouse: move(); break;
    case Op::Press: button(true); break;
    case Op::Release: button(false); break;
    case Op::Click: move(); button(true); button(false); break;
    // There is no double-click event: it is two full clicks at one point, sent without any wait
    // between them.
    case Op::DblClick: move(); button(true); button(false); button(true); button(false); break;
    case Op::Key: pressMods(); key(c.vk, true, c.mods); key(c.vk, false, c.mods); releaseMods(); break;
    // The modifiers stay down after this. A later keyup lets go only of those it names itself, so
    // "keydown shift+A" needs "keyup shift+A".
    case Op::KeyDown: pressMods(); key(c.vk, true, c.mods); break;
    case Op::KeyUp: key(c.vk, false, c.mods); releaseMods(); break;
    case Op::Type:
      for (std::size_t i = 0; i < c.text.size();) {
        // Takes two bytes when a lead byte has a non-zero byte after it: 82 A0 becomes the one
        // character 0x82A0. A lead byte at the very end is sent alone, so the loop does not read
        // past the text.
        const int len = common::IsCp932LeadByte(static_cast<unsigned char>(c.text[i])) &&
                                i + 1 < c.text.size() && c.text[i + 1] != 0
                            ? 2
                            : 1;
        Event e = Make(EventType::Char);
        auto lead = static_cast<unsigned char>(c.text[i]);
        e.ch = len == 2 && i + 1 < c.text.size()
                   ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(c.text[i + 1]))
                   : lead;
        out.push_back(e);
        i += static_cast<std::size_t>(len);
      }
      break;
    case Op::Deactivate: out.push_back(Make(EventType::Deactivate)); break;
    case Op::Activate: out.push_back(Make(EventType::Activate)); break;
    // Wait, Screenshot, Dump and Fail give no events; the driver and the timeline deal with them.
    default: break;
  }
}

Timeline::Timeline(std::vector<Command> commands, std::uint32_t start)
    : commands_(std::move(commands)), reached_(start) {}

// Index of the next command that is not a wait, or the size of the list when only waits or nothing
// remain. It does not move next_.
std::size_t Timeline::NextCommand() const {
  std::size_t i = next_;
  while (i < commands_.size() && commands_[i].op == Op::Wait) ++i;
  return i;
}

// Adds up the waits in front of the next command: reached_ 1000, "wait 200" and "wait 300" give
// 1500. With no command left it is the end of the closing waits.
std::uint32_t Timeline::NextTime() const {
  std::uint32_t t = reached_;
  for (std::size_t i = next_; i < commands_.size() && commands_[i].op == Op::Wait; ++i) t += commands_[i].ms;
  return t;
}

const Command* Timeline::Due(std::uint32_t now) const {
  std::size_t i = NextCommand();
  if (i >= commands_.size()) return nullptr;
  // Signed difference again, so the order holds across the wrap of the clock.
  if (static_cast<std::int32_t>(now - NextTime()) < 0) return nullptr;
  return &commands_[i];
}

// Steps over the waits and the command together. Time restarts from now, not from the planned
// moment: a command due at 1500 but run at 1520, followed by "wait 100", puts the next at 1620.
void Timeline::CarriedOut(std::uint32_t now) {
  std::size_t i = NextCommand();
  if (i >= commands_.size()) return;
  next_ = i + 1;
  reached_ = now;
}

bool Timeline::HasCommands() const { return NextCommand() < commands_.size(); }

// Closing waits must pass as well, so a script can give the program time by ending in a wait.
bool Timeline::Finished(std::uint32_t now) const {
  return !HasCommands() && static_cast<std::int32_t>(now - NextTime()) >= 0;
}

// Waits count as lines here, but blank and comment lines do not, since they made no command.
int Timeline::LinesLeft() const {
  if (next_ >= commands_.size()) return 0;
  return static_cast<int>(commands_.size() - next_);
}

// 0 means none is left, as script lines are numbered from 1.
int Timeline::FirstLineLeft() const { return next_ < commands_.size() ? commands_[next_].line : 0; }

}  // namespace platform::driver::headless
