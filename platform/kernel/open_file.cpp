// OpenFile: the full path a DOS-style name stands for, and opening by that name.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/start_in.h"

HFILE OpenFile(LPCSTR name, OFSTRUCT* of, UINT style) {
  if (name == nullptr || of == nullptr) return HFILE_ERROR;
  std::memset(of, 0, sizeof *of);
  of->cBytes = static_cast<BYTE>(sizeof *of);
  of->fFixedDisk = 1;
  std::string path = platform::kernel::Utf8ToCp932(
      platform::kernel::MapDosPath(name, platform::kernel::StartInFolder()));
  const std::size_t length = std::strlen(name);
  // "DOZAR\" names a folder: so does its full path.
  if (length > 0 && (name[length - 1] == '\\' || name[length - 1] == '/') &&
      !path.ends_with('/'))
    path += '/';
  if (path.size() >= sizeof of->szPathName) {
    of->nErrCode = ENAMETOOLONG;
    return HFILE_ERROR;
  }
  std::memcpy(of->szPathName, path.data(), path.size());
  if (style & OF_PARSE) return 0;
  const HFILE file = _lopen(name, static_cast<int>(style & 0x3));
  if (file == HFILE_ERROR) {
    of->nErrCode = static_cast<UINT>(errno);
    return HFILE_ERROR;
  }
  if (style & OF_EXIST) _lclose(file);
  return file;
}
