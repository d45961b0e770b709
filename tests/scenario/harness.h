// Scenario tests: run the dozar binary on the headless driver with a script, in a
// fresh folder of its own, and read what it left behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace harness {

struct Result {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// One run's folder: the current folder of the program and, inside it, its profile
// folder. Removed when the test ends.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path profile() const { return dir_ / "profile"; }
  // The runtime folder ($XDG_RUNTIME_DIR) of the runs: the instance lock's place.
  std::filesystem::path runtime() const { return dir_ / "run"; }
  // An environment variable for the runs (NAME=value replaces the test's own).
  void SetEnv(const std::string& name, const std::string& value);

  // control.ini in the profile folder; text is written as given (code page 932 bytes).
  void WriteControlIni(const std::string& text) const;
  std::string ReadControlIni() const;
  // The sample picture set as DOZAR/ in the folder; false when it cannot be made.
  bool AddSamplePictures() const;

  // Runs dozar --driver=headless --profile-dir=... --script=<script> args...
  Result Run(const std::string& script, const std::vector<std::string>& args,
             const std::vector<std::string>& hostOptions = {}) const;
  // The same without waiting; Wait collects it.
  pid_t Start(const std::string& script, const std::vector<std::string>& args,
              const std::vector<std::string>& hostOptions, const std::string& tag) const;
  Result Wait(pid_t pid, const std::string& tag) const;

  nlohmann::json Json(const std::string& name) const;  // null when missing or bad
  Image Png(const std::string& name) const;            // empty when missing or bad

 private:
  std::filesystem::path dir_;
  std::vector<std::string> env_;
};

// How many top-level windows of a class a dump lists (0 for a missing dump).
int CountClass(const nlohmann::json& dump, const std::string& cls);

// Runs any program (no shell); for --help and bad options.
Result RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

}  // namespace harness
