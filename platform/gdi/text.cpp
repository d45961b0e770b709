// Text drawing with FreeType from the system font file, rendered monochrome at 16 pixels
// so every pixel is crisp. Glyphs are cached by code page 932 code, and texts laid out
// with their runs of pixels by their bytes and what decides their lines.
#include "platform/gdi/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/secret.h"

namespace platform::gdi {

namespace {

constexpr const char* kFontName = "unifont_jp.otf";
constexpr const char* kFontPath = "/usr/share/fonts/opentype/unifont/unifont_jp.otf";

struct Glyph {
  int advance = 8;
  int left = 0, top = 0;  // bitmap offset from the pen position and the baseline
  int width = 0, rows = 0;
  // The set pixels as runs (PackRun), columns from the bitmap's left, rows from its top:
  // the first `along` of them along rows, the rest down columns.
  std::vector<std::uint64_t> runs;
  std::size_t along = 0;
};

// The runs of a monochrome bitmap (one bit a pixel, most significant first): along the
// rows where two pixels or more are set side by side, then the pixels left over down
// the columns (most of a glyph's pixels are in upright strokes one pixel wide).
void MakeRuns(Glyph& g, const std::uint8_t* bits, std::ptrdiff_t pitch) {
  const auto w = static_cast<std::size_t>(g.width);
  std::vector<std::uint8_t> single(w * static_cast<std::size_t>(g.rows), 0);
  const auto at = [&](int r, int c) -> std::uint8_t& {
    return single[static_cast<std::size_t>(r) * w + static_cast<std::size_t>(c)];
  };
  for (int r = 0; r < g.rows; ++r, bits += pitch) {
    const auto set = [&](int c) { return (bits[c >> 3] & (0x80 >> (c & 7))) != 0; };
    for (int c = 0; c < g.width;) {
      if (!set(c)) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < g.width && set(c)) ++c;
      if (c - first > 1) g.runs.push_back(PackRun({first, r, c - first}));
      else at(r, first) = 1;
    }
  }
  g.along = g.runs.size();
  for (int c = 0; c < g.width; ++c)
    for (int r = 0; r < g.rows;) {
      if (!at(r, c)) {
        ++r;
        continue;
      }
      const int first = r;
      while (r < g.rows && at(r, c)) ++r;
      g.runs.push_back(PackRun({c, first, r - first}));
    }
}

void ForgetLaidOut();

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool tried = false;
  std::string path;
  int ascent = 14;
  std::unordered_map<std::uint16_t, Glyph> glyphs;
  // Every glyph made so far by its code (single bytes below 0x100, double-byte codes
  // from 0x8140 up): found without hashing at every character drawn.
  std::unique_ptr<const Glyph*[]> byCode;

  ~Font() { Close(); }
  void Close() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    face = nullptr;
    library = nullptr;
    glyphs.clear();
    byCode.reset();
    ForgetLaidOut();  // laid out with these glyphs
    path.clear();
    tried = false;
  }
};

Font& F() {
  static Font f;
  return f;
}

std::string FindFont() {
  std::error_code ec;
  if (std::filesystem::exists(kFontPath, ec)) return kFontPath;
  std::filesystem::recursive_directory_iterator it("/usr/share/fonts",
                                                   std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() == kFontName) return it->path().string();
  }
  return {};
}

bool Found() {
  Font& f = F();
  if (f.path.empty()) f.path = FindFont();
  if (f.path.empty())
    std::fprintf(stderr, "dozar: the system font %s is missing (install the fonts-unifont package)\n",
                 kFontPath);
  return !f.path.empty();
}

