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
  // A trace already open is closed first, so an empty path simply turns tracing off.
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

void Call::Begin(const char* name) {
  line_ = std::make_unique<Line>();
  line_->text = std::string(name) + "(";
}

void Call::End() {
  // Close() may have run while this call was under way; its line is then dropped.
  if (file == nullptr) return;
  std::string& text = line_->text;
  text += ")";
  // A call that gave no result through operator() ends at its closing bracket.
  if (!line_->result.empty()) text += " = " + line_->result;
  text += "\n";
  std::fputs(text.c_str(), file);
}

void Call::Separate() {
  if (!line_->first) line_->text += ", ";
  line_->first = false;
}

void Call::AddNumber(long long v) {
  Separate();
  line_->text += std::to_string(v);
}

void Call::AddHex(std::uint32_t v) {
  Separate();
  // Room for "0x", eight digits and the terminator: 11 bytes.
  char hex[12];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(v));
  line_->text += hex;
}

void Call::Add(const Text& t) {
  Separate();
  // Null is tested first, as 0 would also pass for a small number. A number such as 101 prints as
  // #101 and is not followed as a pointer.
  if (t.text == nullptr) {
    line_->text += "NULL";
  } else if (IS_INTRESOURCE(t.text)) {
    line_->text += "#" + std::to_string(reinterpret_cast<std::uintptr_t>(t.text));
  } else {
    line_->text += "\"" + kernel::Cp932ToUtf8(t.text) + "\"";
  }
}

void Call::Add(const Raw& r) {
  Separate();
  line_->text += r.text;
}

}  // namespace platform::trace
