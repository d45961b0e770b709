// dozar-pictures against ImageMagick on camera-sized photos: pictures per second for the
// same folder of 4000 x 3000 JPEGs (made here), the colour error of both outputs
// (mean CIEDE2000 against the original resized to the same size) and our peak memory.
// As users run them: dozar-pictures on the folder, convert once per photo in turn (with
// its own threads); then on one thread each (--jobs 1; OMP_NUM_THREADS=1), and with
// every processor each (--jobs N; N convert processes at a time).
//   photos_bench [--photos=N]     (default 12)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>


extern char** environ;

namespace {

namespace fs = std::filesystem;

// The outcome of one RunAll call. peakKib is a maximum over the processes, not their sum, so
// parallel runs do not add up in it.
struct Run {
  bool ok = false;
  double seconds = 0;
  long peakKib = 0;  // the largest child
};

// Several processes, at most `parallel` at a time; each command an argv.
Run RunAll(const std::vector<std::vector<std::string>>& commands, int parallel, const std::vector<std::string>& env) {
  // The extra variables go ahead of the inherited ones: a getenv that searches from the front, as
  // glibc's does, finds OMP_NUM_THREADS=1 before any inherited value.
  std::vector<std::string> environment(env);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  // These pointers lead into the strings of environment, which must not change or grow from here
  // on.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  Run run;
  run.ok = true;
  const auto begin = std::chrono::steady_clock::now();
  std::size_t next = 0;
  int running = 0;
  while (next < commands.size() || running > 0) {
    while (running < parallel && next < commands.size()) {
      // argv needs writable char pointers, and the commands are const. The copy has to live until
      // the spawn call returns.
      std::vector<std::string> copy = commands[next++];
      std::vector<char*> argv;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // Only standard output is silenced; error messages of the children still reach the terminal.
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      pid_t pid = -1;
      // A failed spawn leaves pid at -1, so it takes no slot and is not waited for; the other
      // commands still run, but the whole run counts as failed.
      if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) run.ok = false;
      posix_spawn_file_actions_destroy(&actions);
      if (pid > 0) ++running;
    }
    // Reached when the last spawns failed and no child is left to wait for.
    if (running == 0) break;
    int status = 0;
    rusage usage{};
    // Takes whichever child ends first, which frees its slot at once, and gives that child's own
    // usage. It assumes this process has no children from elsewhere. Linux reports ru_maxrss in
    // KiB.
    if (wait4(-1, &status, 0, &usage) < 0) break;
    --running;
    // The exit status means something only after a normal exit, so a child killed by a signal also
    // fails the run.
    run.ok = run.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKib = std::max(run.peakKib, usage.ru_maxrss);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return run;
}

// libvips calls return 0 on success. Calls joined with || stop at the first failure and pass 1
// here, with the reason still in the error buffer.
void Check(int failed, const char* what) {
  if (failed) {
    std::fprintf(stderr, "photos_bench: %s: %s\n", what, vips_error_buffer());
    std::exit(1);
  }
}

// A camera-sized photo: a colour field with soft detail and sensor noise, different
// for each i.
void MakePhoto(const std::string& path, int i) {
  VipsImage *xy = nullptr, *x = nullptr, *y = nullptr, *noise = nullptr, *blurred = nullptr, *r = nullptr,
            *g = nullptr, *b = nullptr, *rgb = nullptr, *photo = nullptr, *bytes = nullptr;
  Check(vips_xyz(&xy, 4000, 3000, nullptr), "xyz");
  Check(vips_extract_band(xy, &x, 0, nullptr) || vips_extract_band(xy, &y, 1, nullptr), "bands");
  // The seed makes photo i the same on every run. Option values pass through varargs, so sigma
  // must be written as a double: 40 would be read wrongly.
  Check(vips_gaussnoise(&noise, 4000, 3000, "sigma", 40.0, "seed", i, nullptr), "noise");
  Check(vips_gaussblur(noise, &blurred, 1.5, nullptr), "blur");
  const double phase = i * 0.7;
  Check(vips_linear1(x, &r, 0.05, 20 + 10 * std::sin(phase), nullptr) ||
            vips_linear1(y, &g, 0.07, 30 + 10 * std::cos(phase), nullptr), "linear");
  VipsImage* wave = nullptr;
  VipsImage* sum = nullptr;
  Check(vips_add(x, y, &sum, nullptr), "add");
  // vips_sin takes degrees. For i = 0 the angle runs from 0 to 0.03 * 6998, about 210, so blue,
  // before the noise, starts at 120, peaks at 200 where x + y = 3000, and ends near 80.
  Check(vips_linear1(sum, &wave, 0.03, phase, nullptr), "wave");
  VipsImage* sine = nullptr;
  Check(vips_sin(wave, &sine, nullptr), "sin");
  Check(vips_linear1(sine, &b, 80, 120, nullptr), "blue");
  VipsImage* bands[3] = {r, g, b};
  Check(vips_bandjoin(bands, &rgb, 3, nullptr), "join");
  // The noise has one band, which libvips adds to all three alike, so it changes brightness more
  // than hue.
  Check(vips_add(rgb, blurred, &photo, nullptr), "detail");
  // The cast clips sums above 255 instead of wrapping them round.
  Check(vips_cast_uchar(photo, &bytes, nullptr), "cast");
  VipsImage* tagged = nullptr;
  Check(vips_copy(bytes, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), "copy");
  // libvips works on demand: the calls above mostly build a pipeline, and saving pulls the pixels
  // through it.
  Check(vips_jpegsave(tagged, path.c_str(), "Q", 90, nullptr), "jpegsave");
  for (VipsImage* im : {xy, x, y, noise, blurred, r, g, b, rgb, photo, bytes, wave, sum, sine, tagged})
    g_object_unref(im);
}

// Mean CIEDE2000 of a picture file against the original photo resized to its size;
// -1 when the picture cannot be read.
double MeanError(const std::string& original, const std::string& pictureFile) {
  // Read back through libvips (ImageMagick's loader), so that neither side reads its
  // own output.
  VipsImage* shown = vips_image_new_from_file(pictureFile.c_str(), nullptr);
  VipsImage* source = vips_image_new_from_file(original.c_str(), nullptr);
  if (!shown || !source) {
    std::fprintf(stderr, "photos_bench: cannot read %s: %s\n", pictureFile.c_str(), vips_error_buffer());
    return -1;
  }
  VipsImage *resized = nullptr, *rgb = nullptr, *a = nullptr, *b = nullptr, *de = nullptr;
  const int w = vips_image_get_width(shown), h = vips_image_get_height(shown);
  // Separate scales for width and height bring the original to the picture's size: 640 / 4000 and
  // 480 / 3000 are both 0.16.
  Check(vips_resize(source, &resized, double(w) / vips_image_get_width(source), "vscale",
                    double(h) / vips_image_get_height(source), "kernel", VIPS_KERNEL_LANCZOS3, nullptr),
        "resize");
  // Keeps the three colour bands and drops an alpha band if the loader added one.
  Check(vips_extract_band(shown, &rgb, 0, "n", 3, nullptr), "bands");
  // CIEDE2000 is defined on Lab values. The source space is given for the picture, so its own tag
  // does not matter.
  Check(vips_colourspace(resized, &a, VIPS_INTERPRETATION_LAB, nullptr) ||
            vips_colourspace(rgb, &b, VIPS_INTERPRETATION_LAB, "source_space", VIPS_INTERPRETATION_sRGB, nullptr),
        "lab");
  Check(vips_dE00(a, b, &de, nullptr), "dE00");
  double mean = 0;
  Check(vips_avg(de, &mean, nullptr), "avg");
  for (VipsImage* im : {shown, source, resized, rgb, a, b, de}) g_object_unref(im);
  return mean;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 12;
  // Text that is not a number gives 0 from atoi, which becomes one photo. Other arguments are
  // ignored.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--photos=", 9) == 0) count = std::max(1, std::atoi(argv[i] + 9));
  if (VIPS_INIT(argv[0])) return 1;
  // Without the operation cache, libvips does not hold on to finished images from photo to photo.
  vips_cache_set_max(0);
  // hardware_concurrency may return 0 when the count is unknown.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // mkdtemp writes the final name over the X's, so this must be an array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/dozar-photos-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  fs::create_directories(dir / "photos");
  std::vector<std::string> photos;
  for (int i = 0; i < count; ++i) {
    char name[32];
    // The zero padding makes name order equal number order, which the scoring relies on when it
    // pairs K00.bmp with photo 0.
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    photos.push_back((dir / "photos" / name).string());
    MakePhoto(photos.back(), i);
  }
  std::printf("%d photos of 4000 x 3000 (JPEG, quality 90) to 640 x 480, 236 colours, dithered; %d processors\n",
              count, cores);

  // One process handles the whole folder. With jobs at 0 the option is left out and the program
  // uses its own default.
  auto ours = [&](int jobs) {
    std::vector<std::string> command = {DOZAR_PICTURES_BINARY, (dir / "photos").string(), "--to",
                                        (dir / "ours").string(), "--screen", "640x480"};
    if (jobs > 0) command.insert(command.end(), {"--jobs", std::to_string(jobs)});
    return RunAll({command}, 1, {});
  };
  // One convert process per photo. The photos are 4:3, so fitting them into 640x480 fills it
  // exactly.
  auto peer = [&](int parallel, bool ownThreads) {
    fs::create_directories(dir / "peer");
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < count; ++i)
      commands.push_back({"convert", photos[static_cast<std::size_t>(i)], "-resize", "640x480", "-colors", "236",
                          "-dither", "FloydSteinberg",
                          "BMP3:" + (dir / "peer" / ("p" + std::to_string(i) + ".bmp")).string()});
    return RunAll(commands, parallel, ownThreads ? std::vector<std::string>{} : std::vector<std::string>{"OMP_NUM_THREADS=1"});
  };
  ours(0);  // the page cache warm for both
  // The initialisers run from left to right, so no two measurements overlap. The pictures scored
  // below are those left by the last two runs.
  const Run oursDefault = ours(0), peerInTurn = peer(1, true), oursOne = ours(1), peerOne = peer(1, false),
            oursAll = ours(cores), peerAll = peer(cores, false);
  for (const Run* r : {&oursDefault, &peerInTurn, &oursOne, &peerOne, &oursAll, &peerAll})
    if (!r->ok) {
      std::fprintf(stderr, "photos_bench: a run failed\n");
      fs::remove_all(dir);
      return 1;
    }
  double errorOurs = 0, errorPeer = 0;
  const char* const names[] = {"K00.bmp", "K01.bmp", "K02.bmp", "K03.bmp", "K04.bmp", "K05.bmp",
                               "K06.bmp", "K07.bmp", "K08.bmp", "K09.bmp", "K10.bmp", "K11.bmp"};
  // There are twelve output names, so --photos=20 times 20 photos but scores the first 12.
  const int measured = std::min(count, 12);
  for (int i = 0; i < measured; ++i) {
    errorOurs += MeanError(photos[static_cast<std::size_t>(i)], (dir / "ours" / names[i]).string());
    errorPeer += MeanError(photos[static_cast<std::size_t>(i)], (dir / "peer" / ("p" + std::to_string(i) + ".bmp")).string());
  }
  errorOurs /= measured;
  errorPeer /= measured;
  fs::remove_all(dir);

