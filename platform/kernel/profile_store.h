// The profile files' texts as the program sees them. Writes are kept in memory and
// reach the disk together, as one atomic replacement of each file, when the program
// next asks for input (FlushProfiles) or ends; reads see the pending text. When a file
// cannot be read, the last text read from it stands, so a read error never turns a
// setting back to its default.
#pragma once

#include <string>

namespace platform::kernel {

struct ProfileFailure {
  int error = 0;         // errno
  std::string reason;    // in a few words, for the stderr line
  bool refused = false;  // the file or its folder is one others could turn against us
};

// The text to read from: pending, else the file now, else the last good text ("" when
// none; a missing file is ""). It stays valid until the next call into the store.
const std::string& ProfileText(const std::string& path);

// Pending, else the file read now; null (and nothing changed) when it cannot be read
// as it stands: missing, refused or failing. Then the caller maps the name anew (another
// letter case) and asks ProfileText, which says why.
const std::string* ProfileTextIfRead(const std::string& path);

// Replaces the file's text. The new text is written to a private temporary file at
// once, so a full disk or a folder we may not write fails here, with the reason;
// false leaves the file and the pending text as they were.
bool StageProfileText(const std::string& path, const std::string& text,
                      ProfileFailure& failure);

// The text a write starts from: pending, else the file now. False (with the reason)
// when the file exists but cannot be read or is refused: it must not be replaced.
bool ProfileTextForWrite(const std::string& path, std::string& text, ProfileFailure& failure);

// Drops every pending write (the disk keeps what it holds).
void DiscardPendingProfiles();

// FlushProfiles is in kernel.h, ResetProfiles in internal.h.

}  // namespace platform::kernel
