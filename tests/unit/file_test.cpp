// Files on DOS-style paths: separators, drive prefix, letter case, and the reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ / "DOZAR/Sub");
    WriteBytes(dir_ / "DOZAR/k00.BMP", "k00");
    WriteBytes(dir_ / "DOZAR/Sub/Pic.bmp", "pic");
    WriteBytes(dir_ / "DOZAR/\xE8\xA1\xA8.bmp", "hyou");  // "表.bmp" on the host
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    platform::kernel::ResetKernel();
  }
  // The file's first bytes, or "<error>".
  static std::string Contents(const std::string& path) {
    const HFILE f = _lopen(path.c_str(), OF_READ);
    if (f == HFILE_ERROR) return "<error>";
    char buffer[64] = {};
    const UINT n = _lread(f, buffer, sizeof buffer - 1);
    EXPECT_EQ(_lclose(f), 0);
    return n == static_cast<UINT>(HFILE_ERROR) ? "<read error>" : std::string(buffer, n);
  }
  std::string AbsoluteDos(const std::string& rest) const {
    std::string p = "C:" + dir_.path() + "\\" + rest;
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }

  TempFolder dir_;
  std::filesystem::path old_;
};

TEST_F(FileTest, DosPathsMapToHostFiles) {
  const struct {
    std::string path;
    const char* contents;
  } cases[] = {
      {"DOZAR\\K00.bmp", "k00"},
      {"DOZAR/K00.bmp", "k00"},
      {"dozar\\sub\\PIC.BMP", "pic"},
      {"DOZAR\\\\Sub//Pic.bmp", "pic"},  // doubled separators
      {".\\DOZAR\\k00.BMP", "k00"},
      {"DOZAR\\\x95\x5C.bmp", "hyou"},    // 0x5C inside "表" is no separator
      {AbsoluteDos("DOZAR\\K00.bmp"), "k00"},
      {"\\" + dir_.path().substr(1) + "/dozar/k00.bmp", "k00"},  // leading separator: root
      {"DOZAR/k00.BMP", "k00"},             // as on the disk
      {"DOZAR\\sub\\Pic.bmp", "pic"},        // letter case off below a folder that is there
      {"DOZAR\\K01.bmp", "<error>"},
      {"NONE\\Sub\\Pic.bmp", "<error>"},    // a folder missing on the way
      {"DOZAR\\", "<error>"},  // a folder is not a file
      {"DOZAR", "<error>"},
      {"", "<error>"},
      {"C:", "<error>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Contents(c.path), c.contents) << c.path;
  EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
  EXPECT_EQ(platform::kernel::LiveFiles(), 0);
}

// A FIFO or a device in place of a picture fails at once instead of hanging the open.
TEST_F(FileTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkfifo((dir_ / "DOZAR/K05.bmp").c_str(), 0600), 0);
  EXPECT_EQ(Contents("DOZAR\\K05.bmp"), "<error>");
  EXPECT_EQ(_lopen("DOZAR\\K05.bmp", OF_READWRITE), HFILE_ERROR);
  EXPECT_EQ(Contents("C:\\dev\\null"), "<error>");
  symlink((dir_ / "DOZAR/k00.BMP").c_str(), (dir_ / "DOZAR/K06.bmp").c_str());
  EXPECT_EQ(Contents("DOZAR\\K06.bmp"), "k00");  // a picture may be a link
  EXPECT_EQ(platform::kernel::LiveFiles(), 0);
}

// The slideshow asks for every picture of a missing folder, once a step. The miss is
// remembered while the folder above stays as it was (once that has not changed for a
// second); the pictures are found as soon as the folder is there, in any letter case.
TEST_F(FileTest, AMissingFolderIsFoundOnceItIsThere) {
  const std::string parent = dir_ / "Saver";
  ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(Contents("Saver\\Other\\K00.bmp"), "<error>");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Contents("Saver\\Pics\\K00.bmp"), "<error>");
  EXPECT_EQ(Contents("Saver\\Pics\\K01.bmp"), "<error>");
  OFSTRUCT of;
  errno = 0;
  EXPECT_EQ(OpenFile("Saver\\Pics\\K02.bmp", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, static_cast<UINT>(ENOENT));  // a miss known without an open
  std::filesystem::create_directories(parent + "/pICS");
  WriteBytes(parent + "/pICS/k00.bmp", "k00");
  EXPECT_EQ(Contents("Saver\\Pics\\K00.bmp"), "k00");
  EXPECT_EQ(Contents("Saver\\Pics\\K01.bmp"), "<error>");
  WriteBytes(parent + "/pICS/K01.bmp", "k01");
  EXPECT_EQ(Contents("Saver\\Pics\\K01.bmp"), "k01");
}

TEST_F(FileTest, ReadsCountBytesAndStopAtTheEnd) {
  WriteBytes(dir_ / "data.bin", std::string(100000, 'd'));
  const HFILE f = _lopen("DATA.BIN", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(platform::kernel::LiveFiles(), 1);
  std::string buffer(70000, 0);
  EXPECT_EQ(_lread(f, buffer.data(), 14), 14);
  EXPECT_EQ(_lread(f, buffer.data(), 0), 0);
  // 0xFFFF is the error value, so a full read of that many bytes hands over one less.
  EXPECT_EQ(_lread(f, buffer.data(), 0xFFFF), 0xFFFE);
  EXPECT_EQ(_hread(f, buffer.data(), 70000), 100000 - 14 - 0xFFFE);
  EXPECT_EQ(_lread(f, buffer.data(), 10), 0);  // at the end
  EXPECT_EQ(_hread(f, buffer.data(), 10), 0);
  EXPECT_EQ(_hread(f, buffer.data(), -1), -1);
  EXPECT_EQ(_lread(f, nullptr, 10), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(platform::kernel::LiveFiles(), 0);
  // A closed handle fails every call and closes nothing else.
  EXPECT_EQ(_lread(f, buffer.data(), 10), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_hread(f, buffer.data(), 10), -1);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  for (HFILE h : {HFILE{-1}, HFILE{0}, HFILE{2}, HFILE{4}, HFILE{300}, HFILE{32767}})
    EXPECT_EQ(_lclose(h), HFILE_ERROR) << h;
}

TEST_F(FileTest, WriteModesOpenWithoutCreating) {
  EXPECT_EQ(_lopen("DOZAR\\new.bin", OF_WRITE), HFILE_ERROR);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "DOZAR/new.bin"));
  const HFILE w = _lopen("dozar\\K00.BMP", OF_READWRITE);
  ASSERT_NE(w, HFILE_ERROR);
  char c;
  EXPECT_EQ(_lread(w, &c, 1), 1);
  EXPECT_EQ(c, 'k');
  _lclose(w);
}

TEST_F(FileTest, InjectedFailuresAndReset) {
  platform::fault::Arm("_lopen", 1);
  EXPECT_EQ(_lopen("DOZAR\\K00.bmp", OF_READ), HFILE_ERROR);
  const HFILE f = _lopen("DOZAR\\K00.bmp", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  platform::fault::Arm("_lread", 1);
  char buffer[8];
  EXPECT_EQ(_lread(f, buffer, 3), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lread(f, buffer, 3), 3);
  _lopen("DOZAR\\K00.bmp", OF_READ);  // left open on purpose
  EXPECT_EQ(platform::kernel::LiveFiles(), 2);
  platform::kernel::ResetKernel();
  EXPECT_EQ(platform::kernel::LiveFiles(), 0);
}

TEST_F(FileTest, TooManyOpenFilesFailsCleanly) {
  std::vector<HFILE> open;
  for (int i = 0; i < 400; ++i) {
    const HFILE f = _lopen("DOZAR\\K00.bmp", OF_READ);
    if (f == HFILE_ERROR) break;
    open.push_back(f);
  }
  EXPECT_GT(open.size(), 20u);
  EXPECT_LT(open.size(), 400u);
  for (HFILE f : open) EXPECT_EQ(_lclose(f), 0);
  EXPECT_NE(_lopen("DOZAR\\K00.bmp", OF_READ), HFILE_ERROR);
}

}  // namespace
