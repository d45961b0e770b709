// Photo files through dozar-pictures' conversion: whatever libvips' photo readers make
// of the bytes, a picture that is made fits its box, uses no more colours than its
// depth allows the saver, and its bitmap file reads back as it was made; a photo that
// is refused says why in one line. The first byte picks the options.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/dozar_pictures/bmp_file.h"
#include "tools/dozar_pictures/convert.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    std::string why;
    Require(photos::StartImageLibrary("photos_fuzz", 1, why));
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/photos_fuzz." + std::to_string(getpid());
  }();
  if (size < 1) return 0;
  photos::ConvertOptions options;
  options.colours = data[0] & 1 ? 16 : 256;
  options.dither = (data[0] & 2) == 0;
  options.screenWidth = 16 + (data[0] >> 2 & 7) * 24;
  options.screenHeight = 12 + (data[0] >> 5) * 18;
  options.maxPixels = 4e6;  // the fuzzer looks for faults, not for slow decoders
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr);
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  photos::IndexedPicture picture;
  std::string why;
  if (!photos::ConvertPhoto(path, options, picture, why)) {
    Require(!why.empty() && why.find('\n') == std::string::npos);
    return 0;
  }
  Require(picture.width >= 1 && picture.width <= options.screenWidth);
  Require(picture.height >= 1 && picture.height <= options.screenHeight);
  const std::size_t most = options.colours == 16 ? 16 : photos::kMaxPaletteColours;
  Require(!picture.palette.empty() && picture.palette.size() <= most);
  Require(picture.bits == (options.colours == 16 ? 4 : 8));
  for (std::uint8_t i : picture.indices) Require(i < picture.palette.size());
  photos::IndexedPicture back;
  Require(photos::DecodeBmp(photos::EncodeBmp(picture), back, why));
  Require(back.indices == picture.indices && back.palette == picture.palette);
  return 0;
}
