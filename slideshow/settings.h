// The saver's own settings and its fixed picture list.
#pragma once

#include "platform/api.h"

struct SaverSettingsRecord {
  WORD passwordProtected;  // nonzero: closing asks for the password
  WORD displaySeconds;     // display time of one picture
  char pictureFolder[256]; // plain prefix of every picture path
};

extern SaverSettingsRecord SaverSettings;

constexpr int PICTURE_COUNT = 44;
constexpr int PICTURE_NAME_SIZE = 32;
extern char PictureList[PICTURE_COUNT][PICTURE_NAME_SIZE];

// "表示時間" in code page 932; its second byte is 0x5C.
extern const char DisplayTimeKey[];

void ReadSettings();
// The write's result: FALSE when the number could not be saved (GetLastError says why).
BOOL WriteSettingNumber(LPCSTR section, LPCSTR key, WORD value);
void LoadPictureList();
