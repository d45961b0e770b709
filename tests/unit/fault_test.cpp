// Fault injection, the input-method switch and the instance lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

namespace {

// Checks process-wide state of the kernel layer: armed call failures, the input-method switch, the
// per-display instance lock and the choice of folders. Such state outlives a single test, so every
// test here runs in a fixture whose teardown resets the kernel. Tests that change environment
// variables save the old values first and put them back themselves. The lock tests work on real
// files in a temporary folder and play the second copy with their own descriptor.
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
  // Asking about another call must not use up one of the two failures armed for SetTimer: the next
  // SetTimer still fails and the one after goes through.
  EXPECT_FALSE(ShouldFail(Call::DialogBox));  // only the named call
  EXPECT_TRUE(ShouldFail(Call::SetTimer));
  EXPECT_FALSE(ShouldFail(Call::SetTimer));

  // A negative count does not run down, so the failures go on until the call is armed anew or
  // disarmed.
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
    // The length of the pattern sets how many calls are made. With count 2 and skip 1, ".FF."
    // means the first call passes, two fail, and the fourth passes again.
    const char* pattern;  // one letter per call: F fails, . goes through
  } cases[] = {
      {1, 0, "F..."}, {2, 1, ".FF."}, {1, 3, "...F."}, {-1, 2, "..FFFF"}, {0, 1, "...."},
  };
  for (const auto& c : cases) {
    platform::fault::Arm(Call::LocalAlloc, c.count, c.skip);
    std::string seen;
    for (const char* p = c.pattern; *p; ++p) seen += ShouldFail(Call::LocalAlloc) ? 'F' : '.';
    EXPECT_EQ(seen, c.pattern) << c.count << "@" << c.skip;
    // The row with count -1 would otherwise stay armed past its own pattern.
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
    // Must stop the test on an unknown name, because the next line dereferences the lookup's
    // result.
    ASSERT_TRUE(platform::fault::IsKnownCall(call)) << call;
    EXPECT_STREQ(platform::fault::NameOf(*platform::fault::CallNamed(call)), call);
  }
  // Differs from a known name only in the case of its first letter: the match is exact.
  EXPECT_FALSE(platform::fault::IsKnownCall("setTimer"));
  EXPECT_FALSE(platform::fault::IsKnownCall(""));
}

TEST_F(KernelStateTest, InputMethodSwitchReturnsStateBefore) {
  platform::kernel::SetImeState(true);
  EXPECT_EQ(WINNLSEnableIME(0, FALSE), TRUE);
  EXPECT_EQ(WINNLSEnableIME(0, FALSE), FALSE);  // off twice: the second says it was off
  EXPECT_FALSE(platform::kernel::ImeState());
  EXPECT_EQ(WINNLSEnableIME(0, TRUE), FALSE);
  // Any nonzero value such as 7 switches on; the TRUE returned here is the state left by the call
  // before.
  EXPECT_EQ(WINNLSEnableIME(0, 7), TRUE);
  EXPECT_TRUE(platform::kernel::ImeState());
  platform::kernel::SetImeState(false);  // --ime=off
  EXPECT_EQ(WINNLSEnableIME(0, FALSE), FALSE);
}

TEST_F(KernelStateTest, InstanceLockSeesAnotherHolderOfTheSameDisplay) {
  using platform::kernel::AcquireInstanceLock;
  TempFolder dir;
  const std::string folder = dir / "run";
  const std::string lock = folder + "/dozar-:0.lock";
  // False means that no other copy holds the lock, not that taking it failed.
  EXPECT_FALSE(AcquireInstanceLock(folder, ":0"));  // first copy; folder made
  EXPECT_TRUE(std::filesystem::exists(lock));
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(lock), 0600u);

  // Another copy (its own open of the lock file) finds it held.
  const int other = open(lock.c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // flock belongs to the open file description, so a second open conflicts even within one
  // process. LOCK_NB makes it fail at once instead of waiting.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  platform::kernel::ReleaseInstanceLock();
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(AcquireInstanceLock(folder, ":0.0"));  // the same display
  EXPECT_FALSE(AcquireInstanceLock(folder, ":1"));   // another display has its own
  // Closing the only descriptor of that open drops its lock, so display :0 is free again.
  close(other);
  EXPECT_FALSE(AcquireInstanceLock(folder, ":0"));
  platform::kernel::ReleaseInstanceLock();
}

