// Profile file bytes -> every read the saver makes, then a write of each key in use,
// each checked by reading back: the written key holds its new text and every other key
// in use still reads as before; then the writes go to the disk and the file read
// again must hold them. The file is read from the disk at the start of every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "password/store.h"
#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "slideshow/settings.h"

namespace {

struct Key {
  const char* section;
  const char* key;
};

std::vector<Key> KeysInUse() {
  return {
      {SaverSection, SharedStrings.pwProtectedKey},
      {SaverSection, DisplayTimeKey},
      {SaverSection, SharedStrings.bmpPathKey},
      {SharedStrings.passwordSection, SharedStrings.passwordKey},
  };
}

std::string Read(const Key& k, int size) {
  std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '\x7F');
  const int n = GetPrivateProfileString(k.section, k.key, "\x01" "default", buffer.data(), size,
                                        SharedStrings.profileFile);
  if (n < 0 || n > size) fuzz::Fail("read length outside the buffer");
  if (size > 0 && std::memchr(buffer.data(), 0, static_cast<std::size_t>(size)) == nullptr)
    fuzz::Fail("read left the buffer unterminated");
  for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i)
    if (buffer[i] != '\x7F') fuzz::Fail("read wrote past its buffer size");
  return size > 0 ? std::string(buffer.data()) : std::string();
}

std::string StoredForm() {
  char stored[21];
  ReadStoredPassword(stored);
  if (std::memchr(stored, 0, sizeof stored) == nullptr) fuzz::Fail("stored form unterminated");
  return stored;
}

// Every read the saver makes, and each key in buffers of several sizes; what each key
// read in full.
std::vector<std::string> ReadEverything() {
  ReadSettings();
  StoredForm();
  std::vector<std::string> values;
  for (const Key& k : KeysInUse()) {
    values.push_back(Read(k, 256));
    GetPrivateProfileInt(k.section, k.key, 7, SharedStrings.profileFile);
  }
  // Small buffers get the start of the value, cut and terminated. The text keys (the
  // saver reads them into fixed buffers) show it; the numbers are read as numbers.
  for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
    for (int size : {1, 2, 21})
      if (Read(KeysInUse()[i], size) != values[i].substr(0, static_cast<std::size_t>(size - 1)))
        fuzz::Fail("a small buffer does not get the start of the value");
  }
  // Every key of a section, and every section: zero-separated lists.
  char list[64];
  GetPrivateProfileString(SaverSection, nullptr, "", list, sizeof list, SharedStrings.profileFile);
  GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, SharedStrings.profileFile);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::Platform& p = fuzz::StartPlatformOnce("profile");
  static bool loaded = [] {
    LoadString(SaverInstance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
    LoadSharedStrings();
    return true;
  }();
  (void)loaded;
  const auto file = p.folder / "control.ini";
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The reads must see these bytes, not a text the last input left in memory.
  platform::kernel::ResetProfiles();
  const platform::LiveCounts start = platform::GetLiveCounts();
  std::vector<std::string> before = ReadEverything();

  // Values as the saver writes them: digits, a CP932 folder with a 0x5C trail byte, and
  // a prepared password; or, picked by the first byte, values that replace those (empty
  // ones among them). Each write is checked against the keys as they read before it.
  char prepared[21] = "secret";
  PreparePassword(prepared);
  const std::vector<Key> keys = KeysInUse();
  const bool again = size > 0 && (data[0] & 1) != 0;
  const char* const values[] = {"1", "5", "C:\\\x95\x5C\x8E\xA6\\", prepared};
  const char* const againValues[] = {"0", "3", "", ""};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char* value = again ? againValues[i] : values[i];
    WritePrivateProfileString(keys[i].section, keys[i].key, value, SharedStrings.profileFile);
    before[i] = value;
    for (std::size_t j = 0; j < keys.size(); ++j) {
      const std::string now = Read(keys[j], 256);
      if (now != before[j]) {
        std::fprintf(stderr, "wrote key %zu, key %zu read '%s', want '%s'\n", i, j, now.c_str(),
                     before[j].c_str());
        fuzz::Fail(j == i ? "a written key does not read back" : "a write changed another key");
      }
    }
  }
  // The writes reach the disk as one replacement, and the file reads back as written.
  if (!platform::kernel::FlushProfiles()) fuzz::Fail("the written text did not reach the file");
  platform::kernel::ResetProfiles();
  ReadSettings();
  if (StoredForm() != before[3] || SaverSettings.passwordProtected != (again ? 0u : 1u) ||
      SaverSettings.displaySeconds != (again ? 3u : 5u) || before[2] != SaverSettings.pictureFolder)
    fuzz::Fail("settings do not read back what was written");
  fuzz::ExpectCountsBack(start, "profile reads and writes");
  return 0;
}
