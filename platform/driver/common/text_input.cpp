#include "platform/driver/common/text_input.h"

#include <string>

namespace platform::driver::common {
namespace {

// Length of the UTF-8 sequence starting at text[0], 0 when it is broken.
std::size_t SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::vector<std::uint16_t> Cp932Chars(std::string_view utf8,
                                      std::string (*toCp932)(std::string_view utf8)) {
  std::vector<std::uint16_t> chars;
  while (!utf8.empty()) {
    std::size_t length = SequenceLength(utf8);
    if (length == 0) {  // skip one broken byte and resynchronise
      utf8.remove_prefix(1);
      continue;
    }
    const std::string_view one = utf8.substr(0, length);
    utf8.remove_prefix(length);
    if (length == 1 && (static_cast<unsigned char>(one[0]) < 0x20 || one[0] == 0x7F)) continue;
    // One character at a time, so a character the code page lacks drops alone and
    // a substitute mark never reaches the program as if it had been typed.
    const std::string bytes = toCp932(one);
    if (bytes.empty() || (bytes == "?" && one != "?")) continue;
    if (bytes.size() == 1) {
      chars.push_back(static_cast<unsigned char>(bytes[0]));
    } else if (bytes.size() == 2 && IsCp932LeadByte(static_cast<unsigned char>(bytes[0]))) {
      chars.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                 static_cast<unsigned char>(bytes[1])));
    }
  }
  return chars;
}

}  // namespace platform::driver::common
