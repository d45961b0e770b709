// The picture loader: what it reads, what it refuses, and that it leaves nothing behind.
#include <cstring>
#include <string>
#include <vector>

#include "module_platform.h"
#include "shell/globals.h"
#include "slideshow/loader.h"
#include "slideshow/sequencer.h"
#include "slideshow/settings.h"

namespace {

// Writes small bitmap files, loads them through LoadPicture and compares what the loader leaves in
// PictureState with the bytes of the file. Start brings up the platform, clears the shared state
// and records the live object counts. Load writes a file and LoadOn loads a slot of PictureList,
// after which Header, Bits, Saved and Palette copy the results out for comparison. TearDown frees
// the picture and expects the counts back at the baseline, so each test here is also a leak check.
class LoaderTest : public HeadlessTest {
 protected:
  void SetUp() override { Start(false); }

  void Start(bool paletteDisplay) {
    StartPlatform(paletteDisplay);
    PictureState = {};  // handles of an earlier platform run mean nothing now
    SlideshowState = {};
    SlideshowState.paletteDevice = paletteDisplay ? 1 : 0;
    std::filesystem::create_directories(folder_ / "pics");
    // The folder keeps its closing backslash because folder and file name are joined without
    // adding one.
    lstrcpy(SaverSettings.pictureFolder, "pics\\");
    std::memset(PictureList, 0, sizeof PictureList);
    lstrcpy(PictureList[0], "K00.bmp");
    // Taken last, so that anything the platform itself holds after starting is part of the
    // baseline and not counted as a leak.
    baseline_ = platform::GetLiveCounts();
  }

  void TearDown() override {
    // The picture must go before the counts are compared, since a loaded one legitimately holds
    // blocks and a palette.
    FreePicture();
    if (started_) {
      EXPECT_EQ(platform::GetLiveCounts(), baseline_);
    }
    HeadlessTest::TearDown();
  }

  // One load on a drawing context of its own, as a sequencer step has.
  WORD LoadOn(WORD index, BOOL startBlack) {
    // A fresh context for each load means no palette selection carries over from the load before.
    HDC dc = CreateCompatibleDC(0);
    WORD result = LoadPicture(dc, index, startBlack);
    // SelectPalette returns the palette that was selected until now, so this tells whether
    // LoadPicture left its own in the context. It also takes that palette out again before the
    // context is deleted.
    lastSelected_ = SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(dc);
    return result;
  }

  WORD Load(const fixture::Bmp& b, BOOL startBlack = 0) {
    // The file always has the same name, so a second Load in one test overwrites the first and
    // loads on top of the state it left.
    fixture::Write(folder_ / "pics" / "K00.bmp", b);
    return LoadOn(0, startBlack);
  }

  std::vector<BYTE> Header() {
    std::vector<BYTE> out(PICTURE_HEADER_BYTES);
    auto* p = static_cast<const BYTE*>(LocalLock(PictureState.header));
    // A block that is missing or cannot be locked gives an empty vector, which the size checks in
    // the tests then report.
    if (!p) return {};
    std::memcpy(out.data(), p, out.size());
    LocalUnlock(PictureState.header);
    return out;
  }

  std::vector<BYTE> Bits() {
    // The length comes from the block itself and not from the picture's size, so a wrongly sized
    // block shows up in the comparison.
    DWORD size = GlobalSize(PictureState.bits);
    auto* p = static_cast<const BYTE*>(GlobalLock(PictureState.bits));
    if (!p) return {};
    std::vector<BYTE> out(p, p + size);
    GlobalUnlock(PictureState.bits);
    return out;
  }

  std::vector<BYTE> Saved() {
    auto* p = static_cast<const BYTE*>(LocalLock(PictureState.savedColours));
    if (!p) return {};
    // Four bytes for each colour, in the order red, green, blue, zero.
    std::vector<BYTE> out(p, p + PictureState.colourCount * 4);
    LocalUnlock(PictureState.savedColours);
    return out;
  }

