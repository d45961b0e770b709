// One photo (any format libvips opens) to a picture of 16 or 256 colours that fits
// the screen: turned upright, shrunk with a high-quality filter (never enlarged past
// twice its size), its palette chosen and dithered by libimagequant.
#pragma once

#include <string>

#include "tools/dozar_pictures/bmp_file.h"

namespace photos {

struct ConvertOptions {
  int screenWidth = 640, screenHeight = 480;
  int colours = 256;  // 256: at most 236 colours in an 8-bit picture; 16: 4-bit
  bool dither = true;
  // Larger photos are refused before they are decoded (a crafted header can claim
  // any size); 300 megapixels passes every camera and most panoramas.
  double maxPixels = 300e6;
};

// Colours of a 256-colour picture: the palette display keeps 20 static colours.
constexpr int kMaxPaletteColours = 236;

// Starts libvips once for the process; `threads` 0 leaves its own choice. False with
// the reason when it cannot start.
bool StartImageLibrary(const char* argv0, int threads, std::string& why);

// True when the file is a photo of a format we open (libvips looks at its first bytes).
bool LooksLikePicture(const std::string& path);

// The file's picture; false with a reason a user can read.
bool ConvertPhoto(const std::string& path, const ConvertOptions& options, IndexedPicture& out,
                  std::string& why);

// The box a picture of this size is fitted into: the screen, but at most twice the
// picture in each direction.
void FitBox(int width, int height, int screenWidth, int screenHeight, int& boxWidth, int& boxHeight);

}  // namespace photos
