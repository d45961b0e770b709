// dozar-pictures end to end: the command, the folder it leaves (44 names, photos
// shown in turn, skipped files with their reasons, nothing of the user's replaced
// without --force, every name whole after a kill) and the saver showing the result.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "tests/unit/photo_fixture.h"
#include "tools/dozar_pictures/bmp_file.h"
#include "tools/dozar_pictures/picture_folder.h"
#include "tools/dozar_pictures/saver_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using harness::Result;
using harness::Sandbox;

std::vector<std::uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PhotosTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample_photo::Start(); }

  Result Pictures(std::vector<std::string> args) {
    args.insert(args.begin(), DOZAR_PICTURES_BINARY);
    return harness::RunProgram(args, box_.dir());
  }
  std::string At(const std::string& name) const { return (box_.dir() / name).string(); }
  // Photos of the given widths (4:3), named p0.jpg, p1.png, p2.webp, p3.tif, ...
  std::vector<std::string> MakePhotos(const std::string& folder, const std::vector<int>& widths) {
    fs::create_directories(At(folder));
    const char* suffixes[] = {"jpg", "png", "webp", "tif"};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      paths.push_back(At(folder + "/p" + std::to_string(i) + "." + suffixes[i % 4]));
      EXPECT_TRUE(sample_photo::SaveField(paths.back(), widths[i], widths[i] * 3 / 4));
    }
    return paths;
  }
  photos::IndexedPicture Decode(const fs::path& p) {
    photos::IndexedPicture picture;
    std::string why;
    EXPECT_TRUE(photos::DecodeBmp(Bytes(p), picture, why)) << p << ": " << why;
    return picture;
  }

  Sandbox box_;
};

TEST_F(PhotosTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string text;  // in standard output for 0, standard error otherwise
  } cases[] = {
      {{"--help"}, 0, "usage: dozar-pictures SOURCE..."},
      {{}, 2, "no SOURCE"},
      {{"x.jpg", "--colours", "8"}, 2, "--colours must be 256 or 16"},
      {{"x.jpg", "--screen=640"}, 2, "--screen must be"},
      {{"x.jpg", "--order=age"}, 2, "--order must be"},
      {{"x.jpg", "--to"}, 2, "--to needs a value"},
      {{"x.jpg", "--force=yes"}, 2, "takes no value"},
      {{"x.jpg", "--frobnicate"}, 2, "unknown option"},
  };
  for (const Case& c : cases) {
    Result r = Pictures(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.text), std::string::npos) << r.out << r.err;
  }
}

