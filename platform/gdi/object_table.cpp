/*
 * Keeps the graphics objects in slots and names each by a handle, kFirstHandle plus its slot
 * number. Freed slots wait in a queue and are reused oldest first, while a fixed set of kept DCs
 * has its own handle range above the slots and its own free stack. Stock objects are made on first
 * demand, live in the same slots and stay out of the live counts. Adding, removing, taking, giving
 * back and resetting each advance TableVersion; changing a reference count does not.
 */
#include "platform/gdi/object_table.h"

#include <deque>

namespace platform::gdi {

namespace {

// Slot handles stop just below kKeptDcFirst, so they never run into the kept DCs' range.
constexpr std::size_t kCapacity = kKeptDcFirst - kFirstHandle;
constexpr std::size_t kReuseAfter = 256;  // free slots piled up before any is reused
constexpr int kStockCount = 17;

struct Table {
  std::vector<GdiObject>& slots = objectSlots;
  std::deque<std::size_t> freeSlots;
  // Indexed by ObjKind; objects marked stock are not counted.
  std::array<int, 8> live{};
  std::array<HGDIOBJ, kStockCount> stock{};
  HBITMAP stockBitmap = 0;
  bool stockMade = false;
  // Places of the kept DCs not handed out, the last one given back on top.
  std::array<std::uint8_t, kKeptDcs> keptFree = AllKeptFree();
  std::size_t keptFreeCount = kKeptDcs;

