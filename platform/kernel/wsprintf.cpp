// wsprintf / wvsprintf: the platform's small formatter. Plain integers are 16-bit
// values ("%d", "%u", "%x"); with "l" they are 32-bit. Output stops at 1024 bytes,
// terminator included, as the platform's does.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/api.h"

namespace {

constexpr std::size_t kOutputLimit = 1024;

// Pieces go out in the order spaces, sign, zeros, digits: -42 in width 6 gives "   -42", with
// zeroPad "-00042". leftAlign wins over zeroPad and gives "-42   ".
void AppendNumber(std::string& out, std::uint32_t magnitude, bool negative, unsigned base,
                  bool upper, bool leftAlign, bool zeroPad, int width, int precision) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // A 32-bit value needs at most 10 digits here (base 10 or 16); a larger precision adds zeros
  // only until these 16 bytes are full.
  char buffer[16];
  int n = 0;
  // Digits are stored last first and read back from the end. The body runs once even for 0, so 0
  // prints as "0" whatever the precision.
  do {
    buffer[n++] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  while (n < precision && n < static_cast<int>(sizeof buffer)) buffer[n++] = '0';
  const int length = n + (negative ? 1 : 0);
  const int pad = width > length ? width - length : 0;
  if (!leftAlign && !zeroPad) out.append(static_cast<std::size_t>(pad), ' ');
  if (negative) out += '-';
  if (!leftAlign && zeroPad) out.append(static_cast<std::size_t>(pad), '0');
  while (n > 0) out += buffer[--n];
  if (leftAlign) out.append(static_cast<std::size_t>(pad), ' ');
}

}  // namespace

// Returns the bytes written without the terminator, at most 1023. The size of buffer is not known
// here, so the caller must have room for the result. The text is complete in `out` before buffer
// is written, so buffer may also be one of the arguments.
int wvsprintf(LPSTR buffer, LPCSTR format, std::va_list args) {
  if (buffer == nullptr) return 0;
  if (format == nullptr) {
    buffer[0] = 0;
    return 0;
  }
  std::string out;
  // The limit is tested between items only; one wide item can overshoot it and is cut after the
  // loop.
  for (const char* p = format; *p != 0 && out.size() < kOutputLimit; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const char* start = p++;
    bool leftAlign = false, zeroPad = false, isLong = false;
    for (;; ++p) {
      if (*p == '-') leftAlign = true;
      else if (*p == '0') zeroPad = true;
      else break;
    }
    // -1 means no precision was given, while "%.d" means 0. Digits stop counting once the value
    // reaches 1024, which keeps the int from overflowing; the loop after it swallows the rest.
    int width = 0, precision = -1;
    while (*p >= '0' && *p <= '9' && width < 1024) width = width * 10 + (*p++ - '0');
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      precision = 0;
      ++p;
      while (*p >= '0' && *p <= '9' && precision < 1024) precision = precision * 10 + (*p++ - '0');
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 'l' || *p == 'L') isLong = true, ++p;
    else if (*p == 'h') ++p;
    switch (*p) {
      case 'd':
      case 'i': {
        // An int is read for "l" too, not the host's long. Without "l" only the low 16 bits count:
        // 70000 prints as 4464 and 65535 as -1.
        const int v = va_arg(args, int);
        const std::int32_t value = isLong ? static_cast<std::int32_t>(v)
                                          : static_cast<std::int16_t>(v);
        // Negated as unsigned, since -2147483648 has no positive int32 counterpart.
        const std::uint32_t magnitude =
            value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        AppendNumber(out, magnitude, value < 0, 10, false, leftAlign, zeroPad, width, precision);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const unsigned v = va_arg(args, unsigned);
        const std::uint32_t value = isLong ? static_cast<std::uint32_t>(v)
                                           : static_cast<std::uint16_t>(v);
        AppendNumber(out, value, false, *p == 'u' ? 10 : 16, *p == 'X', leftAlign, zeroPad,
                     width, precision);
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        const std::size_t pad = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
        if (!leftAlign) out.append(pad, ' ');
        out += c;
        if (leftAlign) out.append(pad, ' ');
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) s = "(null)";
        // With a precision, no byte past it is read, so such a text needs no terminator.
        std::size_t n = precision >= 0 ? strnlen(s, static_cast<std::size_t>(precision))
                                       : std::strlen(s);
        n = std::min(n, kOutputLimit);
        const std::size_t pad = width > static_cast<int>(n) ? width - n : 0;
        if (!leftAlign) out.append(pad, ' ');
        out.append(s, n);
        if (leftAlign) out.append(pad, ' ');
        break;
      }
      case '%':
        out += '%';
        break;
      case 0:
        // A lone "%" at the end is copied as it stands.
        out.append(start, static_cast<std::size_t>(p - start));
        // Steps back so that the loop's ++p lands on the terminator again and not beyond it.
        --p;
        break;
      default:
        out += *p;  // an unknown conversion is copied without its "%"
        break;
    }
  }
  if (out.size() > kOutputLimit - 1) out.resize(kOutputLimit - 1);
  std::memcpy(buffer, out.data(), out.size());
  buffer[out.size()] = 0;
  return static_cast<int>(out.size());
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = wvsprintf(buffer, format, args);
  va_end(args);
  return n;
}