TEST_F(KernelStateTest, InstanceLockNamesAndFolder) {
  using platform::kernel::InstanceLockName;
  EXPECT_EQ(InstanceLockName(":0"), "dozar-:0.lock");
  // Only the screen number after the display is cut: 10.0 becomes 10, and the host stays.
  EXPECT_EQ(InstanceLockName("localhost:10.0"), "dozar-localhost:10.lock");
  EXPECT_EQ(InstanceLockName("headless"), "dozar-headless.lock");
  // Slashes become underscores, which keeps the name a single path component inside the lock
  // folder.
  EXPECT_EQ(InstanceLockName("../../x/y:1"), "dozar-.._.._x_y:1.lock");
  EXPECT_EQ(InstanceLockName(""), "dozar-default.lock");
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv may not survive the setenv below.
  const std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(platform::kernel::InstanceLockFolder("/p"), "/run/user/1000/dozar");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(platform::kernel::InstanceLockFolder("/p"), "/p");
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

// A lock that another user could have planted is not used: the copy runs as the only
// one (rather than never start), and nothing is created through a link.
TEST_F(KernelStateTest, APlantedLockIsNotUsed) {
  using platform::kernel::AcquireInstanceLock;
  TempFolder dir;
  std::filesystem::create_directory(dir / "run");
  // The link's target does not exist, so an open that followed the link and created the file would
  // leave "victim" behind.
  symlink((dir / "victim").c_str(), (dir / "run/dozar-:0.lock").c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(AcquireInstanceLock(dir / "run", ":0"));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("symbolic link"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir / "victim"));

  // A folder others can write: its lock could be anyone's.
  std::filesystem::create_directory(dir / "shared");
  // Set by chmod because the umask limits the mode a new folder gets.
  chmod((dir / "shared").c_str(), 01777);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(AcquireInstanceLock(dir / "shared", ":0"));
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("other users"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir / "shared/dozar-:0.lock"));
}

TEST_F(KernelStateTest, ProfileFolderChoice) {
  using platform::kernel::ResolveProfileDir;
  const char* saved[] = {"DOZAR_PROFILE_DIR", "XDG_CONFIG_HOME", "HOME"};
  std::string values[3];
  // Keeps a variable that was unset apart from one set to an empty string, which values alone
  // cannot tell.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(saved[i]);
    had[i] = v != nullptr;
    values[i] = v ? v : "";
  }
  setenv("DOZAR_PROFILE_DIR", "/p", 1);
  setenv("XDG_CONFIG_HOME", "/x", 1);
  setenv("HOME", "/h", 1);
  // The order is the argument, DOZAR_PROFILE_DIR, XDG_CONFIG_HOME, then HOME; each step below
  // takes away the current winner.
  EXPECT_EQ(ResolveProfileDir("/opt"), "/opt");
  EXPECT_EQ(ResolveProfileDir(""), "/p");
  unsetenv("DOZAR_PROFILE_DIR");
  EXPECT_EQ(ResolveProfileDir(""), "/x/dozar");
  // An empty XDG_CONFIG_HOME counts as unset, so the choice falls to .config under HOME.
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(ResolveProfileDir(""), "/h/.config/dozar");
  // A failed EXPECT does not leave the test, so the variables are restored even then.
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(saved[i], values[i].c_str(), 1);
    else unsetenv(saved[i]);
  }
}

}  // namespace
