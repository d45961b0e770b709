// The headless driver's extras beyond the driver table.
#pragma once

#include <string>

namespace platform::driver::headless {

// Reads and checks a script before the run ("-" is standard input), so that a bad line
// stops the program before anything starts. The driver's open() uses it.
bool PreloadScript(const std::string& path, std::string& error);

}  // namespace platform::driver::headless
