// Host pointers carried in 32-bit lParams: a small ring of registered pointers.
// Messages that carry pointers are sent, not posted, so a recent token is enough.
#include <array>

#include "platform/api.h"

namespace {
constexpr DWORD kRing = 1024;
constexpr DWORD kTag = 0x40000000u;  // keeps tokens nonzero and apart from small numbers
std::array<const void*, kRing> slots{};
std::array<DWORD, kRing> serials{};
DWORD next = 0;
}  // namespace

LPARAM PtrToLParam(const void* p) {
  if (p == nullptr) return 0;
  DWORD serial = next++ & 0x3FFFFFFFu;
  slots[serial % kRing] = p;
  serials[serial % kRing] = serial;
  return static_cast<LPARAM>(kTag | serial);
}

void* LParamToPtr(LPARAM token) {
  DWORD t = static_cast<DWORD>(token);
  if ((t & 0xC0000000u) != kTag) return nullptr;
  DWORD serial = t & 0x3FFFFFFFu;
  if (serials[serial % kRing] != serial) return nullptr;
  return const_cast<void*>(slots[serial % kRing]);
}
