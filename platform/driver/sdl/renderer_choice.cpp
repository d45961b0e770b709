#include "platform/driver/sdl/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::driver::sdl {

bool SoftwareGlRenderer(const char* glRenderer) {
  if (!glRenderer) return false;
  std::string text(glRenderer);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace platform::driver::sdl
