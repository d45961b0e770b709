// GetPrivateProfileInt / GetPrivateProfileString / WritePrivateProfileString.
// A bare name lives in the profile folder; a name with a folder is a DOS-style path.
// The texts go through the profile store: writes reach the disk as one atomic
// replacement when the program next asks for input, and a failed write leaves the old
// file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_format.h"
#include "platform/kernel/profile_store.h"
#include "platform/kernel/safe_file.h"
#include "platform/kernel/start_in.h"
#include "platform/kernel/trace.h"

namespace platform::kernel {
namespace {

void HostPath(LPCSTR file, std::string& path) {
  MapDosPath(file, HasFolder(file) ? StartInFolder() : ProfileDir(), path);
}

// A bare name of plain ASCII as MapDosPath gives it when it is on the disk as written,
// without the look there.
bool AsWritten(LPCSTR file, std::string& path) {
  if (HasFolder(file)) return false;
  for (const char* p = file; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  const std::string& dir = ProfileDir();
  path = dir;
  if (!dir.empty() && dir.back() != '/') path += '/';
  path += file;
  return true;
}

// Valid until the next profile call.
const std::string& ReadOrEmpty(LPCSTR file) {
  static const std::string none;
  if (file == nullptr || file[0] == 0) return none;
  static std::string path;  // its room kept from read to read
  // The usual case, the file there as named: its open is the look. Anything else takes
  // the whole way (a name in another letter case, the reason a file is refused).
  if (AsWritten(file, path))
    if (const std::string* text = ProfileTextIfRead(path)) return *text;
  HostPath(file, path);
  return ProfileText(path);
}

DWORD ErrorCode(const ProfileFailure& f) {
  if (f.refused) return ERROR_INVALID_ACCESS;
  switch (f.error) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    default: return ERROR_WRITE_FAULT;
  }
}

// A failed write takes back the writes made since the program last waited for input:
// the caller's save (the three writes of one OK) lands whole or not at all.
BOOL Fail(const std::string& path, const ProfileFailure& f) {
  std::fprintf(stderr, "dozar: cannot write profile file %s: %s\n", path.c_str(), f.reason.c_str());
  SetLastError(ErrorCode(f));
  DiscardPendingProfiles();
  return FALSE;
}

BOOL Fail(const std::string& path, int error, const char* reason) {
  return Fail(path, ProfileFailure{error, reason, false});
}

// Copies a list of names as the platform hands them out: each name terminated, the
// list ended by one more zero byte, cut to fit size.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all += '\0';
  }
  const auto room = static_cast<std::size_t>(size);
  if (all.size() + 1 <= room) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    return static_cast<int>(all.size());
  }
  if (room < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, all.data(), room - 2);
  buffer[room - 2] = 0;
  buffer[room - 1] = 0;
  return size - 2;
}

}  // namespace
}  // namespace platform::kernel

namespace profile = platform::kernel::profile;

static int GetPrivateProfileStringUntraced(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                            int size, LPCSTR file) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string& content = platform::kernel::ReadOrEmpty(file);
  if (section == nullptr)
    return platform::kernel::CopyList(profile::SectionsOf(content), buffer, size);
  if (key == nullptr)
    return platform::kernel::CopyList(profile::KeysOf(content, section), buffer, size);
  const std::optional<std::string_view> value = profile::FindValueIn(content, section, key);
  const std::string_view text = value ? *value : std::string_view(defaultText ? defaultText : "");
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

static UINT GetPrivateProfileIntUntraced(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  if (section == nullptr || key == nullptr) return static_cast<UINT>(defaultValue);
  const std::optional<std::string_view> value =
      profile::FindValueIn(platform::kernel::ReadOrEmpty(file), section, key);
  if (!value) return static_cast<UINT>(defaultValue);
  // The leading decimal digits; none read as 0, and a number past 65535 stays 65535.
  unsigned long n = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + static_cast<unsigned long>(c - '0'), 65535ul);
  }
  return static_cast<UINT>(n);
}

static BOOL WritePrivateProfileStringUntraced(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  using namespace platform::kernel;
  const std::string shown = file == nullptr ? "(none)" : Cp932ToUtf8(file);
  if (platform::fault::ShouldFail(platform::fault::Call::WritePrivateProfileString))
    return Fail(shown, EIO, "injected failure");
  if (file == nullptr || file[0] == 0 || section == nullptr)
    return Fail(shown, EINVAL, std::strerror(EINVAL));
  if (!HasFolder(file) && !MakePrivateFolders(ProfileDir()))
    return Fail(ProfileDir() + "/" + shown, errno, std::strerror(errno));

  // No link is followed: a control.ini that is a link is refused, never written through.
  static std::string path, content;  // room kept from write to write
  HostPath(file, path);
  ProfileFailure failure;
  // A file that exists but cannot be read (or is refused) must not be replaced.
  if (!ProfileTextForWrite(path, content, failure)) return Fail(path, failure);

  std::string updated;
  if (key == nullptr) {
    updated = profile::DeleteSection(content, section);
  } else if (value == nullptr) {
    updated = profile::DeleteKey(content, section, key);
  } else {
    std::optional<std::string> set = profile::SetValue(content, section, key, value);
    if (!set) return Fail(path, EINVAL, "the name or value cannot be stored on one line");
    updated = std::move(*set);
  }
  if (updated == content) return TRUE;
  if (!StageProfileText(path, updated, failure)) return Fail(path, failure);
  return TRUE;
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                            int size, LPCSTR file) {
  DOZAR_TRACE(t, "GetPrivateProfileString", platform::trace::Text{section},
              platform::trace::Text{key}, platform::trace::Text{defaultText}, size,
              platform::trace::Text{file});
  return t(GetPrivateProfileStringUntraced(section, key, defaultText, buffer, size, file));
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  DOZAR_TRACE(t, "GetPrivateProfileInt", platform::trace::Text{section},
              platform::trace::Text{key}, defaultValue, platform::trace::Text{file});
  return t(GetPrivateProfileIntUntraced(section, key, defaultValue, file));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  DOZAR_TRACE(t, "WritePrivateProfileString", platform::trace::Text{section},
              platform::trace::Text{key}, platform::trace::Text{value},
              platform::trace::Text{file});
  return t(WritePrivateProfileStringUntraced(section, key, value, file));
}
