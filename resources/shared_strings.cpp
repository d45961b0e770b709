// The shared string buffers and the one call that fills them.
#include "resources/shared_strings.h"

#include "resources/ids.h"
#include "shell/globals.h"

SharedStringsRecord SharedStrings = {};

// The saver's listed name (the text after "SCRNSAVE :" in the module description);
// set here once so that the password boxes and the help boxes carry a title.
char SaverName[40] = "DA REZEZEVAV";

void LoadSharedStrings() {
  LoadString(SaverInstance, IDS_PWPROTECTED, SharedStrings.pwProtectedKey,
             sizeof SharedStrings.pwProtectedKey);
  LoadString(SaverInstance, IDS_PROFILEFILE, SharedStrings.profileFile,
             sizeof SharedStrings.profileFile);
  LoadString(SaverInstance, IDS_PWSECTION, SharedStrings.passwordSection,
             sizeof SharedStrings.passwordSection);
  LoadString(SaverInstance, IDS_PWKEY, SharedStrings.passwordKey,
             sizeof SharedStrings.passwordKey);
  LoadString(SaverInstance, IDS_PWMISMATCH, SharedStrings.mismatchText,
             sizeof SharedStrings.mismatchText);
  LoadString(SaverInstance, IDS_PWCAPTION, SharedStrings.changeCaption,
             sizeof SharedStrings.changeCaption);
  LoadString(SaverInstance, IDS_PWOLDWRONG, SharedStrings.oldWrongText,
             sizeof SharedStrings.oldWrongText);
  LoadString(SaverInstance, IDS_HELPFILE, SharedStrings.helpFile,
             sizeof SharedStrings.helpFile);
  LoadString(SaverInstance, IDS_NOHELPMEMORY, SharedStrings.noHelpMemoryText,
             sizeof SharedStrings.noHelpMemoryText);
  LoadString(SaverInstance, IDS_BMPPATH, SharedStrings.bmpPathKey,
             sizeof SharedStrings.bmpPathKey);
}
