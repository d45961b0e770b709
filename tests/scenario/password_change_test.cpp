// The change-password dialog, opened from the configuration dialog, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "harness.h"
#include "password/store.h"
#include "scenario_dialogs.h"

namespace {

using harness::Sandbox;
using nlohmann::json;

const char kChangeCaption[] = "パスワードの設定";
const char kConfigureCaption[] = "DRELKO TM ORIGINAL SCREEN SAVER";
// The bytes are code page 932 because WriteControlIni writes its text as given. Each hex escape
// ends before a character that is not a hex digit, such as X or [, or it would take that character
// in as well.
const char kPasswordSection[] = "[\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[]";
const char kPasswordKey[] = "\x83p\x83X\x83\x8F\x81[\x83h=";

// PreparePassword works in place, so it gets a writable copy of at most 20 characters and the
// terminator. Stored and expected values both come through here, so the tests never spell out a
// prepared form.
std::string Prepared(const char* password) {
  char text[21] = {};
  std::snprintf(text, sizeof text, "%s", password);
  PreparePassword(text);
  return text;
}

// Protection on (so that button 109 is enabled), with a stored password or none.
std::string Ini(const char* password) {
  std::string ini = "[ScreenSaver.DOZAR]\nPWProtected=1\n";
  // A null password leaves out the section and the key altogether, a different state from a key
  // with an empty value.
  if (password) ini += std::string(kPasswordSection) + "\n" + kPasswordKey + Prepared(password) + "\n";
  return ini;
}

// The stored form as the file holds it; "(none)" without the key.
std::string StoredForm(const Sandbox& box) {
  // The key is looked for at the start of each line, whatever its section. "(none)" keeps a
  // missing key apart from one with an empty value, which gives "".
  for (const std::string& line : dialogs::Lines(box.ReadControlIni()))
    if (line.rfind(kPasswordKey, 0) == 0) return line.substr(std::string(kPasswordKey).size());
  return "(none)";
}

// Configuration mode, then Alt+S presses button 109.
const std::string kOpen = "wait 100\nkey alt+S\nwait 100\n";

struct Outcome {
  harness::Result result;
  json dump;
};

// The steps in then run between opening the dialog and the last dump. They must end with a
// newline, because "wait 100" is appended straight after them. The empty argument list starts
// configuration mode; a missing or bad dump arrives as null.
Outcome Open(const Sandbox& box, const std::string& then,
             const std::vector<std::string>& options = {}) {
  Outcome r;
  r.result = box.Run(kOpen + then + "wait 100\ndump d.json\n", {}, options);
  r.dump = box.Json("d.json");
  return r;
}

bool Enabled(const json& dump, const json& dialog, int id) {
  return dialogs::Child(dump, dialog, id)["enabled"] == true;
}

TEST(ChangePassword, OpensInOneOfTwoStates) {
  {
    Sandbox box;  // no password stored
    box.WriteControlIni(Ini(nullptr));
    Outcome r = Open(box, "");
    json dlg = dialogs::ByCaption(r.dump, kChangeCaption);
    ASSERT_FALSE(dlg.is_null()) << r.result.err;
    // With nothing stored there is no old password to ask for: 104 is off, and the new and retyped
    // edits, 105 and 106, are open from the start.
    EXPECT_FALSE(Enabled(r.dump, dlg, 104));
    EXPECT_FALSE(Enabled(r.dump, dlg, 100));
    for (int id : {101, 102, 105, 106}) EXPECT_TRUE(Enabled(r.dump, dlg, id)) << id;
    // OK is disabled while nothing is typed and Cancel is the default button, which is why Enter
    // cancels in EnterWithAnEmptyNewPasswordIsCancel.
    EXPECT_FALSE(Enabled(r.dump, dlg, 1));
    EXPECT_EQ(dialogs::Child(r.dump, dlg, 2)["default"], true);
    EXPECT_EQ(r.dump["focus"], dialogs::Child(r.dump, dlg, 105)["handle"]);
    EXPECT_EQ(r.dump["ime"], false) << "off while a password edit has the focus";
  }
  {
    Sandbox box;  // a password stored
    box.WriteControlIni(Ini("abc"));
    // Three states from one run: start.json before typing, typed.json with one character in the
    // old-password edit, and Open's own d.json after BACK has emptied it.
    Outcome r = Open(box, "dump start.json\ntype x\ndump typed.json\nkey BACK\n");
    json start = box.Json("start.json");
    json dlg = dialogs::ByCaption(start, kChangeCaption);
    ASSERT_FALSE(dlg.is_null()) << r.result.err;
    EXPECT_TRUE(Enabled(start, dlg, 104));
    for (int id : {101, 102, 105, 106}) EXPECT_FALSE(Enabled(start, dlg, id)) << id;
    EXPECT_TRUE(Enabled(start, dlg, 1));
    EXPECT_EQ(dialogs::Child(start, dlg, 1)["default"], true);
    EXPECT_EQ(start["focus"], dialogs::Child(start, dlg, 104)["handle"]);
    json typed = box.Json("typed.json");  // old text present: the new fields open up
    for (int id : {101, 102, 105, 106}) EXPECT_TRUE(Enabled(typed, dlg, id)) << id;
    // Emptying the old password locks the new fields again. dlg was read from start.json but
    // serves for all three dumps, since the dialog stays open throughout.
    for (int id : {101, 102, 105, 106}) EXPECT_FALSE(Enabled(r.dump, dlg, id)) << id;
  }
}

TEST(ChangePassword, SetsANewPasswordTypedTwiceInAnyLetterCase) {
  Sandbox box;
  box.WriteControlIni(Ini(nullptr));
  // Focus starts in 105, TAB moves to 106 and ENTER accepts the pair. This calls Run directly
  // because the script goes on after the dump: ESCAPE cancels the configuration dialog, so the
  // file is read after the program has ended by itself.
  auto r = box.Run(kOpen + "type secret\nkey TAB\ntype SeCrEt\nkey ENTER\nwait 100\n"
                           "dump d.json\nkey ESCAPE\nwait 100\n",
                   {});
  EXPECT_EQ(r.exitCode, 1) << "the configuration dialog was cancelled\n" << r.err;
  json d = box.Json("d.json");
  EXPECT_TRUE(dialogs::ByCaption(d, kChangeCaption).is_null());
  EXPECT_FALSE(dialogs::ByCaption(d, kConfigureCaption).is_null());
  EXPECT_EQ(StoredForm(box), Prepared("SECRET")) << "kept although the configuration was cancelled";
}

TEST(ChangePassword, EnterWithAnEmptyNewPasswordIsCancel) {
  Sandbox box;
  box.WriteControlIni(Ini(nullptr));
  Outcome r = Open(box, "key ENTER\n");
  EXPECT_TRUE(dialogs::ByCaption(r.dump, kChangeCaption).is_null()) << r.result.err;
  EXPECT_EQ(StoredForm(box), "(none)");
}

TEST(ChangePassword, WrongOldPasswordEmptiesTheEditsAndLocksTheNewOnes) {
  Sandbox box;
  box.WriteControlIni(Ini("abc"));
  // The old password is wrong only in its last letter. Typing it opens the new fields, so TAB can
  // reach them. The first ENTER brings up the message box, caught in box.json; the second closes
  // it, and Open's dump shows the dialog afterwards.
  Outcome r = Open(box, "type abd\nkey TAB\ntype n\nkey TAB\ntype n\nkey ENTER\nwait 100\n"
                    "dump box.json\nkey ENTER\n");
  json boxDump = box.Json("box.json");
  json dlg = dialogs::ByCaption(boxDump, kChangeCaption);
  auto owned = dialogs::OwnedBy(boxDump, dlg);
  // This must stop the test on failure, since owned[0] is read next.
  ASSERT_EQ(owned.size(), 1u) << r.result.err;
  EXPECT_EQ(owned[0]["text"], "パスワード変更");
  EXPECT_TRUE(dialogs::Shows(boxDump, owned[0],
                             "古いパスワードが正しくありませんでした。.\n\n"
                             "正しいパスワードを入力してください。"));

  json after = r.dump;
  for (int id : {104, 105, 106}) EXPECT_EQ(dialogs::Child(after, dlg, id)["text"], "") << id;
  for (int id : {101, 102, 105, 106}) EXPECT_FALSE(Enabled(after, dlg, id)) << id;
  EXPECT_EQ(after["focus"], dialogs::Child(after, dlg, 104)["handle"]);
  EXPECT_EQ(StoredForm(box), Prepared("abc")) << "nothing written";
}

TEST(ChangePassword, DifferentNewAndRetypedTextsAreRefused) {
  Sandbox box;
  box.WriteControlIni(Ini(nullptr));
  Outcome r = Open(box, "type new1\nkey TAB\ntype new2\nkey ENTER\nwait 100\ndump box.json\nkey ENTER\n");
  json boxDump = box.Json("box.json");
  json dlg = dialogs::ByCaption(boxDump, kChangeCaption);
  auto owned = dialogs::OwnedBy(boxDump, dlg);
  ASSERT_EQ(owned.size(), 1u) << r.result.err;
  EXPECT_TRUE(dialogs::Shows(boxDump, owned[0],
                             "新しいパスワードと再入力した新しいパスワードが一致していません。\n\n"
                             "入力し直してください。"));
  for (int id : {105, 106}) EXPECT_EQ(dialogs::Child(r.dump, dlg, id)["text"], "") << id;
  EXPECT_EQ(r.dump["focus"], dialogs::Child(r.dump, dlg, 105)["handle"]);
  EXPECT_EQ(StoredForm(box), "(none)");
}

TEST(ChangePassword, RightOldPasswordWithEmptyNewFieldsClearsIt) {
  Sandbox box;
  box.WriteControlIni(Ini("abc"));
  // ABC matches the stored abc, so letter case does not count in the old password either. Both new
  // fields stay empty, and ENTER takes that as a wish for no password.
  Outcome r = Open(box, "type ABC\nkey ENTER\n");
  EXPECT_TRUE(dialogs::ByCaption(r.dump, kChangeCaption).is_null()) << r.result.err;
  EXPECT_EQ(StoredForm(box), "") << "the key stays, with an empty value";
}

// A point near the left end of a button: on a large screen the help window, which
// opens in the middle, leaves that end of the dialog's buttons free to click.
std::string LeftEnd(const json& w) {
  if (w.is_null()) return "0 0";
  // The rectangle is left, top, right, bottom. For 500, 600, 575, 623 the point is 500 + 4 = 504
  // and (600 + 623) / 2 = 611.
  return std::to_string(w["rect"][0].get<int>() + 4) + " " +
         std::to_string((w["rect"][1].get<int>() + w["rect"][3].get<int>()) / 2);
}

TEST(ChangePassword, HelpIsToldToQuitWhenTheDialogEnds) {
  const std::vector<std::string> large = {"--screen=1280x1024"};
  // Where the buttons are, from a first run.
  Sandbox probe;
  probe.WriteControlIni(Ini(nullptr));
  // The positions hold for the runs below because those use the same screen size and the same
  // control.ini.
  Outcome where = Open(probe, "", large);
  json dlg = dialogs::ByCaption(where.dump, kChangeCaption);
  ASSERT_FALSE(dlg.is_null()) << where.result.err;
  const std::string ok = LeftEnd(dialogs::Child(where.dump, dlg, 1));
  const std::string cancel = LeftEnd(dialogs::Child(where.dump, dlg, 2));

  struct Case {
    const char* name;
    const char* before;  // typed before help is asked for
    const char* ask;
    std::string click;
    bool stored;
  } cases[] = {
      {"Help button, then Cancel", "", "key alt+H\n", cancel, false},
      {"F1 in an edit, then Cancel", "", "key F1\n", cancel, false},
      {"F1, then OK", "type pw\nkey TAB\ntype pw\n", "key F1\n", ok, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.WriteControlIni(Ini(nullptr));
    // help.json is taken before the click, while both windows are up; Open's dump comes after it.
    // The mouse is used because the help window has the focus and would get the keys.
    Outcome r = Open(box, std::string(c.before) + c.ask + "wait 100\ndump help.json\nclick left " +
                          c.click + "\n", large);
    json help = box.Json("help.json");
    EXPECT_TRUE(dialogs::AnyOfClass(help, "DozarHelp")) << r.result.err;
    EXPECT_FALSE(dialogs::ByCaption(help, kChangeCaption).is_null());
    EXPECT_TRUE(dialogs::ByCaption(r.dump, kChangeCaption).is_null()) << "the dialog ended";
    EXPECT_FALSE(dialogs::AnyOfClass(r.dump, "DozarHelp")) << "HELP_QUIT closed the help";
    // After Cancel the stored form is "(none)", so the comparison gives false, which is what
    // c.stored holds for those cases.
    EXPECT_EQ(StoredForm(box) == Prepared("pw"), c.stored);
  }
}

// The help window's 閉じる button has the focus and the default look: Enter and Esc
// close the window, and what the user types next reaches the dialog again.
// On a screen smaller than the help window its top-left corner is on the screen.
TEST(ChangePassword, EnterAndEscCloseTheHelpWindowAndTypingGoesOn) {
  struct Case {
    const char* key;
    const char* screen;
  } cases[] = {{"ENTER", "640x480"}, {"ESCAPE", "640x480"}, {"ESCAPE", "320x200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " on " + c.screen);
    Sandbox box;
    box.WriteControlIni(Ini(nullptr));
    // ab is typed before the help opens, and cd after the key under test has closed it.
    Outcome r = Open(box, std::string("type ab\nkey F1\nwait 100\ndump help.json\nkey ") + c.key +
                              "\nwait 100\ntype cd\n",
                     {std::string("--screen=") + c.screen});
    json help = box.Json("help.json");
    ASSERT_TRUE(dialogs::AnyOfClass(help, "DozarHelp")) << r.result.err;
    for (const auto& w : help["windows"])
      if (w["class"] == "DozarHelp") {
        EXPECT_GE(w["rect"][0].get<int>(), 0);
        EXPECT_GE(w["rect"][1].get<int>(), 0);
      }
    json dlg = dialogs::ByCaption(r.dump, kChangeCaption);
    ASSERT_FALSE(dlg.is_null()) << "the dialog stays";
    EXPECT_FALSE(dialogs::AnyOfClass(r.dump, "DozarHelp")) << "the help window closed";
    json focus;
    for (const auto& w : r.dump["windows"])
      if (w["handle"] == r.dump["focus"]) focus = w;
    ASSERT_FALSE(focus.is_null()) << "something has the focus";
    EXPECT_EQ(focus["parent"], dlg["handle"]);
    EXPECT_EQ(focus["class"], "EDIT");
    // Two characters before and two after make four masks. If the second pair were lost, or
    // replaced the first, the text would be "**".
    EXPECT_EQ(focus["text"], "****") << "both before and after the help, nothing lost";
  }
}

}  // namespace
