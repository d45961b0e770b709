// WINNLSEnableIME: the input method's on/off switch.
#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/trace.h"

namespace platform::kernel {
namespace {
// Holds the last requested state, whether or not a driver was there to apply it.
bool imeOn = true;
}

void SetImeState(bool on) { imeOn = on; }
bool ImeState() { return imeOn; }
void ResetIme() { imeOn = true; }

}  // namespace platform::kernel

static BOOL WINNLSEnableIMEUntraced(HWND /*window*/, BOOL enable) {
  // Read before SetImeState overwrites it, because the caller gets the earlier state: with the
  // switch on, a call with enable 0 returns TRUE and leaves it off.
  const bool before = platform::kernel::ImeState();
  const bool on = enable != 0;
  platform::kernel::SetImeState(on);
  // The driver or its hook may be absent; the state is kept all the same.
  if (const platform::driver::Driver* d = platform::driver::CurrentOrNull();
      d != nullptr && d->setImeEnabled != nullptr)
    d->setImeEnabled(on);
  return before ? TRUE : FALSE;
}

BOOL WINNLSEnableIME(HWND window, BOOL enable) {
  DOZAR_TRACE(t, "WINNLSEnableIME", window, enable);
  return t(WINNLSEnableIMEUntraced(window, enable));
}
