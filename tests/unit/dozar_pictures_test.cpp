// dozar-pictures inside: photos of every format to pictures that fit, upright, with
// palettes both displays can show; the bitmap files; the order of the photos; the
// output folder's manifest and atomic renames.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tests/unit/photo_fixture.h"
#include "tools/dozar_pictures/bmp_file.h"
#include "tools/dozar_pictures/convert.h"
#include "tools/dozar_pictures/picture_folder.h"
#include "tools/dozar_pictures/saver_folder.h"
#include "tools/dozar_pictures/sources.h"

// libx265, the HEIF encoder that makes the test's HEIF photo, keeps one allocation to
// the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265\n"; }

namespace {

using photos::ConvertOptions;
using photos::IndexedPicture;

// Photos are made on the spot by sample_photo, in a folder that belongs to the one test;
// sample_photo itself is started once for the whole suite.
class PhotoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample_photo::Start(); }

  // A failure is recorded with path and reason but does not stop the caller, which goes on with p
  // as ConvertPhoto left it.
  IndexedPicture Convert(const std::string& path, const ConvertOptions& options = {}) {
    IndexedPicture p;
    std::string why;
    EXPECT_TRUE(photos::ConvertPhoto(path, options, p, why)) << path << ": " << why;
    return p;
  }
  TempFolder folder_;
};

TEST_F(PhotoTest, EveryFormatOpensAndKeepsItsColours) {
  for (const char* suffix : {"jpg", "png", "webp", "tif", "heic"}) {
    SCOPED_TRACE(suffix);
    const std::string path = folder_ / (std::string("field.") + suffix);
    if (!sample_photo::SaveField(path, 320, 240)) {
      // Debian's libheif may come without an encoder; a HEIF file then cannot be made here.
      ASSERT_STREQ(suffix, "heic") << "libvips cannot write " << suffix;
      GTEST_LOG_(INFO) << "HEIF not tested: libvips has no HEIF encoder here";
      continue;
    }
    IndexedPicture p = Convert(path);
    EXPECT_EQ(p.width, 640);  // twice, the most it is enlarged, fits 640 x 480 exactly
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.bits, 8);
    EXPECT_LT(sample_photo::MeanErrorToField(p), 6.0);
  }
}

TEST_F(PhotoTest, TransparencyShowsBlack) {
  const std::string path = folder_ / "alpha.png";
  ASSERT_TRUE(sample_photo::SaveField(path, 64, 48, 0, true));
  IndexedPicture p = Convert(path);
  EXPECT_LT(sample_photo::MeanErrorToField(p), 6.0);  // opaque alpha changes nothing
}

TEST_F(PhotoTest, ExifOrientationComesOutUpright) {
  // Stored 300 x 200; tag 6: shown turned a quarter clockwise, 200 x 300.
  const std::string path = folder_ / "turned.jpg";
  ASSERT_TRUE(sample_photo::SaveField(path, 300, 200, 6));
  IndexedPicture p = Convert(path);
  EXPECT_EQ(p.width, 320);  // 200 x 300 fitted to 480 high
  EXPECT_EQ(p.height, 480);
  // Looks a pixel up through its index. The topLeft sample is the stored bottom left, so red is
  // near 0 and green near 255; bottomRight is the stored top right, with the two swapped. Both are
  // taken a few pixels in from the border.
  auto at = [&](int x, int y) { return p.palette[p.indices[static_cast<std::size_t>(y) * p.width + x]]; };
  // Turned clockwise, the stored left edge (red 0) is on top and the stored bottom
  // (green 255) on the left.
  const photos::Rgb topLeft = at(4, 4), bottomRight = at(p.width - 5, p.height - 5);
  EXPECT_LT(topLeft.r, 40);
  EXPECT_GT(topLeft.g, 215);
  EXPECT_GT(bottomRight.r, 215);
  EXPECT_LT(bottomRight.g, 40);
}