// FreeType opens the font when text is first drawn or measured, not at start-up: the
// saver shows its pictures long before any text, if ever. Reported once.
bool Load() {
  Font& f = F();
  if (f.face) return true;
  if (f.tried) return false;
  f.tried = true;
  if (!Found()) return false;
  const std::string path = f.path;
  if (FT_Init_FreeType(&f.library) != 0 || FT_New_Face(f.library, path.c_str(), 0, &f.face) != 0 ||
      FT_Set_Pixel_Sizes(f.face, 0, kLineHeight) != 0) {
    std::fprintf(stderr, "dozar: cannot load the system font %s\n", path.c_str());
    if (f.face) FT_Done_Face(f.face);
    if (f.library) FT_Done_FreeType(f.library);
    f.face = nullptr;
    f.library = nullptr;
    return false;
  }
  const int ascent = static_cast<int>(f.face->size->metrics.ascender >> 6);
  f.ascent = ascent > 0 && ascent <= kLineHeight ? ascent : 14;
  return true;
}

bool IsLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::uint32_t DecodeUtf8(const std::string& s) {
  if (s.empty()) return 0xFFFD;
  const auto c0 = static_cast<std::uint8_t>(s[0]);
  if (c0 < 0x80) return c0;
  int n = c0 >= 0xF0 ? 3 : c0 >= 0xE0 ? 2 : 1;
  std::uint32_t cp = c0 & (0x3F >> n);
  for (int i = 1; i <= n && i < static_cast<int>(s.size()); ++i)
    cp = (cp << 6) | (static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]) & 0x3F);
  return cp;
}

const Glyph& GlyphFor(std::uint16_t code, int len) {
  Font& f = F();
  if (!f.byCode) f.byCode = std::make_unique<const Glyph*[]>(0x10000);
  if (const Glyph* known = f.byCode[code]) return *known;
  Glyph g;
  g.advance = len == 2 ? 16 : 8;
  if (Load()) {
    char bytes[2] = {static_cast<char>(len == 2 ? code >> 8 : code), static_cast<char>(code & 0xFF)};
    // The system font of the period shows the single byte 0x5C as the yen sign.
    const std::uint32_t cp =
        len == 1 && code == 0x5C
            ? 0xA5
            : DecodeUtf8(kernel::Cp932ToUtf8(len == 2 ? bytes : bytes + 1, static_cast<std::size_t>(len)));
    const FT_UInt index = FT_Get_Char_Index(f.face, cp);
    if (index != 0 && FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
      const FT_GlyphSlot slot = f.face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.advance = static_cast<int>(slot->advance.x >> 6);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.buffer) {
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        MakeRuns(g, bm.buffer, bm.pitch);
      }
    }
  }
  const Glyph& made = f.glyphs.emplace(code, std::move(g)).first->second;
  f.byCode[code] = &made;
  return made;
}

// One character of a text, as laid out.
struct Item {
  int pos = 0, len = 1;
  std::uint16_t code = 0;
  int width = 0;
  bool hidden = false;
  bool underline = false;
  bool blank = false;
  bool newline = false;
  bool japanese = false;
};

bool IsKatakana(const std::uint8_t* p, int len) {
  if (len == 1) return p[0] >= 0xA1 && p[0] <= 0xDF;
  const int code = (p[0] << 8) | p[1];
  return code >= 0x8340 && code <= 0x8396;
}

// Lays text out into items (cleared first).
void Layout(const char* text, int count, bool marks, std::vector<Item>& items) {
  items.clear();
  if (!text) return;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  items.reserve(static_cast<std::size_t>(std::max(count, 0)));
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  bool underlineNext = false, hideNext = false;
  for (int i = 0; i < count;) {
    Item it;
    it.pos = i;
    it.len = IsLead(p[i]) && i + 1 < count && p[i + 1] != 0 ? 2 : 1;
    it.code = it.len == 2 ? static_cast<std::uint16_t>((p[i] << 8) | p[i + 1]) : p[i];
    i += it.len;
    if (it.len == 1 && it.code < 0x20) {
      it.hidden = true;
      it.newline = it.code == '\n';
      if (marks && it.code == 0x1E) underlineNext = true;
      if (marks && it.code == 0x1F && i < count) {
        const int nl = IsLead(p[i]) && i + 1 < count ? 2 : 1;
        hideNext = IsKatakana(p + i, nl);
      }
      items.push_back(it);
      continue;
    }
    if (hideNext) {
      hideNext = false;
      it.hidden = true;
      items.push_back(it);
      continue;
    }
    it.width = GlyphFor(it.code, it.len).advance;
    it.underline = underlineNext;
    underlineNext = false;
    it.blank = it.code == ' ';
    it.japanese = it.len == 2 || (it.code >= 0xA1 && it.code <= 0xDF);
    items.push_back(it);
  }
}

