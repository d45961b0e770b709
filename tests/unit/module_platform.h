// An in-process headless platform for the module's unit tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "bmp_fixture.h"
#include "platform/diag.h"
#include "platform/host.h"
#include "platform/kernel/fault.h"
#include "resources/module_resources.h"

class HeadlessTest : public ::testing::Test {
 protected:
  // Starts the platform with a profile folder of its own, and makes that folder the
  // current one so that relative picture folders resolve inside it.
  // script: headless input for the modal loops the test runs (empty: none).
  void StartPlatform(bool paletteDisplay = false, int width = 640, int height = 480,
                     const std::string& script = "") {
    folder_ = fixture::TempFolder("module");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    platform::HostOptions options;
    options.driver = "headless";
    options.screenWidth = width;
    options.screenHeight = height;
    options.paletteDisplay = paletteDisplay;
    options.profileDir = folder_.string();
    options.startIn = folder_.string();  // not an installed sample set
    options.imeOn = true;
    if (!script.empty()) {
      std::ofstream(folder_ / "script.txt") << script;
      options.driverOptions.push_back({"--script", (folder_ / "script.txt").string()});
    }
    ASSERT_TRUE(platform::Startup(options, DozarResources(), instance_, previous_));
    started_ = true;
  }

  void TearDown() override {
    platform::fault::DisarmAll();
    if (started_) platform::Shutdown(0);
    started_ = false;
    if (!oldCwd_.empty()) (void)!chdir(oldCwd_.c_str());
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::string oldCwd_;
  HINSTANCE instance_ = 0;
  HINSTANCE previous_ = 0;
  bool started_ = false;
};

namespace platform {

inline bool operator==(const LiveCounts& a, const LiveCounts& b) {
  return a.windows == b.windows && a.dcs == b.dcs && a.bitmaps == b.bitmaps &&
         a.palettes == b.palettes && a.brushes == b.brushes && a.localBlocks == b.localBlocks &&
         a.globalBlocks == b.globalBlocks && a.files == b.files;
}

inline std::ostream& operator<<(std::ostream& os, const LiveCounts& c) {
  return os << "{windows " << c.windows << ", dcs " << c.dcs << ", bitmaps " << c.bitmaps
            << ", palettes " << c.palettes << ", brushes " << c.brushes << ", local "
            << c.localBlocks << ", global " << c.globalBlocks << ", files " << c.files << "}";
}

}  // namespace platform
