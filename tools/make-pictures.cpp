// make-pictures DIR: writes the slideshow's sample set, 44 Windows bitmaps of our own
// artwork made by code (skies and landscapes, plasma, rings, shapes, tiles, a fractal,
// and two title pictures lettered with a small built-in font). Uncompressed, bottom-up,
// 16 or 256 colours. The output is the same on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0, bits = 8;
  std::array<Rgb, 256> palette{};
  std::vector<std::uint8_t> index;  // top row first
  std::uint8_t& at(int x, int y) { return index[static_cast<std::size_t>(y) * width + x]; }
};

// A small generator of our own, so the pictures do not depend on the library's.
struct Random {
  std::uint32_t state;
  explicit Random(std::uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }
Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{Clamp(a.r + (b.r - a.r) * t), Clamp(a.g + (b.g - a.g) * t), Clamp(a.b + (b.b - a.b) * t)};
}
// Palette entries [from, from + n) ramping from a to b.
void Ramp(Picture& p, int from, int n, Rgb a, Rgb b) {
  for (int i = 0; i < n; ++i) p.palette[static_cast<std::size_t>(from + i)] = Mix(a, b, n > 1 ? double(i) / (n - 1) : 0);
}

// ------------------------------------------------------------------ scenes
// Sky, sun, three ranges of hills and a lake; `hour` turns noon into dusk.
void Landscape(Picture& p, std::uint32_t seed) {
  Random rnd(seed);
  const double hour = rnd.unit();
  Ramp(p, 0, 64, Mix(Rgb{20, 60, 170}, Rgb{40, 10, 80}, hour), Mix(Rgb{170, 210, 255}, Rgb{255, 150, 60}, hour));
  Ramp(p, 64, 8, Rgb{255, 255, 200}, Rgb{255, 200, 40});
  for (int layer = 0; layer < 3; ++layer) {
    const Rgb near = layer == 2 ? Rgb{40, 110, 40} : layer == 1 ? Rgb{90, 120, 110} : Rgb{130, 140, 170};
    Ramp(p, 72 + layer * 24, 24, Mix(near, Rgb{10, 10, 20}, 0.5 * hour), Mix(near, Rgb{255, 255, 255}, 0.25));
  }
  Ramp(p, 144, 56, Mix(Rgb{20, 50, 120}, Rgb{30, 10, 50}, hour), Mix(Rgb{120, 170, 220}, Rgb{230, 120, 70}, hour));
  Ramp(p, 200, 56, Rgb{30, 80, 20}, Rgb{140, 190, 70});

  const int w = p.width, h = p.height, horizon = h * (55 + rnd.below(15)) / 100;
  const double sunX = w * (0.2 + 0.6 * rnd.unit()), sunY = horizon * (0.3 + 0.5 * hour), sunR = h / 14.0;
  double phase[3][3];
  for (auto& l : phase)
    for (double& v : l) v = rnd.unit() * 6.283;
  // The ridge lines depend on x only.
  std::vector<double> ridges(static_cast<std::size_t>(3 * w));
  for (int layer = 0; layer < 3; ++layer)
    for (int x = 0; x < w; ++x) {
      const double base = horizon - (3 - layer) * h * 0.07;
      ridges[static_cast<std::size_t>(layer * w + x)] =
          base - h * (0.05 + 0.03 * layer) *
                     (1.5 + std::sin(x * 0.004 * (layer + 1) + phase[layer][0]) +
                      0.5 * std::sin(x * 0.017 + phase[layer][1]) +
                      0.25 * std::sin(x * 0.05 + phase[layer][2]));
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t v;
      if (y < horizon) {
        v = static_cast<std::uint8_t>(y * 63 / std::max(1, horizon - 1));
        const double dx = x - sunX, dy = y - sunY;
        if (dx * dx + dy * dy < sunR * sunR)
          v = static_cast<std::uint8_t>(64 + std::min(7.0, std::sqrt(dx * dx + dy * dy) / sunR * 8));
        for (int layer = 0; layer < 3; ++layer) {
          const double ridge = ridges[static_cast<std::size_t>(layer * w + x)];
          if (y >= ridge) v = static_cast<std::uint8_t>(72 + layer * 24 + std::min(23.0, (y - ridge) * 23 / (horizon - ridge + 1)));
        }
      } else if (y < horizon + (h - horizon) * 2 / 3) {
        const int depth = y - horizon;
        const double wave = std::sin(x * 0.05 + depth * 0.3) * 6;
        v = static_cast<std::uint8_t>(144 + std::clamp(int(depth * 55 / ((h - horizon) * 2 / 3 + 1) + wave), 0, 55));
      } else {
        const int depth = y - horizon - (h - horizon) * 2 / 3;
        v = static_cast<std::uint8_t>(200 + std::clamp(depth * 55 / std::max(1, h - horizon) + ((x * 7 + y * 13) % 5), 0, 55));
      }
      p.at(x, y) = v;
    }
}