  const double mib = oursDefault.peakKib / 1024.0, limit = 200;
  // Twelve photos in 3 seconds give 4.00. A speed ratio above 1 favours dozar-pictures, as does an
  // error ratio below 1.
  auto rate = [&](const Run& r) { return count / r.seconds; };
  char summary[1536];
  std::snprintf(summary, sizeof summary,
                "photos pictures/s (dozar-pictures vs convert a photo at a time): %.2f %.2f %.2f\n"
                "photos pictures/s, one thread each: %.2f %.2f %.2f\n"
                "photos pictures/s, %d processors each: %.2f %.2f %.2f\n"
                "photos mean CIEDE2000 to the resized original, lower is better: %.2f %.2f %.2f\n"
                "photos peak RSS of dozar-pictures on 4000x3000 JPEGs: %.1f MiB (convert %.1f MiB; limit %.0f MiB): %s\n",
                rate(oursDefault), rate(peerInTurn), rate(oursDefault) / rate(peerInTurn), rate(oursOne),
                rate(peerOne), rate(oursOne) / rate(peerOne), cores, rate(oursAll), rate(peerAll),
                rate(oursAll) / rate(peerAll), errorOurs, errorPeer, errorOurs / errorPeer, mib,
                peerInTurn.peakKib / 1024.0, limit, mib < limit ? "ok" : "OVER");
  std::fputs(summary, stdout);
  // run-bench prints this again with the other summaries at the end.
  std::ofstream(fs::path(argv[0]).parent_path() / "photos_bench.summary") << summary;
  // Once the runs have succeeded, only the memory limit decides the exit status; speed and colour
  // error are just reported.
  return mib < limit ? 0 : 1;
}
