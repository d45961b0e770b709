// make-pictures DIR: writes the slideshow's sample set, 44 Windows bitmaps of our own
// artwork made by code: landscapes of several kinds, sea, night skies, a city at dusk,
// flowers, still lifes, abstract pieces, two fractals and the two title pictures.
// Each is painted in true colour, then reduced to its own palette with error diffusion:
// at most 236 colours for the 256-colour ones, so that on a palette display every entry
// keeps its own slot beside the 20 static colours, and 16 for the others. Uncompressed,
// bottom-up; the output is the same on every run.
//
// make-pictures --sheet FILE [DIR]: also writes a contact sheet of the set as PNG.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/dozar_pictures/bmp_file.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/font.h"
#include "tools/pictures/quantize.h"
#include "tools/pictures/scenes.h"

namespace {

using photos::IndexedPicture;
using pictures::Scene;

constexpr int kPaletteColours = 236;

// One picture of the set. The name is both the file name in DIR and, without its extension, the
// label on the sheet; bits chooses the number of colours in Make.
struct Entry {
  const char* name;
  Scene scene;
  int bits;
  int width = 640, height = 480;
};

// The position of an entry matters: index + 1 is the seed its scene is painted with, and the index
// also gives its cell on the sheet. Moving an entry therefore changes the seed of each one that
// shifts, while adding at the end leaves the others alone.
const Entry kSet[] = {
    {"K00.bmp", Scene::MountainLake, 8},   {"K01.bmp", Scene::SailingBoat, 4},
    {"K02.bmp", Scene::SeaSunset, 8},      {"K03.bmp", Scene::MoonlitHills, 4},
    {"K04.bmp", Scene::Dunes, 8},          {"K05.bmp", Scene::Aurora, 8},
    {"K06.bmp", Scene::TulipField, 4},     {"K07.bmp", Scene::Mandelbrot, 8},
    {"K08.bmp", Scene::AutumnWood, 8},     {"K09.bmp", Scene::Lighthouse, 4},
    {"K10.bmp", Scene::DuskCity, 8},       {"K11.bmp", Scene::Composition, 4},
    {"K12.bmp", Scene::FujiTerraces, 8},   {"K13.bmp", Scene::CoralReef, 8},
    {"K14.bmp", Scene::SnowPeak, 4},       {"K15.bmp", Scene::FruitBowl, 8},
    {"qxtitle.bmp", Scene::TitleQx, 8},    {"QX04.bmp", Scene::Canyon, 8},
    {"QX05.bmp", Scene::Nebula, 8},        {"QX06.bmp", Scene::CherryBlossom, 4},
    {"QX07.bmp", Scene::PalmBeach, 8},     {"QX08.bmp", Scene::Circles, 4},
    {"QX09.bmp", Scene::Lavender, 8},      {"QX18.bmp", Scene::Julia, 8},
    {"QX19.bmp", Scene::SunriseFields, 4}, {"QX22.bmp", Scene::Storm, 8},
    {"QX26.bmp", Scene::MoonSea, 8},       {"QX27.bmp", Scene::Pagoda, 4},
    {"QX29.bmp", Scene::Sunflowers, 8},    {"QX30.bmp", Scene::InkMountains, 8},
    {"QX31.bmp", Scene::Balloons, 4},      {"QX34.bmp", Scene::Marble, 8},
    {"QX38.bmp", Scene::StainedGlass, 4},  {"QX39.bmp", Scene::VolcanoIsland, 8},
    {"QX40.bmp", Scene::Rose, 8},          {"QX42.bmp", Scene::RingedPlanet, 8},
    {"QX46.bmp", Scene::NightHarbour, 4},  {"QX48.bmp", Scene::Bamboo, 8},
    {"QX49.bmp", Scene::Bubbles, 8},       {"QX51.bmp", Scene::GreatWave, 4},
    {"QX55.bmp", Scene::AlpineValley, 8, 800, 600},  // larger than the screen
    {"qx_org1.bmp", Scene::VaseOfFlowers, 8},
    {"qx_org2.bmp", Scene::KoiPond, 4, 333, 217},  // odd size
    {"tztitle.bmp", Scene::TitleTz, 4},
};
// main works out the rows of the sheet from the same number, written there as a literal.
static_assert(sizeof kSet / sizeof kSet[0] == 44);

// Runs on several threads at once, so it paints on a canvas of its own and hands the result back
// by value.
IndexedPicture Make(const Entry& e, std::uint32_t seed) {
  pictures::Canvas canvas(e.width, e.height);
  pictures::Paint(e.scene, canvas, seed);
  IndexedPicture p = pictures::Quantize(canvas, e.bits == 8 ? kPaletteColours : 16);
  // Quantize returns fewer entries when the picture has few colours. The added ones sit at the
  // end, where no pixel index points.
  if (e.bits == 4) p.palette.resize(16);  // a 16-colour table is always whole
  return p;
}

// The stream remembers a failure, so one test at the end covers opening, writing and closing. The
// close has to come before it, since buffered bytes may reach the disk only then.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// ------------------------------------------------------------------ contact sheet
constexpr int kThumbW = 160, kThumbH = 120, kLabel = 14, kGap = 8, kColumns = 8;

// Three bytes a pixel, rows from the top with no padding. Set drops points outside the sheet, so
// callers need no clipping; rgb must be filled to the full size first, as Set tests only width and
// height.
struct Sheet {
  int width, height;
  std::vector<std::uint8_t> rgb;
  void Set(int x, int y, pictures::Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};

// Each thumbnail is the average of the pixels it covers, fitted and centred in its cell.
void Thumbnail(Sheet& sheet, const IndexedPicture& p, int cellX, int cellY) {
  // The smaller ratio makes the whole picture fit. For 333 x 217 the width decides, at about 0.48,
  // which gives a height of 104 and a margin of 8 above it in the cell.
  const double scale = std::min(double(kThumbW) / p.width, double(kThumbH) / p.height);
  // At least one pixel each way, however thin the picture.
  const int tw = std::max(1, int(p.width * scale)), th = std::max(1, int(p.height * scale));
  const int ox = cellX + (kThumbW - tw) / 2, oy = cellY + (kThumbH - th) / 2;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) {
      // The source columns x0 up to but not including x1. At 640 to 160, tx = 3 takes columns 12
      // to 15. When a picture is enlarged the two could be equal; the maximum then keeps one
      // pixel, so n below is never 0.
      const int x0 = tx * p.width / tw, x1 = std::max(x0 + 1, (tx + 1) * p.width / tw);
      const int y0 = ty * p.height / th, y1 = std::max(y0 + 1, (ty + 1) * p.height / th);
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          // Colours are averaged, not indices: neighbouring indices need not be similar colours.
          const pictures::Rgb& c = p.palette[p.indices[static_cast<std::size_t>(y) * p.width + x]];
          r += c.r;
          g += c.g;
          b += c.b;
          ++n;
        }
      sheet.Set(ox + tx, oy + ty, {std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n)});
    }
}

