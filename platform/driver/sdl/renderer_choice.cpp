/*
 * Picks how frames reach the window from environment settings alone, and recognises software
 * OpenGL by its renderer string. Names are compared in lower case, so capitals in them do not
 * matter.
 */
#include "platform/driver/sdl/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::driver::sdl {

namespace {

std::string Lower(const char* text) {
  std::string s(text ? text : "");
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Set(const char* value) { return value && *value; }

}  // namespace

PresentPath ChoosePresentPath(const char* renderDriver, const char* alwaysSoftware,
                              const char* gallium, bool serverHasDri, bool foreign) {
  // A named driver settles it before the other tests, even for a foreign window.
  if (Set(renderDriver))
    return Lower(renderDriver) == "software" ? PresentPath::Surface : PresentPath::Renderer;
  // An empty value differs from both "0" and "false" too, hence the Set test.
  const std::string software = Lower(alwaysSoftware);
  if (Set(alwaysSoftware) && software != "0" && software != "false") return PresentPath::Surface;
  const std::string pipe = Lower(gallium);
  if (pipe == "llvmpipe" || pipe == "softpipe" || pipe == "swr") return PresentPath::Surface;
  if (!serverHasDri || foreign) return PresentPath::Surface;
  return PresentPath::Probe;
}

bool SoftwareGlRenderer(const char* glRenderer) {
  if (!glRenderer) return false;
  const std::string text = Lower(glRenderer);
  // Searched for inside the text, so "llvmpipe (LLVM)" matches as well; words listed here must be
  // lower case.
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace platform::driver::sdl
