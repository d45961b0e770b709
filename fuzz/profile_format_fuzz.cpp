// Profile file text without files: random content, section, key and value (separated by
// zero bytes) -> one write, then every key of the file read again. The written key
// reads back exactly; every other key reads as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/profile_format.h"

namespace profile = platform::kernel::profile;

namespace {

// Cuts at the first parts - 1 zero bytes; the last part keeps the rest, further zeros included.
// Input that runs out early is padded with empty views, so the caller may index all the parts:
// "a\0b" split in 4 gives "a", "b", "", "". The views point into s and own nothing.
std::vector<std::string_view> Split(std::string_view s, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const std::size_t zero = s.find('\0');
    if (zero == std::string_view::npos) break;
    out.push_back(s.substr(0, zero));
    s.remove_prefix(zero + 1);
  }
  out.push_back(s);
  while (out.size() < parts) out.emplace_back();
  return out;
}

// Ignores case and the blanks and tabs at either end, so an old entry spelt " Key" counts as the
// written key "key" and is not expected to keep its value.
bool SameName(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  return platform::kernel::CompareNoCase(trim(a), trim(b)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = Split(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  const std::string_view content = parts[0], section = parts[1], key = parts[2], value = parts[3];

  struct Entry {
    std::string section, key;
    std::optional<std::string> value;
  };
  // Recorded from the text as it stands before the write. The value is optional, so a key that
  // vanishes later also differs from one that is merely empty.
  std::vector<Entry> before;
  for (const std::string& s : profile::SectionsOf(content))
    for (const std::string& k : profile::KeysOf(content, s))
      before.push_back({s, k, profile::FindValue(content, s, k)});

  // Both deletions work on the same content as the write; their results are dropped, so they are
  // only exercised, not compared.
  const auto written = profile::SetValue(content, section, key, value);
  (void)profile::DeleteKey(content, section, key);
  (void)profile::DeleteSection(content, section);
  // A write that gives no text leaves nothing to compare.
  if (!written) return 0;
  const auto back = profile::FindValue(*written, section, key);
  if (!back || *back != value) {
    std::fprintf(stderr, "wrote '%.*s', read '%s'\n", static_cast<int>(value.size()), value.data(),
                 back ? back->c_str() : "(none)");
    fuzz::Fail("a written key does not read back");
  }
  for (const Entry& e : before) {
    if (SameName(e.section, section) && SameName(e.key, key)) continue;
    const auto now = profile::FindValue(*written, e.section, e.key);
    if (now != e.value) {
      std::fprintf(stderr, "[%s] %s: '%s' became '%s'\n", e.section.c_str(), e.key.c_str(),
                   e.value ? e.value->c_str() : "(none)", now ? now->c_str() : "(none)");
      fuzz::Fail("a write changed another key");
    }
  }
  return 0;
}
