// The text of a profile file: "[section]" and "key=value" lines. Pure functions over
// the file's bytes, so that the reader can be tested and fuzzed without files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel::profile {

// The value of key in section (the first such key in the file), with the blanks
// around it removed and one pair of enclosing double quotes taken off.
std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key);
// The same, as a part of content.
std::optional<std::string_view> FindValueIn(std::string_view content, std::string_view section,
                                            std::string_view key);
// Key names of every section named section, in file order; section names likewise.
std::vector<std::string> KeysOf(std::string_view content, std::string_view section);
std::vector<std::string> SectionsOf(std::string_view content);

// The file's bytes after one write. Every other byte stays. Nullopt when the names or
// the value cannot be stored as a line (line breaks, "=" in a key, "]" in a section).
std::optional<std::string> SetValue(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view value);
std::string DeleteKey(std::string_view content, std::string_view section,
                      std::string_view key);
std::string DeleteSection(std::string_view content, std::string_view section);

}  // namespace platform::kernel::profile
