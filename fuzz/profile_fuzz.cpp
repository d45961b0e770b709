// Profile file bytes -> every read the saver makes, then a write of each key in use,
// each checked by reading back: the written key holds its new text and every other key
// in use still reads as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "password/store.h"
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

void ReadEverything() {
  ReadSettings();
  char stored[21];
  ReadStoredPassword(stored);
  if (std::memchr(stored, 0, sizeof stored) == nullptr) fuzz::Fail("stored form unterminated");
  for (const Key& k : KeysInUse()) {
    for (int size : {1, 2, 21, 256}) Read(k, size);
    GetPrivateProfileInt(k.section, k.key, 7, SharedStrings.profileFile);
  }
  // Every key of a section, and every section: zero-separated lists.
  char list[64];
  GetPrivateProfileString(SaverSection, nullptr, "", list, sizeof list, SharedStrings.profileFile);
  GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, SharedStrings.profileFile);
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
  const platform::LiveCounts start = platform::GetLiveCounts();
  ReadEverything();

  // Values as the saver writes them: digits, a CP932 folder with a 0x5C trail byte, and
  // a prepared password.
  char prepared[21] = "secret";
  PreparePassword(prepared);
  const std::vector<Key> keys = KeysInUse();
  const char* values[] = {"1", "5", "C:\\\x95\x5C\x8E\xA6\\", prepared};
  const char* againValues[] = {"0", "3", "", ""};
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::vector<std::string> before;
      for (const Key& k : keys) before.push_back(Read(k, 256));
      const char* value = round == 0 ? values[i] : againValues[i];
      WritePrivateProfileString(keys[i].section, keys[i].key, value, SharedStrings.profileFile);
      for (std::size_t j = 0; j < keys.size(); ++j) {
        const std::string now = Read(keys[j], 256);
        if ((j == i && now != value) || (j != i && now != before[j])) {
          std::fprintf(stderr, "wrote key %zu, key %zu read '%s', before '%s'\n", i, j,
                       now.c_str(), before[j].c_str());
          fuzz::Fail(j == i ? "a written key does not read back" : "a write changed another key");
        }
      }
    }
    ReadEverything();
  }
  if (SaverSettings.passwordProtected != 0 || SaverSettings.displaySeconds != 3 ||
      SaverSettings.pictureFolder[0] != 0)
    fuzz::Fail("settings do not read back what was written");
  fuzz::ExpectCountsBack(start, "profile reads and writes");
  return 0;
}
