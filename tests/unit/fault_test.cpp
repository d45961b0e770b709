// Fault injection, the input-method switch and the instance lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
  using platform::fault::ShouldFail;
  EXPECT_FALSE(ShouldFail("SetTimer"));
  Arm("SetTimer", 2);
  EXPECT_TRUE(ShouldFail("SetTimer"));
  EXPECT_FALSE(ShouldFail("DialogBox"));  // only the named call
  EXPECT_TRUE(ShouldFail("SetTimer"));
  EXPECT_FALSE(ShouldFail("SetTimer"));

  Arm("WinHelp", -1);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(ShouldFail("WinHelp"));
  Arm("WinHelp", 0);  // a count of 0 disarms
  EXPECT_FALSE(ShouldFail("WinHelp"));

  Arm("NoSuchCall", -1);  // unknown names are not armed
  EXPECT_FALSE(ShouldFail("NoSuchCall"));
  EXPECT_FALSE(ShouldFail(nullptr));

  Arm("GetDC", -1);
  platform::fault::DisarmAll();
  EXPECT_FALSE(ShouldFail("GetDC"));
  Arm("GetDC", -1);
  platform::kernel::ResetKernel();  // a new start begins with nothing armed
  EXPECT_FALSE(ShouldFail("GetDC"));
}

TEST_F(KernelStateTest, KnownCallNames) {
  for (const char* call :
       {"MakeProcInstance", "RegisterWindowMessage", "RegisterClass", "CreateWindowEx", "SetTimer",
        "DialogBox", "LocalAlloc", "GlobalAlloc", "CreatePalette", "_lopen", "_lread",
        "WritePrivateProfileString", "WinHelp", "GetDC", "CreateCompatibleDC",
        "CreateCompatibleBitmap", "SelectPalette", "RealizePalette", "MessageBox",
        "GetSystemMenu"})
    EXPECT_TRUE(platform::fault::IsKnownCall(call)) << call;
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
