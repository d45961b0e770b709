// The state dump: clock, cursor, input method, activation and every window.
//
// "windows" is a flat list in z-order: each top-level window front to back, each
// followed by its children in z-order (depth first), so a dialog's controls follow
// their dialog. Handles are numbers; 0 means none.
//
// The text is written as it goes, in the form of nlohmann::json's dump(2) of the same
// values (keys in their sorted order, two blanks an indent, control characters escaped
// as \uXXXX in small letters): tests and scripts read it, and a tree of every window
// cost dozens of allocations a dump.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/kernel/kernel.h"
#include "platform/kernel/secret.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/user.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

bool IsClass(const Window& w, const char* name) { return SameClassName(w.className, name); }

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF), as the JSON serializer demands.
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (i + n > s.size() || b(i + 1) < low || b(i + 1) > high) return false;
    for (std::size_t k = 2; k < n; ++k)
      if ((b(i + k) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The dump's text as it grows.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void Open(char bracket) {
    out_ += bracket;
    first_ = true;
    ++depth_;
  }
  void Close(char bracket) {
    --depth_;
    if (!first_) {
      out_ += '\n';
      Indent();
    }
    out_ += bracket;
    first_ = false;
  }
  // An object's key, or (null) the start of an array's element.
  void Key(const char* key) {
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    Indent();
    if (key == nullptr) return;
    out_ += '"';
    out_ += key;
    out_ += "\": ";
  }

  void Null() { out_ += "null"; }
  void Bool(bool v) { out_ += v ? "true" : "false"; }
  template <typename T>
  void Number(T v) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    char digits[24];
    const auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, v);
    out_.append(digits, end);
  }
  // Text that is UTF-8 already (or, when not, makes the dump fail as the serializer
  // fails on it, once everything has been asked).
  void String(std::string_view s) {
    if (!IsAscii(s) && !IsUtf8(s) && !bad_) bad_.emplace(s);
    out_ += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(s.data() + plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          out_.append(escape, sizeof escape);
        }
      }
    }
    out_.append(s.data() + plain, s.size() - plain);
    out_ += '"';
  }
  // Code page 932 bytes, converted where they are not plain ASCII (which both share).
  void Cp932String(std::string_view s) {
    if (IsAscii(s)) return String(s);
    static std::string converted;  // room kept from text to text
    converted.clear();
    kernel::AppendCp932AsUtf8(s.data(), s.size(), converted);
    String(converted);
  }

  // Throws what the serializer throws for the first text it could not write.
  void ThrowIfBad() const {
    if (bad_) (void)nlohmann::json(*bad_).dump(2);
  }

 private:
  void Indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }

  std::string& out_;
  int depth_ = 0;
  bool first_ = true;
  std::optional<std::string> bad_;
};

// A password edit shows one '*' per character, a double-byte character being one.
void PutMasked(Writer& out, std::string_view text, std::string& room) {
  room.clear();
  for (std::size_t i = 0; i < text.size();) {
    int len = kernel::Cp932CharLength(text.data() + i);
    i += static_cast<std::size_t>(len > 0 ? len : 1);
    room += '*';
  }
  out.String(room);
}

// One window's entry; false (and nothing written) when it went while its text was read.
// Its values are asked in this order and only then written in the keys' order: the
// messages sent may reach the module.
// Room kept from window to window; a dump made inside one of those messages (a window
// procedure running a message loop) takes room of its own.
struct Room {
  std::string text, className, stars;
};

class RoomInUse {
 public:
  RoomInUse() : mine_(!busy_) { busy_ = true; }
  ~RoomInUse() {
    if (mine_) busy_ = false;
  }
  RoomInUse(const RoomInUse&) = delete;
  RoomInUse& operator=(const RoomInUse&) = delete;
  Room& get() { return mine_ ? kept_ : own_; }

 private:
  static inline Room kept_;
  static inline bool busy_ = false;
  bool mine_;
  Room own_;
};

