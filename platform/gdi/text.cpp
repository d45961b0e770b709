// Text drawing with FreeType from the system font file, rendered monochrome at 16 pixels
// so every pixel is crisp. Glyphs are cached by code page 932 code.
#include "platform/gdi/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/kernel.h"

namespace platform::gdi {

namespace {

constexpr const char* kFontName = "unifont_jp.otf";
constexpr const char* kFontPath = "/usr/share/fonts/opentype/unifont/unifont_jp.otf";

struct Glyph {
  int advance = 8;
  int left = 0, top = 0;  // bitmap offset from the pen position and the baseline
  int width = 0, rows = 0, pitch = 0;
  // The set pixels as runs: row r's are the pairs (first column, column past the last)
  // at runs[2 * i], runs[2 * i + 1] for i from rowRuns[r] to rowRuns[r + 1] - 1.
  std::vector<std::uint16_t> runs;
  std::vector<std::uint16_t> rowRuns;
};

// The runs of a monochrome bitmap (one bit a pixel, most significant first).
void MakeRuns(Glyph& g, const std::uint8_t* bits, int pitch) {
  g.rowRuns.assign(1, 0);
  for (int r = 0; r < g.rows; ++r, bits += pitch) {
    const auto set = [&](int c) { return (bits[c >> 3] & (0x80 >> (c & 7))) != 0; };
    for (int c = 0; c < g.width;) {
      if (!set(c)) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < g.width && set(c)) ++c;
      g.runs.push_back(static_cast<std::uint16_t>(first));
      g.runs.push_back(static_cast<std::uint16_t>(c));
    }
    g.rowRuns.push_back(static_cast<std::uint16_t>(g.runs.size() / 2));
  }
}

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
        g.pitch = std::abs(bm.pitch);
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(g.pitch) * g.rows);
        for (int r = 0; r < g.rows; ++r)
          std::memcpy(bits.data() + static_cast<std::size_t>(r) * g.pitch,
                      bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch, static_cast<std::size_t>(g.pitch));
        MakeRuns(g, bits.data(), g.pitch);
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
    lines.push_back(Line{b, last, Width(items, b, last)});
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

// What a text call lays out, kept from call to call: text is drawn at every paint, and
// fresh vectors each time cost more than the layout itself. (Text is drawn on one
// thread, and nothing it calls draws text.)
struct Scratch {
  std::vector<Item> items;
  std::vector<Line> lines;
};
Scratch& Laid() {
  static Scratch s;
  return s;
}

// Draws items [b, e) with the pen at (x, y), the line's top; coordinates logical. An
// opaque background is filled behind the whole run at once.
void DrawItems(const Target& t, const Rect& clip, const std::vector<Item>& items, std::size_t b,
               std::size_t e, int x, int y) {
  const DcState& s = t.dc->state;
  const std::uint32_t fg = ColourToPixel(t.dc, s.textColour);
  const int ascent = Load() ? F().ascent : 14;
  const int left = x + t.offX;
  const int top = y + t.offY;
  if (s.bkMode == OPAQUE) {
    int width = 0;
    for (std::size_t i = b; i < e; ++i)
      if (!items[i].hidden) width += items[i].width;
    t.surface->Fill(Intersect(Rect{left, top, left + width, top + kLineHeight}, clip),
                    ColourToPixel(t.dc, s.bkColour));
  }
  int pen = left;
  for (std::size_t i = b; i < e; ++i) {
    const Item& it = items[i];
    if (it.hidden || it.width == 0) continue;
    const Glyph& g = GlyphFor(it.code, it.len);
    const int gx = pen + g.left;
    const int from = std::max(0, clip.left - gx), to = std::min(g.width, clip.right - gx);
    // The glyph's rows inside the clip, in one go.
    const int gy = top + ascent - g.top;
    const int r0 = std::max(0, clip.top - gy), r1 = std::min(g.rows, clip.bottom - gy);
    if (r0 < r1)
      t.surface->PutRuns(gx, gy + r0, r1 - r0, g.runs.data(), g.rowRuns.data() + r0, from, to, fg);
    if (it.underline) t.surface->Fill(Intersect(Rect{pen, top + kLineHeight - 1, pen + it.width, top + kLineHeight}, clip), fg);
    pen += it.width;
  }
}

}  // namespace

bool InitText() { return Found(); }

void ResetText() { F().Close(); }

const char* FontPath() { return F().path.c_str(); }

int MeasureText(const char* text, int count, bool marks) {
  auto& items = Laid().items;
  Layout(text, count, marks, items);
  return Width(items, 0, items.size());
}

std::vector<std::string> WrapText(const char* text, int count, int maxWidth) {
  auto& [items, lines] = Laid();
  Layout(text, count, true, items);
  BreakLines(items, false, true, maxWidth, lines);
  std::vector<std::string> out;
  for (const Line& l : lines) {
    const int from = l.begin < items.size() ? items[l.begin].pos : 0;
    const int to = l.end > l.begin ? items[l.end - 1].pos + items[l.end - 1].len : from;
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
  auto& items = Laid().items;
  Layout(text, count, false, items);
  DrawItems(t, t.clip, items, 0, items.size(), x, y);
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
  auto& [items, lines] = Laid();
  Layout(text, count, marks, items);
  const int boxW = rect->right - rect->left;
  BreakLines(items, single, (format & DT_WORDBREAK) && !single, boxW, lines);
  const int height = static_cast<int>(lines.size()) * kLineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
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
  for (const Line& l : lines) {
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (boxW - l.width) / 2;
    else if (format & DT_RIGHT) x = rect->right - l.width;
    DrawItems(t, clip, items, l.begin, l.end, x, y);
    y += kLineHeight;
  }
  Touched(t, clip);
  return height;
}