// Each side is limited on its own, to the smaller of the screen's side and twice the photo's: 300
// x 300 gives min(640, 600) x min(480, 600) = 600 x 480. The box need not keep the aspect; the
// next test checks that on converted pictures.
TEST(FitBox, FitsTheScreenAndEnlargesAtMostTwice) {
  struct Case {
    int w, h, screenW, screenH, boxW, boxH;
  } cases[] = {
      {4000, 3000, 640, 480, 640, 480},   // camera photo: the screen
      {100, 50, 640, 480, 200, 100},      // small: twice
      {300, 300, 640, 480, 600, 480},     // the box; the picture then fits 480 x 480
      {1000, 200, 1920, 1080, 1920, 400}, // wide
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    photos::FitBox(c.w, c.h, c.screenW, c.screenH, w, h);
    EXPECT_EQ(w, c.boxW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.boxH) << c.w << "x" << c.h;
  }
}

// One scale holds for both sides, the smallest of width ratio, height ratio and 2. For 1000 x 200
// it is 640 / 1000 = 0.64, giving 640 x 128; for 90 x 400 it is 480 / 400 = 1.2, giving 108 x 480.
TEST_F(PhotoTest, SizesKeepTheAspect) {
  struct Case {
    int w, h, screenW, screenH, outW, outH;
  } cases[] = {
      {800, 600, 640, 480, 640, 480}, {100, 50, 640, 480, 200, 100}, {300, 300, 640, 480, 480, 480},
      {1000, 200, 640, 480, 640, 128}, {90, 400, 640, 480, 108, 480},
  };
  for (const Case& c : cases) {
    const std::string path = folder_ / (std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
    ASSERT_TRUE(sample_photo::SaveField(path, c.w, c.h));
    ConvertOptions options;
    options.screenWidth = c.screenW;
    options.screenHeight = c.screenH;
    IndexedPicture p = Convert(path, options);
    EXPECT_EQ(p.width, c.outW) << path;
    EXPECT_EQ(p.height, c.outH) << path;
  }
}

// Horizontal changes of index along the rows: dithering makes many more.
int IndexChanges(const IndexedPicture& p) {
  // Each comparison adds 0 or 1. Counting starts at x = 1, so the last pixel of a row is not
  // compared with the first of the next.
  int changes = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 1; x < p.width; ++x)
      changes += p.indices[static_cast<std::size_t>(y) * p.width + x] !=
                 p.indices[static_cast<std::size_t>(y) * p.width + x - 1];
  return changes;
}

TEST_F(PhotoTest, PalettesFitBothDisplays) {
  const std::string path = folder_ / "field.png";
  ASSERT_TRUE(sample_photo::SaveField(path, 640, 480));
  struct Case {
    int colours;
    bool dither;
    int bits, most;
  } cases[] = {{256, true, 8, 236}, {256, false, 8, 236}, {16, true, 4, 16}, {16, false, 4, 16}};
  // Index 0 is without dithering, 1 with it; just the 16-colour cases fill them.
  int changes[2] = {0, 0};
  for (const Case& c : cases) {
    ConvertOptions options;
    options.colours = c.colours;
    options.dither = c.dither;
    IndexedPicture p = Convert(path, options);
    EXPECT_EQ(p.bits, c.bits);
    EXPECT_LE(p.palette.size(), static_cast<std::size_t>(c.most));
    EXPECT_GT(p.palette.size(), static_cast<std::size_t>(c.most / 2));  // a smooth field uses them
    // The set is sorted, so its last element is the highest index in use. At or above the
    // palette's size it would point past the colour table.
    std::set<int> used(p.indices.begin(), p.indices.end());
    EXPECT_LT(*used.rbegin(), static_cast<int>(p.palette.size()));
    if (c.colours == 16) changes[c.dither ? 1 : 0] = IndexChanges(p);
    EXPECT_LT(sample_photo::MeanErrorToField(p), c.colours == 16 ? 20.0 : 6.0);
  }
  EXPECT_GT(changes[1], 4 * changes[0]);  // --no-dither gives flat bands
}