void Label(Sheet& sheet, std::string text, int cellX, int y) {
  // Cuts the extension, so qx_org1.bmp gives qx_org1; a name without a dot is kept whole.
  text = text.substr(0, text.find('.'));
  // The font has capitals only.
  for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  // A character takes six pixels, five for the glyph and one for the gap. K00 is 18 wide and
  // starts 71 pixels into its cell.
  const int x0 = cellX + (kThumbW - static_cast<int>(text.size()) * 6) / 2;
  // A character the font lacks leaves its six pixels blank, and the rest keep their places.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (const char* rows = pictures::Glyph(text[i]))
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[r * 5 + k] == '#') sheet.Set(x0 + static_cast<int>(i) * 6 + k, y + r, {230, 230, 230});
}

// libpng reports an error by jumping back to the setjmp below, which then returns non-zero. The
// drawing block is skipped, ok stays false, and the clean-up after it runs on either path.
bool WritePng(const std::filesystem::path& path, const Sheet& sheet) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width), static_cast<png_uint_32>(sheet.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < sheet.height; ++y)
      png_write_row(png, const_cast<png_bytep>(&sheet.rgb[static_cast<std::size_t>(y) * sheet.width * 3]));
    png_write_end(png, nullptr);
    ok = true;
  }
  // Takes null for either structure, so it also serves when creating them failed.
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that the file is closed even when ok is false; its result also catches
  // a failure to write the last buffered bytes.
  return std::fclose(f) == 0 && ok;
}

