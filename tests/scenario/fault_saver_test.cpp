// Failing platform calls in saver mode, end to end: every failure is taken quietly, the
// saver keeps running and still ends cleanly on a key.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "password/store.h"

namespace {

using harness::CountClass;
using harness::Sandbox;

int LitPixels(const harness::Image& img) {
  int n = 0;
  for (std::uint32_t p : img.pixels) n += p != 0;
  return n;
}

// Protection on, with the password "abc" stored in its prepared form.
std::string ProtectedIni() {
  char stored[21] = "abc";
  PreparePassword(stored);
  return std::string("[ScreenSaver.DOZAR]\nPWProtected=1\n[\x83X\x83N\x83\x8A\x81[\x83\x93 "
                     "\x83Z\x81[\x83o\x81[]\n\x83p\x83X\x83\x8F\x81[\x83h=") +
         stored + "\n";
}

TEST(FaultSaver, APromptThatCannotBeMadeLeavesTheSaverRunning) {
  // The first close attempt finds no prompt and is refused; the next one gets the prompt
  // and the right password ends the saver.
  for (const char* call : {"MakeProcInstance", "DialogBox", "CreateWindowEx"}) {
    Sandbox box;
    box.WriteControlIni(ProtectedIni());
    const std::string script = std::string("wait 300\nfail ") + call +
                               " 1\nkey A\nwait 300\ndump refused.json\n"
                               "key A\nwait 300\ndump prompt.json\ntype abc\nkey ENTER\nwait 300\n";
    auto r = box.Run(script, {"/s"});
    EXPECT_EQ(r.exitCode, 0) << call << "\n" << r.err;
    const auto refused = box.Json("refused.json");
    EXPECT_EQ(CountClass(refused, "WindowsScreenSaverClass"), 1) << call;
    EXPECT_EQ(CountClass(refused, "#32770"), 0) << call;
    EXPECT_EQ(CountClass(box.Json("prompt.json"), "#32770"), 1) << call;
  }
}

TEST(FaultSaver, AWrongPasswordBoxThatCannotBeMadeStillRefuses) {
  Sandbox box;
  box.WriteControlIni(ProtectedIni());
  auto r = box.Run("wait 300\nkey A\nwait 200\ntype wrong\nfail DialogBox 1\nkey ENTER\n"
                   "wait 300\ndump d.json\nkey A\nwait 200\ntype abc\nkey ENTER\nwait 300\n",
                   {"/s"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto d = box.Json("d.json");
  EXPECT_EQ(CountClass(d, "WindowsScreenSaverClass"), 1);
  EXPECT_EQ(CountClass(d, "#32770"), 0);  // neither the box nor the prompt stays
}

TEST(FaultSaver, PicturesThatCannotBeLoadedAreSkipped) {
  // Every load failing keeps the screen black; one failure skips one picture and the
  // next one shows. A missing palette object still lets the picture draw.
  // Drawing contexts and surfaces that cannot be had make a step draw nothing (not even
  // the black background without GetDC), and the slideshow goes on.
  enum Shows { No, Yes, Either };
  struct Case {
    const char* fail;
    Shows shows;
  } cases[] = {
      {"--fail=GlobalAlloc", No},   {"--fail=LocalAlloc", No},   {"--fail=_lopen", No},
      {"--fail=_lread", No},        {"--fail=LocalAlloc:1", Yes}, {"--fail=GlobalAlloc:1", Yes},
      {"--fail=_lopen:1", Yes},     {"--fail=_lread:1", Yes},     {"--fail=CreatePalette", Yes},
      {"--fail=GetDC", Either},     {"--fail=CreateCompatibleDC", Either},
      {"--fail=CreateCompatibleBitmap", Either},
      // The first picture's saved colours, then its palette record (a later call).
      {"--fail=LocalAlloc:1@1", Yes}, {"--fail=LocalAlloc:1@2", Yes},
  };
  for (const auto& c : cases) {
    Sandbox box;
    ASSERT_TRUE(box.AddSamplePictures());
    // By 2.5 s the first picture that loads has entered and holds.
    auto r = box.Run("wait 2500\nscreenshot a.png\ndump d.json\nkey A\nwait 200\n", {"/s"},
                     {c.fail});
    EXPECT_EQ(r.exitCode, 0) << c.fail << "\n" << r.err;
    EXPECT_EQ(CountClass(box.Json("d.json"), "WindowsScreenSaverClass"), 1) << c.fail;
    const int lit = LitPixels(box.Png("a.png"));
    if (c.shows != Either) {
      EXPECT_EQ(lit > 0, c.shows == Yes) << c.fail << ": " << lit << " lit pixels";
    }
  }
}

TEST(FaultSaver, APaletteDisplayWithoutPaletteObjectsRunsOn) {
  Sandbox box;
  ASSERT_TRUE(box.AddSamplePictures());
  auto r = box.Run("wait 9000\ndump d.json\nkey A\nwait 200\n", {"/s"},
                   {"--palette-display", "--fail=CreatePalette"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(CountClass(box.Json("d.json"), "WindowsScreenSaverClass"), 1);
}

}  // namespace
