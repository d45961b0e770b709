// The saver's three settings in its own profile section, and its picture list.
#include "slideshow/settings.h"

#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"

SaverSettingsRecord SaverSettings = {};
char PictureList[PICTURE_COUNT][PICTURE_NAME_SIZE] = {};

// "表示時間" in code page 932.
const char DisplayTimeKey[] = "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4";

// A missing key gives its default: no protection, 3 seconds, the folder DOZAR\. A folder longer
// than 255 characters is cut to fit.
void ReadSettings() {
  SaverSettings.passwordProtected =
      GetPrivateProfileInt(SaverSection, SharedStrings.pwProtectedKey, 0,
                           SharedStrings.profileFile);
  SaverSettings.displaySeconds =
      GetPrivateProfileInt(SaverSection, DisplayTimeKey, 3, SharedStrings.profileFile);
  GetPrivateProfileString(SaverSection, SharedStrings.bmpPathKey, "DOZAR\\",
                          SaverSettings.pictureFolder, sizeof SaverSettings.pictureFolder,
                          SharedStrings.profileFile);
}

// The profile holds text, so the number goes in as decimal digits; a WORD needs five at most.
BOOL WriteSettingNumber(LPCSTR section, LPCSTR key, WORD value) {
  char text[40];
  wsprintf(text, "%u", value);
  return WritePrivateProfileString(section, key, text, SharedStrings.profileFile);
}

// Entry k comes from string IDS_PICTURE_FIRST + k, so the ids must be consecutive. Names longer
// than 31 characters are cut.
void LoadPictureList() {
  for (int k = 0; k < PICTURE_COUNT; ++k)
    LoadString(SaverInstance, static_cast<UINT>(IDS_PICTURE_FIRST + k), PictureList[k],
               PICTURE_NAME_SIZE);
}
