// The saver window's reaction to input, end to end on the headless driver.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using harness::Sandbox;

nlohmann::json Saver(const nlohmann::json& dump) {
  if (!dump.is_object()) return nullptr;
  for (const auto& w : dump["windows"])
    if (w["class"] == "WindowsScreenSaverClass") return w;
  return nullptr;
}

// Runs the saver with the script; true when it was still running when the script
// ended (then its last dump is in d.json).
bool SaverSurvives(const Sandbox& box, const std::string& script,
                   const std::vector<std::string>& options = {}) {
  auto r = box.Run(script + "wait 200\ndump d.json\n", {"/s"}, options);
  if (r.exitCode == 124) return !Saver(box.Json("d.json")).is_null();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return false;
}

// Protection on and no prompt possible: every close attempt is refused, so the saver
// stays and shows what each input did.
const char kRefusingIni[] = "[ScreenSaver.DOZAR]\nPWProtected=1\n";
const std::vector<std::string> kNoPrompt = {"--fail=MakeProcInstance"};

TEST(ShellInput, TheAnchorIsWhereTheCursorStoodWhenTheWindowAppeared) {
  // The cursor starts at 320,240; the window's appearance takes the anchor there.
  struct Case {
    int dx, dy;
    bool survives;
  } cases[] = {
      {3, 0, true},  {0, 3, true},  {2, 1, true},  {1, 1, true},  {-3, 0, true}, {0, -2, true},
      {4, 0, false}, {2, 2, false}, {3, 1, false}, {0, -4, false}, {-2, -2, false},
  };
  for (const auto& c : cases) {
    Sandbox box;
    std::string move = "mouse " + std::to_string(320 + c.dx) + " " + std::to_string(240 + c.dy) + "\n";
    EXPECT_EQ(SaverSurvives(box, move), c.survives) << c.dx << "," << c.dy;
  }
}

TEST(ShellInput, DistanceFromTheAnchorCountsNotThePath) {
  Sandbox box;
  EXPECT_TRUE(SaverSurvives(box, "mouse 322 240\nmouse 318 240\nmouse 320 243\nmouse 321 238\n"
                                 "mouse 317 240\nmouse 320 240\n"));
  Sandbox steps;
  auto r = steps.Run("mouse 321 240\nmouse 322 240\nmouse 323 240\nmouse 324 240\ndump d.json\n", {"/s"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("1 script lines not run, from line 5"), std::string::npos) << r.err;
}

TEST(ShellInput, KeyPressesEndTheSaverKeyReleasesDoNot) {
  for (const char* key : {"key A", "key F1", "key ESCAPE", "key alt+F4", "key shift+F1",
                          "keydown SHIFT", "keydown ctrl+C", "key SPACE"}) {
    Sandbox box;
    EXPECT_FALSE(SaverSurvives(box, std::string(key) + "\n")) << key;
  }
  for (const char* script : {"keyup A\n", "keyup F1\nkeyup SHIFT\n", "type abc\n"}) {
    Sandbox box;
    EXPECT_TRUE(SaverSurvives(box, script)) << script;
  }
}

TEST(ShellInput, ButtonPressesEndTheSaver) {
  for (const char* click : {"press left", "press right", "press middle", "click left 5 5"}) {
    Sandbox box;
    EXPECT_FALSE(SaverSurvives(box, std::string(click) + "\n")) << click;
  }
  Sandbox box;
  EXPECT_TRUE(SaverSurvives(box, "release left\n"));
}

TEST(ShellInput, AButtonPressNudgesTheCursorRightAndUpOrLeftInTheCorner) {
  struct Case {
    const char* script;
    int x, y;
  } cases[] = {
      {"press left\n", 321, 239},
      {"click right 100 100\n", 101, 99},
      {"mouse 639 479\npress left\n", 638, 478},  // the corner: one left, one up
      {"mouse 639 100\npress middle\n", 639, 99},  // right edge only: no step left
      {"mouse 0 0\npress left\n", 1, 0},          // kept on the screen
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.WriteControlIni(kRefusingIni);
    ASSERT_TRUE(SaverSurvives(box, c.script, kNoPrompt)) << c.script;
    auto d = box.Json("d.json");
    EXPECT_EQ(d["cursor"]["x"], c.x) << c.script;
    EXPECT_EQ(d["cursor"]["y"], c.y) << c.script;
  }
}

TEST(ShellInput, TheSecondPressOfADoubleClickStartsNothing) {
  Sandbox box;
  box.WriteControlIni(kRefusingIni);
  // The first press nudges to 101,99; the second, a double click there, does not.
  ASSERT_TRUE(SaverSurvives(box, "dblclick left 100 100\n", kNoPrompt));
  auto d = box.Json("d.json");
  EXPECT_EQ(d["cursor"]["x"], 101);
  EXPECT_EQ(d["cursor"]["y"], 99);
  Sandbox slow;  // two presses far apart in time are two presses
  slow.WriteControlIni(kRefusingIni);
  ASSERT_TRUE(SaverSurvives(slow, "click left 100 100\nwait 600\nclick left\n", kNoPrompt));
  EXPECT_EQ(slow.Json("d.json")["cursor"]["x"], 102);
}

TEST(ShellInput, ADeactivationNearTheAnchorKeepsTheSaverActive) {
  Sandbox box;
  ASSERT_TRUE(SaverSurvives(box, "mouse 322 241\ndeactivate\nwait 100\nactivate\ndeactivate\n"));
  auto d = box.Json("d.json");
  EXPECT_EQ(d["active"], Saver(d)["handle"]);  // the refusal kept it active
}

TEST(ShellInput, TheInputMethodIsOffWhileTheSaverRuns) {
  for (const char* ime : {"--ime=on", "--ime=off"}) {
    Sandbox box;
    ASSERT_TRUE(SaverSurvives(box, "", {ime}));
    EXPECT_EQ(box.Json("d.json")["ime"], false) << ime;
  }
}

}  // namespace
