// The shared string buffers, each of the size the string loader is given.
#pragma once

#include "platform/api.h"

struct SharedStringsRecord {
  char pwProtectedKey[22];    // 1000 "PWProtected"
  char profileFile[13];       // 1001 "control.ini"
  char passwordSection[22];   // 1002
  char passwordKey[16];       // 1003
  char mismatchText[255];     // 1004
  char changeCaption[30];     // 1005
  char oldWrongText[255];     // 1006
  char helpFile[13];          // 1009 "control.hlp"
  char noHelpMemoryText[255]; // 1008
  char bmpPathKey[256];       // 3000 "BMP PATH"
};

extern SharedStringsRecord SharedStrings;
extern char SaverName[40];  // caption of the password boxes and the help boxes

// Loads the ten shared strings in their fixed order.
void LoadSharedStrings();
