// The one table of graphics handles: device contexts and drawing objects. A handle is
// a small integer into it; a stale or foreign handle finds nothing and the call fails
// harmlessly. Freed slots are reused first-freed-first, and only once enough of them
// have piled up, so a stale handle stays stale for a good while. Window and screen DCs
// come from a few kept ones instead (below).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/api.h"
#include "platform/gdi/surface.h"

namespace platform::gdi {

enum class ObjKind : std::uint8_t { Free, Dc, Bitmap, Brush, Pen, Font, Palette, Icon };

struct BrushData {
  COLORREF colour = 0;
  bool hollow = false;
};

struct PenData {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct BitmapData {
  std::unique_ptr<Surface> surface;
  bool monochrome = false;
};

struct PaletteData {
  std::vector<PALETTEENTRY> entries;
  // System-palette slot of each entry, valid while realisedEpoch matches the system
  // palette's epoch.
  std::vector<std::uint8_t> mapping;
  // Entries that found no free slot when realised: matched by colour at each use.
  std::vector<std::uint8_t> shared;
  std::uint32_t realisedEpoch = 0;
};

struct IconData {
  std::array<std::uint32_t, 32 * 32> rgb{};  // 0x00RRGGBB
  std::array<std::uint8_t, 32 * 32> mask{};  // 1 = transparent
  // The opaque pixels of each colour as runs (PackRun, from the icon's corner): what
  // DrawIcon writes. Made once the pixels are done.
  struct Colour {
    std::uint32_t rgb = 0;
    std::vector<std::uint64_t> runs;
  };
  std::vector<Colour> colours;
};

enum class DcKind : std::uint8_t { Memory, Client, Window, Screen };

struct DcState {
  HBRUSH brush = 0;
  HPEN pen = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;  // memory DCs only
  HPALETTE palette = 0;
  bool paletteBackground = false;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int posX = 0, posY = 0;
  int windowOrgX = 0, windowOrgY = 0;
  int viewportOrgX = 0, viewportOrgY = 0;
  bool hasClip = false;
  Rect clip;  // device coordinates
};

struct DcData {
  DcKind kind = DcKind::Memory;
  HWND window = 0;
  Surface* surface = nullptr;  // memory DCs: the selected bitmap's (it cannot go while selected)
  // The surface while this is a plain memory DC (no clip, no origin), null otherwise:
  // the blits of a tiles or mosaic frame test one pointer instead of the whole state.
  Surface* plain = nullptr;
  DcState state;
  std::vector<DcState> saved;
};

struct GdiObject {
  ObjKind kind = ObjKind::Free;
  bool stock = false;
  int refs = 0;  // selections held by DCs (current and saved states)
  BrushData brush;
  PenData pen;
  std::unique_ptr<BitmapData> bitmap;
  std::unique_ptr<PaletteData> palette;
  std::unique_ptr<DcData> dc;
  std::shared_ptr<const IconData> icon;  // loaded icons share their pixels
};

// Adds an object; returns its handle, or 0 when the table is full.
HANDLE AddObject(GdiObject object);

// The slots behind the handles; inline so that a lookup costs an index and a compare
// (thousands of blits a frame go through it).
constexpr HANDLE kFirstHandle = 0x1000;
inline std::vector<GdiObject> objectSlots;
// The table's version: it moves on whenever a handle comes or goes or a DC's plain
// surface changes, so whatever was looked up through handles and kept together with a
// version stays good exactly while that version is current.
class TableVersion {
 public:
  static TableVersion Current() { return TableVersion(counter_); }
  bool IsCurrent() const { return value_ == counter_; }
  static void Advance() { ++counter_; }
  TableVersion() = default;  // never current

 private:
  explicit TableVersion(std::uint64_t v) : value_(v) {}
  std::uint64_t value_ = 0;
  inline static std::uint64_t counter_ = 1;
};

// The object behind a handle; null for a stale or foreign one.
inline GdiObject* LookupAny(HANDLE handle) {
  const std::size_t slot = static_cast<std::size_t>(handle) - kFirstHandle;
  if (handle < kFirstHandle || slot >= objectSlots.size()) return nullptr;
  GdiObject* o = &objectSlots[slot];
  return o->kind == ObjKind::Free ? nullptr : o;
}
// The object behind a handle when it is of that kind; null otherwise.
inline GdiObject* Lookup(HANDLE handle, ObjKind kind) {
  GdiObject* o = LookupAny(handle);
  return o && o->kind == kind ? o : nullptr;
}
// Frees a slot (no checks: callers decide whether the object may go).
void RemoveObject(HANDLE handle);

// Window and screen DCs (GetDC, GetWindowDC) are taken and given back at every step of
// an animation: a few are kept and handed out again, the last one given back first, so
// the one in use stays in the processor's caches instead of a fresh slot and a fresh
// allocation each time. Each handing out gives the kept DC a handle of its own (its
// place and a generation above kKeptDcFirst), so a handle given back stays stale until
// that DC has been handed out 256 times more.
constexpr HANDLE kKeptDcFirst = 0xE000;
constexpr std::size_t kKeptDcs = 8;
constexpr std::size_t kKeptDcGenerations = 256;

struct KeptDc {
  DcData data;
  std::uint8_t generation = 0;
  bool live = false;
};
inline std::array<KeptDc, kKeptDcs> keptDcs;
static_assert(kKeptDcGenerations == 256, "a generation is one byte");
static_assert(kKeptDcFirst + kKeptDcs * kKeptDcGenerations <= 0xFFFF);

inline DcData* LookupKeptDc(HDC dc) {
  const std::size_t n = static_cast<std::size_t>(dc) - kKeptDcFirst;
  if (n >= kKeptDcs * kKeptDcGenerations) return nullptr;
  KeptDc& k = keptDcs[n % kKeptDcs];
  return k.live && k.generation == n / kKeptDcs ? &k.data : nullptr;
}
// A kept DC to hand out (null data when all are in use) and its handle; and back.
HDC TakeKeptDc(DcData*& data);
void GiveBackKeptDc(HDC dc);

inline DcData* LookupDc(HDC dc) {
  if (dc >= kKeptDcFirst) return LookupKeptDc(dc);
  GdiObject* o = Lookup(dc, ObjKind::Dc);
  return o ? o->dc.get() : nullptr;
}
inline BitmapData* LookupBitmap(HBITMAP bitmap) {
  GdiObject* o = Lookup(bitmap, ObjKind::Bitmap);
  return o ? o->bitmap.get() : nullptr;
}
inline PaletteData* LookupPalette(HPALETTE palette) {
  GdiObject* o = Lookup(palette, ObjKind::Palette);
  return o ? o->palette.get() : nullptr;
}

// Selection references (DeleteObject refuses an object while a DC holds it).
void AddRef(HANDLE handle);
void Release(HANDLE handle);

// Stock objects, made on first use.
HGDIOBJ Stock(int index);
HBITMAP StockBitmap();  // the 1 x 1 monochrome bitmap of a new memory DC

int LiveCount(ObjKind kind);
void ResetObjectTable();

}  // namespace platform::gdi
