// The configuration dialog, end to end: what it shows, what OK writes, what Cancel keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "scenario_dialogs.h"

namespace {

using harness::Sandbox;
using nlohmann::json;

const char kCaption[] = "DRELKO TM ORIGINAL SCREEN SAVER";
const char kDisplayTimeKey[] = "\x95\x5c\x8e\xa6\x8e\x9e\x8a\xd4";  // 表示時間, with its 0x5C

struct Outcome {
  harness::Result result;
  json dump;  // taken at the end of the script, while the dialog may still be up
};

// Runs the program without arguments, which brings up the dialog, and plays the keys between two
// short waits. Each line in keys must end in a newline, or it runs into the wait that follows.
// Tests that close the dialog take their own dump in mid-script, since the final one comes after
// it has gone.
Outcome Configure(const Sandbox& box, const std::string& keys) {
  Outcome o;
  o.result = box.Run("wait 100\n" + keys + "wait 100\ndump d.json\n", {});
  o.dump = box.Json("d.json");
  return o;
}

// Looks a control up by id inside the dialog: 108 is the protection check box, 109 the button that
// is enabled along with it, 1000 and 1001 the 3 and 5 second buttons, 1003 the folder edit.
json Item(const json& dump, int id) { return dialogs::Child(dump, dialogs::ByCaption(dump, kCaption), id); }

TEST(Configure, WithoutControlIniShowsTheDefaultsAndCancelWritesNothing) {
  Sandbox box;
  Outcome o = Configure(box, "dump open.json\nkey ESCAPE\n");
  EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
  json d = box.Json("open.json");
  // Stops the test when the dialog is not there, before the checks below look for controls in it.
  ASSERT_FALSE(dialogs::ByCaption(d, kCaption).is_null());
  EXPECT_EQ(Item(d, 108)["checked"], 0);
  EXPECT_EQ(Item(d, 109)["enabled"], false);
  EXPECT_EQ(Item(d, 1003)["text"], "DOZAR\\");
  EXPECT_EQ(Item(d, 1000)["checked"], 1);
  EXPECT_EQ(Item(d, 1001)["checked"], 0);
  EXPECT_FALSE(std::filesystem::exists(box.profile() / "control.ini"));
}

// OK has the focus at the start, so ENTER alone presses it. Comparing the whole list of lines also
// catches an extra line, a missing one or a changed order.
TEST(Configure, OkWritesTheThreeSettingsInOrderByteForByte) {
  Sandbox box;
  Outcome o = Configure(box, "key ENTER\n");
  EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
  const std::vector<std::string> want = {"[ScreenSaver.DOZAR]", "PWProtected=0",
                                         std::string(kDisplayTimeKey) + "=3", "BMP PATH=DOZAR\\"};
  EXPECT_EQ(dialogs::Lines(box.ReadControlIni()), want);
}

TEST(Configure, OkTakesEveryControlAsItStands) {
  // A first run without keys leaves the dialog open, and its final dump gives the click points.
  // They hold for the later runs because the dialog opens in the same place each time.
  Sandbox probe;  // where the 5-second button and the folder edit are
  Outcome where = Configure(probe, "");
  const std::string five = dialogs::Centre(Item(where.dump, 1001));
  const std::string folder = dialogs::Centre(Item(where.dump, 1003));

  // Six BACK keys erase the six characters of the default DOZAR\; END comes first because the
  // click lands in the middle of the field. The second case expects the key to be written with
  // nothing after it, not left out.
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> lines;
  } cases[] = {
      {"protection, 5 seconds and a new folder",
       "key alt+R\nclick left " + five + "\nclick left " + folder +
           "\nkey END\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n"
           "type C:\\PICS\\\nkey ENTER\n",
       {"[ScreenSaver.DOZAR]", "PWProtected=1", std::string(kDisplayTimeKey) + "=5",
        "BMP PATH=C:\\PICS\\"}},
      {"an emptied folder is written empty",
       "click left " + folder +
           "\nkey END\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey ENTER\n",
       {"[ScreenSaver.DOZAR]", "PWProtected=0", std::string(kDisplayTimeKey) + "=3",
        "BMP PATH="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sandbox per case, so that no case starts from settings the one before it wrote.
    Sandbox box;
    Outcome o = Configure(box, c.keys);
    EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
    EXPECT_EQ(dialogs::Lines(box.ReadControlIni()), c.lines);
  }
}

TEST(Configure, AnyDisplayTimeButThreeShowsFiveAndOkWritesFive) {
  Sandbox box;
  // 10 matches neither button. The dialog falls back to the 5 second one, and OK then replaces the
  // 10 in the file, even though nothing was touched.
  box.WriteControlIni("[ScreenSaver.DOZAR]\n" + std::string(kDisplayTimeKey) + "=10\n");
  Outcome o = Configure(box, "dump open.json\nkey ENTER\n");
  json d = box.Json("open.json");
  EXPECT_EQ(Item(d, 1000)["checked"], 0);
  EXPECT_EQ(Item(d, 1001)["checked"], 1);
  bool five = false;
  for (const std::string& line : dialogs::Lines(box.ReadControlIni()))
    five = five || line == std::string(kDisplayTimeKey) + "=5";
  EXPECT_TRUE(five) << box.ReadControlIni();
}

TEST(Configure, CancelAfterChangingEverythingLeavesTheFileAsItWas) {
  // A comment, a foreign section and CRLF line ends are there so that the comparison of the whole
  // file notices any rewriting, not just changed values.
  const std::string before = "; kept\r\n[ScreenSaver.DOZAR]\r\nPWProtected=1\r\n" +
                             std::string(kDisplayTimeKey) + "=5\r\nBMP PATH=X:\\\r\n[Other]\r\na=b\r\n";
  Sandbox box;
  box.WriteControlIni(before);
  Outcome o = Configure(box, "key alt+R\nkey TAB\nkey ESCAPE\n");
  EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
  EXPECT_EQ(box.ReadControlIni(), before);
}

TEST(Configure, TheCheckBoxTwiceLeavesFlagMarkAndButtonAsTheyWere) {
  // Runs from both starting states; the empty file stands for protection off. Starting from off,
  // the mark must read 1 after one alt+R and 0 after two, with button 109 following it each time.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Sandbox box;
    box.WriteControlIni(on ? "[ScreenSaver.DOZAR]\nPWProtected=1\n" : "");
    Outcome o = Configure(box, "key alt+R\ndump once.json\nkey alt+R\ndump twice.json\nkey ENTER\n");
    json once = box.Json("once.json"), twice = box.Json("twice.json");
    EXPECT_EQ(Item(once, 108)["checked"], on ? 0 : 1);
    EXPECT_EQ(Item(once, 109)["enabled"], !on);
    EXPECT_EQ(Item(twice, 108)["checked"], on ? 1 : 0);
    EXPECT_EQ(Item(twice, 109)["enabled"], on);
    bool written = false;
    for (const std::string& line : dialogs::Lines(box.ReadControlIni()))
      written = written || line == std::string("PWProtected=") + (on ? "1" : "0");
    EXPECT_TRUE(written) << box.ReadControlIni();
  }
}

// The value 2 tells a logical switch from a bitwise one: flipping the lowest bit would give 3 and
// leave the box checked, whereas the test wants 0.
TEST(Configure, AnyNonzeroProtectionShowsCheckedAndOneClickTurnsItOff) {
  Sandbox box;
  box.WriteControlIni("[ScreenSaver.DOZAR]\nPWProtected=2\n");
  Outcome o = Configure(box, "dump open.json\nkey alt+R\ndump d2.json\nkey ENTER\n");
  EXPECT_EQ(Item(box.Json("open.json"), 108)["checked"], 1);
  EXPECT_EQ(Item(box.Json("open.json"), 109)["enabled"], true);
  EXPECT_EQ(Item(box.Json("d2.json"), 108)["checked"], 0);
  EXPECT_EQ(Item(box.Json("d2.json"), 109)["enabled"], false);
  EXPECT_EQ(dialogs::Lines(box.ReadControlIni())[1], "PWProtected=0");
}

TEST(Configure, FOneShowsTheHelpBoxAndTheDialogStays) {
  Sandbox box;
  Outcome o = Configure(box, "key TAB\nkey F1\nwait 100\ndump help.json\nkey ENTER\n");
  // 124 is the exit code expected when the script ends with the dialog still open; closing it by
  // OK or Cancel gives 1. Here ENTER must close only the help box.
  EXPECT_EQ(o.result.exitCode, 124) << o.result.err;
  json help = box.Json("help.json");
  json dlg = dialogs::ByCaption(help, kCaption);
  auto owned = dialogs::OwnedBy(help, dlg);
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_TRUE(dialogs::Shows(help, owned[0], "WinHelp()呼び出しをここに挿入してください。"));
  EXPECT_EQ(owned[0]["text"], "DA REZEZEVAV") << "the caption is SaverName";
  EXPECT_FALSE(dialogs::ByCaption(o.dump, kCaption).is_null()) << "still open after the box";
  EXPECT_TRUE(dialogs::OwnedBy(o.dump, dialogs::ByCaption(o.dump, kCaption)).empty());
}

// The check box's label runs a little past the control; its focus mark goes round the
// whole label as drawn, and leaves nothing behind when the focus moves on.
TEST(Configure, TheCheckBoxFocusMarkEnclosesItsWholeLabel) {
  Sandbox box;
  // OK has the focus first; Cancel, then (past the disabled button) the check box.
  Outcome o = Configure(box, "key TAB\nkey TAB\nscreenshot on.png\ndump on.json\nkey TAB\n"
                             "screenshot off.png\ndump off.json\n");
  EXPECT_EQ(o.result.exitCode, 124) << o.result.err;
  json on = box.Json("on.json");
  json check = Item(on, 108), next = Item(on, 109);
  ASSERT_FALSE(check.is_null());
  ASSERT_EQ(on["focus"], check["handle"]);
  // Makes sure the last TAB really moved the focus; otherwise the two pictures would be alike and
  // no mark would be found.
  EXPECT_NE(box.Json("off.json")["focus"], check["handle"]);
  harness::Image a = box.Png("on.png"), b = box.Png("off.png");
  ASSERT_GT(a.width, 0);
  ASSERT_EQ(a.width, b.width);
  const int left = check["rect"][0], top = check["rect"][1], right = check["rect"][2];
  // The label passes the control's own right edge, so the scan goes on to the left edge of the
  // neighbouring button, which is the first thing that is not label.
  const int bottom = check["rect"][3], beside = next["rect"][0];
  // Right and bottom lie one past the last pixel: adding only (5, 7) gives 5, 7, 6, 8. An empty
  // box keeps right at -1, so a label that was not found fails the first check below.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    void Add(int x, int y) {
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
  } label, mark;
  // The label: ink right of the 13-pixel box; the mark: what the focus changed.
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < beside; ++x) {
      // The label is read from the picture without focus, so that the black dots of the mark are
      // not taken for its ink.
      if (x >= left + 14 && b.At(x, y) == 0) label.Add(x, y);
      if (a.At(x, y) != b.At(x, y)) mark.Add(x, y);
    }
  // A condition for the test itself: with a label inside the control, the check for a cut mark
  // would prove nothing.
  ASSERT_GT(label.right, right) << "the label runs past the control's edge";
  EXPECT_LT(mark.left, label.left);
  EXPECT_GT(mark.right, label.right) << "the mark is not cut at the control's edge";
  EXPECT_LT(mark.top, label.top);
  EXPECT_GT(mark.bottom, label.bottom);
  int rightEdgeDots = 0;
  for (int y = mark.top; y < mark.bottom; ++y)
    if (a.At(mark.right - 1, y) == 0) ++rightEdgeDots;
  // Dots on every second pixel blacken about half the side; one fewer is allowed for where the
  // pattern starts. A mark 16 pixels high needs at least 7.
  EXPECT_GE(rightEdgeDots, (mark.bottom - mark.top) / 2 - 1) << "a dotted right side";
}

