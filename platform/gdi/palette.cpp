/*
 * Turns colours into pixel values: slots of a shared system palette on the palette display,
 * 0x00RRGGBB otherwise. A logical palette is created, selected into a DC and then realised;
 * realising it in the foreground hands out the non-static slots anew and bumps the system
 * palette's epoch. That epoch ties the parts together: a palette whose realisedEpoch equals it
 * owns its slots, while another falls back on the nearest colours that may be shared. Conversions
 * go through the mapping of the DC's palette, so their results hold only until slots are handed
 * out again or entries change.
 */
#include "platform/gdi/palette.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/fault.h"

namespace platform::gdi {

namespace {

constexpr std::array<PALETTEENTRY, kStaticColours> kStatic = {{
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0},
    {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0}, {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0},
    {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0}, {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0},
    {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
}};

// Used slots keep their colour until the next foreground realisation, so other palettes may match
// them. Reserved ones can change under AnimatePalette at any moment, which is why NearestShared
// passes them over.
enum class Slot : std::uint8_t { Static, Free, Used, Reserved };

struct SystemPalette {
  std::array<PALETTEENTRY, 256> entries{};
  std::array<Slot, 256> slot{};
  // The same colours as entries, packed as 0x00RRGGBB; SetSlot writes both, and a change to one
  // alone would let matching and composition disagree.
  std::array<std::uint32_t, 256> rgb{};
  // Starts at 1 because a realisedEpoch of 0 marks a palette that holds no slots.
  std::uint32_t epoch = 1;  // bumped whenever the free slots are handed out anew
  bool ready = false;
};

// Filled at first use, and again after ResetSystemPalette has cleared ready.
SystemPalette& Sys() {
  static SystemPalette s;
  if (!s.ready) {
    s.ready = true;
    // Free has to be set explicitly: the zero value of a Slot is Static.
    for (int i = 0; i < 256; ++i) {
      s.entries[i] = PALETTEENTRY{0, 0, 0, 0};
      s.slot[i] = Slot::Free;
    }
    for (int i = 0; i < kStaticColours; ++i) {
      const int at = StaticSlot(i);
      s.entries[at] = kStatic[i];
      s.slot[at] = Slot::Static;
    }
    for (int i = 0; i < 256; ++i)
      s.rgb[i] = (std::uint32_t{s.entries[i].peRed} << 16) | (std::uint32_t{s.entries[i].peGreen} << 8) |
                 s.entries[i].peBlue;
  }
  return s;
}

std::uint32_t Pack(BYTE r, BYTE g, BYTE b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

void SetSlot(int i, const PALETTEENTRY& e, Slot kind) {
  auto& s = Sys();
  s.entries[i] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
  s.slot[i] = kind;
  s.rgb[i] = Pack(e.peRed, e.peGreen, e.peBlue);
}

// At most 3 * 255 * 255 = 195075, so an int holds it easily.
int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// Nearest system slot, by squared distance, among the slots the filter accepts.
template <typename Accept>
int NearestSlot(int r, int g, int b, Accept accept) {
  auto& s = Sys();
  // Only a strictly nearer slot replaces the best, so the lowest of equally near slots wins. Slot
  // 0 would be the answer if nothing were accepted, but the filters used here accept the static
  // slots.
  int best = 0, bestD = std::numeric_limits<int>::max();
  for (int i = 0; i < 256; ++i) {
    if (!accept(s.slot[i])) continue;
    const auto& e = s.entries[i];
    const int d = Distance(r, g, b, e.peRed, e.peGreen, e.peBlue);
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

// Nearest slot that other palettes may share: static and used ones, never another
// palette's reserved slots.
int NearestShared(int r, int g, int b, bool staticOnly) {
  return NearestSlot(r, g, b, [staticOnly](Slot k) {
    return k == Slot::Static || (!staticOnly && k == Slot::Used);
  });
}

// Nearest slot of any colour on screen: what an entry without a slot of its own shows.
int NearestOccupied(int r, int g, int b) {
  return NearestSlot(r, g, b, [](Slot k) { return k != Slot::Free; });
}

// The stock palette is recognised by having no entries; CreatePalette refuses a count below 1, so
// a palette made there is never mistaken for it.
bool IsStockPalette(const PaletteData* p) { return p && p->entries.empty(); }

// A palette's slots: its own when it was realised in the foreground since the system
// palette was last handed out, else the nearest shared colours.
const std::vector<std::uint8_t>& Mapping(PaletteData& p) {
  auto& s = Sys();
  // Without current slots the match is redone at each call, because realisedEpoch is put to 0 and
  // so stays unequal to the epoch. The shared flags are not rebuilt here: they mean something only
  // while Foreground holds.
  if (p.realisedEpoch != s.epoch || p.mapping.size() != p.entries.size()) {
    p.mapping.resize(p.entries.size());
    for (std::size_t i = 0; i < p.entries.size(); ++i) {
      const auto& e = p.entries[i];
      p.mapping[i] = static_cast<std::uint8_t>(NearestShared(e.peRed, e.peGreen, e.peBlue, false));
    }
    p.realisedEpoch = 0;
  }
  return p.mapping;
}

bool Foreground(const PaletteData& p) { return p.realisedEpoch == Sys().epoch; }

// The entry at hint wins if it has exactly this colour, even when an earlier entry has it too;
// otherwise the first of the nearest entries is taken. A hint of -1 means no preference.
int NearestEntry(const PaletteData& p, int r, int g, int b, int hint) {
  if (hint >= 0 && static_cast<std::size_t>(hint) < p.entries.size()) {
    const auto& e = p.entries[static_cast<std::size_t>(hint)];
    if (e.peRed == r && e.peGreen == g && e.peBlue == b) return hint;
  }
  int best = 0, bestD = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < p.entries.size(); ++i) {
    const auto& e = p.entries[i];
    const int d = Distance(r, g, b, e.peRed, e.peGreen, e.peBlue);
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace

const std::array<PALETTEENTRY, kStaticColours>& StaticColours() { return kStatic; }
// The second ten sit at the top end: colour 10 goes to slot 246 and colour 19 to slot 255.
int StaticSlot(int i) { return i < 10 ? i : 236 + i; }

const std::array<std::uint32_t, 256>& SystemPaletteRgb() { return Sys().rgb; }

PaletteData* DcPalette(const DcData* dc) {
  PaletteData* p = dc ? LookupPalette(dc->state.palette) : nullptr;
  return p ? p : LookupPalette(Stock(DEFAULT_PALETTE));
}

std::uint32_t ColourToPixel(const DcData* dc, COLORREF colour) {
  // The top byte tells the form of the colour: 1 is a palette index in the low 16 bits, 2 is an
  // RGB to be matched in the DC's palette, and other values are taken as plain RGB.
  const BYTE kind = static_cast<BYTE>(colour >> 24);
  BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  PaletteData* pal = nullptr;
  if (kind == 1 || kind == 2) {
    pal = DcPalette(dc);
    if (IsStockPalette(pal)) pal = nullptr;
  }
  if (kind == 1) {  // PALETTEINDEX
    const std::size_t i = colour & 0xFFFF;
    if (pal && i < pal->entries.size()) {
      if (PaletteDisplay()) {
        const auto& e = pal->entries[i];
        // Foreground is tested first because shared may still be empty in a palette that was never
        // realised. A shared entry is matched against the occupied slots now, as reserved ones may
        // have changed colour since.
        if (Foreground(*pal) && pal->shared[i]) return static_cast<std::uint32_t>(NearestOccupied(e.peRed, e.peGreen, e.peBlue));
        return Mapping(*pal)[i];
      }
      const auto& e = pal->entries[i];
      return Pack(e.peRed, e.peGreen, e.peBlue);
    }
    r = g = b = 0;
  }
  if (!PaletteDisplay()) return Pack(r, g, b);
  if (kind == 2 && pal && !pal->entries.empty()) {
    return Mapping(*pal)[static_cast<std::size_t>(NearestEntry(*pal, r, g, b, -1))];
  }
  return static_cast<std::uint32_t>(NearestShared(r, g, b, true));
}

// Away from the palette display this swaps red and blue: pixel 0x00FF8000 becomes COLORREF
// 0x000080FF.
COLORREF PixelToColour(std::uint32_t pixel) {
  if (PaletteDisplay()) {
    const auto& e = Sys().entries[pixel & 0xFF];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

void BuildColourLut(const DcData* dc, const std::uint32_t* tableColours, int count,
                    std::uint32_t* lut) {
  if (!PaletteDisplay()) {
    for (int i = 0; i < count; ++i) lut[i] = tableColours[i];
    return;
  }
  PaletteData* pal = DcPalette(dc);
  if (IsStockPalette(pal)) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t c = tableColours[i];
      lut[i] = static_cast<std::uint32_t>(
          NearestShared(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>(c & 0xFF), true));
    }
    return;
  }
  const auto& map = Mapping(*pal);
  const bool foreground = Foreground(*pal);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t c = tableColours[i];
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    // The colour's own index is the hint, so where several palette entries have the same colour,
    // table colour i keeps entry i and its slot. Otherwise entries that are equal now but animated
    // apart later would all follow the first one.
    const auto j = static_cast<std::size_t>(NearestEntry(*pal, r, g, b, i));
    lut[i] = foreground && pal->shared[j] ? static_cast<std::uint32_t>(NearestOccupied(r, g, b))
                                          : map[j];
  }
}

// Clears ready, so the next Sys() call puts the static colours back.
void ResetSystemPalette() { Sys() = SystemPalette{}; }

}  // namespace platform::gdi

using namespace platform::gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (platform::fault::ShouldFail(platform::fault::Call::CreatePalette)) return 0;
  if (!palette) return 0;
  // Read as bytes: the record may sit at any address.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(palette);
  // The entry count is the low byte at offset 2 and the high byte at offset 3: 0x00, 0x01 gives
  // 256.
  const int count = bytes[2] | (bytes[3] << 8);
  if (count < 1 || count > 256) return 0;
  GdiObject o;
  o.kind = ObjKind::Palette;
  o.palette = std::make_unique<PaletteData>();
  o.palette->entries.resize(static_cast<std::size_t>(count));
  std::memcpy(o.palette->entries.data(), bytes + 4, sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  Stock(0);  // stock objects first, so they keep the lowest handles
  return AddObject(std::move(o));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  if (platform::fault::ShouldFail(platform::fault::Call::SelectPalette)) return 0;
  DcData* d = LookupDc(dc);
  if (!d || !LookupPalette(palette)) return 0;
  // A DC that has selected nothing reports the default palette, so the caller gets a handle it can
  // select back later.
  HPALETTE old = d->state.palette ? d->state.palette : Stock(DEFAULT_PALETTE);
  Release(d->state.palette);
  d->state.palette = palette;
  d->state.paletteBackground = forceBackground != 0;
  // The reference keeps DeleteObject from removing the palette while this DC holds it; selecting
  // takes no slots, which is left to RealizePalette.
  AddRef(palette);
  return old;
}

// Returns how many entries got a slot of their own. That is 0 for a background palette, the stock
// palette and one that still owns its slots.
UINT RealizePalette(HDC dc) {
  if (platform::fault::ShouldFail(platform::fault::Call::RealizePalette)) return 0;
  DcData* d = LookupDc(dc);
  if (!d) return 0;
  PaletteData* p = DcPalette(d);
  if (!p || IsStockPalette(p)) return 0;
  if (d->state.paletteBackground) {
    // A background palette takes the nearest colours already on the screen.
    Mapping(*p);
    return 0;
  }
  if (Foreground(*p)) return 0;

  // The new foreground palette gets every non-static slot afresh.
  auto& s = Sys();
  // Only the ownership goes: the old colours stay in entries and rgb until a slot is taken again,
  // and the filters keep free slots out of matching.
  for (int i = 0; i < 256; ++i)
    if (s.slot[i] != Slot::Static) s.slot[i] = Slot::Free;
  // Any palette realised before now loses its claim at once, without having to be found.
  ++s.epoch;
  p->mapping.assign(p->entries.size(), 0);
  p->shared.assign(p->entries.size(), 0);
  // Slots 10 to 245 can be handed out, 236 in all. With 256 distinct, unflagged colours, none of
  // them static, the first 236 entries are placed and the last 20 become shared.
  int next = 10;
  auto takeFree = [&]() -> int {
    while (next < 246 && s.slot[next] != Slot::Free) ++next;
    return next < 246 ? next++ : -1;
  };
  UINT placed = 0;
  for (std::size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    int at = -1;
    // An explicit entry names a system slot in peRed instead of a colour; it takes no slot and
    // does not count as placed.
    if (e.peFlags & PC_EXPLICIT) {
      p->mapping[i] = e.peRed;
      continue;
    }
    if (!(e.peFlags & PC_RESERVED)) {
      const int near = NearestShared(e.peRed, e.peGreen, e.peBlue, false);
      const auto& n = s.entries[near];
      // An exact match with a static colour or an earlier entry's used slot is reused, which saves
      // slots for other colours; PC_NOCOLLAPSE insists on a separate one.
      if (n.peRed == e.peRed && n.peGreen == e.peGreen && n.peBlue == e.peBlue &&
          !(e.peFlags & PC_NOCOLLAPSE)) {
        p->mapping[i] = static_cast<std::uint8_t>(near);
        continue;
      }
      at = takeFree();
      if (at < 0) {
        p->mapping[i] = static_cast<std::uint8_t>(near);
        p->shared[i] = 1;
        continue;
      }
      SetSlot(at, e, Slot::Used);
    } else {
      at = takeFree();
      if (at < 0) {  // no room: the nearest colour on screen, matched at each use
        p->mapping[i] = static_cast<std::uint8_t>(NearestShared(e.peRed, e.peGreen, e.peBlue, false));
        p->shared[i] = 1;
        continue;
      }
      SetSlot(at, e, Slot::Reserved);
    }
    p->mapping[i] = static_cast<std::uint8_t>(at);
    ++placed;
  }
  // Makes the new mapping and shared flags valid; from here Foreground holds for this palette.
  p->realisedEpoch = s.epoch;
  if (PaletteDisplay()) MarkScreenDirty();
  return placed;
}

// Changes only PC_RESERVED entries and keeps their flags. On the palette display, pixels already
// drawn follow without redrawing, since they hold the slot number and it is the slot's colour that
// changes.
void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  PaletteData* p = LookupPalette(palette);
  if (!p || !entries || IsStockPalette(p)) return;
  const bool onScreen = Foreground(*p);
  bool changed = false;
  for (UINT k = 0; k < count; ++k) {
    const std::size_t i = static_cast<std::size_t>(start) + k;
    if (i >= p->entries.size()) break;
    PALETTEENTRY& e = p->entries[i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = entries[k].peRed;
    e.peGreen = entries[k].peGreen;
    e.peBlue = entries[k].peBlue;
    if (onScreen && !p->shared[i]) {
      const int slot = p->mapping[i];
      // An entry flagged both reserved and explicit maps to whichever slot it named, possibly a
      // static one; the test keeps such a slot from being overwritten.
      if (Sys().slot[slot] == Slot::Reserved) {
        SetSlot(slot, e, Slot::Reserved);
        changed = true;
      }
    }
  }
  if (changed && PaletteDisplay()) MarkScreenDirty();
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteData* p = LookupPalette(palette);
  if (!p) return 0;
  // Both branches yield a temporary copy, which the reference keeps alive to the end of the
  // function.
  const auto& src = IsStockPalette(p) ? std::vector<PALETTEENTRY>(kStatic.begin(), kStatic.end())
                                      : p->entries;
  if (start >= src.size()) return 0;
  const UINT n = static_cast<UINT>(std::min<std::size_t>(count, src.size() - start));
  // Without a buffer the answer is the palette's full size, whatever the count, provided start is
  // in range.
  if (!entries) return static_cast<UINT>(src.size());
  std::copy_n(src.begin() + start, n, entries);
  return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  PaletteData* p = LookupPalette(palette);
  if (!p || !entries || IsStockPalette(p) || start >= p->entries.size()) return 0;
  // Clipped to the palette's end: start 250 and count 10 in a palette of 256 gives 6.
  const UINT n = static_cast<UINT>(std::min<std::size_t>(count, p->entries.size() - start));
  std::copy_n(entries, n, p->entries.begin() + start);
  // The slots are taken again at the next realisation.
  if (Foreground(*p)) p->realisedEpoch = 0;
  return n;
}
