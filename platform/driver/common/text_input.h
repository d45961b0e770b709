// Text from the system's keyboard and input method as code page 932 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::driver::common {

// One entry per character (a double-byte character as lead byte << 8 | trail byte).
// Characters that code page 932 cannot hold, control characters and broken UTF-8 are
// dropped. toCp932 is the platform's conversion (the driver's services).
// Whether b starts a double-byte character of code page 932.
bool IsCp932LeadByte(unsigned char b);

std::vector<std::uint16_t> Cp932Chars(std::string_view utf8,
                                      std::string (*toCp932)(std::string_view utf8));

}  // namespace platform::driver::common
