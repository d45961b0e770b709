// The saver's names and folder, read as the saver reads them.
#include "tools/dozar_pictures/saver_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/api.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/start_in.h"
#include "resources/ids.h"
#include "resources/module_resources.h"

#ifdef DOZAR_HAVE_SDL
#include <SDL.h>
#endif

namespace photos {
namespace {

std::string SaverString(unsigned id) {
  for (const platform::StringResource& s : DozarStrings())
    if (s.id == id) return s.text;
  return {};
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The start-in folder as the saver finds it. Where that is the installed sample set,
// or the current folder only for want of another, new pictures go to the user's data
// folder instead: the saver looks there before the installed set, from any folder.
std::string StartInForWriting(const std::string& option) {
  using namespace platform::kernel;
  if (!option.empty()) return ResolveStartInFolder(option);
  const std::string found = ResolveStartInFolder("");
  const std::string user = UserDataFolder();
  if (user.empty()) return found;
  if (found == InstalledDataFolder() || !IsFolder(MapDosPath(kStartInHolds, found))) return user;
  return found;
}

}  // namespace

const std::vector<std::string>& PictureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (unsigned k = 0; k < 44; ++k) list.push_back(SaverString(IDS_PICTURE_FIRST + k));
    return list;
  }();
  return names;
}

bool SaverPictureFolder(const std::string& profileDir, const std::string& startIn, std::string& dir,
                        std::string& why) {
  platform::kernel::SetProfileDir(platform::kernel::ResolveProfileDir(profileDir));
  const std::string section = SaverString(IDS_SAVERSECTION), key = SaverString(IDS_BMPPATH),
                    file = SaverString(IDS_PROFILEFILE);
  char folder[256] = {};
  GetPrivateProfileString(section.c_str(), key.c_str(), "DOZAR\\", folder, sizeof folder, file.c_str());
  // The setting is a prefix of the names; a folder only when it ends in a separator
  // (a double-byte character may end in 0x5C too).
  std::size_t end = 0;
  for (std::size_t i = 0; folder[i] != 0; ++i) {
    const auto c = static_cast<unsigned char>(folder[i]);
    if (platform::kernel::IsLeadByte(c) && folder[i + 1] != 0) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || (c == ':' && i == 1)) end = i + 1;
  }
  if (folder[end] != 0) {
    why = "the saver's picture folder \"" + platform::kernel::Cp932ToUtf8(folder) +
          "\" (BMP PATH in control.ini) does not end with \\, so the saver looks for names such as \"" +
          platform::kernel::Cp932ToUtf8(folder) + PictureNames()[0] + "\"; give the folder with --to";
    return false;
  }
  dir = platform::kernel::MapDosPath(folder, StartInForWriting(startIn));
  return true;
}

bool DisplaySize(int& width, int& height) {
#ifdef DOZAR_HAVE_SDL
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode{};
  // The display the full-screen saver takes its size from. Where no display server
  // answers, SDL falls back to a pretend one of its own size: not a display.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool real = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  const bool ok = real && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
  if (ok) {
    width = mode.w;
    height = mode.h;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
#else
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace photos
