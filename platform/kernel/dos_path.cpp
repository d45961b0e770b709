// DOS-style paths on the host file system.
#include "platform/kernel/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/kernel/cp932.h"
#include "platform/kernel/kernel.h"

namespace platform::kernel {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(const char* path) { return IsDriveLetter(path[0]) && path[1] == ':'; }

// Splits at "\" and "/" that are characters of their own: 0x5C is also a trail byte.
std::vector<std::string> Components(const char* path) {
  std::vector<std::string> parts;
  std::string current;
  for (const char* p = path; *p != 0; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (IsLeadByte(c) && p[1] != 0) {
      current += *p++;
      current += *p;
    } else if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAsciiUpper(x) == FoldAsciiUpper(y);
         });
}

// The entry of folder whose name equals name apart from letter case; the first in
// byte order when several do, so the choice does not depend on the directory order.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (EqualIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best))
      best = candidate;
  }
  closedir(dir);
  return best;
}

// A folder's state as stat gives it: any entry added, removed or renamed changes its
// modification time, and anything done to the folder itself its change time.
struct FolderState {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{}, changed{};
  bool operator==(const FolderState& o) const {
    return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

bool StateOf(const std::string& folder, FolderState& state) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  state = FolderState{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  return true;
}

// The last component found in no letter case: the slideshow asks for every picture of
// a missing folder, one a step, and each ask would read the folder above it again.
// While that folder stays as it was, the answer stays. Kept only when the folder had
// not changed for a second when it was read: its times tick coarsely, and a change in
// the same tick as the reading would leave them as they were.
struct Missing {
  std::string prefix;  // the folder as it begins the mapped path ("" for ".")
  std::string folder;  // as read
  std::string name;    // the component not found, as written
  FolderState state;
  bool valid = false;
};
Missing missing;

bool SettledAt(const FolderState& s, const timespec& now) {
  const time_t last = std::max(s.modified.tv_sec, s.changed.tv_sec);
  return now.tv_sec - last >= 2;  // a whole second between them, whatever the fractions
}

// True when asWritten lies below the component last found missing, with the folder
// above it as it was then: nothing of it can be on the disk, in any letter case.
bool KnownMissing(const std::string& asWritten) {
  if (!missing.valid) return false;
  const std::size_t n = missing.prefix.size() + missing.name.size();
  if (asWritten.size() < n || (asWritten.size() > n && asWritten[n] != '/') ||
      asWritten.compare(0, missing.prefix.size(), missing.prefix) != 0 ||
      asWritten.compare(missing.prefix.size(), missing.name.size(), missing.name) != 0)
    return false;
  FolderState now;
  if (StateOf(missing.folder, now) && now == missing.state) return true;
  missing.valid = false;
  return false;
}

}  // namespace

bool HasFolder(const char* path) {
  if (path == nullptr) return false;
  if (HasDrive(path)) return true;
  for (const char* p = path; *p != 0; ++p) {
    if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != 0) {
      ++p;
      continue;
    }
    if (*p == '\\' || *p == '/') return true;
  }
  return false;
}

void MapDosPath(const char* path, const std::string& base, std::string& out, bool* nothingThere) {
  if (nothingThere != nullptr) *nothingThere = false;
  out.clear();
  if (path == nullptr) return;
  const auto knownMissing = [nothingThere](const std::string& p) {
    if (!KnownMissing(p)) return false;
    if (nothingThere != nullptr) *nothingThere = true;
    return true;
  };
  bool absolute = false;
  if (HasDrive(path)) {
    path += 2;
    absolute = true;
  }
  if (path[0] == '\\' || path[0] == '/') absolute = true;
  if (absolute) {
    out = "/";
  } else if (!base.empty()) {
    out = base;
    if (base.back() != '/') out += '/';
  }
  const std::size_t prefixLength = out.size();

  // A path of plain ASCII is its own host form, and one on the disk as written (or
  // known to be missing) costs one look, and no string beyond out.
  if (std::all_of(path, path + std::strlen(path), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    bool any = false;
    for (const char* p = path; *p != 0;) {
      while (*p == '\\' || *p == '/') ++p;
      if (*p == 0) break;
      if (any) out += '/';
      const char* start = p;
      while (*p != 0 && *p != '\\' && *p != '/') ++p;
      out.append(start, p);
      any = true;
    }
    if (out.empty()) {
      out = ".";
      return;
    }
    if (!any || knownMissing(out) || Exists(out)) return;
  }

  std::string result = out.substr(0, prefixLength);
  const std::vector<std::string> parts = Components(path);
  std::vector<std::string> names;
  names.reserve(parts.size());
  std::string asWritten = result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    names.push_back(Cp932ToUtf8(parts[i].data(), parts[i].size()));
    asWritten += names.back();
    if (i + 1 < parts.size()) asWritten += '/';
  }
  // The usual case, a path written as it is on the disk, costs one look.
  if (asWritten.empty()) {
    out = ".";
    return;
  }
  if (names.empty() || knownMissing(asWritten) || Exists(asWritten)) {
    out = std::move(asWritten);
    return;
  }
  // Else the components from the first one not on the disk as written are looked for
  // without regard to case; the longest prefix that is there is found from the end.
  std::size_t there = names.size() - 1;  // components [0, there) exist as written
  for (std::string prefix = asWritten; there > 0; --there) {
    prefix.resize(prefix.size() - names[there].size() - 1);
    if (Exists(prefix)) break;
  }
  for (std::size_t i = 0; i < there; ++i) result += names[i] + '/';
  bool found = true;  // every component so far is on the disk
  for (std::size_t i = there; i < names.size(); ++i) {
    std::string candidate = result + names[i];
    // Below a component that is not there nothing is: no folder to look in.
    if (found && !Exists(candidate)) {
      const std::string folder = result.empty() ? "." : result;
      FolderState before;
      const bool stated = StateOf(folder, before);
      const std::string match = FindIgnoringCase(folder, names[i]);
      if (!match.empty()) {
        candidate = result + match;
      } else {
        found = false;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (stated && SettledAt(before, now)) missing = Missing{result, folder, names[i], before, true};
      }
    }
    result = candidate;
    if (i + 1 < names.size()) result += '/';
  }
  if (result.empty()) result = ".";
  if (nothingThere != nullptr) *nothingThere = !found;
  out = std::move(result);
}

std::string MapDosPath(const char* path, const std::string& base, bool* nothingThere) {
  std::string out;
  MapDosPath(path, base, out, nothingThere);
  return out;
}

}  // namespace platform::kernel
