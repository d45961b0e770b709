// The sample picture set: 44 loadable bitmaps of the list's names, the same every run.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {
    "K00.bmp",  "K01.bmp",  "K02.bmp",  "K03.bmp",  "K04.bmp",     "K05.bmp",     "K06.bmp",
    "K07.bmp",  "K08.bmp",  "K09.bmp",  "K10.bmp",  "K11.bmp",     "K12.bmp",     "K13.bmp",
    "K14.bmp",  "K15.bmp",  "qxtitle.bmp", "QX04.bmp", "QX05.bmp", "QX06.bmp",    "QX07.bmp",
    "QX08.bmp", "QX09.bmp", "QX18.bmp", "QX19.bmp", "QX22.bmp",    "QX26.bmp",    "QX27.bmp",
    "QX29.bmp", "QX30.bmp", "QX31.bmp", "QX34.bmp", "QX38.bmp",    "QX39.bmp",    "QX40.bmp",
    "QX42.bmp", "QX46.bmp", "QX48.bmp", "QX49.bmp", "QX51.bmp",    "QX55.bmp",    "qx_org1.bmp",
    "qx_org2.bmp", "tztitle.bmp"};

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

fs::path Tool() { return fs::read_symlink("/proc/self/exe").parent_path() / "make-pictures"; }

int RunTool(const fs::path& dir) {
  const std::string cmd = "'" + Tool().string() + "' '" + dir.string() + "'";
  return std::system(cmd.c_str());
}

// The tool is built beside the test programs. It runs twice, into a and b; one test
// holds every check so that the tool runs only twice under ctest as well.
class PicturesTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    base_ = fs::temp_directory_path() / ("gdi_pictures_" + std::to_string(::getpid()));
    ASSERT_TRUE(fs::exists(Tool())) << Tool() << " is not built";
  }
  void TearDown() override {
    fs::remove_all(base_);
    GdiTest::TearDown();
  }
  fs::path base_;
};

TEST_F(PicturesTest, FortyFourLoadableBitmapsTheSameEveryRun) {
  const fs::path dir = base_ / "a";
  ASSERT_EQ(RunTool(dir), 0);
  ASSERT_EQ(RunTool(base_ / "b"), 0);
  std::set<std::string> written;
  for (const auto& e : fs::directory_iterator(dir)) written.insert(e.path().filename().string());
  EXPECT_EQ(written, std::set<std::string>(std::begin(kNames), std::end(kNames)));

  int sixteen = 0, twoFiftySix = 0, larger = 0, odd = 0;
  MemSurface probe(1, 1);
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const auto b = ReadAll(dir / name);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 14), 40u);
    const auto w = static_cast<std::int32_t>(U32(b, 18)), h = static_cast<std::int32_t>(U32(b, 22));
    const int bpp = U16(b, 28);
    ASSERT_TRUE(bpp == 4 || bpp == 8);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);  // bottom-up
    EXPECT_EQ(U32(b, 30), 0u);  // uncompressed
    EXPECT_EQ(U32(b, 10), bpp == 4 ? 118u : 1078u);
    const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    EXPECT_EQ(b.size(), U32(b, 10) + stride * static_cast<std::size_t>(h));
    (bpp == 4 ? sixteen : twoFiftySix)++;
    larger += w > 640 && h > 480;
    odd += (w % 4 != 0) && (h % 2 != 0);

    // It converts, and it is a picture rather than one flat colour.
    HBITMAP bmp = CreateCompatibleBitmap(probe.dc, w, h);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(SetDIBits(dc, bmp, 0, static_cast<UINT>(h), b.data() + U32(b, 10),
                        reinterpret_cast<const BITMAPINFO*>(b.data() + 14), DIB_RGB_COLORS),
              h);
    std::set<COLORREF> colours;
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 7) colours.insert(GetPixel(dc, x, y));
    EXPECT_GE(colours.size(), 3u);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  EXPECT_GT(sixteen, 5);
  EXPECT_GT(twoFiftySix, 5);
  EXPECT_GE(larger, 1);
  EXPECT_GE(odd, 1);

  for (const char* name : kNames) EXPECT_TRUE(ReadAll(base_ / "a" / name) == ReadAll(base_ / "b" / name)) << name;
  // Writing into something that is not a folder fails with a message.
  std::ofstream(base_ / "file") << "x";
  EXPECT_NE(RunTool(base_ / "file"), 0);
}

}  // namespace
