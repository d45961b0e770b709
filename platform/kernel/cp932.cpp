// Code page 932 text: the string calls of the API and the conversions at the edges.
#include "platform/kernel/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/kernel/kernel.h"

namespace platform::kernel {

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  bool trail = false;
  for (; i < a.size() && i < b.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (!trail) {
      ca = static_cast<unsigned char>(FoldAsciiUpper(static_cast<char>(ca)));
      cb = static_cast<unsigned char>(FoldAsciiUpper(static_cast<char>(cb)));
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal here, so both texts are in the same place of a character.
    trail = !trail && IsLeadByte(ca);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// One converter per direction, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts one whole input; returns false at an invalid or incomplete sequence
  // (consumed reports how far it got).
  bool Run(const char* in, std::size_t length, std::string& out, std::size_t& consumed) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t left = length;
    char buffer[256];
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        consumed = length - left;
        return false;
      }
    }
    consumed = length;
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a valid one.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string Cp932ToUtf8(const char* bytes, std::size_t length) {
  std::string out;
  AppendCp932AsUtf8(bytes, length, out);
  return out;
}

void AppendCp932AsUtf8(const char* bytes, std::size_t length, std::string& out) {
  if (bytes == nullptr) return;
  // Code page 932 keeps ASCII as it is: most names and texts need no converter.
  if (std::all_of(bytes, bytes + length, [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
    out.append(bytes, length);
    return;
  }
  Converter& c = FromCp932();
  std::size_t pos = 0;
  while (pos < length) {
    std::size_t consumed = 0;
    if (!c.ok()) {
      // No converter on this system: ASCII still reads.
      const unsigned char b = static_cast<unsigned char>(bytes[pos++]);
      if (b < 0x80) out += static_cast<char>(b);
      else out += "\xEF\xBF\xBD";
      continue;
    }
    if (c.Run(bytes + pos, length - pos, out, consumed)) break;
    // A byte that is not code page 932 text (or a lead byte without its trail).
    pos += consumed + 1;
    out += "\xEF\xBF\xBD";
  }
}

std::string Cp932ToUtf8(const char* text) {
  return text == nullptr ? std::string() : Cp932ToUtf8(text, std::strlen(text));
}

std::string Utf8ToCp932(const std::string& utf8) {
  std::string out;
  Converter& c = ToCp932();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t consumed = 0;
    if (c.ok()) {
      if (c.Run(utf8.data() + pos, utf8.size() - pos, out, consumed)) break;
      pos += consumed;
    }
    // Invalid UTF-8, or a character that code page 932 does not have.
    const std::size_t n = Utf8SequenceLength(utf8, pos);
    out += (!c.ok() && n == 1) ? utf8[pos] : '?';
    if (n == 0) {
      // A broken sequence is one bad character: its lead and the continuations after it.
      std::size_t k = 1;
      while (k < 4 && pos + k < utf8.size() &&
             (static_cast<unsigned char>(utf8[pos + k]) & 0xC0) == 0x80)
        ++k;
      pos += k;
    } else {
      pos += n;
    }
  }
  return out;
}

int Cp932CharLength(const char* text) {
  if (text == nullptr || *text == 0) return 0;
  return IsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != 0 ? 2 : 1;
}

}  // namespace platform::kernel

using platform::kernel::FoldAsciiUpper;
using platform::kernel::IsLeadByte;

BOOL IsDBCSLeadByte(BYTE b) { return IsLeadByte(b) ? TRUE : FALSE; }

int lstrlen(LPCSTR text) {
  return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (dst == nullptr) return nullptr;
  if (src == nullptr) src = "";
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
  if (dst == nullptr) return nullptr;
  if (size <= 0) return dst;
  if (src == nullptr) src = "";
  const std::size_t n = strnlen(src, static_cast<std::size_t>(size - 1));
  std::memmove(dst, src, n);
  dst[n] = 0;
  return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (dst == nullptr) return nullptr;
  if (src == nullptr) return dst;
  std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
  return dst;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const int r = std::strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  return platform::kernel::CompareNoCase(a, b);
}

namespace {

// AnsiUpper and AnsiLower also take one character in the low word of the pointer.
bool IsCharacterForm(LPCSTR p) {
  return p != nullptr && reinterpret_cast<std::uintptr_t>(p) < 0x10000u;
}

template <typename Change>
LPSTR ChangeCase(LPSTR text, Change change) {
  if (text == nullptr) return nullptr;
  if (IsCharacterForm(text)) {
    const auto value = reinterpret_cast<std::uintptr_t>(text);
    const char c = change(static_cast<char>(value & 0xFF));
    return reinterpret_cast<LPSTR>((value & ~std::uintptr_t{0xFF}) |
                                   static_cast<unsigned char>(c));
  }
  for (char* p = text; *p != 0; ++p) {
    if (IsLeadByte(static_cast<unsigned char>(*p))) {
      if (p[1] == 0) break;
      ++p;  // the trail byte stays as it is, even in a..z
      continue;
    }
    *p = change(*p);
  }
  return text;
}

}  // namespace

LPSTR AnsiUpper(LPSTR text) { return ChangeCase(text, FoldAsciiUpper); }

LPSTR AnsiLower(LPSTR text) {
  return ChangeCase(text, [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
}

LPSTR AnsiNext(LPCSTR p) {
  if (p == nullptr) return nullptr;
  if (*p == 0) return const_cast<LPSTR>(p);
  return const_cast<LPSTR>(p + platform::kernel::Cp932CharLength(p));
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR p) {
  if (start == nullptr || p == nullptr || p <= start) return const_cast<LPSTR>(start);
  // Only a walk from the start tells lead bytes from trail bytes.
  LPCSTR q = start;
  for (;;) {
    LPCSTR next = AnsiNext(q);
    if (next >= p || next == q) return const_cast<LPSTR>(q);
    q = next;
  }
}
