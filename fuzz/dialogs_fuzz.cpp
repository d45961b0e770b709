// Random key and mouse sequences against the four dialogs, in the program as it runs:
// configuration mode (with and without protection, reaching the change-password
// dialog through button 109) and saver mode with protection on (the password prompt
// and the wrong-password box). A hidden window's timer feeds one input at a time and
// checks the dialogs' invariants between inputs; at the end Escape closes everything.
//   byte 0: the mode (see WriteProfile's call); then one input per byte (plus argument
//   bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_platform.h"
#include "password/change_password.h"
#include "password/prompt.h"
#include "password/store.h"
#include "platform/driver/headless/script.h"
#include "platform/services.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/saver_base.h"
#include "shell/winmain.h"
#include "slideshow/loader.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace {

using platform::driver::headless::Command;
using platform::driver::headless::Op;
using platform::driver::headless::ParseLine;

constexpr char kPassword[] = "abc";
constexpr UINT kTick = 10;          // ms between inputs
constexpr int kMaxInputs = 48;       // per run: the fuzzer is after sequences, not length
constexpr int kMaxClosingTicks = 60; // Escape presses allowed to close everything
// Just larger than the largest dialog (the configuration dialog, 466x372): the saver
// window covers the screen, and every pixel of it costs at each paint.
constexpr int kScreenWidth = 480, kScreenHeight = 380;

const char* const kKeys[] = {
    "TAB",     "shift+TAB", "ENTER",     "ESCAPE", "SPACE",  "LEFT",   "RIGHT",
    "UP",      "DOWN",      "HOME",      "END",    "BACK",   "DELETE", "F1",
    "alt+R",   "alt+S",     "alt+O",     "alt+N",  "alt+H",  "alt+F4", "alt+SPACE",
    "shift+F1", "ctrl+A",   "A",         "1",      "shift+END",
};
const char* const kTyped[] = {"a", "B", "z", "0", " ", "\xE3\x83\x91" /* パ */,
                              "\xEF\xBD\xB1" /* ｱ */, "\xE8\xA1\xA8" /* 表 */, "abc", "ABC"};
const char* const kFaults[] = {"DialogBox", "MakeProcInstance", "WinHelp", "MessageBox",
                               "WritePrivateProfileString"};

struct Run {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t next = 0;
  int inputs = 0;
  int closingTicks = 0;
  int dumpedAfter = -1;  // the input count at the last dump check
  bool saverMode = false;
  int cursorX = kScreenWidth / 2, cursorY = kScreenHeight / 2;
  std::vector<std::uint16_t> keysDown;
  // Change-password dialogs: whether a password was stored when each opened.
  std::vector<std::pair<HWND, bool>> storedAtOpen;
  char promptText[32] = "";  // what the prompt's edit held at the last tick

  // Every input starts from these values; the vectors keep their room (an allocation
  // costs more than most checks under the sanitizers).
  void Reset(const std::uint8_t* d, std::size_t n, bool saver) {
    std::vector<std::uint16_t> keys = std::move(keysDown);
    std::vector<std::pair<HWND, bool>> stored = std::move(storedAtOpen);
    *this = Run{};
    keys.clear();
    stored.clear();
    keysDown = std::move(keys);
    storedAtOpen = std::move(stored);
    data = d;
    size = n;
    saverMode = saver;
  }
} run;

// The top-level windows front to back, copied (the checks send messages) into room
// kept from call to call.
const std::vector<HWND>& TopLevels() {
  static std::vector<HWND> tops;
  const std::vector<HWND>& now = platform::user::TopLevelsInOrder();
  tops.assign(now.begin(), now.end());
  return tops;
}

std::uint8_t NextByte() { return run.next < run.size ? run.data[run.next++] : 0; }

// DOZAR_FUZZ_TRACE=1 prints each input as a script line, to replay a finding by hand.
const bool kTrace = std::getenv("DOZAR_FUZZ_TRACE") != nullptr;

// The script commands the inputs send. Those of the tables are parsed once; a point
// command is made as the parser makes it. Nothing is allocated per input line (room
// that grows inside an input makes libFuzzer run the input again for a leak check).
struct Commands {
  std::optional<Command> keys[std::size(kKeys)], typed[std::size(kTyped)], password;
};

std::optional<Command> Parse(const char* verb, const char* argument) {
  std::string line = std::string(verb) + " " + argument, error;
  return ParseLine(line, 1, error, platform::DriverServices());
}

