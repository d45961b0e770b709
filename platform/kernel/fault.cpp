// Fault injection: named calls that fail on demand, as the platform would let them fail.
#include "platform/kernel/fault.h"

#include <array>
#include <cstddef>

namespace platform::fault {
namespace {

constexpr const char* kNames[] = {
#define DOZAR_FAULT_NAME(name) #name,
    DOZAR_FAULT_CALLS(DOZAR_FAULT_NAME)
#undef DOZAR_FAULT_NAME
};
constexpr std::size_t kCallCount = std::size(kNames);

struct Armed {
  bool armed = false;
  int skip = 0;       // calls still to go through before the first failure
  int remaining = 0;  // failures left; negative: every call
};

std::array<Armed, kCallCount>& Table() {
  static std::array<Armed, kCallCount> table;
  return table;
}

}  // namespace

std::optional<Call> CallNamed(std::string_view name) {
  for (std::size_t i = 0; i < kCallCount; ++i)
    if (name == kNames[i]) return static_cast<Call>(i);
  return std::nullopt;
}

bool IsKnownCall(std::string_view name) { return CallNamed(name).has_value(); }

const char* NameOf(Call call) { return kNames[static_cast<std::size_t>(call)]; }

void Arm(Call call, int count, int skip) {
  Table()[static_cast<std::size_t>(call)] = Armed{count != 0, skip < 0 ? 0 : skip, count};
}

bool Arm(std::string_view name, int count, int skip) {
  const auto call = CallNamed(name);
  if (!call) return false;
  Arm(*call, count, skip);
  return true;
}

void DisarmAll() { Table().fill(Armed{}); }

bool ShouldFail(Call call) {
  Armed& a = Table()[static_cast<std::size_t>(call)];
  if (!a.armed) return false;
  if (a.skip > 0) {
    --a.skip;
    return false;
  }
  if (a.remaining > 0 && --a.remaining == 0) a.armed = false;
  return true;
}

}  // namespace platform::fault