// The folder edit has the period's plain frame: one black pixel all round, white inside
// right up to it (no grey 3-D edge).
TEST(Configure, TheEditFieldHasAPlainBlackFrame) {
  Sandbox box;
  Outcome o = Configure(box, "screenshot s.png\n");
  json edit = Item(o.dump, 1003);
  ASSERT_FALSE(edit.is_null());
  harness::Image s = box.Png("s.png");
  ASSERT_GT(s.width, 0);
  const int left = edit["rect"][0], top = edit["rect"][1];
  // The dumped right and bottom are one past the control, so the frame's last column and row lie
  // one pixel before them.
  const int right = edit["rect"][2].get<int>() - 1, bottom = edit["rect"][3].get<int>() - 1;
  int notBlack = 0, notWhite = 0;
  for (int x = left; x <= right; ++x) {
    notBlack += (s.At(x, top) != 0) + (s.At(x, bottom) != 0);
    // The ends are left out because at x = left or x = right the pixel one row in still belongs to
    // the black side of the frame.
    if (x > left && x < right) notWhite += (s.At(x, top + 1) != 0xFFFFFF) + (s.At(x, bottom - 1) != 0xFFFFFF);
  }
  for (int y = top; y <= bottom; ++y) {
    notBlack += (s.At(left, y) != 0) + (s.At(right, y) != 0);
    if (y > top && y < bottom) notWhite += (s.At(left + 1, y) != 0xFFFFFF) + (s.At(right - 1, y) != 0xFFFFFF);
  }
  EXPECT_EQ(notBlack, 0) << "a black frame";
  EXPECT_EQ(notWhite, 0) << "white right inside it";
}

