// The services a driver gets from the platform: the only ways a driver reaches the
// window manager, the graphics layer and the kernel.
#include "platform/services.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace platform {
namespace {

constexpr driver::Services kServices{
    [](const std::string& path) { return gdi::WriteScreenshotPng(path); },
    [] { return user::DumpStateJson(); },
    [](std::string_view call, int count, int skip) { return fault::Arm(call, count, skip); },
    [](std::string_view call) { return fault::IsKnownCall(call); },
    [](std::string_view utf8) { return kernel::Utf8ToCp932(std::string(utf8)); },
    [] { gdi::ReclaimOutput(); },
};

}  // namespace

const driver::Services& DriverServices() { return kServices; }

}  // namespace platform
