// Fault injection: a named platform call fails as the platform would let it fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::fault {

// Every call whose failure the module handles. Add a name here and a ShouldFail at the
// top of the call.
#define DOZAR_FAULT_CALLS(X)                                                             \
  X(MakeProcInstance) X(RegisterWindowMessage) X(RegisterClass) X(CreateWindowEx)        \
  X(SetTimer) X(DialogBox) X(LocalAlloc) X(GlobalAlloc) X(CreatePalette) X(_lopen)        \
  X(_lread) X(_hread) X(WritePrivateProfileString) X(WinHelp) X(GetDC)                   \
  X(CreateCompatibleDC) X(CreateCompatibleBitmap) X(SelectPalette) X(RealizePalette)     \
  X(MessageBox) X(GetSystemMenu)

enum class Call : std::uint8_t {
#define DOZAR_FAULT_ENUM(name) name,
  DOZAR_FAULT_CALLS(DOZAR_FAULT_ENUM)
#undef DOZAR_FAULT_ENUM
};

std::optional<Call> CallNamed(std::string_view name);
bool IsKnownCall(std::string_view name);
const char* NameOf(Call call);

// count < 0: every call fails from now on; otherwise the next count calls fail, after
// skip calls have gone through. A count of 0 disarms.
void Arm(Call call, int count, int skip = 0);
// By name, for scripts and tests; false (nothing armed) for a name that is no call.
bool Arm(std::string_view name, int count, int skip = 0);
void DisarmAll();
// Called at the top of each injectable call; true means: fail this call.
bool ShouldFail(Call call);

}  // namespace platform::fault