// On a screen smaller than the dialog it is moved, never resized, so that its top-left
// corner and as much of the rest as fits are on the screen.
TEST(Configure, OnASmallScreenTheDialogMovesToShowAsMuchAsFits) {
  // The dialog is 466 by 372. At 640x480 it ends at 534 and 436 and stays put. At 500x300 the
  // width fits only from 500 - 466 = 34, and the height does not fit at all, so the top goes to 0.
  // At 320x200 neither fits.
  struct Case {
    const char* screen;
    int left, top;
  } cases[] = {
      {"640x480", 68, 64},  // where the template puts it: it fits
      {"320x200", 0, 0},
      {"500x300", 34, 0},   // the whole width fits once it moves left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    Sandbox box;
    auto r = box.Run("wait 100\nscreenshot s.png\ndump d.json\n", {},
                     {std::string("--screen=") + c.screen});
    EXPECT_EQ(r.exitCode, 124) << r.err;
    json d = box.Json("d.json");
    json dlg = dialogs::ByCaption(d, kCaption);
    ASSERT_FALSE(dlg.is_null());
    EXPECT_EQ(dlg["rect"][0], c.left);
    EXPECT_EQ(dlg["rect"][1], c.top);
    // Right minus left must stay 466 on all three screens, even where part of the dialog hangs
    // over the edge.
    EXPECT_EQ(dlg["rect"][2].get<int>() - c.left, 466) << "not resized";
    EXPECT_EQ(dlg["rect"][3].get<int>() - c.top, 372);
    harness::Image s = box.Png("s.png");
    ASSERT_GT(s.width, 0);
    // Looks at the picture as well as the rectangle, so the corner must really have been drawn
    // where the dump puts it.
    EXPECT_EQ(s.At(c.left, c.top), 0u) << "the dialog's black frame at its corner, on the screen";
  }
}

}  // namespace
