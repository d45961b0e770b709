// LoadIcon and DrawIcon. The system icons are our own artwork, drawn here in code: a red
// stop sign with a white bar, a yellow warning triangle with "!", a blue "?" and "i",
// and a small window for the application icon.
#include "platform/gdi/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/palette.h"
#include "platform/kernel/kernel.h"

namespace platform::gdi {

namespace {

// Keyed by instance and icon number. An entry may outlive its object, so LoadIcon looks the handle
// up in the object table before returning it.
std::map<std::uint32_t, HICON>& Cache() {
  static std::map<std::uint32_t, HICON> cache;
  return cache;
}

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xE00000,
                        kYellow = 0xFFE000, kBlue = 0x0040C0, kGrey = 0xC0C0C0, kNavy = 0x000080;

// Draws straight into the IconData it refers to. In the mask 1 means transparent and 0 painted, so
// Clear must run before the first shape: it makes the whole icon transparent and Put then opens
// single pixels.
struct Canvas {
  IconData& icon;
  void Clear() {
    icon.rgb.fill(0);
    icon.mask.fill(1);
  }
  void Put(int x, int y, std::uint32_t c) {
    // Pixels outside the icon are dropped here, so the shapes need no bounds checks of their own.
    if (x < 0 || y < 0 || x >= kIconSize || y >= kIconSize) return;
    icon.rgb[static_cast<std::size_t>(y * kIconSize + x)] = c;
    icon.mask[static_cast<std::size_t>(y * kIconSize + x)] = 0;
  }
  // The right and bottom edges are exclusive: Box(7, 13, 25, 19) fills columns 7 to 24 and rows 13
  // to 18.
  void Box(int l, int t, int r, int b, std::uint32_t c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Put(x, y, c);
  }
  // A disc of radius rad around the icon's centre with a one-pixel black rim.
  void Disc(double rad, std::uint32_t c) {
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) {
        // Distance runs from the pixel's centre to the icon's centre at (16, 16). With rad 15.5,
        // pixels beyond 14.3 and up to 15.5 become rim, and those farther out stay transparent.
        const double d = std::hypot(x + 0.5 - 16.0, y + 0.5 - 16.0);
        if (d <= rad) Put(x, y, d > rad - 1.2 ? kBlack : c);
      }
  }
};

// Glyphs 4 wide, 1 = set, for the marks inside the icons.
void Mark(Canvas& cv, const char* const rows[], int n, int x0, int y0, int scale, std::uint32_t c) {
  // n is the number of rows; each row ends at its terminating zero. At scale 3 the seven rows of
  // the question mark, placed at (10, 6), cover columns 10 to 21 and rows 6 to 26.
  for (int r = 0; r < n; ++r)
    for (int k = 0; rows[r][k]; ++k)
      if (rows[r][k] == '#') cv.Box(x0 + k * scale, y0 + r * scale, x0 + (k + 1) * scale, y0 + (r + 1) * scale, c);
}

void DrawSystemIcon(WORD id, IconData& icon) {
  Canvas cv{icon};
  cv.Clear();
  switch (id) {
    case IDI_HAND:
      cv.Disc(15.5, kRed);
      cv.Box(7, 13, 25, 19, kWhite);
      break;
    case IDI_EXCLAMATION: {
      for (int y = 2; y < 30; ++y) {
        // Half the triangle's width grows from 0 at row 2 to 27 * 15 / 27 = 15 at row 29, so the
        // tip is columns 15 and 16 and the base spans all 32.
        const double half = (y - 2) * 15.0 / 27.0;
        for (int x = 0; x < kIconSize; ++x) {
          const double dx = std::fabs(x + 0.5 - 16.0);
          // At row 11 half is 5: columns 10 to 21 are painted, the outer two on each side black.
          // Row 29 is black throughout and closes the outline.
          if (dx <= half + 0.5) cv.Put(x, y, (dx > half - 1.0 || y == 29) ? kBlack : kYellow);
        }
      }
      cv.Box(15, 10, 17, 22, kBlack);
      cv.Box(15, 24, 17, 26, kBlack);
      break;
    }
    case IDI_QUESTION: {
      static const char* const q[] = {".##.", "#..#", "...#", "..#.", ".#..", "....", ".#.."};
      cv.Disc(15.5, kBlue);
      Mark(cv, q, 7, 10, 6, 3, kWhite);
      break;
    }
    case IDI_ASTERISK: {
      static const char* const i[] = {"#", ".", "#", "#", "#", "#", "#"};
      cv.Disc(15.5, kBlue);
      Mark(cv, i, 7, 14, 6, 3, kWhite);
      cv.Box(14, 6, 17, 9, kWhite);
      break;
    }
    default:  // IDI_APPLICATION: a small window
      cv.Box(3, 5, 29, 27, kBlack);
      cv.Box(4, 6, 28, 26, kWhite);
      cv.Box(4, 6, 28, 10, kNavy);
      cv.Box(5, 7, 8, 9, kGrey);
      break;
  }
}

// The runs that DrawIcon writes, colour by colour.
void MakeRuns(IconData& icon) {
  // Cuts each row into stretches of one colour and files them under that colour. Row 13 of the
  // stop sign gives black {1, 13, 1}, red {2, 13, 5}, white {7, 13, 18}, red {25, 13, 5} and black
  // {30, 13, 1}. Transparent pixels belong to no run, so drawing leaves the background there.
  for (int r = 0; r < kIconSize; ++r) {
    for (int c = 0; c < kIconSize;) {
      const std::size_t i = static_cast<std::size_t>(r * kIconSize + c);
      if (icon.mask[i]) {
        ++c;
        continue;
      }
      const std::uint32_t rgb = icon.rgb[i];
      int end = c + 1;
      while (end < kIconSize && !icon.mask[i + static_cast<std::size_t>(end - c)] &&
             icon.rgb[i + static_cast<std::size_t>(end - c)] == rgb)
        ++end;
      auto colour = std::find_if(icon.colours.begin(), icon.colours.end(),
                                 [rgb](const IconData::Colour& k) { return k.rgb == rgb; });
      if (colour == icon.colours.end()) {
        // push_back may move the vector's storage, so the iterator is taken again afterwards.
        icon.colours.push_back(IconData::Colour{rgb, {}});
        colour = icon.colours.end() - 1;
      }
      colour->runs.push_back(PackRun(PixelRun{c, r, end - c}));
      c = end;
    }
  }
}

// The runs are built from the final pixels, so this comes after all drawing; from here on the data
// is shared as const.
std::shared_ptr<const IconData> Finished(std::unique_ptr<IconData> data) {
  MakeRuns(*data);
  return std::shared_ptr<const IconData>(std::move(data));
}

// The system's icons are drawn once for the process, the module's converted once for
// each distinct resource (compared whole, so a table that changes is converted anew): a
// reset forgets only their handles.
std::shared_ptr<const IconData> SystemIcon(WORD id) {
  static std::array<std::shared_ptr<const IconData>, IDI_ASTERISK - IDI_APPLICATION + 1> drawn;
  // The index is not checked here: id must lie between IDI_APPLICATION and IDI_ASTERISK, which
  // LoadIcon ensures.
  auto& icon = drawn[static_cast<std::size_t>(id - IDI_APPLICATION)];
  if (!icon) {
    auto data = std::make_unique<IconData>();
    DrawSystemIcon(id, *data);
    icon = Finished(std::move(data));
  }
  return icon;
}

std::shared_ptr<const IconData> ModuleIcon(const platform::IconResource& found) {
  struct Converted {
    platform::IconResource source;
    std::shared_ptr<const IconData> icon;
  };
  static std::vector<Converted> converted;
  // The comparison includes the id, so the same picture under two numbers is converted twice.
  for (const auto& k : converted)
    if (std::memcmp(&k.source, &found, sizeof found) == 0) return k.icon;
  auto data = std::make_unique<IconData>();
  for (std::size_t i = 0; i < data->rgb.size(); ++i) {
    // The mask keeps the index within sixteen colours whatever the high bits of the pixel byte
    // hold.
    const RGBQUAD& q = found.colours[found.pixels[i] & 0x0F];
    data->rgb[i] = (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    data->mask[i] = found.mask[i] ? 1 : 0;
  }
  auto icon = Finished(std::move(data));
  // Once sixteen icons are kept, further ones are still converted and returned, but converted
  // again the next time they are asked for.
  constexpr std::size_t kKept = 16;
  if (converted.size() < kKept) converted.push_back(Converted{found, icon});
  return icon;
}

HICON AddIcon(std::shared_ptr<const IconData> data) {
  GdiObject o;
  o.kind = ObjKind::Icon;
  o.stock = true;  // loaded icons are shared and never counted or deleted
  o.icon = std::move(data);
  // Called for its effect, not its result: it makes the stock objects if they do not exist yet, so
  // they get their slots ahead of this icon.
  Stock(0);
  return AddObject(std::move(o));
}

}  // namespace

// Must accompany a reset of the object table. Slot numbers start over there, so an old handle kept
// here could come to name a different icon.
void ResetIcons() { Cache().clear(); }

}  // namespace platform::gdi