const Commands& Parsed() {
  static const Commands c = [] {
    Commands made;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) made.keys[i] = Parse("key", kKeys[i]);
    for (std::size_t i = 0; i < std::size(kTyped); ++i) made.typed[i] = Parse("type", kTyped[i]);
    made.password = Parse("type", kPassword);
    return made;
  }();
  return c;
}

std::size_t KeyIndex(const char* name) {
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (std::string_view(kKeys[i]) == name) return i;
  std::abort();
}

void Post(const std::optional<Command>& c) {
  if (!c) return;
  static std::vector<platform::driver::Event> events;
  platform::driver::headless::EventsOf(*c, run.cursorX, run.cursorY, run.keysDown, events);
  for (const auto& e : events) platform::user::PostDriverEvent(e);
}

void SendKey(std::size_t i) {
  if (kTrace) std::fprintf(stderr, "key %s\n", kKeys[i]);
  Post(Parsed().keys[i]);
}

void SendTyped(std::size_t i) {
  if (kTrace) std::fprintf(stderr, "type %s\n", kTyped[i]);
  Post(Parsed().typed[i]);
}

void SendPassword() {
  if (kTrace) std::fprintf(stderr, "type %s\n", kPassword);
  Post(Parsed().password);
}

// mouse X Y, click / dblclick BUTTON X Y: what the parser makes of such a line (a
// coordinate outside 16 bits makes it refuse the line).
void SendPoint(Op op, bool right, int x, int y) {
  const char* verb = op == Op::Mouse ? "mouse" : op == Op::Click ? "click" : "dblclick";
  if (kTrace) {
    if (op == Op::Mouse) std::fprintf(stderr, "%s %d %d\n", verb, x, y);
    else std::fprintf(stderr, "%s %s %d %d\n", verb, right ? "right" : "left", x, y);
  }
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return;
  std::optional<Command> c(std::in_place);
  c->op = op;
  c->line = 1;
  c->x = x;
  c->y = y;
  c->hasPoint = true;
  if (op != Op::Mouse) c->button = right ? platform::driver::ButtonRight : platform::driver::ButtonLeft;
  Post(c);
}

bool HasText(HWND h) { return GetWindowTextLength(h) > 0; }
bool IsDefault(HWND h) { return (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0; }

std::string StoredForm() {
  char stored[21];
  ReadStoredPassword(stored);
  return stored;
}

void CheckChangePassword(HWND d) {
  HWND oldEdit = GetDlgItem(d, 104), newEdit = GetDlgItem(d, 105), retype = GetDlgItem(d, 106);
  HWND ok = GetDlgItem(d, 1), cancel = GetDlgItem(d, 2);
  HWND newLabel = GetDlgItem(d, 101), retypeLabel = GetDlgItem(d, 102);
  if (!oldEdit || !newEdit || !retype || !ok || !cancel || !newLabel || !retypeLabel) return;
  auto seen = std::find_if(run.storedAtOpen.begin(), run.storedAtOpen.end(),
                           [d](const auto& e) { return e.first == d; });
  if (seen == run.storedAtOpen.end()) {
    run.storedAtOpen.emplace_back(d, !StoredForm().empty());
    seen = run.storedAtOpen.end() - 1;
  }
  if (!seen->second) {
    if (IsWindowEnabled(oldEdit)) fuzz::Fail("no password stored, but the old-password edit is enabled");
    if (!IsWindowEnabled(ok) != !HasText(newEdit))
      fuzz::Fail("no password stored: OK is not enabled exactly when edit 105 holds text");
    const int want = HasText(newEdit) ? 1 : 2;
    if (LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)) != want)
      fuzz::Fail("no password stored: the default id does not follow edit 105");
    // A focused push button shows itself as the default; from an edit the dialog's shows.
    if ((GetFocus() == newEdit || GetFocus() == retype) &&
        (IsDefault(want == 1 ? ok : cancel) == false || IsDefault(want == 1 ? cancel : ok)))
      fuzz::Fail("no password stored: the default button shown does not follow edit 105");
  } else {
    const bool typed = HasText(oldEdit);
    if (!IsWindowEnabled(newEdit) != !typed || !IsWindowEnabled(retype) != !typed ||
        !IsWindowEnabled(newLabel) != !typed || !IsWindowEnabled(retypeLabel) != !typed)
      fuzz::Fail("password stored: edits 105 and 106 are not enabled exactly when edit 104 holds text");
    if (!IsWindowEnabled(ok)) fuzz::Fail("password stored, but OK is disabled");
  }
}