  std::vector<PALETTEENTRY> Palette() {
    std::vector<PALETTEENTRY> out(256);
    UINT n = GetPaletteEntries(PictureState.palette, 0, 256, out.data());
    // GetPaletteEntries returns how many entries it copied, and cutting the vector to that makes
    // its size the palette's real colour count.
    out.resize(n);
    return out;
  }

  platform::LiveCounts baseline_;
  HPALETTE lastSelected_ = 0;
};

// Colour-table entry i of the header block: blue, green, red, reserved.
const BYTE* Quad(const std::vector<BYTE>& header, int i) { return header.data() + 40 + 4 * i; }

TEST_F(LoaderTest, EightBitPictureKeepsHeaderTableAndRowsAsStored) {
  fixture::Bmp b;  // 16 x 16, 256 colours, bfOffBits 1078
  ASSERT_EQ(Load(b), 0);
  std::vector<BYTE> file = fixture::Bytes(b);
  std::vector<BYTE> header = Header();
  ASSERT_EQ(header.size(), PICTURE_HEADER_BYTES);
  // The first 14 bytes are the bitmap file header, which is not kept. The block starts with the
  // info header and the colour table follows directly.
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin() + 14));
  EXPECT_EQ(Bits(), fixture::Rows(b));
  EXPECT_EQ(PictureState.colourCount, 256u);

  std::vector<PALETTEENTRY> palette = Palette();
  std::vector<BYTE> saved = Saved();
  ASSERT_EQ(palette.size(), 256u);
  ASSERT_EQ(saved.size(), 256u * 4);
  // The file stores blue first while the palette and the saved copy have red first, so a missing
  // swap fails here.
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(palette[i].peRed, fixture::Red(i));
    EXPECT_EQ(palette[i].peGreen, fixture::Green(i));
    EXPECT_EQ(palette[i].peBlue, fixture::Blue(i));
    // PC_RESERVED is what lets AnimatePalette change an entry later; entries without it are left
    // alone by that call.
    EXPECT_EQ(palette[i].peFlags, PC_RESERVED);
    EXPECT_EQ(saved[4 * i + 0], fixture::Red(i));
    EXPECT_EQ(saved[4 * i + 1], fixture::Green(i));
    EXPECT_EQ(saved[4 * i + 2], fixture::Blue(i));
    EXPECT_EQ(saved[4 * i + 3], 0);
  }
}

TEST_F(LoaderTest, StartBlackBlackensTableAndPaletteButSavesTrueColours) {
  fixture::Bmp b;
  ASSERT_EQ(Load(b, 1), 0);
  std::vector<BYTE> header = Header();
  std::vector<PALETTEENTRY> palette = Palette();
  std::vector<BYTE> saved = Saved();
  ASSERT_EQ(palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    // The three colour bytes are joined with OR, so one comparison proves that all of them are
    // zero.
    EXPECT_EQ(Quad(header, i)[0] | Quad(header, i)[1] | Quad(header, i)[2], 0);
    EXPECT_EQ(Quad(header, i)[3], 0x5A);  // the reserved byte is left alone
    EXPECT_EQ(palette[i].peRed | palette[i].peGreen | palette[i].peBlue, 0);
    EXPECT_EQ(palette[i].peFlags, PC_RESERVED);
    // With the table and the palette black, the saved copy is where the true colours can still be
    // found.
    EXPECT_EQ(saved[4 * i + 0], fixture::Red(i));
    EXPECT_EQ(saved[4 * i + 2], fixture::Blue(i));
  }
}

