// What the saver itself uses: its 44 picture names and its picture folder, found
// through the same profile folder and start-in rules.
#pragma once

#include <string>
#include <vector>

namespace photos {

// The picture list in slide order, from the saver's own string table.
const std::vector<std::string>& PictureNames();

// The host folder of "BMP PATH" (default "DOZAR\") in control.ini of the profile
// folder (profileDir, else the saver's default), taken against the start-in folder
// (startIn, else as the saver finds it, but never the installed sample set). False
// with the reason when the setting is no folder.
bool SaverPictureFolder(const std::string& profileDir, const std::string& startIn, std::string& dir,
                        std::string& why);

// The size of the display the saver would cover; false without one.
bool DisplaySize(int& width, int& height);

}  // namespace photos
