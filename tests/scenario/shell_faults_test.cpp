// Failing platform calls, end to end: the program takes the failure quietly.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using harness::CountClass;
using harness::Sandbox;

TEST(ShellFaults, WithoutTheHelpMessageF1DoesNothingInTheDialog) {
  const std::string script = "wait 100\nkey F1\nwait 100\ndump d.json\n";
  Sandbox normal;
  ASSERT_EQ(normal.Run(script, {"/c"}).exitCode, 124);
  // F1 in the configuration dialog opens its help box, a second dialog-class window.
  EXPECT_EQ(CountClass(normal.Json("d.json"), "#32770"), 2);
  Sandbox failing;
  auto r = failing.Run(script, {"/c"}, {"--fail=RegisterWindowMessage"});
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(CountClass(failing.Json("d.json"), "#32770"), 1);
}

TEST(ShellFaults, FailuresThatEndTheRunAtOnce) {
  struct Case {
    const char* fail;
    const char* mode;
    int exitCode;
  } cases[] = {
      {"--fail=RegisterClass", "/s", 0},
      {"--fail=SetTimer", "/s", 0},       // the window refuses its creation
      {"--fail=CreateWindowEx", "/s", 0},
      {"--fail=MakeProcInstance", "/c", 0},  // no thunk for the dialog: no dialog
      {"--fail=DialogBox", "/c", 1},      // the dialog could not be made: still 1
  };
  for (const auto& c : cases) {
    Sandbox box;
    auto r = box.Run("wait 100\ndump d.json\n", {c.mode}, {c.fail});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.fail << "\n" << r.err;
    // No message loop ran, so no script line did either.
    EXPECT_NE(r.err.find("2 script lines not run, from line 1"), std::string::npos) << c.fail << r.err;
  }
}

TEST(ShellFaults, TheSaverRunsWithoutThunks) {
  // Without procedure instances there is no F1 hook; the saver itself needs none.
  Sandbox box;
  auto r = box.Run("wait 300\ndump d.json\nkey A\n", {"/s"}, {"--fail=MakeProcInstance"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(CountClass(box.Json("d.json"), "WindowsScreenSaverClass"), 1);
}

TEST(ShellFaults, AFailureArmedFromTheScriptHitsLaterCalls) {
  // Timers are made at creation only, so failing SetTimer later changes nothing.
  Sandbox box;
  auto r = box.Run("fail SetTimer\nwait 500\ndump d.json\n", {"/s"});
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(CountClass(box.Json("d.json"), "WindowsScreenSaverClass"), 1);
}

}  // namespace