using namespace platform::gdi;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return 0;  // icons are found by number only
  const WORD id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  // Instance 2 with icon 5 gives 0x00020005; the system's icons have instance 0.
  const std::uint32_t key = (std::uint32_t{instance} << 16) | id;
  auto& cache = Cache();
  // A remembered handle that no longer names an icon falls through to a fresh load, which
  // overwrites the entry below.
  if (auto it = cache.find(key); it != cache.end() && Lookup(it->second, ObjKind::Icon))
    return it->second;
  std::shared_ptr<const IconData> data;
  if (instance == 0) {
    if (id < IDI_APPLICATION || id > IDI_ASTERISK) return 0;
    data = SystemIcon(id);
  } else {
    const platform::ResourceTable* table = platform::kernel::ModuleResources(instance);
    if (!table) return 0;
    const platform::IconResource* found = nullptr;
    // The search runs to the end, so with a repeated id the last entry counts.
    for (const auto& icon : table->icons)
      if (icon.id == id) found = &icon;
    if (!found) return 0;
    data = ModuleIcon(*found);
  }
  const HICON h = AddIcon(std::move(data));
  // A full object table gives 0, which is not remembered, so a later call tries again.
  if (h) cache[key] = h;
  return h;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  GdiObject* o = Lookup(icon, ObjKind::Icon);
  Target t;
  if (!o || !Resolve(dc, t)) return FALSE;
  const IconData& data = *o->icon;
  const int x0 = x + t.offX, y0 = y + t.offY;
  // The box is in the icon's own coordinates and takes in all of it; t.clip does the cutting on
  // the surface.
  const Rect box{0, 0, kIconSize, kIconSize};
  // An icon wholly outside the clip skips the colour work, yet the call still succeeds.
  if (!Intersect(Rect{x0, y0, x0 + kIconSize, y0 + kIconSize}, t.clip).Empty())
    for (const auto& colour : data.colours) {
      const std::uint32_t rgb = colour.rgb;
      // The pixel value depends on the DC, so it is worked out at each draw, once per colour
      // rather than once per run.
      const std::uint32_t pixel = ColourToPixel(
          t.dc, RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb)));
      t.surface->PutRuns(x0, y0, colour.runs.data(), colour.runs.size(), 0, box, t.clip, pixel);
    }
  Touched(t, Intersect(Rect{x + t.offX, y + t.offY, x + t.offX + kIconSize, y + t.offY + kIconSize}, t.clip));
  return TRUE;
}
