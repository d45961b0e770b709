/*
 * Turns the last error into a reason string and joins it to the general text from the resources,
 * then shows the result in one modal box.
 */
#include "shell/save_failed.h"

#include "resources/ids.h"
#include "shell/globals.h"

namespace {

constexpr int MESSAGE_BUFFER = 512;
constexpr int PART_BUFFER = 200;

UINT ReasonOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return IDS_NOTSAVED_FULL;
    case ERROR_ACCESS_DENIED: return IDS_NOTSAVED_DENIED;
    case ERROR_WRITE_PROTECT: return IDS_NOTSAVED_READONLY;
    case ERROR_INVALID_ACCESS: return IDS_NOTSAVED_UNSAFE;
    // Every other code, including 0, gets the general reason.
    default: return IDS_NOTSAVED_ERROR;
  }
}

}  // namespace

void ShowSaveFailed(HWND dialog, LPCSTR caption) {
  // Read first, because LoadString and the calls after it may overwrite the last-error value.
  const DWORD error = GetLastError();
  char message[MESSAGE_BUFFER];
  char part[PART_BUFFER];
  LoadString(SaverInstance, IDS_NOTSAVED, message, PART_BUFFER);
  lstrcat(message, "\n\n");
  LoadString(SaverInstance, ReasonOf(error), part, PART_BUFFER);
  lstrcat(message, part);
  LoadString(SaverInstance, IDS_NOTSAVED_RETRY, part, PART_BUFFER);
  lstrcat(message, part);
  MessageBox(dialog, message, caption, MB_ICONHAND | MB_OK);
}
