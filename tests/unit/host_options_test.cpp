// The host options: where they may stand, the forms screen-saver managers pass, and
// the errors for bad values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host.h"

namespace {

struct Parsed {
  platform::HostAction action;
  platform::HostOptions options;
  std::string error;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "dozar");
  Parsed p;
  p.action = platform::ParseHostOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
  return p;
}

class HostOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("XSCREENSAVER_WINDOW"); }
};

TEST_F(HostOptionsTest, OptionsStandAnywhere) {
  struct Case {
    std::vector<const char*> args;
    const char* commandLine;
    const char* windowId;
    bool root, windowed;
  } cases[] = {
      {{"/s"}, "/s", "", false, false},
      {{"--window-id=0x1234", "/s"}, "/s", "0x1234", false, false},
      {{"/s", "--window-id=0x1234"}, "/s", "0x1234", false, false},
      {{"/s", "--window-id", "0x1234"}, "/s", "0x1234", false, false},
      {{"/s", "-window-id", "77"}, "/s", "77", false, false},
      {{"-window-id", "77", "/s"}, "/s", "77", false, false},
      {{"-root", "/s"}, "/s", "", true, false},
      {{"/s", "--root"}, "/s", "", true, false},
      {{"/s", "-window"}, "/s", "", false, true},
      {{"/c:1234", "--windowed"}, "/c:1234", "", false, true},
      {{"/s", "--", "--root", "-window"}, "/s --root -window", "", false, true},
      {{"--", "/s"}, "/s", "", false, false},
      {{"a", "--ime=off", "b", "c"}, "a b c", "", false, true},  // not /s: windowed
      {{"-s", "-c"}, "-s -c", "", false, true},  // the module's own switches pass through
      {{}, "", "", false, true},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    std::string what;
    for (const char* a : c.args) what += std::string(a) + " ";
    ASSERT_EQ(p.action, platform::HostAction::Run) << what << p.error;
    EXPECT_EQ(p.options.commandLine, c.commandLine) << what;
    EXPECT_EQ(p.options.windowId, c.windowId) << what;
    EXPECT_EQ(p.options.root, c.root) << what;
    EXPECT_EQ(p.options.windowed, c.windowed) << what;
  }
}

TEST_F(HostOptionsTest, ValuesAndErrors) {
  Parsed p = Parse({"/s", "--driver=headless", "--screen=800x600", "--fail=SetTimer",
                    "--fail=LocalAlloc:2", "--fail=CreatePalette:1@3", "--clock-start=4294967295"});
  ASSERT_EQ(p.action, platform::HostAction::Run) << p.error;
  EXPECT_EQ(p.options.driver, "headless");
  EXPECT_EQ(p.options.screenWidth, 800);
  EXPECT_EQ(p.options.screenHeight, 600);
  EXPECT_EQ(p.options.clockStart, 4294967295u);
  ASSERT_EQ(p.options.failures.size(), 3u);
  EXPECT_EQ(p.options.failures[0].count, -1);
  EXPECT_EQ(p.options.failures[1].count, 2);
  EXPECT_EQ(p.options.failures[1].skip, 0);
  EXPECT_EQ(p.options.failures[2].call, "CreatePalette");
  EXPECT_EQ(p.options.failures[2].count, 1);
  EXPECT_EQ(p.options.failures[2].skip, 3);

  struct Bad {
    std::vector<const char*> args;
    const char* says;
  } bad[] = {
      {{"/s", "--bogus"}, "unknown option --bogus"},
      {{"/s", "--window-id"}, "--window-id needs a value"},
      {{"--window-id", "--root", "/s"}, "--window-id needs a value"},
      {{"--root=1"}, "--root takes no value"},
      {{"--fail=NoSuchCall"}, "unknown call 'NoSuchCall'"},
      {{"--fail=SetTimer:0"}, "count of 1 or more"},
      {{"--fail=SetTimer:1@"}, "skip"},
      {{"--fail=SetTimer:1@x"}, "skip"},
      {{"--fail=SetTimer@1"}, "unknown call"},
      {{"--screen=640"}, "--screen"},
  };
  for (const auto& b : bad) {
    Parsed q = Parse(b.args);
    EXPECT_EQ(q.action, platform::HostAction::Error) << b.args[0];
    EXPECT_NE(q.error.find(b.says), std::string::npos) << b.args[0] << ": " << q.error;
  }
  EXPECT_EQ(Parse({"/s", "--help"}).action, platform::HostAction::Help);
  EXPECT_EQ(Parse({"-root", "--version"}).action, platform::HostAction::Version);
  EXPECT_EQ(Parse({"--", "--help"}).action, platform::HostAction::Run);
}

TEST_F(HostOptionsTest, ManagerWindowFromTheEnvironment) {
  setenv("XSCREENSAVER_WINDOW", "0x2a", 1);
  EXPECT_EQ(Parse({"/s"}).options.windowId, "0x2a");
  EXPECT_EQ(Parse({"/s", "--window-id=5"}).options.windowId, "5");  // the option wins
  EXPECT_EQ(Parse({"/s", "-root"}).options.windowId, "");
  unsetenv("XSCREENSAVER_WINDOW");
}

}  // namespace
