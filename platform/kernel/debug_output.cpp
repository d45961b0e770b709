// OutputDebugString: the module's rare word to whoever started it, on standard error.
#include <cstdio>
#include <string>

#include "platform/api.h"
#include "platform/kernel/kernel.h"

void OutputDebugString(LPCSTR text) {
  if (text == nullptr) return;
  std::string out = platform::kernel::Cp932ToUtf8(text);
  // Debug strings end their lines the DOS way.
  for (std::size_t pos; (pos = out.find("\r\n")) != std::string::npos;) out.erase(pos, 1);
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
}
