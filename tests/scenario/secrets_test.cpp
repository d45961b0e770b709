// Typed passwords leave no plain copy in the saver's memory once they have served: the
// process memory is read (/proc/PID/mem) while the run waits after a cancelled or
// wrong prompt and after a password change. The scripts type each password in pieces,
// so a whole copy can only be one the program made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "password/store.h"

namespace {

using harness::Sandbox;
namespace fs = std::filesystem;

const char kPasswordSection[] = "[\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\n";
const char kPasswordKey[] = "\x83p\x83X\x83\x8F\x81[\x83h=";

std::string Ini(const char* password) {
  char stored[21] = {};
  std::snprintf(stored, sizeof stored, "%s", password);
  PreparePassword(stored);
  return std::string("[ScreenSaver.DOZAR]\nPWProtected=1\n") + kPasswordSection + kPasswordKey +
         stored + "\n";
}

// "type" lines of three or four bytes each.
std::string TypedInPieces(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); i += 4) lines += "type " + text.substr(i, 4) + "\n";
  return lines;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every readable mapping of the process, as one list of byte blocks.
std::vector<std::string> ReadMemory(pid_t pid) {
  std::vector<std::string> blocks;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (mem < 0) return blocks;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3 || perms[0] != 'r') continue;
    if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
      continue;
    // Nothing of ours is that big; a sanitizer's shadow memory is (and mostly unmapped).
    if (to - from > (256ul << 20)) continue;
    std::string block(to - from, '\0');
    const ssize_t n = pread(mem, block.data(), block.size(), static_cast<off_t>(from));
    if (n > 0) {
      block.resize(static_cast<std::size_t>(n));
      blocks.push_back(std::move(block));
    }
  }
  close(mem);
  return blocks;
}

int CopiesOf(const std::vector<std::string>& blocks, const std::string& text) {
  int n = 0;
  for (const std::string& b : blocks)
    for (std::size_t at = b.find(text); at != std::string::npos; at = b.find(text, at + 1)) ++n;
  return n;
}

struct Scan {
  bool denied = false;  // the system lets no process read another's memory (Yama)
  std::size_t bytes = 0;
  std::vector<std::string> blocks;
};

// Runs the script (real clock) until it writes ready.json, reads the memory, ends it.
Scan RunAndScan(Sandbox& box, const std::string& script, const std::vector<std::string>& args) {
  box.SetEnv("DOZAR_KEEP_DUMPABLE", "1");
  const pid_t pid = box.Start(script + "dump ready.json\nwait 120000\n", args, {"--clock=real"}, "");
  Scan scan;
  if (pid <= 0) return scan;
  for (int i = 0; i < 6000 && !fs::exists(box.dir() / "ready.json"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the dump is written whole
  if (fs::exists(box.dir() / "ready.json")) {
    const int probe = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    scan.denied = probe < 0 && (errno == EACCES || errno == EPERM);
    if (probe >= 0) close(probe);
    scan.blocks = ReadMemory(pid);
  }
  for (const auto& b : scan.blocks) scan.bytes += b.size();
  kill(pid, SIGKILL);
  box.Wait(pid, "");
  return scan;
}

void ExpectNoCopy(const Scan& scan, const std::vector<std::string>& secrets) {
  ASSERT_GT(scan.bytes, 100000u) << "the memory could not be read";
  for (const std::string& s : secrets) {
    EXPECT_EQ(CopiesOf(scan.blocks, s), 0) << s;
    EXPECT_EQ(CopiesOf(scan.blocks, Upper(s)), 0) << Upper(s);
  }
}

TEST(Secrets, NoPlainCopyAfterAPromptIsCancelledOrWrong) {
  const std::string stored = "Stored55Key";
  const std::string typed = "Zebra42Quokka";
  const struct {
    const char* name;
    std::string end;
    bool inTheEdit;  // the prompt is still up: its edit holds the text, once
  } cases[] = {
      {"still typing (the scan sees it)", "", true},
      {"cancelled", "key ESCAPE\nwait 200\n", false},
      {"wrong, then the box", "key ENTER\nwait 200\nkey ENTER\nwait 200\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.WriteControlIni(Ini(stored.c_str()));
    const Scan scan = RunAndScan(
        box, "wait 300\nkey A\nwait 200\n" + TypedInPieces(typed) + "wait 100\n" + c.end, {"/s"});
    if (scan.denied) GTEST_SKIP() << "this system lets no process read another's memory";
    if (c.inTheEdit) {
      EXPECT_EQ(CopiesOf(scan.blocks, typed), 1);
      EXPECT_EQ(CopiesOf(scan.blocks, Upper(typed)), 0);
    } else {
      ExpectNoCopy(scan, {typed});
    }
  }
}

TEST(Secrets, NoPlainCopyAfterAPasswordChange) {
  const std::string old = "OldPass77x";
  const std::string renewed = "Zebra42Quokka";
  Sandbox box;
  box.WriteControlIni(Ini(old.c_str()));
  const Scan scan = RunAndScan(
      box,
      "wait 100\nkey alt+S\nwait 100\n" + TypedInPieces(old) + "key TAB\n" +
          TypedInPieces(renewed) + "key TAB\n" + TypedInPieces(renewed) +
          "wait 100\nkey ENTER\nwait 200\n",
      {"/c"});
  if (scan.denied) GTEST_SKIP() << "this system lets no process read another's memory";
  ExpectNoCopy(scan, {old, renewed});
  char form[21] = {};
  std::snprintf(form, sizeof form, "%s", renewed.c_str());
  PreparePassword(form);
  EXPECT_NE(box.ReadControlIni().find(form), std::string::npos) << "the change was saved";
}

// Without the test's switch the process cannot be read by another process of the user
// (root may read it anyway).
TEST(Secrets, TheSaverCannotBeDumpedOrRead) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any process";
  Sandbox box;
  const pid_t pid = box.Start("dump ready.json\nwait 120000\n", {"/s"}, {"--clock=real"}, "");
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 6000 && !fs::exists(box.dir() / "ready.json"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  EXPECT_LT(mem, 0);
  if (mem >= 0) close(mem);
  kill(pid, SIGKILL);
  box.Wait(pid, "");
}

}  // namespace
