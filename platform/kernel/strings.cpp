// LoadString: a module's string resources by id.
#include <cstring>

#include "platform/api.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/trace.h"

static int LoadStringUntraced(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  const platform::ResourceTable* table = platform::kernel::ModuleResources(instance);
  if (table == nullptr) return 0;
  for (const platform::StringResource& s : table->strings) {
    if (s.id != id || s.text == nullptr) continue;
    // Cut at size - 1 bytes, as the platform does, even inside a double-byte character.
    const std::size_t n = strnlen(s.text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s.text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  return 0;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  DOZAR_TRACE(t, "LoadString", instance, id, size);
  return t(LoadStringUntraced(instance, id, buffer, size));
}
