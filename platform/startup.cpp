// Bringing the platform up for one run of the module, and down again.
#include <sys/prctl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/driver/driver.h"
#include "platform/gdi/gdi.h"
#include "platform/host.h"
#include "platform/services.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/start_in.h"
#include "platform/kernel/trace.h"
#include "platform/user/user.h"
#include "platform/user/window.h"

namespace platform {
namespace {
// What WinMain sees as hPrevInstance while another copy holds the lock: any nonzero
// value means "another copy runs".
constexpr HINSTANCE kOtherCopy = 1;

// What Startup was given, for ResetForNextRun.
HostOptions started;

// Whatever the module left behind is destroyed properly, front to back.
void DestroyEveryWindow() {
  for (HWND h : user::ChildrenFrontToBack(0))
    if (IsWindow(h)) DestroyWindow(h);
}
}  // namespace

bool Startup(const HostOptions& options, const ResourceTable& resources, HINSTANCE& instance,
             HINSTANCE& previousInstance) {
  instance = 0;
  previousInstance = 0;
  started = options;
  fault::DisarmAll();
  // Typed passwords pass through this process: no core dump of it, and no other
  // process of the user reads its memory. DOZAR_KEEP_DUMPABLE=1 (tests only) keeps
  // it readable, for the test that scans its memory for them.
  if (const char* keep = std::getenv("DOZAR_KEEP_DUMPABLE"); keep == nullptr || std::string(keep) != "1")
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const std::string dir = kernel::ResolveProfileDir(options.profileDir);
  kernel::SetProfileDir(dir);
  const std::string startIn = kernel::ResolveStartInFolder(
      options.startIn, resources.moduleName ? resources.moduleName : kernel::kStartInHolds);
  if (!options.startIn.empty()) {
    struct stat st;
    if (stat(startIn.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "dozar: --start-in: %s is not a folder\n", startIn.c_str());
      return false;
    }
  }
  kernel::SetStartInFolder(startIn);
  kernel::SetImeState(options.imeOn);

  const driver::Driver* chosen = driver::Find(options.driver);
  if (chosen == nullptr) {
    std::string names;
    for (const driver::Driver* d : driver::Drivers()) names += std::string(" ") + d->name;
    std::fprintf(stderr, "dozar: this build has no driver '%s' (it has:%s)\n",
                 options.driver.c_str(), names.c_str());
    return false;
  }
  if (!chosen->open(options, DriverServices())) return false;
  driver::SetCurrent(chosen);

  int width = 0, height = 0;
  chosen->screenSize(width, height);
  gdi::InitDisplay(width, height, options.paletteDisplay);
  user::InitUser();
  if (!gdi::InitText()) {
    chosen->close();
    driver::SetCurrent(nullptr);
    return false;
  }
  chosen->setImeEnabled(options.imeOn);
  instance = kernel::RegisterModule(resources);
  // The lock belongs to the copy that owns the display's screen. A copy drawing into a
  // window a screen-saver manager hands over is its own first instance: one per
  // monitor, the settings preview and the daemon's copy all run side by side.
  if (const auto display = chosen->ownedDisplay();
      display && kernel::AcquireInstanceLock(kernel::InstanceLockFolder(dir), *display))
    previousInstance = kOtherCopy;

  if (!trace::Open(options.trace)) {
    std::fprintf(stderr, "dozar: cannot write the trace '%s'\n", options.trace.c_str());
    Shutdown(0);
    return false;
  }
  // Faults are armed last, so that they hit the module's calls and not the start-up.
  for (const auto& f : options.failures) fault::Arm(f.call, f.count, f.skip);
  return true;
}

int Shutdown(int exitCode) {
  fault::DisarmAll();
  trace::Close();  // what the platform does to clean up is not the module's
  kernel::FlushProfiles();
  DestroyEveryWindow();
  kernel::ReleaseInstanceLock();
  if (const driver::Driver* d = driver::CurrentOrNull()) d->close();
  driver::SetCurrent(nullptr);
  user::ResetUser();
  gdi::ResetGdi();
  kernel::ResetKernel();
  return exitCode;
}

void ResetForNextRun() {
  fault::DisarmAll();
  kernel::FlushProfiles();
  DestroyEveryWindow();
  user::ResetUser();
  user::InitUser();
  gdi::ResetGdiForNextRun();
  kernel::ResetKernelForNextRun(started.imeOn);
  // The driver opened afresh: its clock, cursor and keys as at the start.
  if (const driver::Driver* d = driver::CurrentOrNull()) {
    d->close();
    if (!d->open(started, DriverServices())) driver::SetCurrent(nullptr);
    else d->setImeEnabled(started.imeOn);
  }
  for (const auto& f : started.failures) fault::Arm(f.call, f.count, f.skip);
}

}  // namespace platform
