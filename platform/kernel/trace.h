// --trace=FILE: one line for each call that the module makes through the platform API,
// written when the call returns (so the calls made inside it, by the module's own
// procedures, come first): name, arguments, result.
//
// A call counts as the module's when it is not made from inside another traced call,
// or when it is made from module code that the platform calls back (a window, dialog,
// hook or timer procedure of the module's): ModuleCode marks those.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/api.h"

namespace platform::trace {

// Opens the trace file (empty: none); false when it cannot be written.
bool Open(const std::string& path);
void Close();
// Written out; also before the process ends at once.
void Flush();

extern bool gOn;
inline bool On() { return gOn; }
// Traced calls under way since the module last ran.
extern int gDepth;

// A text argument (code page 932, may be null or a MAKEINTRESOURCE number).
struct Text {
  LPCSTR text;
};
// A preformatted argument (a message by name).
struct Raw {
  std::string text;
};

class Call {
 public:
  // A null name writes nothing: the call's own work (and what it sends) is the platform's.
  // Inline: every call through the door makes one, and almost always writes nothing.
  [[gnu::always_inline]] explicit Call(const char* name) {
    if (gOn && gDepth == 0 && name != nullptr) Begin(name);
    ++gDepth;
  }
  [[gnu::always_inline]] ~Call() {
    --gDepth;
    if (line_) End();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool Active() const { return line_ != nullptr; }
  template <class... A>
  void Args(const A&... args) {
    (Add(args), ...);
  }
  // The result; returns it unchanged.
  template <class R>
  [[gnu::always_inline]] R operator()(R result) {
    if (line_) line_->result = Format(result);
    return result;
  }

 private:
  void AddNumber(long long v);
  void AddHex(std::uint32_t v);
  template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  void Add(T v) {
    // DWORDs are styles and flags: hex reads better.
    if constexpr (std::is_same_v<T, std::uint32_t>) AddHex(v);
    else AddNumber(static_cast<long long>(v));
  }
  void Add(const Text& t);
  void Add(const Raw& r);
  void Add(const void* p) { AddNumber(p != nullptr); }
  template <class R, class... P>
  void Add(R (*p)(P...)) {
    AddNumber(p != nullptr);
  }
  template <class R>
  static std::string Format(R r) {
    if constexpr (std::is_pointer_v<R>) return r ? "1" : "0";
    else return std::to_string(static_cast<long long>(r));
  }
  void Separate();
  void Begin(const char* name);
  void End();

  // The line being written, only while this call is traced.
  struct Line {
    std::string text;
    std::string result;
    bool first = true;
  };
  std::unique_ptr<Line> line_;
};

// Module code runs for the life of this object (when enter is true): the platform calls
// it makes are the module's.
class ModuleCode {
 public:
  [[gnu::always_inline]] explicit ModuleCode(bool enter) : entered_(enter && gOn) {
    if (!entered_) return;
    saved_ = gDepth;
    gDepth = 0;
  }
  [[gnu::always_inline]] ~ModuleCode() {
    if (entered_) gDepth = saved_;
  }
  ModuleCode(const ModuleCode&) = delete;
  ModuleCode& operator=(const ModuleCode&) = delete;

 private:
  bool entered_;
  int saved_ = 0;
};

}  // namespace platform::trace

// Starts tracing the enclosing platform call: DOZAR_TRACE(t, "SendMessage", args...);
// the arguments are evaluated only while a trace is written.
#define DOZAR_TRACE(var, name, ...)    \
  ::platform::trace::Call var(name);   \
  if (var.Active()) var.Args(__VA_ARGS__)