void CheckConfigure(HWND d) {
  HWND box = GetDlgItem(d, 108), change = GetDlgItem(d, 109);
  if (!box || !change) return;
  const UINT mark = IsDlgButtonChecked(d, 108);
  if (mark != SaverSettings.passwordProtected)
    fuzz::Fail("check box 108 does not show SaverSettings.passwordProtected");
  if (!IsWindowEnabled(change) != !SaverSettings.passwordProtected)
    fuzz::Fail("button 109 is not enabled exactly when protection is on");
}

// The input method is off exactly while the saver window exists or a password edit
// has the focus (it was on at the start).
void CheckInputMethod() {
  const HWND focus = GetFocus();
  char cls[16] = "";
  if (focus) GetClassName(focus, cls, sizeof cls);
  const bool passwordEdit = focus && std::strcmp(cls, "EDIT") == 0 &&
                            (GetWindowLong(focus, GWL_STYLE) & ES_PASSWORD) != 0;
  const bool wantOff = (run.saverMode && IsWindow(SaverWindow)) || passwordEdit;
  if (kTrace) std::fprintf(stderr, "# input method %s\n", platform::kernel::ImeState() ? "on" : "off");
  if (platform::kernel::ImeState() == wantOff)
    fuzz::Fail(wantOff ? "the input method is on while it should be off"
                       : "the input method stayed off");
}

// Whether any password edit holds text: what the dump must mask.
bool PasswordTyped() {
  for (HWND top : TopLevels())
    for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[8] = "";
      GetClassName(c, cls, sizeof cls);
      if (std::strcmp(cls, "EDIT") == 0 && (GetWindowLong(c, GWL_STYLE) & ES_PASSWORD) && HasText(c))
        return true;
    }
  return false;
}

// What the checks of the dump depend on: every window's class, style and text.
void AddDumpKey(HWND h, std::string& key) {
  char cls[32] = "";
  GetClassName(h, cls, sizeof cls);
  char style[16];
  std::snprintf(style, sizeof style, "%lx", static_cast<unsigned long>(GetWindowLong(h, GWL_STYLE)));
  const std::size_t length = static_cast<std::size_t>(GetWindowTextLength(h));
  key.append(cls).append(1, '\0').append(style).append(1, '\0');
  key.append(std::to_string(length)).append(1, '\0');
  const std::size_t textAt = key.size();
  key.resize(textAt + length + 1);
  key.resize(textAt + static_cast<std::size_t>(GetWindowText(h, key.data() + textAt, static_cast<int>(length + 1))));
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) AddDumpKey(c, key);
  key += '\1';
}

// Reads the dump as it streams by, without building its tree (which costs more than
// the dump): every window of the "windows" list that is an ES_PASSWORD edit must show
// its text as '*' only.
class MaskCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return Value(Field::Other); }
  bool boolean(bool) override { return Value(Field::Other); }
  bool number_integer(number_integer_t v) override { return Number(static_cast<std::int64_t>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Number(static_cast<std::int64_t>(v)); }
  bool number_float(number_float_t, const string_t&) override { return Value(Field::Other); }
  bool string(string_t& v) override {
    if (depth_ == windowDepth_) {
      if (key_ == "class") className_ = v;
      else if (key_ == "text") text_ = v;
    }
    return Value(Field::String);
  }
  bool binary(binary_t&) override { return Value(Field::Other); }
  bool start_object(std::size_t) override {
    Value(Field::Other);
    ++depth_;
    if (windowsDepth_ > 0 && depth_ == windowsDepth_ + 1) {
      windowDepth_ = depth_;
      classKind_ = styleKind_ = textKind_ = Field::None;
    }
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) nextIsWindows_ = k == "windows";
    if (depth_ == windowDepth_) key_ = k;
    return true;
  }
  bool end_object() override {
    if (depth_ == windowDepth_) {
      CheckWindow();
      windowDepth_ = -1;
    }
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    Value(Field::Other);
    ++depth_;
    if (depth_ == 2 && nextIsWindows_) windowsDepth_ = depth_;
    return true;
  }
  bool end_array() override {
    if (depth_ == windowsDepth_) windowsDepth_ = 0;
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }

 private:
  enum class Field { None, String, Number, Other };

  // A value (or a list or object starting) right under the window's key.
  bool Value(Field kind) {
    if (depth_ == windowDepth_) {
      if (key_ == "class") classKind_ = kind;
      else if (key_ == "style") styleKind_ = kind;
      else if (key_ == "text") textKind_ = kind;
    }
    if (depth_ == 1) nextIsWindows_ = nextIsWindows_ && kind == Field::Other;
    return true;
  }
  bool Number(std::int64_t v) {
    if (depth_ == windowDepth_ && key_ == "style") style_ = v;
    return Value(Field::Number);
  }
  void CheckWindow() {
    if (classKind_ != Field::String || className_ != "EDIT") return;
    if (styleKind_ != Field::Number) fuzz::Fail("an edit's style in the state dump is not a whole number");
    if ((style_ & ES_PASSWORD) == 0) return;
    if (textKind_ != Field::String) fuzz::Fail("a password edit's text in the state dump is not a string");
    if (text_.find_first_not_of('*') != std::string::npos) fuzz::Fail("a password edit is dumped unmasked");
  }

  int depth_ = 0, windowsDepth_ = 0, windowDepth_ = -1;  // -1: not inside a window
  bool nextIsWindows_ = false;
  std::string key_, className_, text_;
  std::int64_t style_ = 0;
  Field classKind_ = Field::None, styleKind_ = Field::None, textKind_ = Field::None;
};