TEST_F(LoaderTest, FourBitPictureUsesTheEightBitStride) {
  fixture::Bmp b;
  b.bitCount = 4;  // bfOffBits 118
  b.width = 100;
  b.height = 6;
  b.index = [](int x, int y) { return (x + y) & 0x0F; };
  ASSERT_EQ(Load(b), 0);
  EXPECT_EQ(PictureState.colourCount, 16u);
  // 100 pixels of 4 bits are 50 bytes, padded to 52 in the file. The block is sized as if each
  // pixel took a byte, 100 a row.
  std::vector<BYTE> rows = fixture::Rows(b);  // 52 bytes a row in the file
  ASSERT_EQ(rows.size(), 52u * 6);
  std::vector<BYTE> bits = Bits();
  ASSERT_EQ(bits.size(), 100u * 6);
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), bits.begin()));
  // The file's 52 * 6 = 312 bytes lie packed at the front, and the other 288 of the 600 must be
  // zero, not leftover memory.
  for (std::size_t i = rows.size(); i < bits.size(); ++i) ASSERT_EQ(bits[i], 0) << i;
}

TEST_F(LoaderTest, PixelBlockIsStrideTimesHeight) {
  const struct {
    int width;
    // The width rounded up to a multiple of 4: 5 gives 8, 100 stays 100 and 101 gives 104.
    DWORD stride;
  } cases[] = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {100, 100}, {101, 104}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    fixture::Bmp b;
    b.width = c.width;
    b.height = 3;
    ASSERT_EQ(Load(b), 0);
    EXPECT_EQ(GlobalSize(PictureState.bits), c.stride * 3);
  }
}

TEST_F(LoaderTest, ColourCountFollowsClrUsedElseTheBitDepth) {
  // biClrUsed 20 in front of a full table: only the 20 are palette and get blackened.
  fixture::Bmp b;
  b.clrUsed = 20;
  b.tableEntries = 256;
  // Loaded with a black start, so that the blackened entries mark how far the loader counts.
  ASSERT_EQ(Load(b, 1), 0);
  EXPECT_EQ(PictureState.colourCount, 20u);
  EXPECT_EQ(Palette().size(), 20u);
  EXPECT_EQ(Saved().size(), 80u);
  std::vector<BYTE> header = Header();
  EXPECT_EQ(Quad(header, 19)[2], 0);
  // Entry 19 is the last of the 20 colours; from entry 20 on the table keeps the file's values.
  EXPECT_EQ(Quad(header, 20)[2], fixture::Red(20));
  EXPECT_EQ(Quad(header, 255)[0], fixture::Blue(255));

  // A table of 100 entries with biClrUsed 0: 256 colours, the missing ones black.
  fixture::Bmp c;
  c.tableEntries = 100;
  ASSERT_EQ(Load(c), 0);
  // With no count in the header, 8 bits give 256 colours, even though the file's table stops at
  // 100.
  EXPECT_EQ(PictureState.colourCount, 256u);
  std::vector<PALETTEENTRY> palette = Palette();
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[99].peRed, fixture::Red(99));
  EXPECT_EQ(palette[100].peRed | palette[100].peGreen | palette[100].peBlue, 0);
  EXPECT_EQ(palette[255].peGreen, 0);
}

TEST_F(LoaderTest, ReadsOnWithoutSeekingAndIgnoresTheMark) {
  // bfOffBits 1080: the table is 1024 bytes and the rows start at 1078, two bytes early.
  fixture::Bmp b;
  // From 54 to 1080 are 1026 bytes: 256 whole entries and 2 bytes over. That still loads, while
  // 1082 leaves room for a 257th entry and is refused in the test of bad pictures.
  b.offBits = 1080;
  b.gap = {0xAB, 0xCD};
  // The file's first two bytes are no longer "BM", and the load must succeed all the same.
  b.type[0] = 'X';
  b.type[1] = 'Y';
  ASSERT_EQ(Load(b), 0);
  std::vector<BYTE> bits = Bits();
  std::vector<BYTE> rows = fixture::Rows(b);
  ASSERT_EQ(bits.size(), rows.size());
  EXPECT_EQ(bits[0], 0xAB);
  EXPECT_EQ(bits[1], 0xCD);
  // The rows sit two bytes late in the block, so the last two bytes of the file's rows no longer
  // fit and are left out of the comparison.
  EXPECT_TRUE(std::equal(rows.begin(), rows.end() - 2, bits.begin() + 2));
}