struct Line {
  std::size_t begin = 0, end = 0;  // items
  int width = 0;
  // Once drawn: its glyphs' and underlines' runs, runs [firstRun, lastRun) of its text
  // (from downRun on down columns), from the line's left and top, all inside box.
  std::size_t firstRun = 0, downRun = 0, lastRun = 0;
  Rect box;
};

int Width(const std::vector<Item>& items, std::size_t b, std::size_t e) {
  int w = 0;
  for (std::size_t i = b; i < e; ++i) w += items[i].width;
  return w;
}

// Japanese line breaking: what may not begin a line (closing brackets and quotes, the
// comma and full stop, the middle dot, the long-vowel mark, small kana, iteration marks,
// ! and ?) and what may not end one (opening brackets and quotes), in code page 932.
constexpr std::uint16_t kNoStart[] = {
    // 、 。 ， ． ・ ： ； ？ ！ ゛ ゜ ヽ ヾ ゝ ゞ 々 ー
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A, 0x814B,
    0x8152, 0x8153, 0x8154, 0x8155, 0x8158, 0x815B,
    // ’ ” ） 〕 ］ ｝ 〉 》 」 』 】
    0x8166, 0x8168, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A,
    // ぁ ぃ ぅ ぇ ぉ っ ゃ ゅ ょ ゎ
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC,
    // ァ ィ ゥ ェ ォ ッ ャ ュ ョ ヮ ヵ ヶ
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395,
    0x8396,
    // half-width ｡ ｣ ､ ･ ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ ﾞ ﾟ
    0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xDE,
    0xDF,
    ')', ']', '}', ',', '.', '!', '?', ':', ';'};
constexpr std::uint16_t kNoEnd[] = {
    // ‘ “ （ 〔 ［ ｛ 〈 《 「 『 【, half-width ｢
    0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179,
    0xA2, '(', '[', '{'};

bool In(const std::uint16_t* begin, const std::uint16_t* end, const Item& it) {
  return std::find(begin, end, it.code) != end;
}
bool NoStart(const Item& it) { return In(std::begin(kNoStart), std::end(kNoStart), it); }
bool NoEnd(const Item& it) { return In(std::begin(kNoEnd), std::end(kNoEnd), it); }
// Latin letters, digits and signs: a run of them is a word, not split.
bool WordPart(const Item& it) { return !it.hidden && !it.blank && !it.japanese; }

// Whether a line may end before item k. Marks stay with the character they mark, blanks
// end a line (and are not drawn there), Japanese characters break anywhere the rules
// allow, and a Latin word stays whole.
bool BreakBefore(const std::vector<Item>& items, std::size_t start, std::size_t k) {
  if (k <= start || k >= items.size()) return false;
  const Item& a = items[k - 1];
  if (a.hidden) return false;
  std::size_t n = k;
  while (n < items.size() && items[n].hidden && !items[n].newline) ++n;
  if (n == items.size() || items[n].newline) return false;
  const Item& b = items[n];
  if (b.blank || NoStart(b) || NoEnd(a)) return false;
  if (a.blank) return true;
  if (WordPart(a) && WordPart(b)) return false;
  return a.japanese || b.japanese;
}

