// The shared string buffers and the one call that fills them.
#include "resources/shared_strings.h"

#include "resources/ids.h"
#include "shell/globals.h"

SharedStringsRecord SharedStrings = {};

// The saver's listed name (the text after "SCRNSAVE :" in the module description);
// set here once so that the password boxes and the help boxes carry a title.
char SaverName[40] = "DA REZEZEVAV";

namespace {

struct SharedString {
  UINT id;
  char* buffer;
  int size;
};

// The load order and the buffer sizes are fixed; every buffer is loaded anew each time.
const SharedString kSharedStrings[] = {
    {IDS_PWPROTECTED, SharedStrings.pwProtectedKey, sizeof SharedStrings.pwProtectedKey},
    {IDS_PROFILEFILE, SharedStrings.profileFile, sizeof SharedStrings.profileFile},
    {IDS_PWSECTION, SharedStrings.passwordSection, sizeof SharedStrings.passwordSection},
    {IDS_PWKEY, SharedStrings.passwordKey, sizeof SharedStrings.passwordKey},
    {IDS_PWMISMATCH, SharedStrings.mismatchText, sizeof SharedStrings.mismatchText},
    {IDS_PWCAPTION, SharedStrings.changeCaption, sizeof SharedStrings.changeCaption},
    {IDS_PWOLDWRONG, SharedStrings.oldWrongText, sizeof SharedStrings.oldWrongText},
    {IDS_HELPFILE, SharedStrings.helpFile, sizeof SharedStrings.helpFile},
    {IDS_NOHELPMEMORY, SharedStrings.noHelpMemoryText, sizeof SharedStrings.noHelpMemoryText},
    {IDS_BMPPATH, SharedStrings.bmpPathKey, sizeof SharedStrings.bmpPathKey},
};

}  // namespace

void LoadSharedStrings() {
  for (const SharedString& s : kSharedStrings) LoadString(SaverInstance, s.id, s.buffer, s.size);
}
