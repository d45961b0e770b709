// The password prompt that guards closing the saver, end to end on the headless driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "password/store.h"

namespace {

using harness::Sandbox;
using nlohmann::json;

// "[スクリーン セーバー]" and "パスワード=" in code page 932.
const char kPasswordSection[] =
    "[\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\n";
const char kPasswordKey[] = "\x83p\x83X\x83\x8F\x81[\x83h=";

// Protection on; the password stored in its prepared form unless it is null.
std::string ProtectedIni(const char* password) {
  std::string ini = "[ScreenSaver.DOZAR]\nPWProtected=1\n";
  if (password) {
    // Room for 20 characters and the terminator; the 20-letter password of
    // TwentyOneCharactersCannotBeTyped just fills it.
    char stored[21] = {};
    std::snprintf(stored, sizeof stored, "%s", password);
    PreparePassword(stored);
    ini += std::string(kPasswordSection) + kPasswordKey + stored + "\n";
  }
  return ini;
}

// A dump that was not written is null, not an object, and gives an empty list here, so Prompt
// returns null and SaverRuns false for it.
std::vector<json> TopLevel(const json& dump, const std::string& cls) {
  std::vector<json> out;
  if (dump.is_object())
    for (const auto& w : dump["windows"])
      if (w["class"] == cls && w["parent"] == 0) out.push_back(w);
  return out;
}

// The dump must be an object, since indexing a const null throws. A child that is not found comes
// back as null; asking that for "text" gives null again, which does not equal any string.
json Child(const json& dump, const json& parent, int id) {
  for (const auto& w : dump["windows"])
    if (w["parent"] == parent["handle"] && w["id"] == id) return w;
  return nullptr;
}

// The prompt is the dialog with the password edit 107.
json Prompt(const json& dump) {
  // #32770 is the standard class of dialogs and message boxes alike, so the class alone would also
  // match the wrong-password box. Edit 107 tells the prompt from it.
  for (const auto& d : TopLevel(dump, "#32770"))
    if (!Child(dump, d, 107).is_null()) return d;
  return nullptr;
}

// The wrong-password box: a dialog owned by the prompt.
json WrongBox(const json& dump) {
  // The box is found through its owner, so the prompt must still be up: once it has gone, the
  // answer is null whatever else is on the screen.
  json prompt = Prompt(dump);
  if (prompt.is_null()) return nullptr;
  for (const auto& d : TopLevel(dump, "#32770"))
    if (d["owner"] == prompt["handle"]) return d;
  return nullptr;
}

// Whether a screen point lies in a window's rectangle.
bool Inside(const json& w, int x, int y) {
  // Left and top belong to the window, right and bottom do not: for 0, 0, 378, 220 the last column
  // is 377 and the last row 219.
  const auto& r = w["rect"];
  return x >= r[0].get<int>() && x < r[2].get<int>() && y >= r[1].get<int>() && y < r[3].get<int>();
}

bool SaverRuns(const json& dump) { return TopLevel(dump, "WindowsScreenSaverClass").size() == 1; }

// Opens the prompt with a key press once the saver is up.
const std::string kOpen = "wait 300\nkey A\nwait 200\n";

TEST(PasswordPrompt, WithProtectionOffTheFirstKeyCloses) {
  for (const char* ini : {"", "[ScreenSaver.DOZAR]\nPWProtected=0\n"}) {
    Sandbox box;
    box.WriteControlIni(ini);
    // The first key ends the saver, so the script does not get as far as its dump and Json returns
    // null.
    auto r = box.Run(kOpen + "dump d.json\n", {"/s"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(box.Json("d.json").is_null()) << "ended before the dump";
  }
}

TEST(PasswordPrompt, OpensCentredMaskedAndWithTheInputMethodOff) {
  Sandbox box;
  box.WriteControlIni(ProtectedIni("abc"));
  // The run starts with the input method on, so that the false in the dump is the prompt's doing.
  auto r = box.Run(kOpen + "type xy\ndump d.json\n", {"/s"}, {"--ime=on"});
  // The tests here expect 124 where the saver is still up when the script runs out, and 0 where it
  // closed by itself.
  EXPECT_EQ(r.exitCode, 124) << r.err;
  json d = box.Json("d.json");
  json prompt = Prompt(d);
  ASSERT_FALSE(prompt.is_null());
  const auto& rect = prompt["rect"];
  int w = rect[2].get<int>() - rect[0].get<int>(), h = rect[3].get<int>() - rect[1].get<int>();
  // 320 and 240 are the middle of the 640 x 480 screen. A prompt of 378 x 220 lands at 320 - 189 =
  // 131 and 240 - 110 = 130.
  EXPECT_EQ(rect[0].get<int>(), 320 - w / 2);
  EXPECT_EQ(rect[1].get<int>(), 240 - h / 2);
  json edit = Child(d, prompt, 107);
  // Only x and y are in the edit: the A that opened the prompt is not entered.
  EXPECT_EQ(edit["text"], "**");
  EXPECT_EQ(d["focus"], edit["handle"]);
  EXPECT_EQ(d["ime"], false);
  EXPECT_TRUE(SaverRuns(d));
}

TEST(PasswordPrompt, OnAScreenSmallerThanThePromptItsTopLeftCornerStaysOnTheScreen) {
  Sandbox box;
  box.WriteControlIni(ProtectedIni("abc"));
  auto r = box.Run(kOpen + "dump d.json\n", {"/s"}, {"--screen=320x200"});
  EXPECT_EQ(r.exitCode, 124) << r.err;
  json prompt = Prompt(box.Json("d.json"));
  ASSERT_FALSE(prompt.is_null());
  // Centring alone would give 160 - 189 = -29 and 100 - 110 = -10. Both are raised to 0, so the
  // right and bottom edges run past the 320 x 200 screen.
  EXPECT_EQ(prompt["rect"][0], 0);
  EXPECT_EQ(prompt["rect"][1], 0);
  EXPECT_EQ(prompt["rect"][2], 378) << "moved, not resized";
  EXPECT_EQ(prompt["rect"][3], 220);
}

TEST(PasswordPrompt, RightPasswordInAnyLetterCaseCloses) {
  for (const char* typed : {"abc", "ABC", "aBc"}) {
    Sandbox box;
    box.WriteControlIni(ProtectedIni("abc"));
    auto r = box.Run(kOpen + "type " + typed + "\nkey ENTER\nwait 300\ndump d.json\n", {"/s"});
    EXPECT_EQ(r.exitCode, 0) << typed << "\n" << r.err;
    EXPECT_TRUE(box.Json("d.json").is_null()) << typed;
  }
}

TEST(PasswordPrompt, WithNoPasswordStoredOnlyAnEmptyEntryMatches) {
  {
    Sandbox box;
    box.WriteControlIni(ProtectedIni(nullptr));
    auto r = box.Run(kOpen + "key ENTER\nwait 300\ndump d.json\n", {"/s"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  {
    Sandbox box;
    box.WriteControlIni(ProtectedIni(nullptr));
    auto r = box.Run(kOpen + "type x\nkey ENTER\nwait 200\ndump d.json\n", {"/s"});
    EXPECT_EQ(r.exitCode, 124) << r.err;
    EXPECT_FALSE(WrongBox(box.Json("d.json")).is_null());
  }
}

TEST(PasswordPrompt, WrongPasswordShowsTheBoxThenAFreshPromptOnTheNextKey) {
  Sandbox box;
  box.WriteControlIni(ProtectedIni("abc"));
  // One run goes through the whole cycle: abd is refused and box.json catches the message, ENTER
  // closes the box and the prompt with it, B opens a new prompt, and abc closes the saver, hence
  // exit code 0.
  auto r = box.Run(kOpen + "type abd\nkey ENTER\nwait 200\ndump box.json\n"
                           "key ENTER\nwait 200\ndump after.json\n"
                           "key B\nwait 200\ndump again.json\n"
                           "type abc\nkey ENTER\nwait 300\n",
                   {"/s"});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  json d = box.Json("box.json");
  json wrong = WrongBox(d);
  ASSERT_FALSE(wrong.is_null());
  bool saysWrong = false;
  for (const auto& w : d["windows"])
    if (w["parent"] == wrong["handle"] &&
        w["text"] == "パスワードが正しくありません。\nパスワードをもう一度入力してください。")
      saysWrong = true;
  EXPECT_TRUE(saysWrong);
  EXPECT_EQ(d["active"], wrong["handle"]);

  json after = box.Json("after.json");
  EXPECT_TRUE(Prompt(after).is_null()) << "the prompt ends with the box";
  EXPECT_TRUE(SaverRuns(after));

  json again = box.Json("again.json");
  json prompt = Prompt(again);
  ASSERT_FALSE(prompt.is_null());
  EXPECT_EQ(Child(again, prompt, 107)["text"], "") << "a new, empty prompt";
}

TEST(PasswordPrompt, CancelAndEscRefuseAltF4AndTheMenusCloseDoNothing) {
  struct Case {
    const char* name;
    const char* keys;
    bool promptStays;
  } cases[] = {
      {"Esc cancels", "key ESCAPE\n", false},
      {"the Cancel button", "key TAB\nkey TAB\nkey SPACE\n", false},
      {"Alt+F4 does nothing", "key alt+F4\n", true},
      // Up from the first item of the window menu is its last, Close: greyed.
      {"the menu's Close does nothing", "key alt+SPACE\nwait 50\nkey UP\nkey ENTER\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.WriteControlIni(ProtectedIni("abc"));
    // The right password is in the edit before each case's keys, so a cancel that accepted the
    // entry would close the saver and the run would not end with 124. open.json keeps the prompt's
    // handle for the comparison below.
    auto r = box.Run(kOpen + "type abc\ndump open.json\n" + c.keys + "wait 200\ndump d.json\n",
                     {"/s"});
    EXPECT_EQ(r.exitCode, 124) << r.err;
    json d = box.Json("d.json");
    EXPECT_TRUE(SaverRuns(d));
    json prompt = Prompt(d);
    if (!c.promptStays) {
      EXPECT_TRUE(prompt.is_null());
      continue;
    }
    ASSERT_FALSE(prompt.is_null());
    EXPECT_EQ(prompt["handle"], Prompt(box.Json("open.json"))["handle"]) << "the same prompt";
    EXPECT_EQ(Child(d, prompt, 107)["text"], "***");
  }
}

TEST(PasswordPrompt, TwentyOneCharactersCannotBeTyped) {
  Sandbox box;
  box.WriteControlIni(ProtectedIni("abcdefghijklmnopqrst"));  // 20 letters
  // 23 characters are typed, a to w. The edit takes the first 20 and drops u, v and w, so ENTER
  // submits exactly the stored password.
  auto r = box.Run(kOpen + "type abcdefghijklmnopqrstuvw\nwait 50\ndump d.json\nkey ENTER\n"
                           "wait 300\n",
                   {"/s"});
  EXPECT_EQ(r.exitCode, 0) << "the 20 that fit are the password\n" << r.err;
  json d = box.Json("d.json");
  EXPECT_EQ(Child(d, Prompt(d), 107)["text"], std::string(20, '*'));
}

TEST(PasswordPrompt, TheSlideshowGoesOnBehindThePrompt) {
  Sandbox box;
  ASSERT_TRUE(box.AddSamplePictures());
  box.WriteControlIni(ProtectedIni("abc"));
  auto r = box.Run("wait 500\nkey A\nwait 100\nscreenshot a.png\ndump d.json\nwait 4000\n"
                   "screenshot b.png\n",
                   {"/s"});
  EXPECT_EQ(r.exitCode, 124) << r.err;
  harness::Image a = box.Png("a.png"), b = box.Png("b.png");
  // Png returns an empty image when the file is missing, and At does not check its index, so the
  // size is asserted before the loops.
  ASSERT_EQ(a.width, 640);
  ASSERT_EQ(b.width, 640);
  json prompt = Prompt(box.Json("d.json"));
  ASSERT_FALSE(prompt.is_null());
  int changed = 0, promptChanged = 0;
  // Differing pixels are counted apart: outside the prompt the slideshow must move on in the 4000
  // ms between the shots, while inside nothing may be drawn over it.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (a.At(x, y) != b.At(x, y)) ++(Inside(prompt, x, y) ? promptChanged : changed);
  EXPECT_GT(changed, 1000) << "the picture outside the prompt moved on";
  EXPECT_EQ(promptChanged, 0) << "the prompt stays on top, unchanged";
}

// Opening the prompt disables the saver window, which repaints nothing; after Cancel
// only what the prompt covered is erased, and stays black while the hold draws nothing.
TEST(PasswordPrompt, ThePictureStaysBehindThePromptAndOnlyItsPlaceIsErasedAfterCancel) {
  Sandbox box;
  ASSERT_TRUE(box.AddSamplePictures());
  box.WriteControlIni(ProtectedIni("abc"));
  // After 2000 ms the first picture has faded in and holds still. All three shots must fall within
  // that hold, or a fade would count as a change.
  auto r = box.Run("wait 2000\nscreenshot a.png\nkey A\nwait 100\nscreenshot b.png\n"
                   "dump d.json\nkey ESCAPE\nwait 500\nscreenshot c.png\ndump after.json\n",
                   {"/s"});
  EXPECT_EQ(r.exitCode, 124) << r.err;
  harness::Image a = box.Png("a.png"), b = box.Png("b.png"), c = box.Png("c.png");
  ASSERT_EQ(a.width, 640);
  ASSERT_EQ(b.width, 640);
  ASSERT_EQ(c.width, 640);
  json prompt = Prompt(box.Json("d.json"));
  ASSERT_FALSE(prompt.is_null());
  EXPECT_TRUE(Prompt(box.Json("after.json")).is_null());
  int lit = 0, changedWhileUp = 0, changedAfter = 0, litWhereItWas = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Where the prompt was, only the last shot matters: each pixel must be 0, black. These
      // pixels skip the comparisons below, in which the prompt itself would count as a change.
      if (Inside(prompt, x, y)) {
        if (c.At(x, y) != 0) ++litWhereItWas;
        continue;
      }
      // Lit pixels are counted because an all-black screen would pass both comparisons.
      if (a.At(x, y) != 0) ++lit;
      if (b.At(x, y) != a.At(x, y)) ++changedWhileUp;
      if (c.At(x, y) != a.At(x, y)) ++changedAfter;
    }
  EXPECT_GT(lit, 10000) << "a picture is up before the prompt";
  EXPECT_EQ(changedWhileUp, 0) << "the picture outside the prompt stays while it is up";
  EXPECT_EQ(changedAfter, 0) << "and after Cancel";
  EXPECT_EQ(litWhereItWas, 0) << "the place of the prompt is erased to black";
}

}  // namespace
