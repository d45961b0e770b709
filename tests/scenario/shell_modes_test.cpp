// The host and the program's modes, end to end: command lines, exit codes, a second
// copy, host options, the script's own rules.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness.h"

namespace {

using harness::Sandbox;

// The top-level window of a class in a dump, or null.
nlohmann::json WindowOfClass(const nlohmann::json& dump, const std::string& cls) {
  if (!dump.is_object()) return nullptr;
  for (const auto& w : dump["windows"])
    if (w["class"] == cls && w["parent"] == 0) return w;
  return nullptr;
}

constexpr const char* kSaverClass = "WindowsScreenSaverClass";

TEST(ShellModes, CommandLineChoosesTheMode) {
  struct Case {
    std::vector<std::string> args;
    bool saver;
  } cases[] = {
      {{"/s"}, true},   {{"/S"}, true},   {{"-s"}, true},     {{"-S"}, true},
      {{"s"}, true},    {{"S"}, true},    {{}, false},        {{"/c"}, false},
      {{"-C"}, false},  {{"c"}, false},   {{"/x"}, false},    {{"/s", "x"}, false},
      {{"/sx"}, false}, {{"/s "}, false}, {{"/c", "1"}, false},
  };
  for (const auto& c : cases) {
    Sandbox box;
    auto r = box.Run("wait 200\ndump d.json\n", c.args);
    std::string what = c.args.empty() ? "(empty)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.exitCode, 124) << what << "\n" << r.err;  // the script ended first
    auto dump = box.Json("d.json");
    ASSERT_TRUE(dump.is_object()) << what;
    bool hasSaver = !WindowOfClass(dump, kSaverClass).is_null();
    bool hasDialog = !WindowOfClass(dump, "#32770").is_null();
    EXPECT_EQ(hasSaver, c.saver) << what;
    EXPECT_EQ(hasDialog, !c.saver) << what;
  }
}

TEST(ShellModes, ExitCodes) {
  struct Case {
    std::vector<std::string> args;
    const char* script;
    int exitCode;
  } cases[] = {
      {{"/s"}, "key A\n", 0},                 // the saver closes
      {{"/c"}, "wait 100\nkey ESCAPE\n", 1},  // the dialog is cancelled
      {{}, "wait 100\nkey ENTER\n", 1},       // or confirmed
  };
  for (const auto& c : cases) {
    Sandbox box;
    auto r = box.Run(c.script, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script << r.err;
    EXPECT_EQ(r.err.find("not run"), std::string::npos) << r.err;
  }
}

TEST(ShellModes, TheSaverTakesTheWholeScreenOnTopAndHidesTheCursor) {
  Sandbox box;
  auto r = box.Run("wait 100\ndump d.json\n", {"/s"}, {"--screen=800x600"});
  EXPECT_EQ(r.exitCode, 124);
  auto d = box.Json("d.json");
  auto saver = WindowOfClass(d, kSaverClass);
  ASSERT_FALSE(saver.is_null());
  EXPECT_EQ(saver["rect"], (nlohmann::json{0, 0, 800, 600}));
  EXPECT_EQ(saver["style"], 0x90000000u);
  EXPECT_EQ(saver["exstyle"], 8);
  EXPECT_EQ(saver["text"], "");
  EXPECT_EQ(d["active"], saver["handle"]);
  EXPECT_EQ(d["focus"], saver["handle"]);
  EXPECT_EQ(d["cursor"]["shown"], false);
  EXPECT_EQ(d["cursor"]["x"], 400);  // the centre: nothing moved it
}

// Waits until the file appears (the running copy has started), at most 20 seconds.
bool AwaitFile(const Sandbox& box, const std::string& name) {
  for (int i = 0; i < 800; ++i) {
    if (std::filesystem::exists(box.dir() / name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(ShellModes, ASecondSaverStartsNothingWhileACopyRuns) {
  // Both first copies run side by side, long enough that the later runs finish inside
  // their lifetime even on a loaded machine or under the sanitizers.
  const char* modes[] = {"/s", "/c"};
  Sandbox boxes[2];
  pid_t firsts[2];
  for (int i = 0; i < 2; ++i)
    firsts[i] = boxes[i].Start("dump started.json\nwait 15000\ndump first.json\n", {modes[i]},
                               {"--clock=real"}, "1");
  for (int i = 0; i < 2; ++i) {
    const char* firstMode = modes[i];
    Sandbox& box = boxes[i];
    ASSERT_TRUE(AwaitFile(box, "started.json")) << firstMode;
    // The second saver ends at once: no window, no loop, so its script never runs.
    auto second = box.Run("wait 100\ndump second.json\n", {"/s"});
    EXPECT_EQ(second.exitCode, 0) << firstMode << second.err;
    EXPECT_FALSE(std::filesystem::exists(box.dir() / "second.json"));
    EXPECT_NE(second.err.find("2 script lines not run, from line 1"), std::string::npos) << second.err;
    // A second configuration start is not refused.
    auto config = box.Run("wait 100\ndump config.json\n", {"/c"});
    EXPECT_EQ(config.exitCode, 124);
    EXPECT_FALSE(WindowOfClass(box.Json("config.json"), "#32770").is_null());
    EXPECT_FALSE(std::filesystem::exists(box.dir() / "first.json"))
        << "the first copy ended before the later runs were done; the test proves nothing";
  }
  // The first copies went on undisturbed.
  for (int i = 0; i < 2; ++i) {
    auto r = boxes[i].Wait(firsts[i], "1");
    EXPECT_EQ(r.exitCode, 124) << modes[i] << r.err;
    auto after = boxes[i].Json("first.json");
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["windows"], boxes[i].Json("started.json")["windows"]) << modes[i];
  }
}

TEST(ShellModes, HostOptionsAreChecked) {
  Sandbox box;
  struct Case {
    std::vector<std::string> argv;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--screen=0x10"}, 2, "--screen"},
      {{"--screen=640"}, 2, "--screen"},
      {{"--ime=maybe"}, 2, "--ime"},
      {{"--clock=fast"}, 2, "--clock"},
      {{"--clock-start=-1"}, 2, "--clock-start"},
      {{"--fail=NoSuchCall"}, 2, "unknown call"},
      {{"--fail=SetTimer:0"}, 2, "--fail"},
      {{"--driver=x11"}, 2, "--driver"},
      {{"--help"}, 0, "usage: dozar"},
      {{"--version"}, 0, "SCRNSAVE"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{DOZAR_BINARY};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    auto r = harness::RunProgram(argv, box.dir());
    EXPECT_EQ(r.exitCode, c.exitCode) << c.argv[0];
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.argv[0] << ": " << r.out << r.err;
  }
}

TEST(ShellModes, ScriptRules) {
  {
    Sandbox box;  // a bad line stops the run before anything starts
    auto r = box.Run("wait 10\n\n# fine\nmouse 1\n", {"/s"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("script line 4"), std::string::npos) << r.err;
  }
  {
    Sandbox box;  // commands, screenshots and dumps at their times, paths from the folder
    std::filesystem::create_directories(box.dir() / "out");
    auto r = box.Run("dump out/a.json\nwait 1000\nscreenshot out/s.png\ndump out/b.json\nwait 500\n",
                     {"/s"}, {"--clock-start=4294967000"});
    EXPECT_EQ(r.exitCode, 124);
    auto a = box.Json("out/a.json"), b = box.Json("out/b.json");
    ASSERT_TRUE(a.is_object() && b.is_object());
    // The clock wraps; the second dump came a second (and at most one timer batch) later.
    std::uint32_t gap = b["clock"].get<std::uint32_t>() - a["clock"].get<std::uint32_t>();
    EXPECT_GE(gap, 1000u);
    EXPECT_LE(gap, 1200u);
    auto shot = box.Png("out/s.png");
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
  }
  {
    Sandbox box;  // the program ends first: its own exit code, and what was left
    auto r = box.Run("key A\nwait 100\ndump x.json\n", {"/s"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("2 script lines not run, from line 2"), std::string::npos) << r.err;
  }
}

}  // namespace