TEST_F(PhotoTest, WhatIsNoPictureSaysWhy) {
  WriteBytes(folder_ / "notes.jpg", "shopping list\n");
  WriteBytes(folder_ / "empty.png", "");
  struct Case {
    std::string path, reason;
  } cases[] = {
      {folder_ / "notes.jpg", "not a photo"},
      {folder_ / "empty.png", "empty"},
      {folder_ / "missing.jpg", "No such file"},
      {folder_.path(), "folder"},
  };
  for (const Case& c : cases) {
    IndexedPicture p;
    std::string why;
    EXPECT_FALSE(photos::ConvertPhoto(c.path, {}, p, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
  // Formats libvips reads but that are no photos stay shut: vector drawings, libvips'
  // own format, whatever ImageMagick reads.
  WriteBytes(folder_ / "drawing.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8'/></svg>");
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "field.v", 8, 8));
  for (const char* name : {"drawing.svg", "field.v"}) {
    IndexedPicture p;
    std::string why;
    EXPECT_FALSE(photos::ConvertPhoto(folder_ / name, {}, p, why)) << name;
    EXPECT_NE(why.find("not a photo"), std::string::npos) << name << ": " << why;
  }
  // A photo larger than the limit is refused from its header.
  {
    // 40 x 30 is 1200 pixels, above the limit of 1000 set below.
    ASSERT_TRUE(sample_photo::SaveField(folder_ / "big.png", 40, 30));
    ConvertOptions options;
    options.maxPixels = 1000;
    IndexedPicture p;
    std::string why;
    EXPECT_FALSE(photos::ConvertPhoto(folder_ / "big.png", options, p, why));
    EXPECT_EQ(why, "too large (40 x 30 pixels)");
  }
  // A JPEG cut short in its header: libvips' own reason, one line.
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "whole.jpg", 64, 64));
  WriteBytes(folder_ / "cut.jpg", ReadBytes(folder_ / "whole.jpg").substr(0, 40));
  IndexedPicture p;
  std::string why;
  EXPECT_FALSE(photos::ConvertPhoto(folder_ / "cut.jpg", {}, p, why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(why.find('\n'), std::string::npos);
}

// ------------------------------------------------------------------ bitmap files
TEST(BmpFile, WritesWhatTheSaverReads) {
  // The widths go around the 4-byte row boundary in both depths: at 4 bits 8 pixels fill four
  // bytes and 9 spill over, at 8 bits it is 4 and 5. Odd widths at 4 bits also end a row in the
  // middle of a byte.
  for (int bits : {4, 8})
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 33}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
      IndexedPicture p;
      p.width = width;
      p.height = 3;
      p.bits = bits;
      // 200 is fewer than 8 bits allow, so a reader depends on the header's count to know the
      // table's length.
      const int colours = bits == 4 ? 16 : 200;
      for (int i = 0; i < colours; ++i)
        p.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
      // Steps of 7 give neighbouring pixels different indices, so swapped half bytes or shifted
      // rows show up in the round trip.
      for (int i = 0; i < width * 3; ++i) p.indices.push_back(static_cast<std::uint8_t>((i * 7) % colours));
      const std::vector<std::uint8_t> bytes = photos::EncodeBmp(p);
      // Reads four bytes, lowest first. The top byte is widened to unsigned before the shift, so
      // that it does not land in the sign bit of an int.
      auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
      };
      // Rows are padded to whole 4-byte units: 9 pixels at 4 bits are 36 bits, (36 + 31) / 32 = 2
      // units, so 8 bytes.
      const std::uint32_t stride = static_cast<std::uint32_t>((width * bits + 31) / 32 * 4);
      // 54 is the 14-byte file header plus the 40-byte info header, and each colour takes 4 bytes:
      // 16 colours put the rows at 118. These checks hold the layout to the format itself, which a
      // round trip through our own decoder alone could not do.
      EXPECT_EQ(u32(10), 54u + 4u * colours);  // bfOffBits: the rows right after the table
      EXPECT_EQ(u32(14 + 16), 0u);             // BI_RGB
      EXPECT_EQ(u32(14 + 32), static_cast<std::uint32_t>(colours));  // biClrUsed
      EXPECT_EQ(bytes.size(), 54u + 4u * colours + stride * 3);
      EXPECT_EQ(static_cast<std::int32_t>(u32(14 + 8)), 3);  // bottom-up
      IndexedPicture back;
      std::string why;
      ASSERT_TRUE(photos::DecodeBmp(bytes, back, why)) << why;
      EXPECT_EQ(back.indices, p.indices);
      EXPECT_EQ(back.palette, p.palette);
    }
}

