// Profile file text. A line is a section header ("[name]", after optional blanks), a
// key line ("key=value"), a comment (";..."), blank, or anything else, which is kept
// but means nothing. Names are compared without regard to ASCII letter case; bytes are
// taken as they are.
#include "platform/kernel/profile_format.h"

#include <algorithm>
#include <cstddef>

#include "platform/kernel/cp932.h"

namespace platform::kernel::profile {
namespace {

enum class Kind { Blank, Section, Key, Other };

struct Line {
  std::size_t begin = 0;       // first byte of the line
  std::size_t contentEnd = 0;  // end of the text, before "\r\n" or "\n"
  std::size_t end = 0;         // start of the next line
  Kind kind = Kind::Other;
  std::string_view name;       // section or key name, blanks removed
  std::string_view value;      // key lines: the value, blanks removed
  std::size_t valueBegin = 0;  // key lines: the byte after "="
  bool endsWithLineFeed = false;  // a lone "\r" at the end of the file is no line end
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool Same(std::string_view a, std::string_view b) {
  return CompareNoCase(Trim(a), Trim(b)) == 0;
}

// Offset of the first c in s that is a character of its own (not a trail byte).
std::size_t FindChar(std::string_view s, char c) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
  }
  return std::string_view::npos;
}

// The line that starts at pos.
Line LineAt(std::string_view content, std::size_t pos) {
  Line line;
  line.begin = pos;
  std::size_t nl = content.find('\n', pos);
  line.end = nl == std::string_view::npos ? content.size() : nl + 1;
  line.contentEnd = nl == std::string_view::npos ? content.size() : nl;
  line.endsWithLineFeed = nl != std::string_view::npos;
  if (line.contentEnd > line.begin && content[line.contentEnd - 1] == '\r') --line.contentEnd;
  const std::string_view text = content.substr(line.begin, line.contentEnd - line.begin);
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) {
    line.kind = Kind::Blank;
  } else if (trimmed.front() == '[') {
    line.kind = Kind::Section;
    std::string_view inner = trimmed.substr(1);
    const std::size_t close = FindChar(inner, ']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    line.name = Trim(inner);
  } else if (trimmed.front() == ';') {
    line.kind = Kind::Other;
  } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
    // "=" is below every trail byte, so the first one always ends the key.
    line.kind = Kind::Key;
    line.name = Trim(text.substr(0, eq));
    line.value = Trim(text.substr(eq + 1));
    // A rewrite keeps the blanks after "=" as the file has them.
    std::size_t v = eq + 1;
    while (v < text.size() && IsBlank(text[v])) ++v;
    line.valueBegin = line.begin + v;
  }
  return line;
}

std::vector<Line> Parse(std::string_view content) {
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
  for (std::size_t pos = 0; pos < content.size(); pos = lines.back().end)
    lines.push_back(LineAt(content, pos));
  return lines;
}

// Indices of the lines of every section named section: [header, next header).
struct Range {
  std::size_t header;
  std::size_t end;
};

std::vector<Range> SectionsNamed(const std::vector<Line>& lines, std::string_view section) {
  std::vector<Range> ranges;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != Kind::Section || !Same(lines[i].name, section)) continue;
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].kind != Kind::Section) ++j;
    ranges.push_back({i, j});
    i = j - 1;
  }
  return ranges;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