// Interfering waves through a rainbow.
void Plasma(Picture& p, std::uint32_t seed) {
  Random rnd(seed);
  const double shift = rnd.unit() * 6.283;
  for (int i = 0; i < 256; ++i) {
    const double a = i / 256.0 * 6.283 + shift;
    p.palette[static_cast<std::size_t>(i)] = Rgb{Clamp(128 + 127 * std::sin(a)), Clamp(128 + 127 * std::sin(a + 2.094)),
                                                 Clamp(128 + 127 * std::sin(a + 4.189))};
  }
  const double k1 = 0.01 + 0.02 * rnd.unit(), k2 = 0.01 + 0.02 * rnd.unit(), k3 = 0.005 + 0.01 * rnd.unit();
  const double cx = p.width * rnd.unit(), cy = p.height * rnd.unit();
  std::vector<double> sx(static_cast<std::size_t>(p.width)), sy(static_cast<std::size_t>(p.height)),
      sxy(static_cast<std::size_t>(p.width + p.height));
  for (int x = 0; x < p.width; ++x) sx[static_cast<std::size_t>(x)] = std::sin(x * k1);
  for (int y = 0; y < p.height; ++y) sy[static_cast<std::size_t>(y)] = std::sin(y * k2);
  for (int i = 0; i < p.width + p.height; ++i) sxy[static_cast<std::size_t>(i)] = std::sin(i * k3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double v = sx[static_cast<std::size_t>(x)] + sy[static_cast<std::size_t>(y)] +
                       sxy[static_cast<std::size_t>(x + y)] + std::sin(std::sqrt(dx * dx + dy * dy) * 0.03);
      p.at(x, y) = static_cast<std::uint8_t>(static_cast<int>((v + 4) * 32) & 0xFF);
    }
}

// Rings around a few centres, the distances added.
void Rings(Picture& p, std::uint32_t seed) {
  Random rnd(seed);
  const Rgb a{Clamp(rnd.below(256)), Clamp(rnd.below(256)), Clamp(rnd.below(256))};
  const Rgb b{Clamp(rnd.below(256)), Clamp(rnd.below(256)), Clamp(rnd.below(256))};
  Ramp(p, 0, 128, a, b);
  Ramp(p, 128, 128, b, a);
  const int n = 2 + rnd.below(2);
  double cx[3], cy[3];
  for (int i = 0; i < n; ++i) {
    cx[i] = p.width * rnd.unit();
    cy[i] = p.height * rnd.unit();
  }
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double d = 0;
      for (int i = 0; i < n; ++i) d += std::sqrt((x - cx[i]) * (x - cx[i]) + (y - cy[i]) * (y - cy[i]));
      p.at(x, y) = static_cast<std::uint8_t>(static_cast<int>(d * 1.5) & 0xFF);
    }
}