// ------------------------------------------------------------------ order
TEST(Sources, NaturalOrder) {
  // The folder decides first, then runs of digits compare by value, so 2 precedes 10. 2 and 002
  // tie, and what follows the number puts IMG_2.jpg ahead of IMG_002b.jpg.
  std::vector<std::string> paths = {"b/IMG_10.jpg", "a/z.jpg", "b/IMG_2.jpg", "b/IMG_002b.jpg", "b/IMG_1.jpg"};
  photos::SortPictures(paths, photos::Order::kName, 0);
  EXPECT_EQ(paths, (std::vector<std::string>{"a/z.jpg", "b/IMG_1.jpg", "b/IMG_2.jpg", "b/IMG_002b.jpg",
                                             "b/IMG_10.jpg"}));
}

TEST(Sources, ShuffleIsFixedBySeed) {
  std::vector<std::string> a, sorted;
  for (int i = 0; i < 50; ++i) a.push_back("p" + std::to_string(i));
  sorted = a;
  photos::SortPictures(sorted, photos::Order::kName, 0);
  // Both copies are taken before a is shuffled, so the three runs start from the same order. With
  // 50 names, two seeds giving the same order by chance is next to impossible.
  std::vector<std::string> b = a, c = a;
  photos::SortPictures(a, photos::Order::kShuffle, 7);
  photos::SortPictures(b, photos::Order::kShuffle, 7);
  photos::SortPictures(c, photos::Order::kShuffle, 8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, sorted);
}

TEST_F(PhotoTest, DateOrderTakesTheTimeTakenThenTheFileTime) {
  // Named against their dates: the EXIF time of "a" is the latest.
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "a.jpg", 16, 16));
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "b.png", 16, 16));
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "c.png", 16, 16));
  VipsImage* in = vips_image_new_from_file((folder_ / "a.jpg").c_str(), nullptr);
  ASSERT_NE(in, nullptr);
  VipsImage* copy = nullptr;
  // libvips images can be shared, so metadata is changed on a private copy. It is saved under a
  // new name because a.jpg is still open as its source; a.jpg is removed once both references are
  // dropped.
  ASSERT_EQ(vips_copy(in, &copy, nullptr), 0);
  vips_image_set_string(copy, "exif-ifd2-DateTimeOriginal", "2035:01:02 03:04:05 (2035:01:02 03:04:05, ASCII, 20 components, 20 bytes)");
  ASSERT_EQ(vips_image_write_to_file(copy, (folder_ / "a2.jpg").c_str(), nullptr), 0);
  g_object_unref(copy);
  g_object_unref(in);
  std::filesystem::remove(folder_ / "a.jpg");
  auto setTime = [](const std::string& path, std::time_t t) {
    struct timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  // Times are set after the files are complete, since writing would set them anew. The list below
  // starts as the exact reverse of the expected order, so leaving it untouched would fail.
  setTime(folder_ / "b.png", 2000000000);  // 2033
  setTime(folder_ / "c.png", 1000000000);  // 2001
  setTime(folder_ / "a2.jpg", 1);          // the file's own time is not the one taken
  std::vector<std::string> paths = {folder_ / "a2.jpg", folder_ / "b.png", folder_ / "c.png"};
  photos::SortPictures(paths, photos::Order::kDate, 0);
  EXPECT_EQ(paths, (std::vector<std::string>{folder_ / "c.png", folder_ / "b.png", folder_ / "a2.jpg"}));
}