TEST_F(LoaderTest, ShortFilesLoadWithZerosForWhatIsMissing) {
  fixture::Bmp rowsCut;  // half the rows are missing
  // 1078 is the end of the full colour table, and 8 of the 16 rows follow it, 128 bytes in all.
  rowsCut.truncateAt = 1078 + 16 * 8;
  ASSERT_EQ(Load(rowsCut), 0);
  std::vector<BYTE> bits = Bits();
  std::vector<BYTE> rows = fixture::Rows(rowsCut);
  ASSERT_EQ(bits.size(), rows.size());
  EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 128, bits.begin()));
  for (std::size_t i = 128; i < bits.size(); ++i) ASSERT_EQ(bits[i], 0) << i;

  fixture::Bmp tableCut;  // the file ends after 100 colour entries
  // 54 bytes of headers and 100 entries of 4 bytes make 454. The cut falls inside the table, so no
  // pixel data exists at all.
  tableCut.truncateAt = 54 + 100 * 4;
  ASSERT_EQ(Load(tableCut), 0);
  std::vector<PALETTEENTRY> palette = Palette();
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[99].peRed, fixture::Red(99));
  EXPECT_EQ(palette[100].peRed | palette[100].peGreen | palette[100].peBlue, 0);
  for (BYTE v : Bits()) ASSERT_EQ(v, 0);
}

