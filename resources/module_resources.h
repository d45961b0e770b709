// The module's resource table, handed to the platform by the host.
#pragma once

#include <span>

#include "platform/resources.h"

const platform::ResourceTable& DozarResources();

// Pieces of the table, each defined in its own file.
std::span<const platform::StringResource> DozarStrings();
std::span<const platform::IconResource> DozarIcons();
std::span<const platform::DialogResource> DozarDialogs();
std::span<const platform::ResourceTable::Export> DozarExports();