TEST_F(PhotosTest, FewPhotosAreShownInTurnAndTheUnusableAreSkippedWithTheirReasons) {
  MakePhotos("trip", {400, 200, 320});  // p0.jpg, p1.png, p2.webp
  std::ofstream(At("trip/notes.txt")) << "not a photo";
  std::ofstream(At("fake.jpg")) << "not a photo either";
  Result r = Pictures({"trip", "fake.jpg", "gone.jpg", "--to", "out", "--screen", "320x240"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("wrote 44 pictures to out (3 photos, shown in turn)"), std::string::npos) << r.out;
  std::size_t made = 0;
  for (std::size_t at = r.out.find("made "); at != std::string::npos; at = r.out.find("made ", at + 1)) ++made;
  EXPECT_EQ(made, 3u) << r.out;
  // Four photos tried (fake.jpg was named on its own), three made.
  for (const char* line : {"4/4: ", "skipped 3:", "trip/notes.txt: not a photo", "fake.jpg: not a photo",
                           "gone.jpg: No such file"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos);  // no bar in a file
  const auto& names = photos::PictureNames();
  // In name order: 400 x 300 fits 320 x 240; 200 x 150 is enlarged to 320 x 240; 320 x 240 stays.
  const int widths[] = {320, 320, 320};
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(Bytes(At("out/" + names[k])), Bytes(At("out/" + names[k % 3])));
    EXPECT_EQ(Decode(At("out/" + names[k])).width, widths[k % 3]);
  }
  EXPECT_NE(Bytes(At("out/K00.bmp")), Bytes(At("out/K01.bmp")));
  EXPECT_NE(Bytes(At("out/K01.bmp")), Bytes(At("out/K02.bmp")));
  // Only our own files and the manifest: no temporary left.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(At("out"))) files.insert(e.path().filename().string());
  EXPECT_EQ(files.size(), 45u);
  EXPECT_TRUE(files.count(photos::kManifestName));
}

TEST_F(PhotosTest, NothingOfTheUsersIsReplacedWithoutForce) {
  MakePhotos("photos", {64, 80});
  fs::create_directories(At("pics"));
  std::ofstream(At("pics/K05.bmp")) << "the user's own picture";
  Result r = Pictures({"photos", "--to", "pics", "--screen", "64x48"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("K05.bmp"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(At("pics")), fs::directory_iterator()), 1);  // nothing written

  r = Pictures({"photos", "--to", "pics", "--screen", "64x48", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Bytes(At("pics/K05.bmp")), Bytes(At("pics/K01.bmp")));  // replaced: photo 2 of 2
  // Ours now, by the manifest: a second run needs no --force and may change them.
  r = Pictures({"photos/p0.jpg", "--to", "pics", "--screen", "64x48"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Bytes(At("pics/K05.bmp")), Bytes(At("pics/K00.bmp")));
  // One the user changed since is the user's again.
  std::ofstream(At("pics/QX07.bmp"), std::ios::app) << "edited";
  r = Pictures({"photos", "--to", "pics", "--screen", "64x48"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("QX07.bmp"), std::string::npos) << r.err;
}

TEST_F(PhotosTest, AFolderThatCannotBeWrittenOrNoPhotoAtAllIsOneClearError) {
  MakePhotos("photos", {64});
  std::ofstream(At("afile")) << "x";
  Result r = Pictures({"photos", "--to", "afile/pics"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("afile/pics"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

  std::ofstream(At("bad.png")) << "not a png";
  r = Pictures({"bad.png", "--to", "pics"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no picture could be made"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("bad.png: not a photo"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(At("pics/K00.bmp")));
}

pid_t Start(const std::vector<std::string>& argv, const fs::path& cwd) {
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string previous = fs::current_path();
  fs::current_path(cwd);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST_F(PhotosTest, AKilledRunLeavesEveryNameWholeAndOurs) {
  MakePhotos("old", {48});
  MakePhotos("new", {640, 800, 720, 960, 600, 880, 640, 800});
  ASSERT_EQ(Pictures({"old", "--to", "pics", "--screen", "640x480"}).exitCode, 0);
  const std::vector<std::string> run = {DOZAR_PICTURES_BINARY, "new", "--to", "pics", "--screen", "640x480"};
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(Pictures({"new", "--to", "pics", "--screen", "640x480"}).exitCode, 0);
  const auto took = std::chrono::steady_clock::now() - begin;
  ASSERT_EQ(Pictures({"old", "--to", "pics", "--screen", "640x480"}).exitCode, 0);

  std::mt19937 random(20261220);
  const auto& names = photos::PictureNames();
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t pid = Start(run, box_.dir());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(took * (random() % 1000) / 1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Every name holds a whole picture the manifest knows (old or new): the next run
    // may replace all of them without --force.
    std::multimap<std::string, std::string> manifest;
    std::ifstream in(At("pics/.dozar-pictures"));
    for (std::string line; std::getline(in, line);)
      if (auto space = line.rfind(' '); !line.empty() && line[0] != '#' && space != std::string::npos)
        manifest.emplace(line.substr(0, space), line.substr(space + 1));
    for (const std::string& name : names) {
      const std::vector<std::uint8_t> bytes = Bytes(At("pics/" + name));
      photos::IndexedPicture p;
      std::string why;
      ASSERT_TRUE(photos::DecodeBmp(bytes, p, why)) << name << ": " << why;
      const std::string hash = photos::HashBytes(bytes);
      bool known = false;
      for (auto [it, end] = manifest.equal_range(name); it != end; ++it) known = known || it->second == hash;
      EXPECT_TRUE(known) << name;
    }
    ASSERT_EQ(Pictures({"old", "--to", "pics", "--screen", "640x480"}).exitCode, 0);
  }
  for (const auto& e : fs::directory_iterator(At("pics")))
    EXPECT_EQ(e.path().filename().string().find(".dozar-pictures-tmp"), std::string::npos) << e.path();
}

// An X server of our own for one test (Xvfb, where it is installed), on a display
// number of its own: a low one may answer from another server of the machine.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const char* size) {
    std::mt19937 random(static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 5 && number_ < 0; ++attempt) {
      const int n = 300 + static_cast<int>(random() % 600);
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      if (Start(n, size)) number_ = n;
    }
  }
  ~VirtualDisplay() { Stop(); }
  bool ok() const { return number_ >= 0; }

  std::string name() const { return ":" + std::to_string(number_); }

 private:
  // Xvfb writes the display's number once it takes connections.
  bool Start(int n, const char* size) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> argv = {"Xvfb", ":" + std::to_string(n), "-displayfd", std::to_string(fds[1]),
                                     "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The number and its newline come in two writes, and Xvfb gives up if the second
    // finds the pipe closed: read up to the newline, and keep the pipe to the end.
    ready_ = fds[0];
    std::string text;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && text.find('\n') == std::string::npos && poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1)
      text += c;
    const bool ready = text.find('\n') != std::string::npos && std::atoi(text.c_str()) == n;
    if (!ready) Stop();
    return ready;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (ready_ >= 0) close(ready_);
    ready_ = -1;
  }

  pid_t pid_ = -1;
  int ready_ = -1;
  int number_ = -1;
};

TEST_F(PhotosTest, PicturesFitTheDisplayWhenNoScreenIsGiven) {
  MakePhotos("photos", {1600});  // 1600 x 1200
  const char* old = std::getenv("DISPLAY");
  const std::string kept = old ? old : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");  // this test process only
  ASSERT_EQ(Pictures({"photos", "--to", "none"}).exitCode, 0);
  EXPECT_EQ(Decode(At("none/K00.bmp")).width, 640);  // no display: 640 x 480
  {
    VirtualDisplay display("800x600x24");
    if (display.ok()) {
      setenv("DISPLAY", display.name().c_str(), 1);
      // libdbus, which SDL's video start brings in, keeps an allocation to the end.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string keptAsan = asan ? asan : "";
      setenv("ASAN_OPTIONS", (keptAsan + (keptAsan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
      Result r = Pictures({"photos", "--to", "shown"});
      if (asan)
        setenv("ASAN_OPTIONS", keptAsan.c_str(), 1);
      else
        unsetenv("ASAN_OPTIONS");
      EXPECT_EQ(r.exitCode, 0) << r.err;
      photos::IndexedPicture p = Decode(At("shown/K00.bmp"));
      EXPECT_EQ(p.width, 800) << display.name() << "\n" << r.out << r.err;
      EXPECT_EQ(p.height, 600);
    } else {
      GTEST_LOG_(INFO) << "the display's size not tested: no Xvfb";
    }
  }
  if (old)
    setenv("DISPLAY", kept.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

TEST_F(PhotosTest, TheSaverShowsThemOnBothDisplays) {
  MakePhotos("photos", {800});  // 800 x 600: fits 640 x 480 exactly
  for (const char* colours : {"256", "16"}) {
    // Into the saver's own folder: BMP PATH's default under the start-in folder.
    Result r = Pictures({"photos", "--profile-dir", box_.profile().string(), "--start-in", box_.dir().string(),
                         "--screen", "640x480", "--colours", colours, "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(At("DOZAR/tztitle.bmp")));
    for (bool palette : {false, true}) {
      SCOPED_TRACE(std::string(colours) + (palette ? " colours, palette display" : " colours, true colour"));
      // The first picture fades in over about a second and then holds.
      Result shown = box_.Run("wait 2500\nscreenshot shot.png\n", {"/s"},
                              palette ? std::vector<std::string>{"--palette-display"} : std::vector<std::string>{});
      EXPECT_EQ(shown.exitCode, 124) << shown.err;
      harness::Image shot = box_.Png("shot.png");
      ASSERT_EQ(shot.width, 640);
      ASSERT_EQ(shot.height, 480);
      double error = 0, brightness = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          const std::uint32_t c = shot.At(x, y);
          const int r8 = c >> 16 & 255, g8 = c >> 8 & 255, b8 = c & 255;
          const photos::Rgb f = sample_photo::FieldAt(640, 480, x, y);
          error += std::abs(r8 - f.r) + std::abs(g8 - f.g) + std::abs(b8 - f.b);
          brightness += r8 + g8 + b8;
        }
      error /= 3.0 * 640 * 480;
      brightness /= 3.0 * 640 * 480;
      EXPECT_GT(brightness, 60);  // not black
      EXPECT_LT(error, std::string(colours) == "16" ? 20.0 : 8.0);
    }
  }
}

}  // namespace
