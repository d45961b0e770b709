// The headless script: good and bad lines, the events a command makes, the timeline.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/driver/headless/script.h"
#include "platform/services.h"

namespace {

using namespace platform::driver;
using namespace platform::driver::headless;

// These tests run the headless script from text to timing. ParseLine turns one line into a
// Command, ParseScript does so for a whole text, EventsOf turns a Command into input events, and
// Timeline decides when each is due. Parsing takes a services table, bound once here and shared by
// the tests. EventsOf also reads and updates the cursor position and the list of held keys, so the
// order of its calls matters.
const Services& kServices = platform::DriverServices();

// The table checks only the operation and the line number; the fields a command carries are
// checked one by one after the loop.
TEST(HeadlessScript, GoodLines) {
  struct Case {
    const char* line;
    Op op;
  } cases[] = {
      {"wait 0", Op::Wait},           {"  wait 160  ", Op::Wait},   {"mouse -3 479", Op::Mouse},
      {"press left", Op::Press},      {"release RIGHT", Op::Release}, {"click middle", Op::Click},
      {"click left 10 20", Op::Click}, {"dblclick left 1 1", Op::DblClick}, {"key F12", Op::Key},
      {"key shift+ctrl+alt+z", Op::Key}, {"keydown ESCAPE", Op::KeyDown}, {"keyup 7", Op::KeyUp},
      {"type a b  c", Op::Type},      {"screenshot out/s 1.png", Op::Screenshot},
      {"dump state.json", Op::Dump},  {"fail SetTimer", Op::Fail}, {"fail _lopen 2", Op::Fail},
      {"deactivate", Op::Deactivate}, {"activate\r", Op::Activate},
  };
  for (const auto& c : cases) {
    std::string error;
    auto cmd = ParseLine(c.line, 4, error, kServices);
    ASSERT_TRUE(cmd.has_value()) << c.line << ": " << error;
    EXPECT_EQ(cmd->op, c.op) << c.line;
    EXPECT_EQ(cmd->line, 4);
  }
  std::string error;
  auto typed = ParseLine("type a b  c", 1, error, kServices);
  EXPECT_EQ(typed->text, "a b  c");  // blanks inside the text are kept
  auto shot = ParseLine("screenshot out/s 1.png", 1, error, kServices);
  EXPECT_EQ(shot->text, "out/s 1.png");
  auto key = ParseLine("key shift+ctrl+alt+z", 1, error, kServices);
  EXPECT_EQ(key->vk, 'Z');
  EXPECT_EQ(key->mods, ModShift | ModCtrl | ModAlt);
  EXPECT_EQ(ParseLine("fail _lopen 2", 1, error, kServices)->count, 2);
  // Without a count the command carries -1, which no written count can give, since a count of 0 is
  // refused as a bad line.
  EXPECT_EQ(ParseLine("fail SetTimer", 1, error, kServices)->count, -1);
  auto skipped = ParseLine("fail LocalAlloc 1@3", 1, error, kServices);
  EXPECT_EQ(skipped->count, 1);
  EXPECT_EQ(skipped->skip, 3);
  EXPECT_EQ(ParseLine("key F12", 1, error, kServices)->vk, VK_F12);
  // No command with an empty error means there is nothing to do; no command with a text in error
  // means a bad line.
  for (const char* blank : {"", "   ", "# a comment", "   # indented comment"}) {
    EXPECT_FALSE(ParseLine(blank, 1, error, kServices).has_value());
    EXPECT_TRUE(error.empty()) << blank;
  }
}

TEST(HeadlessScript, BadLinesNameTheLine) {
  const char* bad[] = {
      "jump 3",       "wait",          "wait -1",        "wait 1.5",   "wait 10 20",
      "mouse 1",      "mouse a b",     "mouse 1 99999",  "press",      "press thumb",
      "press left 1 2", "click left 1", "key",           "key F13",    "key shift+",
      "key ctrl+F1 x", "type",         "screenshot",     "dump",       "fail",
      "fail NoSuchCall", "fail SetTimer 0", "fail SetTimer 1@", "fail SetTimer @2", "fail SetTimer 1@-1",
      "deactivate now", "Wait 10",
  };
  // Matching is case-sensitive for the command word, so "Wait 10" is bad, though "release RIGHT"
  // is a good line.
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(ParseLine(line, 12, error, kServices).has_value()) << line;
    // rfind with position 0 can only match at the very start, so this is a starts-with check.
    EXPECT_EQ(error.rfind("script line 12: ", 0), 0u) << line << " -> " << error;
  }
  std::vector<Command> out;
  std::string error;
  EXPECT_FALSE(ParseScript("wait 10\n# fine\n\nmouse 1 2\nbogus\n", out, error, kServices));
  EXPECT_EQ(error.rfind("script line 5: ", 0), 0u) << error;
  EXPECT_TRUE(ParseScript("wait 10\r\nmouse 1 2\r\n", out, error, kServices)) << error;
  // The same vector went through the failed parse above, and exactly the two new commands may be
  // in it now.
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].line, 2);
}