// Lines at line feeds (unless single-line) and, with word breaks, wherever the next
// character would pass maxWidth: at the last place the rules allow, else at the width.
void BreakLines(const std::vector<Item>& items, bool single, bool wordBreak, int maxWidth,
                std::vector<Line>& lines) {
  lines.clear();
  std::size_t start = 0;
  auto emit = [&](std::size_t b, std::size_t e) {
    // Blanks where a line was broken are not drawn.
    std::size_t last = e;
    while (last > b && items[last - 1].blank) --last;
    lines.push_back(Line{b, last, Width(items, b, last), 0, 0, 0, {}});
  };
  std::size_t i = 0;
  while (i < items.size()) {
    if (!single && items[i].newline) {
      emit(start, i);
      start = ++i;
      continue;
    }
    if (wordBreak && items[i].width > 0 && !items[i].blank &&
        Width(items, start, i + 1) > maxWidth) {
      std::size_t brk = i;
      while (brk > start && !BreakBefore(items, start, brk)) --brk;
      if (brk == start) {
        // Nothing allowed: break at the width, the marks before a character kept with it,
        // and at least one character to a line.
        brk = i;
        while (brk > start && items[brk - 1].hidden && !items[brk - 1].newline) --brk;
        if (brk == start) brk = i + 1;
      }
      emit(start, brk);
      while (brk < items.size() && items[brk].blank) ++brk;
      start = i = brk;
      continue;
    }
    ++i;
  }
  if (start < items.size() || lines.empty()) emit(start, items.size());
}

// How a text is made into lines: not at all (measured only), as one line (TextOut), or
// as DrawText does, at line feeds, on one line, or at line feeds and word breaks.
enum class Breaks : std::uint8_t { None, Whole, Lines, Single, Wrapped };

// A text laid out, its lines broken and, once drawn, its runs of pixels. Kept for the
// next call with the same key: the same labels are drawn again at every paint, with the
// same text in the same box, and laying them out again cost more than drawing them.
// All of it follows from the key and the glyphs, which stay until the font closes (and
// it all goes with them).
struct Laid {
  bool used = false;
  std::uint64_t hash = 0, lastUsed = 0;
  bool marks = false;
  Breaks breaks = Breaks::None;
  int maxWidth = 0;  // for Wrapped only
  std::string text;
  std::vector<Item> items;
  int width = 0;  // of all the items
  std::vector<Line> lines;
  bool drawable = false;  // the lines' runs made
  std::vector<std::uint64_t> runs;
};

// Sets of four by the key's hash, the one used longest ago making room. Texts longer
// than the labels (help and about texts) share a set of eight of their own, whose room
// is given back whenever one makes room for another, so that little stays kept.
// (Text is drawn on one thread, and nothing it calls draws or measures text.)
constexpr std::size_t kLaidSets = 64, kLaidWays = 4, kLongWays = 8;
constexpr std::size_t kLongestLabel = 128;
struct LaidTexts {
  std::array<Laid, kLaidSets * kLaidWays> slots;
  std::array<Laid, kLongWays> longTexts;
  std::uint64_t clock = 0;
};
LaidTexts& Kept() {
  static LaidTexts k;
  return k;
}

void ForgetLaidOut() {
  LaidTexts& k = Kept();
  for (Laid& l : k.slots) l.used = false;
  for (Laid& l : k.longTexts) l.used = false;
}

