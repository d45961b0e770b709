// Screenshots: the composed screen as an 8-bit RGB PNG.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform::gdi {

namespace {
// Its destructor closes the file on whichever return is taken, so the error paths need no fclose
// of their own.
struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};
}  // namespace

bool WriteScreenshotPng(const std::string& utf8Path) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ComposeScreen(pixels, w, h);
  File file;
  file.f = std::fopen(utf8Path.c_str(), "wb");
  if (!file.f) {
    std::perror(("screenshot: cannot write " + utf8Path).c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fprintf(stderr, "screenshot: cannot write %s: out of memory\n", utf8Path.c_str());
    return false;
  }
  // Built before setjmp: a longjmp out of libpng then lands where the buffer already exists, and
  // the return destroys it normally.
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  // No error handler was given, so libpng reports a failure by jumping back here with a nonzero
  // value; the first pass yields 0 and carries on.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "screenshot: cannot write %s: PNG encoding failed\n", utf8Path.c_str());
    return false;
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* p = pixels.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      // Red sits in bits 16 to 23 and the top byte is dropped: 0x00112233 becomes the bytes 11 22
      // 33.
      row[3 * x] = static_cast<png_byte>(p[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a full disk can first show here; the destructor
  // ignores what fclose returns.
  if (std::fflush(file.f) != 0 || std::ferror(file.f)) {
    std::fprintf(stderr, "screenshot: cannot write %s: write error\n", utf8Path.c_str());
    return false;
  }
  return true;
}

}  // namespace platform::gdi
