// The call trace of --trace=FILE.
#include "platform/kernel/trace.h"

#include <cstdio>

#include "platform/kernel/kernel.h"

namespace platform::trace {

bool gOn = false;

namespace {
std::FILE* file = nullptr;
int depth = 0;  // traced calls under way since the module last ran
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
  depth = 0;
}

void Flush() {
  if (file) std::fflush(file);
}

Call::Call(const char* name) : active_(gOn && depth == 0 && name != nullptr) {
  ++depth;
  if (active_) line_ = std::string(name) + "(";
}

Call::~Call() {
  --depth;
  if (!active_ || file == nullptr) return;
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

ModuleCode::ModuleCode(bool enter) : entered_(enter && gOn) {
  if (!entered_) return;
  saved_ = depth;
  depth = 0;
}

ModuleCode::~ModuleCode() {
  if (entered_) depth = saved_;
}

}  // namespace platform::trace