Laid& LaidOut(const char* text, int count, bool marks, Breaks breaks, int maxWidth) {
  if (!text) count = 0;
  else if (count < 0) count = static_cast<int>(std::strlen(text));
  const std::string_view key(text ? text : "", static_cast<std::size_t>(count));
  if (breaks != Breaks::Wrapped) maxWidth = 0;
  LaidTexts& kept = Kept();
  std::uint64_t h = std::hash<std::string_view>{}(key);
  h ^= (static_cast<std::uint64_t>(breaks) * 2 + marks + 1) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(maxWidth)) * 0xC2B2AE3D27D4EB4Full;
  const bool isLong = key.size() > kLongestLabel;
  Laid* const set = isLong ? kept.longTexts.data() : &kept.slots[((h ^ (h >> 29)) & (kLaidSets - 1)) * kLaidWays];
  Laid* l = set;
  for (Laid* e = set; e < set + (isLong ? kLongWays : kLaidWays); ++e) {
    if (e->used && e->hash == h && e->marks == marks && e->breaks == breaks && e->maxWidth == maxWidth &&
        e->text == key) {
      e->lastUsed = ++kept.clock;
      return *e;
    }
    if (!e->used || (l->used && e->lastUsed < l->lastUsed)) l = e;
  }
  if (isLong) {
    kernel::WipeString(l->text);
    *l = Laid{};
  }
  // The text it held may have been typed: not left behind in the spare room.
  kernel::Wipe(l->text.data(), l->text.size());
  l->text.assign(key);
  l->used = true;
  l->hash = h;
  l->lastUsed = ++kept.clock;
  l->marks = marks;
  l->breaks = breaks;
  l->maxWidth = maxWidth;
  l->drawable = false;
  Layout(key.data(), count, marks, l->items);
  l->width = Width(l->items, 0, l->items.size());
  if (breaks == Breaks::None) l->lines.clear();
  else if (breaks == Breaks::Whole) l->lines.assign(1, Line{0, l->items.size(), l->width, 0, 0, 0, {}});
  else BreakLines(l->items, breaks == Breaks::Single, breaks == Breaks::Wrapped, maxWidth, l->lines);
  return *l;
}

// The runs of each line's glyphs (from their pen positions, the baseline ascent below
// the line's top) and of its underlines: all those along rows first, then those down
// columns.
void MakeLineRuns(Laid& l, int ascent) {
  l.runs.clear();
  for (Line& line : l.lines) {
    line.firstRun = l.runs.size();
    Rect box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const bool down : {false, true}) {
      int pen = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Item& it = l.items[i];
        if (it.hidden || it.width == 0) continue;
        const Glyph& g = GlyphFor(it.code, it.len);
        const auto add = [&](PixelRun r) {
          l.runs.push_back(PackRun(r));
          box = Rect{std::min(box.left, r.dx), std::min(box.top, r.dy), std::max(box.right, r.dx + (down ? 1 : r.n)),
                     std::max(box.bottom, r.dy + (down ? r.n : 1))};
        };
        const std::size_t from = down ? g.along : 0, to = down ? g.runs.size() : g.along;
        for (std::size_t k = from; k < to; ++k) {
          PixelRun run = UnpackRun(g.runs[k]);
          run.dx += pen + g.left;
          run.dy += ascent - g.top;
          add(run);
        }
        if (it.underline && !down) add({pen, kLineHeight - 1, it.width});
        pen += it.width;
      }
      if (!down) line.downRun = l.runs.size();
    }
    line.lastRun = l.runs.size();
    line.box = line.lastRun > line.firstRun ? box : Rect{};
  }
  l.drawable = true;
}

// Draws the lines of l, each line's left at leftOf(line) and line i's top at
// y + i * kLineHeight (logical). An opaque background is filled behind each line's
// characters first.
template <typename LeftOf>
void DrawLines(const Target& t, const Rect& clip, Laid& l, int y, LeftOf leftOf) {
  const DcState& s = t.dc->state;
  const int ascent = Load() ? F().ascent : 14;
  if (!l.drawable) MakeLineRuns(l, ascent);
  const std::uint32_t fg = ColourToPixel(t.dc, s.textColour);
  for (const Line& line : l.lines) {
    const int left = leftOf(line) + t.offX;
    const int top = y + t.offY;
    if (s.bkMode == OPAQUE)
      t.surface->Fill(Intersect(Rect{left, top, left + line.width, top + kLineHeight}, clip),
                      ColourToPixel(t.dc, s.bkColour));
    t.surface->PutRuns(left, top, l.runs.data() + line.firstRun, line.downRun - line.firstRun,
                       line.lastRun - line.downRun, line.box, clip, fg);
    y += kLineHeight;
  }
}

}  // namespace

