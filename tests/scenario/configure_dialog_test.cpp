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

Outcome Configure(const Sandbox& box, const std::string& keys) {
  Outcome o;
  o.result = box.Run("wait 100\n" + keys + "wait 100\ndump d.json\n", {});
  o.dump = box.Json("d.json");
  return o;
}

json Item(const json& dump, int id) { return dialogs::Child(dump, dialogs::ByCaption(dump, kCaption), id); }

TEST(Configure, WithoutControlIniShowsTheDefaultsAndCancelWritesNothing) {
  Sandbox box;
  Outcome o = Configure(box, "dump open.json\nkey ESCAPE\n");
  EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
  json d = box.Json("open.json");
  ASSERT_FALSE(dialogs::ByCaption(d, kCaption).is_null());
  EXPECT_EQ(Item(d, 108)["checked"], 0);
  EXPECT_EQ(Item(d, 109)["enabled"], false);
  EXPECT_EQ(Item(d, 1003)["text"], "DOZAR\\");
  EXPECT_EQ(Item(d, 1000)["checked"], 1);
  EXPECT_EQ(Item(d, 1001)["checked"], 0);
  EXPECT_FALSE(std::filesystem::exists(box.profile() / "control.ini"));
}

TEST(Configure, OkWritesTheThreeSettingsInOrderByteForByte) {
  Sandbox box;
  Outcome o = Configure(box, "key ENTER\n");
  EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
  const std::vector<std::string> want = {"[ScreenSaver.DOZAR]", "PWProtected=0",
                                         std::string(kDisplayTimeKey) + "=3", "BMP PATH=DOZAR\\"};
  EXPECT_EQ(dialogs::Lines(box.ReadControlIni()), want);
}

TEST(Configure, OkTakesEveryControlAsItStands) {
  Sandbox probe;  // where the 5-second button and the folder edit are
  Outcome where = Configure(probe, "");
  const std::string five = dialogs::Centre(Item(where.dump, 1001));
  const std::string folder = dialogs::Centre(Item(where.dump, 1003));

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
    Sandbox box;
    Outcome o = Configure(box, c.keys);
    EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
    EXPECT_EQ(dialogs::Lines(box.ReadControlIni()), c.lines);
  }
}

TEST(Configure, AnyDisplayTimeButThreeShowsFiveAndOkWritesFive) {
  Sandbox box;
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
  const std::string before = "; kept\r\n[ScreenSaver.DOZAR]\r\nPWProtected=1\r\n" +
                             std::string(kDisplayTimeKey) + "=5\r\nBMP PATH=X:\\\r\n[Other]\r\na=b\r\n";
  Sandbox box;
  box.WriteControlIni(before);
  Outcome o = Configure(box, "key alt+R\nkey TAB\nkey ESCAPE\n");
  EXPECT_EQ(o.result.exitCode, 1) << o.result.err;
  EXPECT_EQ(box.ReadControlIni(), before);
}

TEST(Configure, TheCheckBoxTwiceLeavesFlagMarkAndButtonAsTheyWere) {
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

}  // namespace
