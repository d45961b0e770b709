// Text from the system's keyboard and input method as code page 932 characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::driver::sdl {

// One entry per character (a double-byte character as lead byte << 8 | trail byte).
// Characters that code page 932 cannot hold, control characters and broken UTF-8 are
// dropped.
std::vector<std::uint16_t> Cp932Chars(std::string_view utf8);

}  // namespace platform::driver::sdl