bool Describe(HWND h, Writer& out) {
  RoomInUse room;
  std::string& text = room.get().text;
  std::string& className = room.get().className;
  std::string& stars = room.get().stars;
  text.assign(static_cast<std::size_t>(GetWindowTextLength(h)) + 1, '\0');
  int n = GetWindowText(h, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(0, n)));
  Window* w = FindWindow(h);
  if (w == nullptr) {
    kernel::WipeString(text);
    return false;
  }
  const bool password = IsClass(*w, "EDIT") && (w->style & ES_PASSWORD);
  className.assign(w->className.c_str());  // the record may go with the messages below
  const int id = w->id;
  const HWND owner = w->owner, parent = w->parent;
  const RECT rect = w->rect;
  const DWORD style = w->style, exStyle = w->exStyle;
  const bool visible = IsShownOnScreen(h);
  const bool enabled = w->enabled;
  std::optional<LRESULT> checked;
  bool isDefault = false;
  if (IsClass(*w, "BUTTON")) {
    DWORD kind = style & 0x0F;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
        kind == BS_3STATE || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON)
      checked = SendMessage(h, BM_GETCHECK, 0, 0);
    isDefault = (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  }
  w = FindWindow(h);
  const DialogState* st = w ? DialogStateOf(h) : nullptr;

  out.Key(nullptr);
  out.Open('{');
  out.Key("checked");
  if (checked) out.Number(*checked);
  else out.Null();
  out.Key("class");
  out.Cp932String(className);
  out.Key("default");
  out.Bool(isDefault);
  out.Key("enabled");
  out.Bool(enabled);
  out.Key("exstyle");
  out.Number(exStyle);
  out.Key("handle");
  out.Number(h);
  out.Key("id");
  out.Number(id);
  out.Key("owner");
  out.Number(owner);
  out.Key("parent");
  out.Number(parent);
  out.Key("rect");
  out.Open('[');
  for (short v : {rect.left, rect.top, rect.right, rect.bottom}) {
    out.Key(nullptr);
    out.Number(v);
  }
  out.Close(']');
  out.Key("result");
  if (st && st->ended) out.Number(st->result);
  else out.Null();
  out.Key("style");
  out.Number(style);
  out.Key("text");
  if (password) PutMasked(out, text, stars);
  else out.Cp932String(text);
  kernel::WipeString(text);  // it may be a password
  out.Key("visible");
  out.Bool(visible);
  out.Close('}');
  return true;
}

void AddTree(HWND h, Writer& out) {
  if (!Describe(h, out)) return;
  for (HWND c : ChildrenFrontToBack(h)) AddTree(c, out);
}

}  // namespace

void DumpStateJson(std::string& text) {
  text.clear();
  Writer out(text);
  const DWORD clock = timeGetTime();
  const POINT p = CursorPosition();
  const bool shown = CursorShown();
  const bool ime = kernel::ImeState();
  const HWND active = GetActiveWindow(), focus = GetFocus(), capture = GetCapture();
  out.Open('{');
  out.Key("active");
  out.Number(active);
  out.Key("capture");
  out.Number(capture);
  out.Key("clock");
  out.Number(clock);
  out.Key("cursor");
  out.Open('{');
  out.Key("shown");
  out.Bool(shown);
  out.Key("x");
  out.Number(p.x);
  out.Key("y");
  out.Number(p.y);
  out.Close('}');
  out.Key("focus");
  out.Number(focus);
  out.Key("ime");
  out.Bool(ime);
  out.Key("windows");
  out.Open('[');
  for (HWND h : ChildrenFrontToBack(0)) AddTree(h, out);
  out.Close(']');
  out.Close('}');
  text += '\n';
  out.ThrowIfBad();
}

std::string DumpStateJson() {
  std::string text;
  DumpStateJson(text);
  return text;
}

}  // namespace platform::user