TEST(HeadlessScript, CommandsMakeTheirEvents) {
  std::string error;
  int x = 5, y = 6;
  std::vector<std::uint16_t> down;
  // A double click is one move and two full down-up pairs. The call also moves x and y from 5, 6
  // to 10, 20, which the next step relies on.
  auto ev = EventsOf(*ParseLine("dblclick right 10 20", 1, error, kServices), x, y, down);
  std::vector<EventType> types;
  for (const auto& e : ev) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<EventType>{EventType::MouseMove, EventType::ButtonDown, EventType::ButtonUp,
                                           EventType::ButtonDown, EventType::ButtonUp}));
  EXPECT_EQ(ev[3].x, 10);
  EXPECT_EQ(ev[3].button, ButtonRight);
  EXPECT_EQ(x, 10);
  // A press without a point uses where the cursor stands.
  ev = EventsOf(*ParseLine("press left", 1, error, kServices), x, y, down);
  EXPECT_EQ(ev.at(0).y, 20);
  // Modifiers go down around the key, and come up in reverse.
  ev = EventsOf(*ParseLine("key shift+alt+F4", 1, error, kServices), x, y, down);
  std::vector<std::pair<bool, std::uint16_t>> keys;
  for (const auto& e : ev) keys.emplace_back(e.type == EventType::KeyDown, e.vk);
  EXPECT_EQ(keys, (std::vector<std::pair<bool, std::uint16_t>>{
                      {true, VK_SHIFT}, {true, VK_MENU}, {true, VK_F4}, {false, VK_F4}, {false, VK_MENU}, {false, VK_SHIFT}}));
  // Event 2 is the F4 press, which must carry both modifiers pressed before it.
  EXPECT_EQ(ev[2].mods, ModShift | ModAlt);
  EXPECT_TRUE(down.empty());
  // A held key repeats.
  auto k = *ParseLine("keydown A", 1, error, kServices);
  EXPECT_FALSE(EventsOf(k, x, y, down).at(0).repeat);
  // The first call left A in the held list, and that is what makes the same command a repeat now.
  EXPECT_TRUE(EventsOf(k, x, y, down).at(0).repeat);
  // Typed text becomes one event per character, double-byte ones whole.
  ev = EventsOf(*ParseLine("type aあ", 1, error, kServices), x, y, down);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].ch, 'a');
  // The two Shift-JIS bytes 0x82 and 0xA0 arrive as one 16-bit code, not as two events.
  EXPECT_EQ(ev[1].ch, 0x82A0);
}

TEST(HeadlessScript, TimelineDueTimesAndLeftovers) {
  std::vector<Command> cmds;
  std::string error;
  ASSERT_TRUE(ParseScript("mouse 1 1\nwait 100\nwait 50\nkey A\nmouse 2 2\nwait 30\n", cmds, error, kServices));
  Timeline t(cmds, 1000);
  ASSERT_NE(t.Due(1000), nullptr);  // the first command is due at once
  // Asking again gives the same command: Due does not use it up, only CarriedOut moves on.
  EXPECT_EQ(t.Due(1000)->op, Op::Mouse);
  t.CarriedOut(1010);  // carried out later than due: the waits count from here
  EXPECT_EQ(t.Due(1159), nullptr);
  // Neighbouring waits add up: 1010 + 100 + 50 = 1160.
  EXPECT_EQ(t.NextTime(), 1160u);
  ASSERT_NE(t.Due(1160), nullptr);
  EXPECT_EQ(t.Due(1160)->op, Op::Key);
  EXPECT_EQ(t.LinesLeft(), 5);
  EXPECT_EQ(t.FirstLineLeft(), 2);
  t.CarriedOut(1160);
  EXPECT_EQ(t.Due(1160)->op, Op::Mouse);  // due as soon as the one before
  t.CarriedOut(1161);
  EXPECT_FALSE(t.HasCommands());
  EXPECT_FALSE(t.Finished(1190));  // the last wait is not over
  // The closing wait of 30 runs from the last command carried out, so 1161 + 30 = 1191.
  EXPECT_TRUE(t.Finished(1191));
  // The clock's wrap changes nothing.
  Timeline w(cmds, 0xFFFFFFF0u);
  w.CarriedOut(0xFFFFFFF0u);
  EXPECT_EQ(w.Due(0xFFFFFFF0u + 149), nullptr);
  // The sum wraps past 32 bits: 0xFFFFFFF0 + 150 is 134, and the command must be due exactly
  // there.
  EXPECT_NE(w.Due(0xFFFFFFF0u + 150), nullptr);
}

}  // namespace
