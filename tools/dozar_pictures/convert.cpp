// Photo to picture through libvips (open, orientation, shrink) and libimagequant
// (palette, dither).
#include "tools/dozar_pictures/convert.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <libimagequant.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace photos {
namespace {

struct Unref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// libvips keeps its errors in a buffer of the thread; the first line is the one a
// user can read.
std::string VipsReason() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
  if (text.empty()) return "libvips cannot read it";
  return text;
}

// What the file system says, before libvips gives its less plain reasons.
bool Readable(const std::string& path, std::string& why) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return why = std::strerror(errno), false;
  if (S_ISDIR(st.st_mode)) return why = "a folder", false;
  if (!S_ISREG(st.st_mode)) return why = "not a regular file", false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return why = std::strerror(errno), false;
  close(fd);
  if (st.st_size == 0) return why = "empty file", false;
  return true;
}

constexpr const char* kPhotoLoaders[] = {"VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadWebp",
                                         "VipsForeignLoadHeif", "VipsForeignLoadTiff", "VipsForeignLoadNsgif"};

// The loader vips_foreign_find_load names (VipsForeignLoadJpegFile, ...); it finds
// blocked ones too.
bool IsPhotoLoader(const char* name) {
  if (!name) return false;
  for (const char* photo : kPhotoLoaders)
    if (std::strncmp(name, photo, std::strlen(photo)) == 0) return true;
  return false;
}

// libimagequant spreads one picture over OpenMP threads; we convert photos side by
// side instead, and a team spinning for work on a busy machine costs many times the
// work itself. The setting holds for the calling thread, so each worker sets it.
void OneQuantiserThread() {
  using SetThreads = void (*)(int);
  static const auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (set) set(1);
}

}  // namespace

bool StartImageLibrary(const char* argv0, int threads, std::string& why) {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [&] {
    started = VIPS_INIT(argv0 ? argv0 : "dozar-pictures") == 0;
    if (!started) return;
    // Pictures are made once each: keeping decoded images around only costs memory.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    // Photos only: the readers of documents, scientific formats and ImageMagick's
    // hundred coders stay shut, as they are large surfaces for a crafted file in a
    // folder of downloads.
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : kPhotoLoaders) vips_operation_block_set(loader, FALSE);
  });
  if (!started) return why = VipsReason(), false;
  if (threads > 0) vips_concurrency_set(threads);
  return true;
}

bool LooksLikePicture(const std::string& path) {
  std::string why;
  if (!Readable(path, why)) return false;
  const bool known = IsPhotoLoader(vips_foreign_find_load(path.c_str()));
  vips_error_clear();
  return known;
}

void FitBox(int width, int height, int screenWidth, int screenHeight, int& boxWidth, int& boxHeight) {
  boxWidth = std::max(1, static_cast<int>(std::min<long long>(screenWidth, 2LL * width)));
  boxHeight = std::max(1, static_cast<int>(std::min<long long>(screenHeight, 2LL * height)));
}