// Keys already met, in room taken once: a set that grew inside an input would make
// libFuzzer run that input again to look for a leak. When full, it starts afresh.
class KeySet {
 public:
  KeySet() : slots_(kSlots), bytes_(kBytes) {}

  // Whether the key was new (and is now in).
  bool Insert(std::string_view key) {
    if (count_ >= kSlots / 2 || used_ + key.size() > kBytes) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      count_ = used_ = 0;
    }
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{hash, used_, key.size(), true};
        std::copy(key.begin(), key.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ += key.size();
        ++count_;
        return true;
      }
      if (s.hash == hash && std::string_view(bytes_.data() + s.at, s.size) == key) return false;
    }
  }

 private:
  static constexpr std::size_t kSlots = std::size_t{1} << 17, kBytes = std::size_t{32} << 20;
  struct Slot {
    std::size_t hash = 0, at = 0, size = 0;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::vector<char> bytes_;
  std::size_t count_ = 0, used_ = 0;
};

// The state dump takes every window's text: it must always be made (its serializer
// throws on text it cannot write), and show password edits masked. Parsing it back,
// which costs more than the dump, is needed only when there is something to mask.
// Whether it passes depends only on the windows' classes, styles and texts: a set of
// them already checked in this process is not checked again (an input that breaks the
// dump breaks it the first time its windows are met, alone or after others).
void CheckDump() {
  static KeySet checked;
  static std::string key = [] {
    std::string room;
    room.reserve(std::size_t{1} << 16);
    return room;
  }();
  key.clear();
  for (HWND top : TopLevels()) AddDumpKey(top, key);
  if (!checked.Insert(key)) return;
  static std::string text;  // room kept from dump to dump
  try {
    platform::user::DumpStateJson(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Fail("the state dump cannot be made");
  }
  if (!PasswordTyped()) return;
  MaskCheck check;
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(text, &check);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  if (!parsed) fuzz::Fail("the state dump is not valid JSON");
}

void CheckDialogs() {
  int prompts = 0;
  // Handles of ended dialogs may come back for new ones: only the living stay noted.
  std::erase_if(run.storedAtOpen, [](const auto& e) { return !IsWindow(e.first); });
  for (HWND h : TopLevels()) {
    char cls[16] = "";
    GetClassName(h, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") != 0) continue;
    if (kTrace) std::fprintf(stderr, "# dialog %u\n", h);
    if (GetDlgItem(h, 105) && GetDlgItem(h, 104)) {
      CheckChangePassword(h);
    } else if (GetDlgItem(h, 1003) && GetDlgItem(h, 109)) {
      CheckConfigure(h);
    } else if (HWND edit = GetDlgItem(h, 107)) {
      ++prompts;
      GetWindowText(edit, run.promptText, sizeof run.promptText);
    }
  }
  if (prompts > 1) fuzz::Fail("more than one password prompt");
  CheckInputMethod();
  // The dump and its parse cost more than several inputs: the state after the last
  // input, when the run holds the most it will hold, is checked once.
  const bool inputsDone = run.next >= run.size || run.inputs >= kMaxInputs;
  if (run.inputs > 0 && inputsDone && run.dumpedAfter != run.inputs) {
    run.dumpedAfter = run.inputs;
    CheckDump();
  }
}

// Every visible window that a click can reach: top-level windows and their children.
const std::vector<HWND>& Targets() {
  static std::vector<HWND> out;
  out.clear();
  for (HWND top : TopLevels()) {
    if (!IsWindowVisible(top)) continue;
    out.push_back(top);
    for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c)) out.push_back(c);
  }
  return out;
}

