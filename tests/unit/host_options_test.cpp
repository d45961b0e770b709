// The host options: where they may stand, the forms screen-saver managers pass, and
// the errors for bad values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host.h"

namespace {

// Runs argument lists through the host's option parser and checks how they are split between the
// host, the driver and the module. Parse builds the argument vector and gathers the action, the
// options and the error text in one Parsed, and DriverOptions flattens the driver's share into a
// string that a table can hold. The fixture clears the environment first and skips the tests in a
// build without SDL.
struct Parsed {
  platform::HostAction action;
  platform::HostOptions options;
  std::string error;
};

Parsed Parse(std::vector<const char*> args) {
  // The first argument stands for the program name, as in main, and must not turn up in the
  // resulting command line.
  args.insert(args.begin(), "dozar");
  Parsed p;
  p.action = platform::ParseHostOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
  return p;
}

class HostOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the desktop session could otherwise change the outcome from one
    // machine to the next.
    unsetenv("XSCREENSAVER_WINDOW");
#if !DOZAR_HAVE_SDL
    // A skip raised in SetUp keeps the test body from running at all.
    GTEST_SKIP() << "the manager's options belong to the sdl driver";
#endif
  }
};

// The driver options as "name=value" / "name", in the order given.
std::string DriverOptions(const platform::HostOptions& o) {
  std::string out;
  // The value is optional: an option without one appears as its bare name, so "--root" differs
  // from "--root=".
  for (const auto& [name, value] : o.driverOptions)
    out += (out.empty() ? "" : " ") + name + (value ? "=" + *value : "");
  return out;
}

TEST_F(HostOptionsTest, OptionsStandAnywhere) {
  struct Case {
    std::vector<const char*> args;
    // What remains for the module once the host's and driver's options are taken out, joined by
    // single blanks in the given order.
    const char* commandLine;
    // Short spellings are expected under their long names: -window-id as --window-id, -root as
    // --root, -window as --windowed.
    const char* driverOptions;
    // Set in the rows whose remaining command line is just "/s" or "S". The same "/s" followed by
    // further words does not count.
    bool saverSwitch;
  } cases[] = {
      {{"/s"}, "/s", "", true},
      {{"--window-id=0x1234", "/s"}, "/s", "--window-id=0x1234", true},
      {{"/s", "--window-id=0x1234"}, "/s", "--window-id=0x1234", true},
      {{"/s", "--window-id", "0x1234"}, "/s", "--window-id=0x1234", true},
      {{"/s", "-window-id", "77"}, "/s", "--window-id=77", true},
      {{"-window-id", "77", "/s"}, "/s", "--window-id=77", true},
      {{"-root", "/s"}, "/s", "--root", true},
      {{"/s", "--root"}, "/s", "--root", true},
      {{"/s", "-window"}, "/s", "--windowed", true},
      {{"/c:1234", "--windowed"}, "/c:1234", "--windowed", false},
      {{"/s", "--", "--root", "-window"}, "/s --root -window", "", false},
      {{"--", "/s"}, "/s", "", true},
      {{"a", "--ime=off", "b", "c"}, "a b c", "", false},
      {{"-s", "-c"}, "-s -c", "", false},  // the module's own switches pass through
      {{"S"}, "S", "", true},
      {{"--clock-start=5", "/s", "--clock=real"}, "/s", "--clock-start=5 --clock=real", true},
      {{}, "", "", false},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    std::string what;
    for (const char* a : c.args) what += std::string(a) + " ";
    ASSERT_EQ(p.action, platform::HostAction::Run) << what << p.error;
    EXPECT_EQ(p.options.commandLine, c.commandLine) << what;
    EXPECT_EQ(DriverOptions(p.options), c.driverOptions) << what;
    EXPECT_EQ(p.options.saverSwitch, c.saverSwitch) << what;
  }
}

TEST_F(HostOptionsTest, ValuesAndErrors) {
  Parsed p = Parse({"/s", "--driver=headless", "--screen=800x600", "--fail=SetTimer",
                    "--fail=LocalAlloc:2", "--fail=CreatePalette:1@3", "--clock-start=4294967295"});
  ASSERT_EQ(p.action, platform::HostAction::Run) << p.error;
  EXPECT_EQ(p.options.driver, "headless");
  EXPECT_EQ(p.options.screenWidth, 800);
  EXPECT_EQ(p.options.screenHeight, 600);
  // Only the clock option is the driver's here. The driver name, screen size and failures have
  // fields of their own and must not be listed again.
  EXPECT_EQ(DriverOptions(p.options), "--clock-start=4294967295");
  ASSERT_EQ(p.options.failures.size(), 3u);
  // A failure reads call, then optionally ":count", then optionally "@skip". Without a count it is
  // -1, and without a skip the skip is 0.
  EXPECT_EQ(p.options.failures[0].count, -1);
  EXPECT_EQ(p.options.failures[1].count, 2);
  EXPECT_EQ(p.options.failures[1].skip, 0);
  EXPECT_EQ(p.options.failures[2].call, "CreatePalette");
  EXPECT_EQ(p.options.failures[2].count, 1);
  EXPECT_EQ(p.options.failures[2].skip, 3);

  struct Bad {
    std::vector<const char*> args;
    // A part of the expected message, so the rest of the wording may change without breaking the
    // test.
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
      {{"/s", "--window-id=zz"}, "bad window id"},
      {{"--clock=fast"}, "--clock must be virtual or real"},
      {{"--clock-start=-1"}, "--clock-start"},
      {{"--script="}, "--script needs a value"},
      {{"--script=/no/such/script"}, "cannot read the script"},
      {{"--driver=x11"}, "--driver must be"},
  };
  for (const auto& b : bad) {
    // In the row "--window-id --root /s" the next option must not be swallowed as the value.
    Parsed q = Parse(b.args);
    EXPECT_EQ(q.action, platform::HostAction::Error) << b.args[0];
    EXPECT_NE(q.error.find(b.says), std::string::npos) << b.args[0] << ": " << q.error;
  }
  EXPECT_EQ(Parse({"/s", "--help"}).action, platform::HostAction::Help);
  // The usage comes from the tables: every driver and each of its options is there.
  const std::string usage = platform::HostUsage();
  // These samples span both drivers, a short spelling, value placeholders and a host option.
  for (const char* shown : {"driver sdl:", "driver headless:", "--window-id=ID, -window-id",
                            "--script=FILE", "--clock-start=MS", "--trace=FILE", "--fail="})
    EXPECT_NE(usage.find(shown), std::string::npos) << shown;
  EXPECT_EQ(Parse({"-root", "--version"}).action, platform::HostAction::Version);
  // After "--" even --help is plain text for the module, so the program runs instead of showing
  // the usage.
  EXPECT_EQ(Parse({"--", "--help"}).action, platform::HostAction::Run);
}

}  // namespace