bool ConvertPhoto(const std::string& path, const ConvertOptions& options, IndexedPicture& out,
                  std::string& why) {
  if (!Readable(path, why)) return false;
  if (!IsPhotoLoader(vips_foreign_find_load(path.c_str()))) {
    vips_error_clear();
    return why = "not a photo (JPEG, PNG, WebP, HEIF, TIFF or GIF)", false;
  }
  // The header alone gives the upright size, for the 2x limit.
  VipsImage* raw = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (!raw) return why = VipsReason(), false;
  Image header(raw);
  int width = vips_image_get_width(header.get()), height = vips_image_get_height(header.get());
  if (static_cast<double>(width) * height > options.maxPixels)
    return why = "too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)", false;
  if (vips_image_get_orientation_swap(header.get())) std::swap(width, height);
  header.reset();
  int boxWidth = 0, boxHeight = 0;
  FitBox(width, height, options.screenWidth, options.screenHeight, boxWidth, boxHeight);

  // Shrink-on-load for JPEG, WebP, HEIF and tiled TIFF; lanczos3 for the last steps;
  // the orientation tag applied (no_rotate stays off).
  VipsImage* t = nullptr;
  if (vips_thumbnail(path.c_str(), &t, boxWidth, "height", boxHeight, "size", VIPS_SIZE_BOTH, nullptr) != 0)
    return why = VipsReason(), false;
  Image image(t);
  // Transparency shows the saver's black background.
  if (vips_image_hasalpha(image.get())) {
    VipsImage* flat = nullptr;
    VipsArrayDouble* black = vips_array_double_newv(1, 0.0);
    const int failed = vips_flatten(image.get(), &flat, "background", black, nullptr);
    vips_area_unref(VIPS_AREA(black));
    if (failed) return why = VipsReason(), false;
    image.reset(flat);
  }
  VipsImage* srgb = nullptr;
  if (vips_colourspace(image.get(), &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return why = VipsReason(), false;
  image.reset(srgb);
  // Whatever colourspace could not make three bands of (two-band or many-band
  // scientific images): the first band as grey, or the first three.
  if (const int bands = vips_image_get_bands(image.get()); bands != 3) {
    VipsImage* three = nullptr;
    VipsImage* first = nullptr;
    if (bands < 3) {
      if (vips_extract_band(image.get(), &first, 0, nullptr) != 0) return why = VipsReason(), false;
      VipsImage* grey[3] = {first, first, first};
      const int joined = vips_bandjoin(grey, &three, 3, nullptr);
      g_object_unref(first);
      if (joined != 0) return why = VipsReason(), false;
    } else if (vips_extract_band(image.get(), &three, 0, "n", 3, nullptr) != 0) {
      return why = VipsReason(), false;
    }
    image.reset(three);
  }
  VipsImage* bytes = nullptr;
  if (vips_cast_uchar(image.get(), &bytes, nullptr) != 0) return why = VipsReason(), false;
  image.reset(bytes);
  VipsImage* rgba = nullptr;
  if (vips_bandjoin_const1(image.get(), &rgba, 255.0, nullptr) != 0) return why = VipsReason(), false;
  image.reset(rgba);
  if (vips_image_get_bands(image.get()) != 4) return why = "unexpected colour layout", false;

  std::size_t size = 0;
  void* memory = vips_image_write_to_memory(image.get(), &size);
  if (!memory) return why = VipsReason(), false;
  std::unique_ptr<void, void (*)(void*)> pixels(memory, g_free);
  const int w = vips_image_get_width(image.get()), h = vips_image_get_height(image.get());
  image.reset();
  if (size != static_cast<std::size_t>(w) * h * 4) return why = "unexpected pixel size", false;

  const int colours = options.colours == 16 ? 16 : kMaxPaletteColours;
  OneQuantiserThread();
  liq_attr* attr = liq_attr_create();
  if (!attr) return why = "out of memory", false;
  std::unique_ptr<liq_attr, void (*)(liq_attr*)> attrGuard(attr, liq_attr_destroy);
  liq_set_max_colors(attr, colours);
  // Speed 7 of 10 is the fastest that keeps the contrast and dither maps: about 40 %
  // less time than the default 4 for a mean colour difference 0.1 higher.
  liq_set_speed(attr, 7);
  liq_image* input = liq_image_create_rgba(attr, pixels.get(), w, h, 0);
  if (!input) return why = "the picture is too large to quantise", false;
  std::unique_ptr<liq_image, void (*)(liq_image*)> inputGuard(input, liq_image_destroy);
  liq_result* result = nullptr;
  if (liq_image_quantize(input, attr, &result) != LIQ_OK) return why = "no palette found", false;
  std::unique_ptr<liq_result, void (*)(liq_result*)> resultGuard(result, liq_result_destroy);
  liq_set_dithering_level(result, options.dither ? 1.0f : 0.0f);
  out.width = w;
  out.height = h;
  out.bits = options.colours == 16 ? 4 : 8;
  out.indices.assign(static_cast<std::size_t>(w) * h, 0);
  if (liq_write_remapped_image(result, input, out.indices.data(), out.indices.size()) != LIQ_OK)
    return why = "the palette cannot be applied", false;
  const liq_palette* palette = liq_get_palette(result);
  out.palette.clear();
  for (unsigned i = 0; i < palette->count && i < static_cast<unsigned>(colours); ++i)
    out.palette.push_back(Rgb{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
  if (out.palette.empty()) return why = "no palette found", false;
  return true;
}

}  // namespace photos
