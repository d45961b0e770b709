// Photos that the tests make for themselves with libvips: a smooth colour field whose
// colour at any point is known, saved in any format libvips writes.
#pragma once

#include <vips/vips.h>

#include <cmath>
#include <string>

#include "tools/dozar_pictures/bmp_file.h"
#include "tools/dozar_pictures/convert.h"

namespace sample_photo {

// The field's colour at (x, y) of a w x h field: red grows to the right, green
// downwards, blue falls to the right.
inline photos::Rgb FieldAt(int w, int h, double x, double y) {
  const double fx = w > 1 ? x / (w - 1) : 0, fy = h > 1 ? y / (h - 1) : 0;
  return photos::Rgb{static_cast<std::uint8_t>(std::lround(255 * fx)), static_cast<std::uint8_t>(std::lround(255 * fy)),
                       static_cast<std::uint8_t>(std::lround(200 - 150 * fx))};
}

// Starts libvips for a test program: one thread, no cache.
inline void Start() {
  std::string why;
  photos::StartImageLibrary("photo-test", 1, why);
}

// Saves the field as path (the format from its suffix); orientation: an EXIF tag to
// store (0: none). False when libvips cannot write that format here.
inline bool SaveField(const std::string& path, int w, int h, int orientation = 0, bool alpha = false) {
  VipsImage* xy = nullptr;
  if (vips_xyz(&xy, w, h, nullptr) != 0) return false;
  VipsImage *x = nullptr, *y = nullptr, *r = nullptr, *g = nullptr, *b = nullptr, *joined = nullptr,
            *bytes = nullptr;
  bool ok = vips_extract_band(xy, &x, 0, nullptr) == 0 && vips_extract_band(xy, &y, 1, nullptr) == 0 &&
            vips_linear1(x, &r, w > 1 ? 255.0 / (w - 1) : 0, 0.0, nullptr) == 0 &&
            vips_linear1(y, &g, h > 1 ? 255.0 / (h - 1) : 0, 0.0, nullptr) == 0 &&
            vips_linear1(x, &b, w > 1 ? -150.0 / (w - 1) : 0, 200.0, nullptr) == 0;
  if (ok) {
    VipsImage* bands[3] = {r, g, b};
    ok = vips_bandjoin(bands, &joined, 3, nullptr) == 0;
  }
  if (ok && alpha) {
    VipsImage* withAlpha = nullptr;
    ok = vips_bandjoin_const1(joined, &withAlpha, 255.0, nullptr) == 0;
    if (ok) {
      g_object_unref(joined);
      joined = withAlpha;
    }
  }
  VipsImage* rounded = nullptr;
  ok = ok && vips_round(joined, &rounded, VIPS_OPERATION_ROUND_RINT, nullptr) == 0;
  VipsImage* cast = nullptr;
  ok = ok && vips_cast_uchar(rounded, &cast, nullptr) == 0;
  ok = ok && vips_copy(cast, &bytes, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) == 0;
  if (ok) {
    if (orientation) vips_image_set_int(bytes, VIPS_META_ORIENTATION, orientation);
    ok = vips_image_write_to_file(bytes, path.c_str(), nullptr) == 0;
  }
  for (VipsImage* i : {xy, x, y, r, g, b, joined, rounded, cast, bytes})
    if (i) g_object_unref(i);
  vips_error_clear();
  return ok;
}

// The mean of |a - b| over the channels of a picture against the field it was made
// from, scaled to the picture's size.
inline double MeanErrorToField(const photos::IndexedPicture& p) {
  double sum = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const photos::Rgb c = p.palette[p.indices[static_cast<std::size_t>(y) * p.width + x]];
      // Pixel centres: the field is sampled where the shrunk pixel lies.
      const photos::Rgb f = FieldAt(p.width, p.height, x, y);
      sum += std::abs(c.r - f.r) + std::abs(c.g - f.g) + std::abs(c.b - f.b);
    }
  return sum / (3.0 * p.width * p.height);
}

}  // namespace sample_photo