void Click(Op op) {
  const std::vector<HWND>& targets = Targets();
  if (targets.empty()) return;
  HWND h = targets[NextByte() % targets.size()];
  RECT r;
  GetWindowRect(h, &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  SendPoint(op, (NextByte() & 1) != 0, x, y);
}

void FeedOne() {
  const std::uint8_t op = NextByte();
  switch (op % 9) {
    case 0:
    case 1:
      SendKey(NextByte() % std::size(kKeys));
      break;
    case 2:
      SendTyped(NextByte() % std::size(kTyped));
      break;
    case 3:
      Click(Op::Click);
      break;
    case 4:
      Click(Op::DblClick);
      break;
    case 5:
      SendPassword();
      break;
    case 6: {
      const int dx = static_cast<std::int8_t>(NextByte()), dy = static_cast<std::int8_t>(NextByte());
      SendPoint(Op::Mouse, false, run.cursorX + dx, run.cursorY + dy);
      break;
    }
    case 7:
      platform::fault::Arm(kFaults[NextByte() % std::size(kFaults)], 1);
      if (kTrace) std::fprintf(stderr, "fail %s 1\n", kFaults[run.data[run.next - 1] % std::size(kFaults)]);
      break;
    default:
      break;  // one quiet tick
  }
}

void Close() {
  platform::fault::DisarmAll();
  // With protection off the saver itself ends on the next key.
  if (run.saverMode && run.closingTicks == 0)
    WritePrivateProfileString(SaverSection, SharedStrings.pwProtectedKey, "0",
                              SharedStrings.profileFile);
  if (++run.closingTicks > kMaxClosingTicks) fuzz::Fail("Escape does not close the dialogs");
  // The help window may hold the activation: Alt+F4 closes it, and a click on the
  // front dialog's caption takes the activation back, as a user would do.
  char activeClass[32] = "";
  if (HWND active = GetActiveWindow()) GetClassName(active, activeClass, sizeof activeClass);
  if (activeClass[0] && std::strcmp(activeClass, "#32770") != 0 &&
      std::strcmp(activeClass, "WindowsScreenSaverClass") != 0) {
    SendKey(KeyIndex("alt+F4"));
    return;
  }
  if (!activeClass[0]) {
    for (HWND h : TopLevels()) {
      char cls[16] = "";
      GetClassName(h, cls, sizeof cls);
      if (std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
      RECT r;
      GetWindowRect(h, &r);
      SendPoint(Op::Click, false, r.left + 12, r.top + 6);
      return;
    }
  }
  SendKey(KeyIndex("ESCAPE"));
}

void CALLBACK Tick(HWND, UINT, UINT, DWORD) {
  CheckDialogs();
  if (run.next < run.size && run.inputs < kMaxInputs) {
    ++run.inputs;
    FeedOne();
  } else {
    Close();
  }
}

LRESULT CALLBACK FeederProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER) {
    Tick(h, m, w, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeFeeder(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FeederProc;
  wc.hInstance = instance;
  wc.lpszClassName = "DialogFuzzFeeder";
  RegisterClass(&wc);
  return CreateWindowEx(0, "DialogFuzzFeeder", "", WS_POPUP, 0, 0, 1, 1, 0, 0, instance, nullptr);
}

void WriteProfile(bool protectedOn, bool withPassword) {
  char stored[21] = "";
  if (withPassword) {
    lstrcpy(stored, kPassword);
    PreparePassword(stored);
  }
  WritePrivateProfileString(SaverSection, SharedStrings.pwProtectedKey, protectedOn ? "1" : "0",
                            SharedStrings.profileFile);
  WriteStoredPassword(stored);
  // A picture folder that does not exist: the slideshow stays black. It is missing from
  // a folder that nothing changes (the settings folder changes with every write, and a
  // folder made at start is not settled for its first seconds), so that the slideshow's
  // failed loads cost what they cost a user from the first input on; the same text in
  // every process, too, as the configuration dialog shows it.
  WritePrivateProfileString(SaverSection, SharedStrings.bmpPathKey, "/dozar-fuzz-no-pictures/",
                            SharedStrings.profileFile);
}

// The settings file a mode starts from: written through the platform the first time,
// then put in place as those bytes (three writes through the profile service, each
// staged on disk, cost more than many inputs). Only the platform writes it besides:
// while it has replaced no file since, the file holds what was put last.
// 0: configuration, protection off, no password; 1: configuration, protection on and
// a password; 2: saver with a password; 3: saver with protection on but no password.
void PutProfile(const std::filesystem::path& folder, int mode) {
  static std::string texts[4];
  static bool made[4] = {};
  static int holds = -1;  // the mode whose text the file holds, as put
  static unsigned long replacedThen = 0;
  static const std::filesystem::path file = folder / SharedStrings.profileFile;  // one folder a process
  std::error_code ignored;
  if (!made[mode]) {
    std::filesystem::remove(file, ignored);
    WriteProfile(mode != 0, mode == 1 || mode == 2);
    if (!platform::kernel::FlushProfiles()) fuzz::Fail("cannot write the settings file");
    std::ifstream in(file, std::ios::binary);
    texts[mode].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    made[mode] = true;
    holds = -1;
    platform::ResetForNextRun();
  }
  if (holds == mode && platform::kernel::ProfileReplacements() == replacedThen) return;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0 || ::write(fd, texts[mode].data(), texts[mode].size()) != static_cast<ssize_t>(texts[mode].size()))
    fuzz::Fail("cannot write the settings file");
  ::close(fd);
  holds = mode;
  replacedThen = platform::kernel::ProfileReplacements();
}

void ResetModule() {
  SaverInputState = {};
  PasswordPromptState = {};
  ChangePasswordState = {};
  SlideshowState = {};
  PictureState = {};
  SaverSettings = {};
  HelpHook = {};
  SaverWindow = 0;
  HelpMessage = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::Platform& p = fuzz::StartPlatformOnce("dialogs", false, kScreenWidth, kScreenHeight);
  static bool loaded = [] {
    std::filesystem::create_directories(p.folder / "pictures");
    LoadString(SaverInstance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
    LoadSharedStrings();
    return true;
  }();
  (void)loaded;
  if (size == 0) return 0;

  // Every input starts from the same state, so that one alone does what it did here:
  // nothing of the last run stays in the platform (handles, clock, cursor, keys) nor
  // in the settings file. The platform is reset at the end of each input, so that what
  // an input made is freed within it, and the leak check has nothing to look into.
  const std::uint8_t mode = data[0] % 4;
  PutProfile(p.folder, mode);
  const HWND feeder = MakeFeeder(p.instance);

  run.Reset(data + 1, size - 1, mode >= 2);
  ResetModule();

  const platform::LiveCounts start = platform::GetLiveCounts();
  SetTimer(feeder, 1, kTick, nullptr);
  char commandLine[4];
  lstrcpy(commandLine, run.saverMode ? "/s" : "/c");
  WinMain(p.instance, 0, commandLine, SW_SHOWNORMAL);
  KillTimer(feeder, 1);
  platform::fault::DisarmAll();
  if (!platform::kernel::ImeState()) fuzz::Fail("the input method is left off after the run");
  // A saver that ended before the closing began must have been given its password.
  if (run.saverMode && run.closingTicks == 0) {
    char typed[32];
    lstrcpyn(typed, run.promptText, 21);
    PreparePassword(typed);
    if (lstrcmpi(typed, StoredForm().c_str()) != 0)
      fuzz::Fail("the saver ended without its password");
  }

  // The help window may outlive the dialogs, as on the platform; nothing else may.
  for (HWND h : TopLevels()) {
    char cls[32] = "";
    GetClassName(h, cls, sizeof cls);
    if (h == feeder) continue;
    if (std::strcmp(cls, "#32770") == 0 || std::strcmp(cls, "WindowsScreenSaverClass") == 0)
      fuzz::Fail("a dialog or the saver window outlived the run");
    DestroyWindow(h);
  }
  UnregisterClass("WindowsScreenSaverClass", p.instance);
  fuzz::ExpectCountsBack(start, "a run of the dialogs");
  run.Reset(nullptr, 0, false);
  platform::ResetForNextRun();
  return 0;
}
