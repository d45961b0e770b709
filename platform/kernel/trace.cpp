// The call trace of --trace=FILE.
#include "platform/kernel/trace.h"

#include <cstdio>

#include "platform/kernel/kernel.h"

namespace platform::trace {

bool gOn = false;
int gDepth = 0;

namespace {
std::FILE* file = nullptr;
}  // namespace

bool Open(const std::string& path) {
  Close();
  if (path.empty()) return true;
  file = std::fopen(path.c_str(), "w");
  gOn = file != nullptr;
  return gOn;
}

void Close() {
  if (file) std::fclose(file);
  file = nullptr;
  gOn = false;
  gDepth = 0;
}

void Flush() {
  if (file) std::fflush(file);
}

void Call::Begin(const char* name) { line_ = std::string(name) + "("; }

void Call::End() {
  if (file == nullptr) return;
  line_ += ")";
  if (!result_.empty()) line_ += " = " + result_;
  line_ += "\n";
  std::fputs(line_.c_str(), file);
}

void Call::Separate() {
  if (!first_) line_ += ", ";
  first_ = false;
}

void Call::AddNumber(long long v) {
  Separate();
  line_ += std::to_string(v);
}

void Call::AddHex(std::uint32_t v) {
  Separate();
  char hex[12];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(v));
  line_ += hex;
}

void Call::Add(const Text& t) {
  Separate();
  if (t.text == nullptr) {
    line_ += "NULL";
  } else if (IS_INTRESOURCE(t.text)) {
    line_ += "#" + std::to_string(reinterpret_cast<std::uintptr_t>(t.text));
  } else {
    line_ += "\"" + kernel::Cp932ToUtf8(t.text) + "\"";
  }
}

void Call::Add(const Raw& r) {
  Separate();
  line_ += r.text;
}

}  // namespace platform::trace
