// Code page 932 text functions on random bytes: lengths, case, comparisons, character
// walks, the conversions at the platform's edges, and wsprintf with fixed formats.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "platform/kernel/kernel.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Walks forward with AnsiNext and back with AnsiPrev; both must stay inside the text
// and move on every step.
void Walk(const char* text) {
  const char* end = text + std::strlen(text);
  std::vector<const char*> stops;
  for (const char* p = text; p < end;) {
    stops.push_back(p);
    const char* next = AnsiNext(p);
    if (next <= p || next > end) fuzz::Fail("AnsiNext left the text or stood still");
    p = next;
  }
  if (AnsiNext(end) != end) fuzz::Fail("AnsiNext moved past the terminator");
  // Every stop of the forward walk is also where AnsiPrev lands from the next stop.
  for (std::size_t i = stops.size(); i-- > 0;) {
    const char* at = i + 1 < stops.size() ? stops[i + 1] : end;
    if (AnsiPrev(text, at) != stops[i]) fuzz::Fail("AnsiPrev disagrees with AnsiNext");
  }
  if (AnsiPrev(text, text) != text) fuzz::Fail("AnsiPrev moved before the start");
}

void Formats(const char* a, const char* b, std::uint32_t n) {
  char out[1100];
  std::memset(out, '\x7F', sizeof out);
  const WORD w = static_cast<WORD>(n);
  const int lengths[] = {
      wsprintf(out, "%s", a),
      wsprintf(out, "%u", w),
      wsprintf(out, "%d|%-6d|%05u|%x|%X", w, w, w, w, w),
      wsprintf(out, "%ld %lu %lx", static_cast<long>(static_cast<std::int32_t>(n)),
               static_cast<unsigned long>(n), static_cast<unsigned long>(n)),
      wsprintf(out, "%-20s|%20s|%.3s|%c", a, b, a, static_cast<int>(n & 0xFF)),
      wsprintf(out, "%s%s%s%s%s", a, b, a, b, a),
  };
  for (int len : lengths)
    if (len < 0 || len > 1023) fuzz::Fail("wsprintf result outside its 1024 bytes");
  if (out[1024] != '\x7F') fuzz::Fail("wsprintf wrote past 1024 bytes");
  char number[40];
  wsprintf(number, "%u", w);
  if (std::to_string(w) != number) fuzz::Fail("%u is not the decimal number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Split at the first zero byte: two texts, and four bytes of number from the start.
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* zero = std::memchr(bytes, 0, size);
  const std::size_t split = zero ? static_cast<const char*>(zero) - bytes : size;
  std::string a(bytes, split);
  std::string b = split < size ? std::string(bytes + split + 1, size - split - 1) : std::string();
  b = b.substr(0, b.find('\0'));
  std::uint32_t n = 0;
  std::memcpy(&n, data, size < 4 ? size : 4);

  if (lstrlen(a.c_str()) != static_cast<int>(a.size())) fuzz::Fail("lstrlen is not the byte count");
  std::string upper = a, lower = a;
  AnsiUpper(upper.data());
  AnsiLower(lower.data());
  if (std::strlen(upper.c_str()) != a.size() || std::strlen(lower.c_str()) != a.size())
    fuzz::Fail("changing case changed the length");
  if (lstrcmpi(a.c_str(), upper.c_str()) != 0 || lstrcmpi(upper.c_str(), lower.c_str()) != 0)
    fuzz::Fail("a text differs from its own upper or lower case");
  if (Sign(lstrcmpi(a.c_str(), b.c_str())) != -Sign(lstrcmpi(b.c_str(), a.c_str())))
    fuzz::Fail("lstrcmpi is not antisymmetric");
  if (Sign(lstrcmp(a.c_str(), b.c_str())) != -Sign(lstrcmp(b.c_str(), a.c_str())))
    fuzz::Fail("lstrcmp is not antisymmetric");
  if ((lstrcmp(a.c_str(), b.c_str()) == 0) != (a == b)) fuzz::Fail("lstrcmp equality");
  for (char c : a) (void)IsDBCSLeadByte(static_cast<BYTE>(c));
  Walk(a.c_str());
  Walk(upper.c_str());

  // Copies into small buffers are cut and terminated.
  char small[8];
  std::memset(small, '\x7F', sizeof small);
  lstrcpyn(small, a.c_str(), 5);
  if (std::strlen(small) > 4 || small[5] != '\x7F') fuzz::Fail("lstrcpyn overran its size");

  // The edges: whatever the bytes, the text handed to JSON, fonts and host names must
  // be valid UTF-8, and what comes back is zero-free CP932.
  const std::string utf8 = platform::kernel::Cp932ToUtf8(a.data(), a.size());
  if (!ValidUtf8(utf8)) fuzz::Fail("Cp932ToUtf8 made invalid UTF-8");
  const std::string back = platform::kernel::Utf8ToCp932(utf8);
  if (back.find('\0') != std::string::npos && a.find('\0') == std::string::npos)
    fuzz::Fail("conversion made a zero byte");
  const std::string fromUtf8 = platform::kernel::Utf8ToCp932(a);  // the raw bytes as UTF-8
  (void)platform::kernel::Cp932ToUtf8(fromUtf8.c_str());
  (void)platform::kernel::Cp932CharLength(a.c_str());

  Formats(a.c_str(), b.c_str(), n);
  return 0;
}