  static std::array<std::uint8_t, kKeptDcs> AllKeptFree() {
    std::array<std::uint8_t, kKeptDcs> all{};
    // Filled in descending order because the stack is taken from its end: the first DC handed out
    // is place 0.
    for (std::size_t i = 0; i < kKeptDcs; ++i) all[i] = static_cast<std::uint8_t>(kKeptDcs - 1 - i);
    return all;
  }
};

Table& T() {
  static Table t;
  return t;
}

void MakeStock();

}  // namespace

HANDLE AddObject(GdiObject object) {
  auto& t = T();
  TableVersion::Advance();
  std::size_t slot;
  // Delays reuse so that a stale handle does not soon name a new object. With 255 slots free a new
  // one is appended, with 256 the oldest freed one is taken; at full capacity any free slot will
  // do.
  if (t.freeSlots.size() >= kReuseAfter || (t.slots.size() >= kCapacity && !t.freeSlots.empty())) {
    slot = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else if (t.slots.size() < kCapacity) {
    slot = t.slots.size();
    // Growing the vector may move every object, so a GdiObject pointer must not be held across
    // AddObject.
    t.slots.emplace_back();
  } else {
    return 0;
  }
  if (!object.stock) ++t.live[static_cast<std::size_t>(object.kind)];
  t.slots[slot] = std::move(object);
  return static_cast<HANDLE>(kFirstHandle + slot);
}

// An unknown handle is ignored. The reference count is not consulted, so the caller decides
// whether the object may go.
void RemoveObject(HANDLE handle) {
  GdiObject* o = LookupAny(handle);
  if (!o) return;
  TableVersion::Advance();
  auto& t = T();
  if (!o->stock) --t.live[static_cast<std::size_t>(o->kind)];
  // The surface is handed on for recycling before the record is cleared, since clearing would
  // destroy it with the bitmap.
  if (o->bitmap) RecycleSurface(std::move(o->bitmap->surface), true);
  *o = GdiObject{};
  t.freeSlots.push_back(handle - kFirstHandle);
}

HDC TakeKeptDc(DcData*& data) {
  auto& t = T();
  data = nullptr;
  // With none left, data stays null and the result is 0.
  if (t.keptFreeCount == 0) return 0;
  const std::size_t i = t.keptFree[--t.keptFreeCount];
  KeptDc& k = keptDcs[i];
  k.live = true;
  data = &k.data;
  TableVersion::Advance();
  ++t.live[static_cast<std::size_t>(ObjKind::Dc)];
  // Place 3 in generation 2 becomes kKeptDcFirst + 2 * kKeptDcs + 3; GiveBackKeptDc recovers the 3
  // as the remainder by kKeptDcs.
  return static_cast<HDC>(kKeptDcFirst + k.generation * kKeptDcs + i);
}

void GiveBackKeptDc(HDC dc) {
  DcData* d = LookupKeptDc(dc);
  if (!d) return;
  auto& t = T();
  const std::size_t i = (static_cast<std::size_t>(dc) - kKeptDcFirst) % kKeptDcs;
  KeptDc& k = keptDcs[i];
  k.live = false;
  // The next handle for this place thus differs from the one just given back.
  ++k.generation;  // wraps after kKeptDcGenerations
  t.keptFree[t.keptFreeCount++] = static_cast<std::uint8_t>(i);
  TableVersion::Advance();
  --t.live[static_cast<std::size_t>(ObjKind::Dc)];
}

void AddRef(HANDLE handle) {
  if (GdiObject* o = LookupAny(handle)) ++o->refs;
}

void Release(HANDLE handle) {
  // The count stops at zero, so a surplus release changes nothing.
  if (GdiObject* o = LookupAny(handle); o && o->refs > 0) --o->refs;
}

namespace {

GdiObject StockBrush(COLORREF c, bool hollow = false) {
  GdiObject o;
  o.kind = ObjKind::Brush;
  o.stock = true;
  o.brush = BrushData{c, hollow};
  return o;
}

GdiObject StockPen(COLORREF c, int style) {
  GdiObject o;
  o.kind = ObjKind::Pen;
  o.stock = true;
  o.pen = PenData{style, 1, c};
  return o;
}

void MakeStock() {
  auto& t = T();
  if (t.stockMade) return;
  t.stockMade = true;
  t.stock[WHITE_BRUSH] = AddObject(StockBrush(RGB(255, 255, 255)));
  t.stock[LTGRAY_BRUSH] = AddObject(StockBrush(RGB(192, 192, 192)));
  t.stock[GRAY_BRUSH] = AddObject(StockBrush(RGB(128, 128, 128)));
  t.stock[DKGRAY_BRUSH] = AddObject(StockBrush(RGB(64, 64, 64)));
  t.stock[BLACK_BRUSH] = AddObject(StockBrush(RGB(0, 0, 0)));
  // Hollow, so its colour of 0 does not mean black.
  t.stock[NULL_BRUSH] = AddObject(StockBrush(0, true));
  t.stock[WHITE_PEN] = AddObject(StockPen(RGB(255, 255, 255), PS_SOLID));
  t.stock[BLACK_PEN] = AddObject(StockPen(RGB(0, 0, 0), PS_SOLID));
  t.stock[NULL_PEN] = AddObject(StockPen(0, PS_NULL));
  // One font stands in for every stock font.
  GdiObject font;
  font.kind = ObjKind::Font;
  font.stock = true;
  const HGDIOBJ system = AddObject(std::move(font));
  for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                SYSTEM_FIXED_FONT})
    t.stock[i] = system;
  // The default palette: the twenty static colours.
  GdiObject pal;
  pal.kind = ObjKind::Palette;
  pal.stock = true;
  pal.palette = std::make_unique<PaletteData>();
  t.stock[DEFAULT_PALETTE] = AddObject(std::move(pal));
  GdiObject bmp;
  bmp.kind = ObjKind::Bitmap;
  bmp.stock = true;
  bmp.bitmap = std::make_unique<BitmapData>();
  bmp.bitmap->surface = MakeSurface(1, 1, true, 0);
  bmp.bitmap->monochrome = true;
  t.stockBitmap = AddObject(std::move(bmp));
}

}  // namespace

// The stock objects are made before the index is checked, so any call creates them. An index in
// range that MakeStock does not fill, such as 9, gives 0.
HGDIOBJ Stock(int index) {
  if (!T().stockMade) MakeStock();
  if (index < 0 || index >= kStockCount) return 0;
  return T().stock[static_cast<std::size_t>(index)];
}

HBITMAP StockBitmap() {
  if (!T().stockMade) MakeStock();
  return T().stockBitmap;
}

int LiveCount(ObjKind kind) { return T().live[static_cast<std::size_t>(kind)]; }

// Every handle given out before becomes invalid, stock ones included; the next Stock call makes
// new ones. Slots and generations start over, so old handle values can be issued again and must
// not be kept across a reset.
void ResetObjectTable() {
  auto& t = T();
  TableVersion::Advance();
  t.slots.clear();
  t.freeSlots.clear();
  t.live = {};
  t.stock = {};
  t.stockBitmap = 0;
  t.stockMade = false;
  for (KeptDc& k : keptDcs) k = KeptDc{};
  t.keptFree = Table::AllKeptFree();
  t.keptFreeCount = kKeptDcs;
}

}  // namespace platform::gdi
