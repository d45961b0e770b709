// Pictures on the 256-colour palette display (see picture_fuzz.h).
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzPicture(data, size, true);
}
