// A process that does nothing but press OK in the configuration dialog, for the test
// that kills it at random moments: each round writes the dialog's three keys, each
// carrying the next number after the one the file holds (the folder padded so that a
// write takes a while), then lets the writes reach the disk as the message loop does
// before it waits.
//   profile-writer PROFILE_DIR [COUNT]   (COUNT 0 or none: until killed)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/api.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr char kSection[] = "ScreenSaver.DOZAR";
constexpr char kProtected[] = "PWProtected";
constexpr char kSeconds[] = "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4";  // "表示時間"
constexpr char kFolder[] = "BMP PATH";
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
  GetPrivateProfileString(kSection, kFolder, "C:\\0\\", current, sizeof current, kFile);
  long n = std::strtol(current + 3, nullptr, 10);  // "C:\<n>\..."
  // Tell the test that start-up is over: from here on every moment is a write.
  std::fputc('.', stdout);
  std::fflush(stdout);
  for (long i = 0; count == 0 || i < count; ++i) {
    const std::string number = std::to_string(++n);
    const std::string folder = "C:\\" + number + "\\" + std::string(200, 'x');
    if (!WritePrivateProfileString(kSection, kProtected, number.c_str(), kFile) ||
        !WritePrivateProfileString(kSection, kSeconds, number.c_str(), kFile) ||
        !WritePrivateProfileString(kSection, kFolder, folder.c_str(), kFile) ||
        !platform::kernel::FlushProfiles())
      return 1;
  }
  return 0;
}