bool InitText() { return Found(); }

void ResetText() { F().Close(); }

const char* FontPath() { return F().path.c_str(); }

int MeasureText(const char* text, int count, bool marks) {
  return LaidOut(text, count, marks, Breaks::None, 0).width;
}

std::vector<std::string> WrapText(const char* text, int count, int maxWidth) {
  const Laid& l = LaidOut(text, count, true, Breaks::Wrapped, maxWidth);
  std::vector<std::string> out;
  for (const Line& line : l.lines) {
    const int from = line.begin < l.items.size() ? l.items[line.begin].pos : 0;
    const int to = line.end > line.begin ? l.items[line.end - 1].pos + l.items[line.end - 1].len : from;
    out.emplace_back(text + from, text + to);
  }
  return out;
}

char ShortcutLetter(const char* text) {
  if (!text) return 0;
  for (const auto* p = reinterpret_cast<const std::uint8_t*>(text); *p; ++p) {
    if (IsLead(*p) && p[1]) {
      ++p;
      continue;
    }
    if (*p == 0x1E && p[1] && !IsLead(p[1])) {
      const char c = static_cast<char>(p[1]);
      return kernel::FoldAsciiUpper(c);
    }
  }
  return 0;
}

}  // namespace platform::gdi

using namespace platform::gdi;

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  DcData* d = LookupDc(dc);
  if (!d) return 0x80000000u;
  const COLORREF old = d->state.textColour;
  d->state.textColour = colour;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  DcData* d = LookupDc(dc);
  if (!d) return 0x80000000u;
  const COLORREF old = d->state.bkColour;
  d->state.bkColour = colour;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  DcData* d = LookupDc(dc);
  if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  const int old = d->state.bkMode;
  d->state.bkMode = mode;
  return old;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  Target t;
  if (!Resolve(dc, t)) return FALSE;
  DrawLines(t, t.clip, LaidOut(text, count, false, Breaks::Whole, 0), y, [x](const Line&) { return x; });
  Touched(t, t.clip);
  return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  if (!LookupDc(dc)) return 0;
  const int w = MeasureText(text, count, false);
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(w), static_cast<WORD>(kLineHeight)));
}

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!rect || !LookupDc(dc)) return 0;
  const bool single = format & DT_SINGLELINE;
  const bool marks = !(format & DT_NOPREFIX);
  const int boxW = rect->right - rect->left;
  const Breaks breaks = single ? Breaks::Single : (format & DT_WORDBREAK) ? Breaks::Wrapped : Breaks::Lines;
  Laid& l = LaidOut(text, count, marks, breaks, boxW);
  const int height = static_cast<int>(l.lines.size()) * kLineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : l.lines) widest = std::max(widest, line.width);
    rect->right = static_cast<std::int16_t>(rect->left + widest);
    rect->bottom = static_cast<std::int16_t>(rect->top + height);
    return height;
  }
  Target t;
  if (!Resolve(dc, t)) return 0;
  Rect clip = t.clip;
  if (!(format & DT_NOCLIP))
    clip = Intersect(clip, Rect{rect->left + t.offX, rect->top + t.offY, rect->right + t.offX,
                                rect->bottom + t.offY});
  int y = rect->top;
  if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - kLineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->bottom - kLineHeight;
  DrawLines(t, clip, l, y, [&](const Line& line) {
    if (format & DT_CENTER) return rect->left + (boxW - line.width) / 2;
    if (format & DT_RIGHT) return rect->right - line.width;
    return static_cast<int>(rect->left);
  });
  Touched(t, clip);
  return height;
}
