// The four dialog templates (filled in with the dialogs).
#include "resources/module_resources.h"

std::span<const platform::DialogResource> DozarDialogs() { return {}; }
