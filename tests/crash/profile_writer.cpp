// A process that does nothing but rewrite one key of "control.ini", for the test that
// kills it at random moments. Each value carries the next number after the one the
// file holds, padded so that every write takes a while.
//   profile-writer PROFILE_DIR [COUNT]   (COUNT 0 or none: until killed)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/api.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr char kSection[] = "ScreenSaver.DOZAR";
constexpr char kKey[] = "BMP PATH";
constexpr char kFile[] = "control.ini";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: profile-writer PROFILE_DIR [COUNT]\n");
    return 2;
  }
  platform::kernel::SetProfileDir(argv[1]);
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  char current[256];
  GetPrivateProfileString(kSection, kKey, "C:\\0\\", current, sizeof current, kFile);
  long n = std::strtol(current + 3, nullptr, 10);  // "C:\<n>\..."
  // Tell the test that start-up is over: from here on every moment is a write.
  std::fputc('.', stdout);
  std::fflush(stdout);
  for (long i = 0; count == 0 || i < count; ++i) {
    ++n;
    const std::string value = "C:\\" + std::to_string(n) + "\\" + std::string(200, 'x');
    if (!WritePrivateProfileString(kSection, kKey, value.c_str(), kFile)) return 1;
  }
  return 0;
}