// A value that the reader would change (blanks at its ends, or enclosing quotes) is
// written inside quotes, so that it reads back exactly.
void AppendQuoted(std::string& out, std::string_view value) {
  const bool needs = !value.empty() &&
                     (IsBlank(value.front()) || IsBlank(value.back()) ||
                      (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  if (needs) out += '"';
  out += value;
  if (needs) out += '"';
}

std::string_view LineEnding(std::string_view content) {
  const std::size_t nl = content.find('\n');
  if (nl != std::string_view::npos && nl > 0 && content[nl - 1] == '\r') return "\r\n";
  return "\n";
}

// What ends a last line that has no line feed: after a lone "\r" only "\n", since a
// second "\r" would become part of that line's value.
std::string_view EndOfLastLine(std::string_view text, std::string_view eol) {
  return !text.empty() && text.back() == '\r' ? std::string_view("\n") : eol;
}

// True when the text ends with a lead byte that has no trail byte: in a section name
// it would take the closing "]" as its trail, and the section could not be found again.
bool EndsInsideCharacter(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && ++i == s.size()) return true;
  return false;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

std::string Without(std::string_view content, const std::vector<Line>& lines,
                    const std::vector<bool>& drop) {
  std::string out;
  out.reserve(content.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!drop[i]) out.append(content.substr(lines[i].begin, lines[i].end - lines[i].begin));
  return out;
}

}  // namespace

// Every read comes here: one pass over the lines, nothing kept.
std::optional<std::string_view> FindValueIn(std::string_view content, std::string_view section,
                                            std::string_view key) {
  bool inSection = false;
  for (std::size_t pos = 0; pos < content.size();) {
    const Line line = LineAt(content, pos);
    if (line.kind == Kind::Section)
      inSection = Same(line.name, section);
    else if (inSection && line.kind == Kind::Key && Same(line.name, key))
      return Unquote(line.value);
    pos = line.end;
  }
  return std::nullopt;
}

std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key) {
  const std::optional<std::string_view> value = FindValueIn(content, section, key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::vector<std::string> KeysOf(std::string_view content, std::string_view section) {
  const std::vector<Line> lines = Parse(content);
  std::vector<std::string> keys;
  for (const Range& r : SectionsNamed(lines, section))
    for (std::size_t i = r.header + 1; i < r.end; ++i)
      if (lines[i].kind == Kind::Key && !lines[i].name.empty())
        keys.emplace_back(lines[i].name);
  return keys;
}

std::vector<std::string> SectionsOf(std::string_view content) {
  std::vector<std::string> names;
  for (const Line& line : Parse(content))
    if (line.kind == Kind::Section && !line.name.empty()) names.emplace_back(line.name);
  return names;
}

std::optional<std::string> SetValue(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || FindChar(section, ']') != std::string_view::npos ||
      EndsInsideCharacter(section) ||
      key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
    return std::nullopt;

  const std::vector<Line> lines = Parse(content);
  const std::string_view eol = LineEnding(content);
  const std::vector<Range> sections = SectionsNamed(lines, section);
  // Room for the whole new text at once: the key, "=", the value and its quotes, a line
  // end, and a new section's header after a blank line.
  std::string out;
  out.reserve(content.size() + section.size() + key.size() + value.size() + 4 * eol.size() + 8);

  // The key exists: only its value changes, the key as the file spells it stays.
  for (const Range& r : sections) {
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
      const Line& line = lines[i];
      if (line.kind != Kind::Key || !Same(line.name, key)) continue;
      out.append(content.substr(0, line.valueBegin));
      AppendQuoted(out, value);
      out.append(content.substr(line.contentEnd));
      return out;
    }
  }

  const auto appendNewLine = [&] {
    out.append(key);
    out += '=';
    AppendQuoted(out, value);
    out.append(eol);
  };
  if (!sections.empty()) {
    // A new key goes after the last line of the section that is not blank.
    const Range& r = sections.front();
    std::size_t last = r.header;
    for (std::size_t i = r.header + 1; i < r.end; ++i)
      if (lines[i].kind != Kind::Blank) last = i;
    const Line& after = lines[last];
    out.append(content.substr(0, after.end));
    if (!after.endsWithLineFeed) out += EndOfLastLine(out, eol);
    appendNewLine();
    out.append(content.substr(after.end));
    return out;
  }

  // A new section goes at the end of the file, after one blank line.
  out.append(content);
  if (!out.empty() && out.back() != '\n') out += EndOfLastLine(out, eol);
  if (!lines.empty() && lines.back().kind != Kind::Blank) out += eol;
  out += '[';
  out.append(section);
  out += ']';
  out.append(eol);
  appendNewLine();
  return out;
}

std::string DeleteKey(std::string_view content, std::string_view section,
                      std::string_view key) {
  const std::vector<Line> lines = Parse(content);
  std::vector<bool> drop(lines.size(), false);
  for (const Range& r : SectionsNamed(lines, section))
    for (std::size_t i = r.header + 1; i < r.end; ++i)
      if (lines[i].kind == Kind::Key && Same(lines[i].name, key)) drop[i] = true;
  return Without(content, lines, drop);
}

std::string DeleteSection(std::string_view content, std::string_view section) {
  const std::vector<Line> lines = Parse(content);
  std::vector<bool> drop(lines.size(), false);
  for (const Range& r : SectionsNamed(lines, section))
    for (std::size_t i = r.header; i < r.end; ++i) drop[i] = true;
  return Without(content, lines, drop);
}

}  // namespace platform::kernel::profile
