// The scenario harness: posix_spawn, no shell; output captured in files of the run.
#include "harness.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

// Runs programs as child processes in a throwaway folder and gives back their exit code, their
// captured output and the files they wrote there. Start writes the script and hands the command
// line to Spawn; Wait reaps the child and only then reads its output; Run is the two in a row with
// an empty tag. The tag names the script and output files, so Wait needs the tag given to Start,
// and children alive at the same time in one sandbox need different ones. Json and Png then read
// what the child left in the folder.
extern char** environ;

namespace harness {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns -1 when the child cannot be started, which Reap passes on as exit code -1. argv must not
// be empty, and its first entry is a path: PATH is not searched.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
            const std::filesystem::path& out, const std::filesystem::path& err,
            const std::vector<std::string>& env = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so out and err are opened before the change of
  // folder and a relative path there still means the caller's.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // environ, with env's NAME=value entries in place of those of the same name.
  std::vector<char*> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    // The length takes in the '=', so "HOME=/x" replaces HOME but not HOMEDIR. Each entry needs
    // its '=': without one, npos + 1 wraps to 0 and every variable would match.
    for (const auto& v : env)
      replaced |= std::strncmp(*e, v.c_str(), v.find('=') + 1) == 0;
    if (!replaced) vars.push_back(*e);
  }
  for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), vars.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  // A failed Spawn must stop here: waitpid(-1) would wait for any child and could reap one that
  // another Wait still needs.
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As a shell reports it: a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The pictures are made once per process and shared. A failure leaves the path empty for good, as
// call_once does not try again after a normal return.
std::filesystem::path PictureCache() {
  static std::once_flag once;
  static std::filesystem::path dir;
  std::call_once(once, [] {
    char pattern[] = "/tmp/dozar-pictures-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    std::filesystem::path d = std::filesystem::path(pattern) / "DOZAR";
    std::filesystem::create_directories(d);
    // Runs in the parent of d, so that the capture files never land among the pictures.
    Result r = RunProgram({MAKE_PICTURES_BINARY, d.string()}, pattern);
    if (r.exitCode == 0 && !std::filesystem::is_empty(d)) dir = d;
  });
  return dir;
}

}  // namespace

Result RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  auto out = cwd / ".out";
  auto err = cwd / ".err";
  Result r;
  r.exitCode = Reap(Spawn(argv, cwd, out, err));
  r.out = Slurp(out);
  r.err = Slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

Sandbox::Sandbox() {
  char pattern[] = "/tmp/dozar-scenario-XXXXXX";
  if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  std::filesystem::create_directories(profile());
  // The instance lock lives in the user's runtime folder: each run's own, so that
  // runs side by side see only the copies of their own test.
  SetEnv("XDG_RUNTIME_DIR", (dir_ / "run").string());
}

void Sandbox::SetEnv(const std::string& name, const std::string& value) {
  // Drops the earlier value first, so env_ holds one entry per name.
  std::erase_if(env_, [&](const std::string& v) { return v.starts_with(name + "="); });
  env_.push_back(name + "=" + value);
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // The error_code form does not throw, which would end the process from a destructor. The
  // variable counts even when set to nothing.
  if (std::getenv("DOZAR_KEEP_SANDBOX") == nullptr) std::filesystem::remove_all(dir_, ec);
}

void Sandbox::WriteControlIni(const std::string& text) const {
  std::ofstream(profile() / "control.ini", std::ios::binary | std::ios::trunc) << text;
}

std::string Sandbox::ReadControlIni() const { return Slurp(profile() / "control.ini"); }

bool Sandbox::AddSamplePictures() const {
  std::filesystem::path cache = PictureCache();
  if (cache.empty()) return false;
  std::error_code ec;
  // Each sandbox gets its own copy, so a test may delete or replace a picture. A second call
  // returns false, as existing files are not overwritten.
  std::filesystem::copy(cache, dir_ / "DOZAR", std::filesystem::copy_options::recursive, ec);
  return !ec;
}

pid_t Sandbox::Start(const std::string& script, const std::vector<std::string>& args,
                     const std::vector<std::string>& hostOptions, const std::string& tag) const {
  std::string scriptName = "script" + tag + ".txt";
  std::ofstream(dir_ / scriptName, std::ios::binary | std::ios::trunc) << script;
  std::vector<std::string> argv{DOZAR_BINARY, "--driver=headless",
                                "--profile-dir=" + profile().string(), "--script=" + scriptName,
                                // never an installed sample set instead of the sandbox's
                                "--start-in=" + dir_.string()};
  argv.insert(argv.end(), hostOptions.begin(), hostOptions.end());
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv, dir_, dir_ / (".out" + tag), dir_ / (".err" + tag), env_);
}

Result Sandbox::Wait(pid_t pid, const std::string& tag) const {
  Result r;
  r.exitCode = Reap(pid);
  r.out = Slurp(dir_ / (".out" + tag));
  r.err = Slurp(dir_ / (".err" + tag));
  return r;
}

Result Sandbox::Run(const std::string& script, const std::vector<std::string>& args,
                    const std::vector<std::string>& hostOptions) const {
  return Wait(Start(script, args, hostOptions, ""), "");
}

nlohmann::json Sandbox::Json(const std::string& name) const {
  std::string text = Slurp(dir_ / name);
  // With exceptions off, a missing, empty or malformed file parses as discarded and comes back as
  // a null value, which callers can test with is_object().
  return nlohmann::json::parse(text, nullptr, false).is_discarded() ? nlohmann::json()
                                                                     : nlohmann::json::parse(text);
}

Image Sandbox::Png(const std::string& name) const {
  Image img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  std::string path = (dir_ / name).string();
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_BGRA;
  // Widened before multiplying, as the 32-bit product could overflow.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return img;
  }
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  // Clears the alpha byte: on a little-endian machine opaque black reads 0xFF000000 and becomes 0,
  // so a nonzero pixel is a lit one.
  for (auto& p : pixels) p &= 0x00FFFFFFu;
  img.pixels = std::move(pixels);
  return img;
}

// Counts top-level windows only (parent 0), not controls inside a dialog; a null dump gives 0.
int CountClass(const nlohmann::json& dump, const std::string& cls) {
  int n = 0;
  if (dump.is_object())
    for (const auto& w : dump["windows"])
      if (w["class"] == cls && w["parent"] == 0) ++n;
  return n;
}

}  // namespace harness