int Usage() {
  std::fprintf(stderr, "usage: make-pictures DIR\n       make-pictures --sheet FILE [DIR]\n");
  return 2;
}

}  // namespace

// Makes all pictures in memory first, then writes files and fills the sheet in the order of the
// set. Returns 2 for wrong arguments and 1 when something cannot be created or written.
int main(int argc, char** argv) {
  std::filesystem::path dir, sheetPath;
  // A lone --sheet is an incomplete command, not a folder of that name.
  if (argc == 2 && std::strcmp(argv[1], "--sheet") != 0) {
    dir = argv[1];
  } else if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--sheet") == 0) {
    sheetPath = argv[2];
    if (argc == 4) dir = argv[3];
  } else {
    return Usage();
  }
  if (!dir.empty()) {
    std::error_code ec;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "make-pictures: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
  }
  // Rounded up: 44 pictures in 8 columns need 6 rows.
  const int rows = (44 + kColumns - 1) / kColumns;
  // A gap on each side of each cell: 8 * 168 + 8 = 1352 wide and 6 * 142 + 8 = 860 high.
  Sheet sheet{kColumns * (kThumbW + kGap) + kGap, rows * (kThumbH + kLabel + kGap) + kGap, {}};
  // The value 40 in all three channels is the dark grey behind the thumbnails.
  if (!sheetPath.empty()) sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 40);

  // The pictures are independent: paint them side by side, write them in order.
  constexpr int kCount = sizeof kSet / sizeof kSet[0];
  // Sized before the threads start and not resized while they run. Each slot is written by one
  // worker only, so no lock is needed.
  std::vector<IndexedPicture> made(kCount);
  std::atomic<int> next{0};
  // hardware_concurrency may return 0 when it cannot tell; the clamp then leaves one worker.
  std::vector<std::thread> workers(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8));
  for (auto& t : workers)
    t = std::thread([&] {
      // The atomic increment gives each index to one worker, and a worker ends at the first index
      // past the set. The seed comes from the index, not the thread, so the split of work does not
      // affect the pictures.
      for (int i; (i = next++) < kCount;) made[static_cast<std::size_t>(i)] = Make(kSet[i], static_cast<std::uint32_t>(i + 1));
    });
  // The results may be read only after the joins.
  for (auto& t : workers) t.join();

  int n = 0;
  for (const Entry& e : kSet) {
    const IndexedPicture& p = made[static_cast<std::size_t>(n)];
    // The first failure ends the run; bitmaps already written stay.
    if (!dir.empty() && !WriteFile(dir / e.name, photos::EncodeBmp(p))) {
      std::fprintf(stderr, "make-pictures: cannot write %s\n", (dir / e.name).c_str());
      return 1;
    }
    if (!sheetPath.empty()) {
      // Entry 9 falls in column 1 of row 1, so its cell starts at x = 176, y = 150.
      const int cx = kGap + (n % kColumns) * (kThumbW + kGap), cy = kGap + (n / kColumns) * (kThumbH + kLabel + kGap);
      Thumbnail(sheet, p, cx, cy);
      Label(sheet, e.name, cx, cy + kThumbH + 4);
    }
    ++n;
  }
  if (!sheetPath.empty() && !WritePng(sheetPath, sheet)) {
    std::fprintf(stderr, "make-pictures: cannot write %s\n", sheetPath.c_str());
    return 1;
  }
  return 0;
}
