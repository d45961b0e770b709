// The sample picture set: 44 loadable bitmaps of the list's names, the same every run.
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

int RunTool(const std::string& args) { return std::system(("'" + Tool().string() + "' " + args).c_str()); }
int RunTool(const fs::path& dir) { return RunTool("'" + dir.string() + "'"); }

// The picture as the saver shows it, averaged down to 32 x 24 cells (RGB), and the share of
// its most common colour.
struct Look {
  std::vector<double> cells;
  double topShare = 0;
};

Look LookAt(const std::vector<std::uint8_t>& b) {
  const auto w = static_cast<int>(U32(b, 18)), h = static_cast<int>(U32(b, 22));
  const int bpp = U16(b, 28);
  const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
  const std::uint8_t* table = b.data() + 54;
  const std::uint8_t* rows = b.data() + U32(b, 10);
  Look look;
  look.cells.assign(32 * 24 * 3, 0);
  std::vector<int> counts(256, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* row = rows + static_cast<std::size_t>(h - 1 - y) * stride;
      const int i = bpp == 8 ? row[x] : (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
      counts[static_cast<std::size_t>(i)]++;
      double* cell = &look.cells[static_cast<std::size_t>((y * 24 / h) * 32 + x * 32 / w) * 3];
      for (int c = 0; c < 3; ++c) cell[c] += table[i * 4 + 2 - c];
    }
  const double perCell = double(w) * h / (32 * 24);
  for (double& v : look.cells) v /= perCell;
  look.topShare = *std::max_element(counts.begin(), counts.end()) / (double(w) * h);
  return look;
}

double Difference(const Look& a, const Look& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i) sum += std::abs(a.cells[i] - b.cells[i]);
  return sum / static_cast<double>(a.cells.size());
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
  // The second run also writes the contact sheet.
  ASSERT_EQ(RunTool("--sheet '" + (base_ / "sheet.png").string() + "' '" + (base_ / "b").string() + "'"), 0);
  const auto sheet = ReadAll(base_ / "sheet.png");
  ASSERT_GT(sheet.size(), 1000u);
  EXPECT_EQ(std::string(sheet.begin() + 1, sheet.begin() + 4), "PNG");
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
    // The table holds only the colours used: at most 236 of them in a 256-colour picture,
    // so that each keeps its own slot beside a palette display's 20 static colours.
    const std::uint32_t used = U32(b, 46);
    if (bpp == 8) {
      EXPECT_GE(used, 16u);
      EXPECT_LE(used, 236u);
    } else {
      EXPECT_TRUE(used == 0 || used == 16) << used;
    }
    EXPECT_EQ(U32(b, 10), 54u + 4u * (used == 0 ? 16u : used));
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
  // A scene each: none mostly one flat colour, no two alike.
  std::vector<Look> looks;
  for (const char* name : kNames) {
    looks.push_back(LookAt(ReadAll(dir / name)));
    EXPECT_LE(looks.back().topShare, 1.0 / 3) << name;
  }
  for (std::size_t i = 0; i < looks.size(); ++i)
    for (std::size_t j = i + 1; j < looks.size(); ++j)
      EXPECT_GT(Difference(looks[i], looks[j]), 12.0) << kNames[i] << " and " << kNames[j] << " look alike";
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
