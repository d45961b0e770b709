// GetLastError / SetLastError: one value per program (it has one thread).
#include "platform/api.h"

namespace {
DWORD lastError = 0;
}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }
