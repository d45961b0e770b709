// The module's exported procedures by name, as the platform finds them.
#include <array>

#include "password/change_password.h"
#include "password/prompt.h"
#include "resources/module_resources.h"
#include "shell/winmain.h"
#include "slideshow/configure.h"
#include "slideshow/screensaver.h"

// Pairs six procedure names with their addresses, so that a procedure can be found by its name.
// The casts to FARPROC drop the signatures, so a caller must cast back to the true type before
// calling. The table is a function-local static, which keeps the returned span valid.
std::span<const platform::ResourceTable::Export> DozarExports() {
  static const std::array<platform::ResourceTable::Export, 6> exports = {{
      {"SCREENSAVERPROC", reinterpret_cast<FARPROC>(&SCREENSAVERPROC)},
      {"SCREENSAVERCONFIGUREDIALOG", reinterpret_cast<FARPROC>(&SCREENSAVERCONFIGUREDIALOG)},
      {"DLGGETPASSWORD", reinterpret_cast<FARPROC>(&DLGGETPASSWORD)},
      {"DLGINVALIDPASSWORD", reinterpret_cast<FARPROC>(&DLGINVALIDPASSWORD)},
      {"DLGCHANGEPASSWORD", reinterpret_cast<FARPROC>(&DLGCHANGEPASSWORD)},
      {"HELPMESSAGEFILTERHOOKFUNCTION",
       reinterpret_cast<FARPROC>(&HELPMESSAGEFILTERHOOKFUNCTION)},
  }};
  return exports;
}