// The classic sixteen colours.
void SixteenColours(Picture& p) {
  static const Rgb vga[16] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                              {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                              {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  std::copy(std::begin(vga), std::end(vga), p.palette.begin());
}

// Circles, boxes and triangles over a plain ground.
void Shapes(Picture& p, std::uint32_t seed) {
  Random rnd(seed);
  SixteenColours(p);
  std::fill(p.index.begin(), p.index.end(), static_cast<std::uint8_t>(rnd.below(16)));
  for (int s = 0; s < 40; ++s) {
    const auto colour = static_cast<std::uint8_t>(rnd.below(16));
    const int kind = rnd.below(3);
    const int cx = rnd.below(p.width), cy = rnd.below(p.height);
    const int r = 10 + rnd.below(std::max(11, p.height / 5));
    for (int y = std::max(0, cy - r); y < std::min(p.height, cy + r); ++y)
      for (int x = std::max(0, cx - r); x < std::min(p.width, cx + r); ++x) {
        const int dx = x - cx, dy = y - cy;
        const bool in = kind == 0   ? dx * dx + dy * dy < r * r
                        : kind == 1 ? true
                                    : std::abs(dx) * 2 < (dy + r);
        if (in) p.at(x, y) = colour;
      }
  }
}

// Checks and stripes in a quilt of squares.
void Tiles(Picture& p, std::uint32_t seed) {
  Random rnd(seed);
  SixteenColours(p);
  const int cell = 20 + 10 * rnd.below(5);
  std::uint8_t c1 = static_cast<std::uint8_t>(rnd.below(16)), c2 = static_cast<std::uint8_t>(rnd.below(16));
  if (c1 == c2) c2 = static_cast<std::uint8_t>((c2 + 7) % 16);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int cxi = x / cell, cyi = y / cell;
      const int pattern = (cxi * 3 + cyi * 5 + static_cast<int>(seed)) % 4;
      bool on = false;
      switch (pattern) {
        case 0: on = (cxi + cyi) % 2 == 0; break;
        case 1: on = ((x + y) / 6) % 2 == 0; break;
        case 2: on = ((x - y + 4096) / 6) % 2 == 0; break;
        default: on = (x % cell) < cell / 2 && (y % cell) < cell / 2; break;
      }
      p.at(x, y) = on ? c1 : static_cast<std::uint8_t>((c2 + pattern) % 16);
    }
}

// The Mandelbrot set near a seed-chosen point.
void Fractal(Picture& p, std::uint32_t seed) {
  Random rnd(seed);
  for (int i = 0; i < 256; ++i) {
    const double t = i / 255.0;
    p.palette[static_cast<std::size_t>(i)] = Rgb{Clamp(255 * std::pow(t, 0.5)), Clamp(255 * t * t), Clamp(255 * std::sin(t * 3.1416))};
  }
  p.palette[255] = Rgb{0, 0, 0};
  static const double spots[][3] = {{-0.75, 0.0, 3.0}, {-0.745, 0.11, 0.05}, {-1.25, 0.02, 0.2}};
  const auto& s = spots[rnd.below(3)];
  const double scale = s[2] / p.width;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double cr = s[0] + (x - p.width / 2) * scale, ci = s[1] + (y - p.height / 2) * scale;
      double zr = 0, zi = 0;
      int n = 0;
      for (; n < 96 && zr * zr + zi * zi < 4; ++n) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
      }
      p.at(x, y) = static_cast<std::uint8_t>(n >= 96 ? 255 : (n * 8) % 255);
    }
}