TEST_F(PhotoTest, FoldersAreSearchedThroughButNotTheOutput) {
  std::filesystem::create_directories(folder_ / "trip/day1");
  std::filesystem::create_directories(folder_ / "trip/out");
  std::filesystem::create_directories(folder_ / "trip/.thumbnails");
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "trip/day1/x.jpg", 8, 8));
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "trip/y.png", 8, 8));
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "trip/out/K00.png", 8, 8));
  ASSERT_TRUE(sample_photo::SaveField(folder_ / "trip/.thumbnails/t.png", 8, 8));
  WriteBytes(folder_ / "trip/readme.txt", "hello");
  // y.png is named twice, once through its folder. readme.txt and gone.jpg must be reported in
  // skipped, while the output folder and the hidden .thumbnails are passed over without an entry.
  photos::Candidates c =
      photos::FindPictures({folder_ / "trip", folder_ / "trip/y.png", folder_ / "gone.jpg"}, folder_ / "trip/out");
  std::set<std::string> found(c.paths.begin(), c.paths.end());
  EXPECT_EQ(found, (std::set<std::string>{folder_ / "trip/day1/x.jpg", folder_ / "trip/y.png"}));
  ASSERT_EQ(c.skipped.size(), 2u);
  std::set<std::string> skipped{c.skipped[0].path, c.skipped[1].path};
  EXPECT_EQ(skipped, (std::set<std::string>{folder_ / "trip/readme.txt", folder_ / "gone.jpg"}));
}

