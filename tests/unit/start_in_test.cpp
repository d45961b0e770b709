// The start-in folder: which folder relative paths start from, and that they do.
#include "platform/kernel/start_in.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/api.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

namespace {

class StartInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v != nullptr, v ? v : ""});
    }
    std::filesystem::create_directories(dir_ / "here");
    std::filesystem::create_directories(dir_ / "data/dozar");
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::current_path(dir_ / "here");
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    for (const auto& s : saved_) {
      if (s.had) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
    }
    platform::kernel::ResetKernel();
  }
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
  TempFolder dir_;
  std::filesystem::path old_;
};

TEST_F(StartInTest, ChoosesTheFirstFolderThatHoldsThePictures) {
  using platform::kernel::ResolveStartInFolder;
  const std::string here = dir_ / "here";
  // Nothing holds DOZAR: the current folder.
  EXPECT_EQ(ResolveStartInFolder(""), here);
  // The user's data folder, then the current folder, which wins; letter case aside.
  std::filesystem::create_directories(dir_ / "data/dozar/DOZAR");
  EXPECT_EQ(ResolveStartInFolder(""), dir_ / "data/dozar");
  std::filesystem::create_directories(dir_ / "here/dozar");
  EXPECT_EQ(ResolveStartInFolder(""), here);
  // A file of that name is no picture folder.
  std::filesystem::remove(dir_ / "here/dozar");
  WriteBytes(dir_ / "here/DOZAR", "x");
  EXPECT_EQ(ResolveStartInFolder(""), dir_ / "data/dozar");
  // Without XDG_DATA_HOME: ~/.local/share/dozar.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform::kernel::UserDataFolder(), dir_ / "home/.local/share/dozar");
  std::filesystem::create_directories(dir_ / "home/.local/share/dozar/DOZAR");
  EXPECT_EQ(ResolveStartInFolder(""), dir_ / "home/.local/share/dozar");
  // The option wins over everything; a relative one is taken against the current folder.
  EXPECT_EQ(ResolveStartInFolder("/opt/pics"), "/opt/pics");
  EXPECT_EQ(ResolveStartInFolder("pics"), here + "/pics");
}

TEST_F(StartInTest, RelativePathsStartThere) {
  std::filesystem::create_directories(dir_ / "elsewhere/DOZAR");
  WriteBytes(dir_ / "elsewhere/DOZAR/k00.bmp", "far");
  std::filesystem::create_directories(dir_ / "here/DOZAR");
  WriteBytes(dir_ / "here/DOZAR/k00.bmp", "near");
  platform::kernel::SetStartInFolder(dir_ / "elsewhere");
  char buffer[8] = {};
  HFILE f = _lopen("DOZAR\\K00.bmp", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lread(f, buffer, 7), 3u);
  EXPECT_STREQ(buffer, "far");
  _lclose(f);
  // An absolute path is not touched.
  const std::string absolute = "C:" + (dir_ / "here/DOZAR/k00.bmp");
  f = _lopen(absolute.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lread(f, buffer, 7), 4u);
  EXPECT_STREQ(buffer, "near");
  _lclose(f);
}

TEST_F(StartInTest, OpenFileNamesTheFullPath) {
  std::filesystem::create_directories(dir_ / "elsewhere/Dozar");
  WriteBytes(dir_ / "elsewhere/Dozar/k00.bmp", "far");
  platform::kernel::SetStartInFolder(dir_ / "elsewhere");
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("DOZAR\\", &of, OF_PARSE), 0);
  EXPECT_EQ(std::string(of.szPathName), dir_ / "elsewhere/Dozar/");
  EXPECT_EQ(OpenFile("dozar\\K00.BMP", &of, OF_PARSE), 0);
  EXPECT_EQ(std::string(of.szPathName), dir_ / "elsewhere/Dozar/k00.bmp");
  EXPECT_NE(OpenFile("DOZAR\\K00.bmp", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile("DOZAR\\K01.bmp", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(platform::kernel::LiveFiles(), 0);
  const HFILE f = OpenFile("DOZAR\\K00.bmp", &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lclose(f), 0);
  // A full path that does not fit the record is refused, not cut.
  EXPECT_EQ(OpenFile(std::string(200, 'a').c_str(), &of, OF_PARSE), HFILE_ERROR);
}

}  // namespace
