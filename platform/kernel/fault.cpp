// Fault injection: named calls that fail on demand, as the platform would let them fail.
#include "platform/kernel/fault.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace platform::fault {
namespace {

// Every call whose failure the module handles. Add a name here and a ShouldFail at the
// top of the call.
constexpr std::array<std::string_view, 21> kCalls = {
    "MakeProcInstance", "RegisterWindowMessage", "RegisterClass", "CreateWindowEx",
    "SetTimer", "DialogBox", "LocalAlloc", "GlobalAlloc",
    "CreatePalette", "_lopen", "_lread", "_hread",
    "WritePrivateProfileString", "WinHelp", "GetDC", "CreateCompatibleDC",
    "CreateCompatibleBitmap", "SelectPalette", "RealizePalette", "MessageBox",
    "GetSystemMenu",
};

// Remaining failures per call; a negative count fails every call.
std::map<std::string, int, std::less<>>& Armed() {
  static std::map<std::string, int, std::less<>> armed;
  return armed;
}

}  // namespace

bool IsKnownCall(const std::string& call) {
  return std::find(kCalls.begin(), kCalls.end(), call) != kCalls.end();
}

void Arm(const std::string& call, int count) {
  if (!IsKnownCall(call)) return;
  if (count == 0)
    Armed().erase(call);
  else
    Armed()[call] = count;
}

void DisarmAll() { Armed().clear(); }

bool ShouldFail(const char* call) {
  if (call == nullptr) return false;
  auto& armed = Armed();
  const auto it = armed.find(std::string_view(call));
  if (it == armed.end()) return false;
  if (it->second > 0 && --it->second == 0) armed.erase(it);
  return true;
}

}  // namespace platform::fault
