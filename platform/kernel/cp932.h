// Code page 932 helpers that other kernel files share.
#pragma once

#include <string_view>

namespace platform::kernel {

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr char FoldAsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Equal ignoring the case of ASCII letters; the second byte of a double-byte
// character is compared exactly. Returns <0, 0, >0.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace platform::kernel