// 5 x 7 capitals and digits for the titles.
const char* Glyph(char c) {
  static const struct {
    char c;
    const char* rows;
  } font[] = {
      {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...#####.#...##...##...#####."},
      {'C', ".###.#...##....#....#....#...#.###."}, {'D', "####.#...##...##...##...##...#####."},
      {'E', "######....####.#....#....#....#####"}, {'F', "######....####.#....#....#....#...."},
      {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...#######...##...##...##...#"},
      {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....##..#.##..."},
      {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
      {'M', "#...###.###.#.##...##...##...##...#"}, {'N', "#...###..##.#.##..###...##...##...#"},
      {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
      {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
      {'S', ".####.....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
      {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
      {'W', "#...##...##...##.#.##.#.###.###...#"}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
      {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
      {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
      {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "####.....#....#.###.....#....#####."},
      {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "######....####.....#....#....#####."},
      {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
      {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
  };
  for (const auto& g : font)
    if (g.c == c) return g.rows;
  return nullptr;
}

void Letter(Picture& p, const std::string& text, int y0, int scale, std::uint8_t ink, std::uint8_t shadow) {
  const int advance = 6 * scale;
  const int width = static_cast<int>(text.size()) * advance - scale;
  const int x0 = (p.width - width) / 2;
  for (int pass = 0; pass < 2; ++pass) {
    const int off = pass == 0 ? std::max(1, scale / 3) : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char* rows = Glyph(text[i]);
      if (!rows) continue;
      for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) {
          if (rows[r * 5 + c] != '#') continue;
          for (int yy = 0; yy < scale; ++yy)
            for (int xx = 0; xx < scale; ++xx) {
              const int x = x0 + static_cast<int>(i) * advance + c * scale + xx + off;
              const int y = y0 + r * scale + yy + off;
              if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.at(x, y) = pass == 0 ? shadow : ink;
            }
        }
    }
  }
}

void Title(Picture& p, std::uint32_t seed, const std::string& title, const std::string& subtitle) {
  Rings(p, seed);
  // Darken the rings so the letters stand out; two entries are kept for the ink.
  for (int i = 0; i < 254; ++i) {
    Rgb& c = p.palette[static_cast<std::size_t>(i)];
    c = Mix(c, Rgb{0, 0, 40}, 0.55);
  }
  for (auto& v : p.index) v = static_cast<std::uint8_t>(std::min<int>(v, 253));
  p.palette[254] = Rgb{255, 240, 160};
  p.palette[255] = Rgb{0, 0, 0};
  const int scale = std::max(2, p.width / 48);
  Letter(p, title, p.height / 3, scale, 254, 255);
  Letter(p, subtitle, p.height / 3 + 10 * scale, std::max(1, scale / 3), 254, 255);
}

// ------------------------------------------------------------------ the set
enum class Scene { Landscape, Plasma, Rings, Shapes, Tiles, Fractal, Title };

struct Entry {
  const char* name;
  Scene scene;
  int bits;
  int width = 640, height = 480;
};

const Entry kSet[] = {
    {"K00.bmp", Scene::Landscape, 8},  {"K01.bmp", Scene::Shapes, 4},
    {"K02.bmp", Scene::Plasma, 8},     {"K03.bmp", Scene::Tiles, 4},
    {"K04.bmp", Scene::Landscape, 8},  {"K05.bmp", Scene::Rings, 8},
    {"K06.bmp", Scene::Shapes, 4},     {"K07.bmp", Scene::Fractal, 8},
    {"K08.bmp", Scene::Landscape, 8},  {"K09.bmp", Scene::Tiles, 4},
    {"K10.bmp", Scene::Plasma, 8},     {"K11.bmp", Scene::Shapes, 4},
    {"K12.bmp", Scene::Landscape, 8},  {"K13.bmp", Scene::Rings, 8},
    {"K14.bmp", Scene::Tiles, 4},      {"K15.bmp", Scene::Fractal, 8},
    {"qxtitle.bmp", Scene::Title, 8},  {"QX04.bmp", Scene::Landscape, 8},
    {"QX05.bmp", Scene::Plasma, 8},    {"QX06.bmp", Scene::Shapes, 4},
    {"QX07.bmp", Scene::Rings, 8},     {"QX08.bmp", Scene::Tiles, 4},
    {"QX09.bmp", Scene::Landscape, 8}, {"QX18.bmp", Scene::Fractal, 8},
    {"QX19.bmp", Scene::Shapes, 4},    {"QX22.bmp", Scene::Plasma, 8},
    {"QX26.bmp", Scene::Landscape, 8}, {"QX27.bmp", Scene::Tiles, 4},
    {"QX29.bmp", Scene::Rings, 8},     {"QX30.bmp", Scene::Landscape, 8},
    {"QX31.bmp", Scene::Shapes, 4},    {"QX34.bmp", Scene::Plasma, 8},
    {"QX38.bmp", Scene::Tiles, 4},     {"QX39.bmp", Scene::Landscape, 8},
    {"QX40.bmp", Scene::Rings, 8},     {"QX42.bmp", Scene::Fractal, 8},
    {"QX46.bmp", Scene::Shapes, 4},    {"QX48.bmp", Scene::Landscape, 8},
    {"QX49.bmp", Scene::Plasma, 8},    {"QX51.bmp", Scene::Tiles, 4},
    {"QX55.bmp", Scene::Landscape, 8, 800, 600},  // larger than the screen
    {"qx_org1.bmp", Scene::Rings, 8},
    {"qx_org2.bmp", Scene::Shapes, 4, 333, 217},  // odd size
    {"tztitle.bmp", Scene::Title, 4},
};
static_assert(sizeof kSet / sizeof kSet[0] == 44);

void Make(const Entry& e, std::uint32_t seed, Picture& p) {
  p.width = e.width;
  p.height = e.height;
  p.bits = e.bits;
  p.palette = {};
  p.index.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  switch (e.scene) {
    case Scene::Landscape: Landscape(p, seed); break;
    case Scene::Plasma: Plasma(p, seed); break;
    case Scene::Rings: Rings(p, seed); break;
    case Scene::Shapes: Shapes(p, seed); break;
    case Scene::Tiles: Tiles(p, seed); break;
    case Scene::Fractal: Fractal(p, seed); break;
    case Scene::Title:
      Title(p, seed, "DOZAR", e.bits == 8 ? "QX COLLECTION" : "TZ COLLECTION");
      break;
  }
  if (p.bits == 4) {
    // A 256-colour scene on 16 colours: every sixteenth entry, the indices divided.
    if (e.scene != Scene::Shapes && e.scene != Scene::Tiles) {
      std::array<Rgb, 256> full = p.palette;
      for (int i = 0; i < 16; ++i) p.palette[static_cast<std::size_t>(i)] = full[static_cast<std::size_t>(i * 16 + 8)];
      if (e.scene == Scene::Title) {
        p.palette[14] = full[254];
        p.palette[15] = full[255];
      }
      for (auto& v : p.index)
        v = e.scene == Scene::Title && v >= 254 ? static_cast<std::uint8_t>(v - 240)
                                                : static_cast<std::uint8_t>(std::min(v / 16, 13));
    }
  }
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<std::uint8_t> Encode(const Picture& p) {
  const int colours = 1 << p.bits;
  const std::uint32_t stride = static_cast<std::uint32_t>((p.width * p.bits + 31) / 32 * 4);
  const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(p.height);
  std::vector<std::uint8_t> out;
  out.reserve(offBits + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offBits + imageSize);
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(p.bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);  // every colour of the table is used
  Put32(out, 0);
  for (int i = 0; i < colours; ++i) {
    const Rgb& c = p.palette[static_cast<std::size_t>(i)];
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
  std::vector<std::uint8_t> row(stride);
  for (int y = p.height - 1; y >= 0; --y) {  // bottom row first
    std::fill(row.begin(), row.end(), 0);
    const std::uint8_t* src = p.index.data() + static_cast<std::size_t>(y) * p.width;
    for (int x = 0; x < p.width; ++x) {
      if (p.bits == 8)
        row[static_cast<std::size_t>(x)] = src[x];
      else
        row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? (src[x] & 15) : (src[x] & 15) << 4);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-pictures DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "make-pictures: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  Picture p;
  std::uint32_t seed = 1;
  for (const Entry& e : kSet) {
    Make(e, seed++, p);
    const auto bytes = Encode(p);
    const auto path = dir / e.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make-pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
