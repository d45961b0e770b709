// The layers only look down: every include line of every source file is checked against
// one table of which folder may include which.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder of the tree and what its files may include ("folder/" prefixes, or one
// file). The longest folder that holds a file decides. Files outside every folder of
// the table (tests, benchmarks, fuzzers, tools) may include anything.
struct Layer {
  const char* folder;
  std::vector<std::string_view> mayInclude;
};

const std::vector<Layer>& Layers() {
  static const std::vector<Layer> layers = {
      // The module: the platform API and its own folders.
      {"shell/", {"platform/include/", "shell/", "password/", "slideshow/", "resources/"}},
      {"password/", {"platform/include/", "shell/", "password/", "slideshow/", "resources/"}},
      {"slideshow/", {"platform/include/", "shell/", "password/", "slideshow/", "resources/"}},
      {"resources/", {"platform/include/", "shell/", "password/", "slideshow/", "resources/"}},
      // The host: the platform's host header (beside the API) and the module.
      {"app/", {"platform/include/", "shell/", "resources/"}},
      // The platform's public headers stand alone.
      {"platform/include/", {"platform/include/"}},
      // Kernel, graphics, window manager: each looks only down, to the driver table.
      {"platform/kernel/", {"platform/include/", "platform/kernel/", "platform/driver/driver.h"}},
      {"platform/gdi/",
       {"platform/include/", "platform/gdi/", "platform/kernel/", "platform/driver/driver.h"}},
      {"platform/user/",
       {"platform/include/", "platform/user/", "platform/gdi/", "platform/kernel/",
        "platform/driver/driver.h"}},
      // The driver table and its list; each driver: the table, what every driver
      // shares, its own folder. The platform reaches a driver through the table only.
      {"platform/driver/", {"platform/include/", "platform/driver/driver.h"}},
      {"platform/driver/common/",
       {"platform/include/", "platform/driver/driver.h", "platform/driver/common/"}},
      // Any other folder under platform/driver/ is one driver ("./": its own folder).
      {"platform/driver/*/",
       {"platform/include/", "platform/driver/driver.h", "platform/driver/common/", "./"}},
      // Start-up, the services handed to a driver, the host options: the platform's top.
      {"platform/",
       {"platform/include/", "platform/kernel/", "platform/gdi/", "platform/user/",
        "platform/driver/driver.h", "platform/services.h", "platform/diag.h"}},
  };
  return layers;
}

// Whether the file lies in the folder; "a/*/" is any folder directly inside a/.
bool InFolder(std::string_view file, std::string_view folder) {
  if (!folder.ends_with("*/")) return file.starts_with(folder);
  folder.remove_suffix(2);
  return file.starts_with(folder) && file.find('/', folder.size()) != std::string_view::npos;
}

const Layer* LayerOf(std::string_view file) {
  const Layer* best = nullptr;
  for (const Layer& l : Layers())
    if (InFolder(file, l.folder) &&
        (best == nullptr || std::string_view(l.folder).size() > std::string_view(best->folder).size()))
      best = &l;
  return best;
}

bool IsModule(std::string_view file) {
  for (const char* f : {"shell/", "password/", "slideshow/", "resources/"})
    if (file.starts_with(f)) return true;
  return false;
}

// Where a quoted include lands, as a path from the root: from the root, from the
// public include folder, or beside the including file.
std::string Resolve(const fs::path& root, const std::string& file, const std::string& included) {
  if (fs::exists(root / included)) return included;
  if (fs::exists(root / "platform/include" / included)) return "platform/include/" + included;
  for (const char* top : {"app/", "shell/", "password/", "slideshow/", "resources/", "platform/"})
    if (included.starts_with(top)) return included;
  return (fs::path(file).parent_path() / included).lexically_normal().string();
}

// Every forbidden edge below root: "file:line: includes X".
std::vector<std::string> Violations(const fs::path& root) {
  std::vector<std::string> out;
  for (const char* top : {"app", "shell", "password", "slideshow", "resources", "platform"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      const Layer* layer = LayerOf(file);
      if (layer == nullptr) continue;
      std::ifstream in(entry.path());
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        std::string_view l = line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (!l.starts_with("#include")) continue;
        l.remove_prefix(8);
        while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
        if (l.size() < 2) continue;
        const char close = l.front() == '<' ? '>' : '"';
        const std::string name(l.substr(1, l.find(close, 1) - 1));
        const std::string where = file + ":" + std::to_string(number) + ": includes " + name;
        if (close == '>') {
          // The module knows nothing of the host: only the standard library.
          if (IsModule(file) && name.find('.') != std::string::npos) out.push_back(where);
          continue;
        }
        const std::string target = Resolve(root, file, name);
        bool allowed = false;
        const std::string own = fs::path(file).parent_path().generic_string() + "/";
        for (std::string_view may : layer->mayInclude) {
          if (may == "./") may = own;
          allowed |= may.ends_with('/') ? std::string_view(target).starts_with(may) : target == may;
        }
        if (!allowed) out.push_back(where + " (" + layer->folder + " may not)");
      }
    }
  }
  return out;
}

TEST(IncludeLayers, NoFileIncludesAcrossTheLayerTable) {
  for (const std::string& v : Violations(DOZAR_SOURCE_DIR)) ADD_FAILURE() << v;
}

TEST(IncludeLayers, ForbiddenEdgesAreFound) {
  TempFolder root;
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("platform/include/platform/api.h", "#include <cstdint>\n");
  write("platform/user/window.h", "#include \"platform/api.h\"\n");
  write("platform/gdi/dc.cpp", "#include \"platform/api.h\"\n  #include \"platform/user/window.h\"\n");
  write("platform/driver/sdl/sdl.cpp", "#include \"platform/gdi/dc.h\"\n#include \"platform/driver/driver.h\"\n");
  write("platform/driver/driver.h", "#include \"platform/api.h\"\n");
  write("platform/driver/new/new.cpp",
        "#include \"platform/driver/new/new.h\"\n#include \"platform/driver/sdl/keys.h\"\n");
  write("shell/winmain.cpp", "#include \"platform/api.h\"\n#include <SDL.h>\n#include <string>\n");
  write("slideshow/loader.cpp", "#include \"shell/globals.h\"\n#include \"platform/kernel/file.h\"\n");
  write("shell/globals.h", "");
  const std::vector<std::string> expected = {
      "platform/driver/new/new.cpp:2: includes platform/driver/sdl/keys.h",
      "platform/driver/sdl/sdl.cpp:1: includes platform/gdi/dc.h",
      "platform/gdi/dc.cpp:2: includes platform/user/window.h",
      "shell/winmain.cpp:2: includes SDL.h",
      "slideshow/loader.cpp:2: includes platform/kernel/file.h",
  };
  std::vector<std::string> found = Violations(root.path());
  for (std::string& f : found) f = f.substr(0, f.find(" ("));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

}  // namespace
