// The module's exported procedures by name (filled in with the module).
#include "resources/module_resources.h"

std::span<const platform::ResourceTable::Export> DozarExports() { return {}; }
