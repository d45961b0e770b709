// The in-process headless platform that every fuzz target runs against: started once
// per process, with a temporary folder of its own as the profile folder. The current
// folder stays as it is, so libFuzzer's relative corpus paths keep working.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/diag.h"
#include "platform/host.h"
#include "resources/module_resources.h"
#include "shell/globals.h"

namespace fuzz {

struct Platform {
  std::filesystem::path folder;
  HINSTANCE instance = 0;
};

inline std::filesystem::path& FolderToRemove() {
  static std::filesystem::path folder;
  return folder;
}

inline void RemoveFolder() {
  std::error_code ignored;
  if (!FolderToRemove().empty()) std::filesystem::remove_all(FolderToRemove(), ignored);
}

// A fresh folder under $TMPDIR (run-fuzzers points that at a folder it removes).
inline std::filesystem::path MakeFolder(const char* tag) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("dozar-fuzz-") + tag + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A small screen by default: the targets are after bytes and branches, and under the
// coverage tracing every pixel of a frame costs several calls.
inline const Platform& StartPlatformOnce(const char* tag, bool paletteDisplay = false, int width = 160,
                                         int height = 120) {
  static Platform p;
  if (p.instance != 0) return p;
  p.folder = MakeFolder(tag);
  FolderToRemove() = p.folder;
  std::atexit(RemoveFolder);
  platform::HostOptions options;
  options.driver = "headless";
  options.screenWidth = width;
  options.screenHeight = height;
  options.paletteDisplay = paletteDisplay;
  options.profileDir = p.folder.string();
  HINSTANCE previous = 0;
  if (!platform::Startup(options, DozarResources(), p.instance, previous)) std::abort();
  SaverInstance = p.instance;
  return p;
}

inline bool SameCounts(const platform::LiveCounts& a, const platform::LiveCounts& b) {
  return a.windows == b.windows && a.dcs == b.dcs && a.bitmaps == b.bitmaps &&
         a.palettes == b.palettes && a.brushes == b.brushes && a.localBlocks == b.localBlocks &&
         a.globalBlocks == b.globalBlocks && a.files == b.files;
}

inline void PrintCounts(const char* label, const platform::LiveCounts& c) {
  std::fprintf(stderr,
               "%s: windows %d, dcs %d, bitmaps %d, palettes %d, brushes %d, local %d, "
               "global %d, files %d\n",
               label, c.windows, c.dcs, c.bitmaps, c.palettes, c.brushes, c.localBlocks,
               c.globalBlocks, c.files);
}

// Handle tables are reachable memory, so the leak checker never sees an object the
// code forgot: compare the platform's own counts instead.
inline void ExpectCountsBack(const platform::LiveCounts& start, const char* what) {
  const platform::LiveCounts now = platform::GetLiveCounts();
  if (SameCounts(start, now)) return;
  std::fprintf(stderr, "live objects left behind by %s\n", what);
  PrintCounts("before", start);
  PrintCounts("after ", now);
  std::abort();
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
