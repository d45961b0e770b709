// Settings survive a crash: a process killed while it rewrites "control.ini" leaves the
// old file or the new one, whole; files we create are private; the password's plain
// text never reaches a file, a dump or standard error.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

extern char** environ;

namespace {

using harness::Sandbox;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// control.ini as the writer leaves it after its OK number n: only the values change,
// and each of the three carries n.
std::string FileAfter(long protect, long seconds, long folder) {
  return "; settings\n[other]\nkeep=this line\n[ScreenSaver.DOZAR]\nPWProtected=" +
         std::to_string(protect) + "\n\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4=" +
         std::to_string(seconds) + "\nBMP PATH=C:\\" + std::to_string(folder) + "\\" +
         std::string(200, 'x') + "\n[more]\nlast=line\n";
}
std::string FileAfter(long n) { return FileAfter(n, n, n); }

// Starts the writer and returns once it has begun writing (its start-up, slow under
// the sanitizers, is not what the kills are for).
pid_t StartWriter(const fs::path& profile, const char* count) {
  std::vector<std::string> argv{PROFILE_WRITER_BINARY, profile.string()};
  if (count) argv.emplace_back(count);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  int ready[2];
  if (pipe(ready) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(ready[1]);
  char mark = 0;
  if (pid > 0 && read(ready[0], &mark, 1) != 1) {}  // the writer ended before it began
  close(ready[0]);
  return pid;
}

// Nanoseconds that process pid has spent ready to run but waiting for a processor; -1
// when the system does not say.
long long QueueTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long running = -1, waiting = -1;
  in >> running >> waiting;
  return in ? waiting : -1;
}

// Lets process pid go on for us microseconds, not counting the time it waits for a
// processor: on a loaded machine a kill after a fixed wall time would come before the
// writer got anywhere.
void LetRun(pid_t pid, int us) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const long long queued = QueueTime(pid);
  for (;;) {
    const long long now = QueueTime(pid);
    const long long starved = queued < 0 || now < 0 ? 0 : now - queued;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    if (ns.count() - starved >= us * 1000LL) return;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

int Reap(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Mode(const fs::path& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

enum class Kind { Whole, Mixed, Corrupt };

// Whether a file is one that the writer leaves after a whole OK (and which), one
// whose keys come from different OKs, or neither.
Kind Classify(const std::string& file, long& n) {
  long v[3] = {-1, -1, -1};
  const char* marks[3] = {"PWProtected=", "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4=", "BMP PATH=C:\\"};
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = file.find(marks[i]);
    if (at == std::string::npos) return Kind::Corrupt;
    v[i] = std::strtol(file.c_str() + at + std::strlen(marks[i]), nullptr, 10);
  }
  if (file != FileAfter(v[0], v[1], v[2])) return Kind::Corrupt;
  n = v[2];
  return v[0] == v[1] && v[1] == v[2] ? Kind::Whole : Kind::Mixed;
}

int TemporaryFiles(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename() != "control.ini";
  return n;
}

TEST(CrashSafe, AnOkKilledAtRandomLeavesTheOldSettingsOrTheNewNeverAMix) {
  Sandbox box;
  box.WriteControlIni(FileAfter(0));
  std::mt19937 random(20261220);  // fixed: a failure can be run again
  std::uniform_int_distribution<int> delay(0, 3000);  // microseconds into the writing
  constexpr int kRounds = 1000;
  long last = 0, lastBefore = 0;
  int killed = 0, mixed = 0, corrupt = 0, leftOver = 0;
  int stretch = 1;  // grows while the disk is slow (other processes writing too)
  for (int round = 0; round < kRounds; ++round) {
    if (round % 100 == 0) {
      if (round > 0 && last - lastBefore < 5) stretch = std::min(stretch * 2, 32);
      lastBefore = last;
    }
    const pid_t pid = StartWriter(box.profile(), nullptr);
    ASSERT_GT(pid, 0);
    LetRun(pid, delay(random) * stretch);
    kill(pid, SIGKILL);
    killed += Reap(pid) == 128 + SIGKILL;
    const std::string file = box.ReadControlIni();
    long n = -1;
    switch (Classify(file, n)) {
      case Kind::Whole:
        ASSERT_GE(n, last) << "round " << round;
        last = n;
        break;
      case Kind::Mixed:
        ++mixed;
        break;
      case Kind::Corrupt:
        ++corrupt;
        ADD_FAILURE() << "round " << round << ", the file reads:\n" << file;
        break;
    }
    // A writer killed between naming its temporary file and the rename leaves it; the
    // next writer removes it before its own first write.
    leftOver = std::max(leftOver, TemporaryFiles(box.profile()));
    ASSERT_LE(TemporaryFiles(box.profile()), 1) << "round " << round;
    if (corrupt > 3) break;
  }
  EXPECT_EQ(killed, kRounds);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(corrupt, 0);
  EXPECT_GT(last, 20) << "the writer hardly ever got an OK done; the test proves little";
  // Whatever a kill left is no more open than the file, and gone after the next OK.
  for (const auto& e : fs::directory_iterator(box.profile()))
    EXPECT_EQ(Mode(e.path()) & ~Mode(box.profile() / "control.ini"), 0) << e.path();
  ASSERT_EQ(Reap(StartWriter(box.profile(), "3")), 0);
  long n = -1;
  EXPECT_EQ(Classify(box.ReadControlIni(), n), Kind::Whole);
  EXPECT_EQ(n, last + 3);
  EXPECT_EQ(TemporaryFiles(box.profile()), 0);
  std::printf("kill loop: %d kills, %ld OKs landed, %d mixed, %d corrupt, at most %d temporary "
              "file(s) at once, 0 after the next OK; kills up to %d ms into the writing\n",
              killed, last, mixed, corrupt, leftOver, 3 * stretch);
}

TEST(CrashSafe, AKilledSaverDoesNotStopTheNextOne) {
  // The lock that tells a second copy of the running one dies with its process.
  Sandbox box;
  const pid_t first = box.Start("dump up.json\nwait 600000\n", {"/s"}, {}, "first");
  ASSERT_GT(first, 0);
  // Its first dump says that it runs (and holds the lock).
  for (int i = 0; i < 3000 && !fs::exists(box.dir() / "up.json"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(box.dir() / "up.json"));
  // A second copy while the first one runs refuses at once...
  auto second = box.Run("wait 100\nkey A\n", {"/s"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(second.err.find("script lines not run"), std::string::npos) << second.err;
  kill(first, SIGKILL);
  EXPECT_EQ(box.Wait(first, "first").exitCode, 128 + SIGKILL);
  // ...and once it is killed, the next one runs until its key.
  auto next = box.Run("wait 300\ndump d.json\nkey A\nwait 100\n", {"/s"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  const auto dump = box.Json("d.json");
  ASSERT_TRUE(dump.is_object());
  bool saver = false;
  for (const auto& w : dump["windows"]) saver |= w["class"] == "WindowsScreenSaverClass";
  EXPECT_TRUE(saver);
}

TEST(CrashSafe, FilesAndFoldersWeCreateArePrivate) {
  Sandbox box;
  const fs::path profile = box.dir() / "new" / "profile";
  ASSERT_EQ(Reap(StartWriter(profile, "1")), 0);
  EXPECT_EQ(Mode(profile / "control.ini"), 0600);
  EXPECT_EQ(Mode(profile), 0700);
  EXPECT_EQ(Mode(box.dir() / "new"), 0700);
}

bool HoldsText(const std::string& haystack, const std::string& needle) {
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                    std::toupper(static_cast<unsigned char>(b)); });
  return it != haystack.end();
}

std::string TextOf(const nlohmann::json& dump, int id) {
  if (dump.is_object())
    for (const auto& w : dump["windows"])
      if (w["id"] == id && w["parent"] != 0) return w["text"];
  return "<none>";
}

TEST(CrashSafe, ThePasswordsPlainTextIsWrittenNowhere) {
  const std::string password = "Zebra42Quokka";
  const std::string masked(password.size(), '*');
  Sandbox box;
  // Set it: protection on, the change-password dialog, the new password twice, OK, OK.
  auto set = box.Run("wait 200\nkey alt+R\nkey alt+S\nwait 100\ntype " + password +
                         "\nkey TAB\ntype " + password +
                         "\nwait 100\ndump typing.json\nkey ENTER\nwait 100\n"
                         // The focus is back on button 109: move it off, then OK.
                         "key TAB\nkey ENTER\nwait 200\n",
                     {"/c"});
  EXPECT_EQ(set.exitCode, 1) << set.err;
  const auto typing = box.Json("typing.json");
  EXPECT_EQ(TextOf(typing, 105), masked);
  EXPECT_EQ(TextOf(typing, 106), masked);
  ASSERT_NE(box.ReadControlIni().find("PWProtected=1"), std::string::npos) << box.ReadControlIni();
  // Use it: the prompt takes it and the saver ends.
  auto use = box.Run("wait 300\nkey A\nwait 200\ntype " + password +
                         "\nwait 100\ndump prompt.json\nkey ENTER\nwait 300\n",
                     {"/s"});
  EXPECT_EQ(use.exitCode, 0) << use.err;
  EXPECT_EQ(TextOf(box.Json("prompt.json"), 107), masked);
  // Nothing the runs left behind holds it, in any letter case.
  int scanned = 0;
  for (const auto& e : fs::recursive_directory_iterator(box.dir())) {
    // The scripts are our own typing; everything else the runs wrote.
    if (!e.is_regular_file() || e.path().filename().string().starts_with("script")) continue;
    ++scanned;
    EXPECT_FALSE(HoldsText(Slurp(e.path()), password)) << e.path();
  }
  EXPECT_GE(scanned, 3);
  for (const auto* r : {&set, &use}) {
    EXPECT_FALSE(HoldsText(r->out, password));
    EXPECT_FALSE(HoldsText(r->err, password));
  }
}

}  // namespace