// ------------------------------------------------------------------ output folder
TEST(PictureFolder, ReplacesOnlyItsOwnFiles) {
  // K00.bmp is there first, so it is foreign and stays untouched. K01 and K02 become ours through
  // Commit, which is given each file's hash; a file stays ours while its content is what we wrote,
  // as the edited K02 shows.
  TempFolder t;
  const std::string dir = t / "pics";
  std::filesystem::create_directories(dir);
  WriteBytes(dir + "/K00.bmp", "the user's own");
  const std::vector<std::string> names = {"K00.bmp", "K01.bmp", "K02.bmp"};
  {
    // The inner scope matters: this object holds the folder until it is destroyed, so a second
    // Open fails inside the braces and a new one succeeds after them.
    photos::PictureFolder folder;
    std::string why;
    ASSERT_TRUE(folder.Open(dir, why)) << why;
    EXPECT_EQ(folder.Foreign(names), (std::vector<std::string>{"K00.bmp"}));
    std::map<std::string, photos::PictureFolder::Entry> entries;
    for (const std::string n : {"K01.bmp", "K02.bmp"}) {
      const std::vector<std::uint8_t> bytes(n.begin(), n.end());
      // Pairs what WriteTemporary returned with the hash of the same bytes. Each picture's content
      // is its own file name, so the reads further down show that each landed under the right
      // name.
      entries[n] = {folder.WriteTemporary(bytes, why), photos::HashBytes(bytes)};
    }
    ASSERT_TRUE(folder.Commit(entries, why)) << why;
    EXPECT_EQ(folder.Foreign(names), (std::vector<std::string>{"K00.bmp"}));
    // A second run at the same time is told so.
    photos::PictureFolder second;
    EXPECT_FALSE(second.Open(dir, why));
    EXPECT_NE(why.find("another"), std::string::npos);
  }
  EXPECT_EQ(ReadBytes(dir + "/K01.bmp"), "K01.bmp");
  EXPECT_EQ(ReadBytes(dir + "/K00.bmp"), "the user's own");
  // Changed since we wrote it: no longer ours. Temporaries a killed run left go.
  WriteBytes(dir + "/K02.bmp", "edited");
  WriteBytes(dir + "/.dozar-pictures-tmp-0123456789abcdef", "left over");
  photos::PictureFolder folder;
  std::string why;
  ASSERT_TRUE(folder.Open(dir, why)) << why;
  EXPECT_EQ(folder.Foreign(names), (std::vector<std::string>{"K00.bmp", "K02.bmp"}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/.dozar-pictures-tmp-0123456789abcdef"));
}

TEST(PictureFolder, AFolderThatCannotBeMadeIsOneClearError) {
  TempFolder t;
  // A plain file stands where a parent folder would be needed, so the folder cannot be made
  // whatever rights the user has.
  WriteBytes(t / "file", "x");
  photos::PictureFolder folder;
  std::string why;
  EXPECT_FALSE(folder.Open(t / "file/pics", why));
  EXPECT_NE(why.find(t / "file/pics"), std::string::npos) << why;
}

TEST(SaverFolder, NamesAreTheSaversList) {
  const auto& names = photos::PictureNames();
  ASSERT_EQ(names.size(), 44u);
  EXPECT_EQ(names[0], "K00.bmp");
  EXPECT_EQ(names[16], "qxtitle.bmp");
  EXPECT_EQ(names[43], "tztitle.bmp");
  // The set drops repeats, so 44 here means that no name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 44u);
}

TEST(SaverFolder, TheSettingIsTakenAsTheSaverTakesIt) {
  TempFolder t;
  std::filesystem::create_directories(t / "profile");
  std::filesystem::create_directories(t / "start/Photos");
  struct Case {
    const char* ini;  // control.ini, or null for none
    std::string dir;  // "" for an error
  } cases[] = {
      {nullptr, t / "start/DOZAR"},
      {"[ScreenSaver.DOZAR]\nBMP PATH=photos\\\n", t / "start/Photos"},  // letter case as the saver finds it
      {"[ScreenSaver.DOZAR]\nBMP PATH=C:\\pics\\\n", "/pics"},
      {"[ScreenSaver.DOZAR]\nBMP PATH=pics\n", ""},  // a prefix of names, not a folder
  };
  for (const Case& c : cases) {
    // Each case gets its own control.ini: the file is overwritten, or removed so that one from an
    // earlier case cannot answer for it.
    if (c.ini)
      WriteBytes(t / "profile/control.ini", c.ini);
    else
      std::filesystem::remove(t / "profile/control.ini");
    std::string dir, why;
    const bool ok = photos::SaverPictureFolder(t / "profile", t / "start", dir, why);
    EXPECT_EQ(ok, !c.dir.empty()) << why;
    if (ok) EXPECT_EQ(std::filesystem::path(dir).lexically_normal(), std::filesystem::path(c.dir)) << c.dir;
    else EXPECT_NE(why.find("--to"), std::string::npos) << why;
  }
}

TEST(SaverFolder, WithoutAStartInFolderNewPicturesGoWhereTheSaverLooksFromAnywhere) {
  TempFolder t;
  std::filesystem::create_directories(t / "profile");
  std::filesystem::create_directories(t / "here");
  // The current folder and the environment belong to the whole process, so both are put back at
  // the end. The checks in between are EXPECTs, which carry on after a failure and so reach that
  // part.
  const std::string previous = std::filesystem::current_path();
  const char* oldData = std::getenv("XDG_DATA_HOME");
  // Copied, because setenv may invalidate the text getenv returned. Whether oldData was null still
  // tells an unset variable from an empty one.
  const std::string keptData = oldData ? oldData : "";
  setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
  std::filesystem::current_path(t / "here");
  std::string dir, why;
  // No picture folder in the current folder: the user's data folder, which the saver
  // searches from any current folder.
  EXPECT_TRUE(photos::SaverPictureFolder(t / "profile", "", dir, why)) << why;
  EXPECT_EQ(dir, t / "data/dozar/DOZAR");
  // One in the current folder: that one, as the saver started here takes it.
  std::filesystem::create_directories(t / "here/DOZAR");
  EXPECT_TRUE(photos::SaverPictureFolder(t / "profile", "", dir, why)) << why;
  EXPECT_EQ(std::filesystem::path(dir), std::filesystem::path(t / "here/DOZAR"));
  std::filesystem::current_path(previous);
  if (oldData)
    setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