TEST_F(LoaderTest, RefusedPicturesLeaveNothingBehind) {
  struct Case {
    const char* name;
    // Each entry is a plain function that spoils one property of a fresh, valid picture, so a
    // refusal can be traced to that property.
    void (*change)(fixture::Bmp&);
  };
  // Each size limit has a case that stays inside the others: 4100 * 4100 is 16,810,000, just over
  // 16 MiB (16,777,216), with both sides below 8192.
  const Case cases[] = {
      {"1 bit", [](fixture::Bmp& b) { b.bitCount = 1; }},
      {"24 bits", [](fixture::Bmp& b) { b.bitCount = 24; b.tableEntries = 0; }},
      {"run-length encoded", [](fixture::Bmp& b) { b.compression = 1; }},
      {"bfOffBits below 54", [](fixture::Bmp& b) { b.offBits = 53; b.tableEntries = 0; }},
      {"table over 1024 bytes", [](fixture::Bmp& b) { b.offBits = 1082; b.gap = {0, 0, 0, 0}; }},
      {"biClrUsed 257", [](fixture::Bmp& b) { b.clrUsed = 257; b.tableEntries = 256; }},
      {"width 0", [](fixture::Bmp& b) { b.width = 0; }},
      {"negative width", [](fixture::Bmp& b) { b.width = -16; }},
      {"height 0", [](fixture::Bmp& b) { b.height = 0; }},
      {"top-down rows", [](fixture::Bmp& b) { b.height = -16; }},
      {"width over 8192", [](fixture::Bmp& b) { b.width = 8193; b.height = 1; }},
      {"height over 8192", [](fixture::Bmp& b) { b.width = 1; b.height = 8193; }},
      {"pixel block over 16 MiB", [](fixture::Bmp& b) { b.width = 4100; b.height = 4100; }},
      {"huge forged size", [](fixture::Bmp& b) { b.width = 0x7FFFFFFF; b.height = 0x7FFFFFFF; }},
      {"file of 28 bytes", [](fixture::Bmp& b) { b.truncateAt = 28; }},
      {"empty file", [](fixture::Bmp& b) { b.truncateAt = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Bmp b;
    c.change(b);
    EXPECT_EQ(Load(b), 1);
    EXPECT_EQ(PictureState.header, 0);
    EXPECT_EQ(PictureState.bits, 0);
    EXPECT_EQ(PictureState.palette, 0);
    // Nothing was loaded before these cases, so the counts must be back at the baseline after each
    // one and not only at the end.
    EXPECT_EQ(platform::GetLiveCounts(), baseline_);
  }
}

TEST_F(LoaderTest, PathsThatCannotBeOpenedFail) {
  EXPECT_EQ(LoadOn(0, 0), 1) << "missing file";
  // Start cleared the list, so slot 1 holds an empty name and the path is just "pics\".
  EXPECT_EQ(LoadOn(1, 0), 1) << "empty slot leaves the bare folder";
  std::filesystem::create_directories(folder_ / "pics" / "sub");
  lstrcpy(PictureList[2], "sub");
  EXPECT_EQ(LoadOn(2, 0), 1) << "a folder";
  EXPECT_EQ(PictureState.header, 0);
  EXPECT_EQ(platform::GetLiveCounts(), baseline_);
}

TEST_F(LoaderTest, FolderAndNameMustFitIn255Bytes) {
  // 247 letters + "\" + "K00.bmp" is 255 bytes: opened. One letter more is never built.
  for (int letters : {247, 248}) {
    SCOPED_TRACE(letters);
    std::string dir(letters, 'a');
    std::filesystem::create_directories(folder_ / dir);
    // The file exists for both lengths, so the failure at 248 letters can only come from the
    // length of the path: 248 + 1 + 7 = 256.
    fixture::Write(folder_ / dir / "K00.bmp", fixture::Bmp{});
    std::string prefix = dir + "\\";
    lstrcpy(SaverSettings.pictureFolder, prefix.c_str());
    EXPECT_EQ(LoadOn(0, 0), letters == 247 ? 0 : 1);
  }
}

TEST_F(LoaderTest, PlatformFailuresFailTheLoadAndCloseTheFile) {
  fixture::Write(folder_ / "pics" / "K00.bmp", fixture::Bmp{});
  for (const char* call : {"_lopen", "_lread", "LocalAlloc", "GlobalAlloc"}) {
    SCOPED_TRACE(call);
    // Guards the list above: a misspelt name would arm nothing and the load would not fail for the
    // intended reason.
    ASSERT_TRUE(platform::fault::IsKnownCall(call));
    platform::fault::Arm(call, 1);
    EXPECT_EQ(LoadOn(0, 0), 1);
    // Disarmed at once, so that an unused failure cannot hit a later call or the next round.
    platform::fault::DisarmAll();
    EXPECT_EQ(PictureState.header, 0);
    EXPECT_EQ(PictureState.bits, 0);
    EXPECT_EQ(platform::GetLiveCounts(), baseline_);
  }
}

TEST_F(LoaderTest, FailedLoadsAfterAGoodOneKeepItsPaletteAndFreeNothingTwice) {
  ASSERT_EQ(Load(fixture::Bmp{}), 0);
  const HPALETTE palette = PictureState.palette;
  const HLOCAL record = PictureState.logPalette;
  ASSERT_NE(palette, 0);
  // Counted with the good picture in place, because the failed loads below are measured against
  // this and not against the empty baseline.
  const platform::LiveCounts loaded = platform::GetLiveCounts();
  std::filesystem::remove(folder_ / "pics" / "K00.bmp");
  // The second attempt meets a state whose header and pixel blocks are already gone. The same
  // counts both times show that nothing is freed again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(LoadOn(0, 0), 1);
    EXPECT_EQ(PictureState.header, 0);
    EXPECT_EQ(PictureState.bits, 0);
    EXPECT_EQ(PictureState.palette, palette);
    EXPECT_EQ(PictureState.logPalette, record);
    platform::LiveCounts now = platform::GetLiveCounts();
    EXPECT_EQ(now.palettes, loaded.palettes);
    EXPECT_EQ(now.localBlocks, loaded.localBlocks - 1);  // the header block only
    EXPECT_EQ(now.globalBlocks, loaded.globalBlocks - 1);
  }
}

TEST_F(LoaderTest, PaletteThatCannotBeCreatedStillLoads) {
  ASSERT_EQ(Load(fixture::Bmp{}), 0);
  platform::fault::Arm("CreatePalette", 1);
  // The load still reports success, since the header and pixels are there; code that uses the
  // palette has to expect a zero handle.
  EXPECT_EQ(Load(fixture::Bmp{}), 0);
  EXPECT_EQ(PictureState.palette, 0);  // the old one is gone, no new one came
  EXPECT_NE(PictureState.logPalette, 0);
}

TEST_F(LoaderTest, BuildPaletteOutOfMemoryKeepsTheOldPaletteAndColours) {
  ASSERT_EQ(Load(fixture::Bmp{}), 0);
  const HPALETTE palette = PictureState.palette;
  std::vector<BYTE> header = Header();
  platform::fault::Arm("LocalAlloc", 1);  // the saved colours' block
  // Called directly on a copy of the header, so blackening would show in the copy while the loaded
  // block stays as it was.
  BuildPalette(header.data(), 1);
  platform::fault::DisarmAll();
  EXPECT_EQ(PictureState.palette, palette);
  // The palette handle outlives the failure, but the record and the saved colours do not. After
  // this, a palette that is not zero does not mean that saved colours exist.
  EXPECT_EQ(PictureState.logPalette, 0);
  EXPECT_EQ(PictureState.savedColours, 0);
  EXPECT_EQ(Quad(header, 7)[2], fixture::Red(7));  // nothing blackened
}

// The same on the true-colour and on the palette display.
class LoaderListTest : public LoaderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Replaces the base SetUp instead of adding to it, so the platform is started once, with the
  // display kind of this run.
  void SetUp() override { Start(GetParam()); }
};

