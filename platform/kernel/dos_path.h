// DOS-style paths (code page 932, "\" or "/", optional drive) to host paths.
#pragma once

#include <string>

namespace platform::kernel {

// Maps path to a host path. A drive prefix or a leading separator starts at the host
// root; otherwise the path is taken against base ("" = the current folder). A
// component that does not exist as written is matched without regard to ASCII
// letter case; one that matches nothing stays as written. nothingThere, when given,
// tells whether the mapping itself found nothing there (an open would fail).
std::string MapDosPath(const char* path, const std::string& base, bool* nothingThere = nullptr);
// The same into out, whose room is kept from call to call (a path is mapped at every
// picture load and profile read).
void MapDosPath(const char* path, const std::string& base, std::string& out,
                bool* nothingThere = nullptr);

// True when the name holds a folder part (a separator or a drive prefix).
bool HasFolder(const char* path);

}  // namespace platform::kernel
