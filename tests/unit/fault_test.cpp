// Fault injection, the input-method switch and the instance lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

namespace {

class KernelStateTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::kernel::ResetKernel(); }
};

TEST_F(KernelStateTest, ArmedCallsFailCountedTimes) {
  using platform::fault::Arm;
  using platform::fault::Call;
  using platform::fault::ShouldFail;
  EXPECT_FALSE(ShouldFail(Call::SetTimer));
  Arm(Call::SetTimer, 2);
  EXPECT_TRUE(ShouldFail(Call::SetTimer));
  EXPECT_FALSE(ShouldFail(Call::DialogBox));  // only the named call
  EXPECT_TRUE(ShouldFail(Call::SetTimer));
  EXPECT_FALSE(ShouldFail(Call::SetTimer));

  Arm(Call::WinHelp, -1);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(ShouldFail(Call::WinHelp));
  Arm(Call::WinHelp, 0);  // a count of 0 disarms
  EXPECT_FALSE(ShouldFail(Call::WinHelp));

  EXPECT_FALSE(Arm("NoSuchCall", -1));  // unknown names are refused
  EXPECT_TRUE(Arm("GetDC", -1));
  platform::fault::DisarmAll();
  EXPECT_FALSE(ShouldFail(Call::GetDC));
  Arm(Call::GetDC, -1);
  platform::kernel::ResetKernel();  // a new start begins with nothing armed
  EXPECT_FALSE(ShouldFail(Call::GetDC));
}

TEST_F(KernelStateTest, SkippedCallsGoThroughFirst) {
  using platform::fault::Call;
  using platform::fault::ShouldFail;
  struct Case {
    int count, skip;
    const char* pattern;  // one letter per call: F fails, . goes through
  } cases[] = {
      {1, 0, "F..."}, {2, 1, ".FF."}, {1, 3, "...F."}, {-1, 2, "..FFFF"}, {0, 1, "...."},
  };
  for (const auto& c : cases) {
    platform::fault::Arm(Call::LocalAlloc, c.count, c.skip);
    std::string seen;
    for (const char* p = c.pattern; *p; ++p) seen += ShouldFail(Call::LocalAlloc) ? 'F' : '.';
    EXPECT_EQ(seen, c.pattern) << c.count << "@" << c.skip;
    platform::fault::DisarmAll();
  }
}

TEST_F(KernelStateTest, KnownCallNames) {
  for (const char* call :
       {"MakeProcInstance", "RegisterWindowMessage", "RegisterClass", "CreateWindowEx", "SetTimer",
        "DialogBox", "LocalAlloc", "GlobalAlloc", "CreatePalette", "_lopen", "_lread",
        "WritePrivateProfileString", "WinHelp", "GetDC", "CreateCompatibleDC",
        "CreateCompatibleBitmap", "SelectPalette", "RealizePalette", "MessageBox",
        "GetSystemMenu"}) {
    ASSERT_TRUE(platform::fault::IsKnownCall(call)) << call;
    EXPECT_STREQ(platform::fault::NameOf(*platform::fault::CallNamed(call)), call);
  }
  EXPECT_FALSE(platform::fault::IsKnownCall("setTimer"));
  EXPECT_FALSE(platform::fault::IsKnownCall(""));
}

TEST_F(KernelStateTest, InputMethodSwitchReturnsStateBefore) {
  platform::kernel::SetImeState(true);
  EXPECT_EQ(WINNLSEnableIME(0, FALSE), TRUE);
  EXPECT_EQ(WINNLSEnableIME(0, FALSE), FALSE);  // off twice: the second says it was off
  EXPECT_FALSE(platform::kernel::ImeState());
  EXPECT_EQ(WINNLSEnableIME(0, TRUE), FALSE);
  EXPECT_EQ(WINNLSEnableIME(0, 7), TRUE);
  EXPECT_TRUE(platform::kernel::ImeState());
  platform::kernel::SetImeState(false);  // --ime=off
  EXPECT_EQ(WINNLSEnableIME(0, FALSE), FALSE);
}

TEST_F(KernelStateTest, InstanceLockSeesAnotherHolder) {
  TempFolder dir;
  const std::string profile = dir / "profile";
  EXPECT_FALSE(platform::kernel::AcquireInstanceLock(profile));  // first copy; folder made
  EXPECT_TRUE(std::filesystem::exists(profile + "/dozar.lock"));

  // Another copy (its own open of the lock file) finds it held.
  const int other = open((profile + "/dozar.lock").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  platform::kernel::ReleaseInstanceLock();
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(platform::kernel::AcquireInstanceLock(profile));
  close(other);
  EXPECT_FALSE(platform::kernel::AcquireInstanceLock(profile));

  // Folders of their own never see each other.
  const int third = open((profile + "/dozar.lock").c_str(), O_RDWR);
  EXPECT_NE(flock(third, LOCK_EX | LOCK_NB), 0);
  close(third);
  EXPECT_FALSE(platform::kernel::AcquireInstanceLock(dir / "elsewhere"));
}

TEST_F(KernelStateTest, ProfileFolderChoice) {
  using platform::kernel::ResolveProfileDir;
  const char* saved[] = {"DOZAR_PROFILE_DIR", "XDG_CONFIG_HOME", "HOME"};
  std::string values[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(saved[i]);
    had[i] = v != nullptr;
    values[i] = v ? v : "";
  }
  setenv("DOZAR_PROFILE_DIR", "/p", 1);
  setenv("XDG_CONFIG_HOME", "/x", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(ResolveProfileDir("/opt"), "/opt");
  EXPECT_EQ(ResolveProfileDir(""), "/p");
  unsetenv("DOZAR_PROFILE_DIR");
  EXPECT_EQ(ResolveProfileDir(""), "/x/dozar");
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(ResolveProfileDir(""), "/h/.config/dozar");
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(saved[i], values[i].c_str(), 1);
    else unsetenv(saved[i]);
  }
}

}  // namespace