TEST_P(LoaderListTest, TwoRoundsOfTheListLeaveNothingBehind) {
  SaverInstance = instance_;
  LoadPictureList();
  ASSERT_STREQ(PictureList[43], "tztitle.bmp");
  for (int k = 0; k < PICTURE_COUNT; ++k) {
    // Slots 5, 16, 27 and so on get no file, so failed loads fall between good ones and the next
    // load has to start from what they left.
    if (k % 11 == 5) continue;  // a few missing ones among them
    fixture::Bmp b;
    // Odd slots have 16 colours and even ones 256, so palette and saved colours change size from
    // one load to the next.
    b.bitCount = (k % 2) ? 4 : 8;
    b.width = 20 + k;
    b.height = 10 + k % 7;
    fixture::Write(folder_ / "pics" / PictureList[k], b);
  }
  for (int round = 0; round < 2; ++round) {
    for (WORD k = 0; k < PICTURE_COUNT; ++k) {
      SCOPED_TRACE(k);
      // Adding the round flips the black start, so each picture is loaded once in true colours and
      // once black.
      EXPECT_EQ(LoadOn(k, (k + round) % 2), k % 11 == 5 ? 1 : 0);
      if (PictureState.header) {
        // Realised in the step's own context only on a palette display.
        EXPECT_EQ(lastSelected_ == PictureState.palette, GetParam());
      }
    }
  }
  // TearDown calls FreePicture again, so freeing an already empty state must do no harm.
  FreePicture();
  EXPECT_EQ(PictureState.palette, 0);
  EXPECT_EQ(PictureState.colourCount, 0u);
  EXPECT_EQ(platform::GetLiveCounts(), baseline_);
}

// Both displays run the same body, and the names tell in the test output which of them failed.
INSTANTIATE_TEST_SUITE_P(Display, LoaderListTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palette" : "TrueColour"; });

}  // namespace
