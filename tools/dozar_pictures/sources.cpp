// Finding the photos and putting them in order.
#include "tools/dozar_pictures/sources.h"

#include <sys/stat.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

#include "tools/dozar_pictures/convert.h"

namespace photos {
namespace {

namespace fs = std::filesystem;

// Resolves links and dot parts so that one file reached by two routes gives one key, both for the
// seen set and for the match against the output folder. The weak form accepts a path whose end
// does not exist yet; on an error the path is kept as written.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// Walks one folder tree. The caller passes the same seen set for each source, so a file reached
// twice is kept once, under the path met first. The paths arrive in directory order and still need
// sorting.
void AddFolder(const fs::path& folder, const std::string& exclude, Candidates& out,
               std::set<std::string>& seen) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  if (ec) {
    out.skipped.push_back({folder.string(), ec.message()});
    return;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      out.skipped.push_back({it->path().string(), ec.message()});
      ec.clear();
      continue;
    }
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    if (!name.empty() && name[0] == '.') {  // hidden files and folders, our temporaries
      // This must come before the next increment, which is what would step into the folder.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec)) {
      // Both sides are canonical, so a relative or linked name for the output folder still
      // matches.
      if (!exclude.empty() && Canonical(p.string()) == exclude) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const std::string path = p.string();
    // Marked before the picture test, so an unsuitable file met twice is reported once too.
    if (!seen.insert(Canonical(path)).second) continue;
    if (LooksLikePicture(path))
      out.paths.push_back(path);
    else
      out.skipped.push_back({path, "not a photo (JPEG, PNG, WebP, HEIF, TIFF or GIF)"});
  }
}

// "YYYY:MM:DD HH:MM:SS" from the EXIF block, as seconds (UTC is good enough to order).
bool ExifTime(const std::string& path, std::int64_t& out) {
  VipsImage* image = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (!image) {
    // libvips piles its messages up in one buffer; clearing it keeps this failure out of later
    // reports.
    vips_error_clear();
    return false;
  }
  const char* value = nullptr;
  bool ok = false;
  // The time of the shot is tried before the file's general date.
  for (const char* field : {"exif-ifd2-DateTimeOriginal", "exif-ifd0-DateTime"}) {
    if (vips_image_get_typeof(image, field) == 0 || vips_image_get_string(image, field, &value) != 0) continue;
    std::tm tm{};
    // The parse stops after the sixth number, so trailing text does no harm. An unset date of all
    // zeros also has six numbers, and the year test turns it down.
    if (std::sscanf(value, "%d:%d:%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec) == 6 && tm.tm_year > 1900) {
      // std::tm counts years from 1900 and months from 0: 2021:07 becomes 121 and 6.
      tm.tm_year -= 1900;
      tm.tm_mon -= 1;
      out = static_cast<std::int64_t>(timegm(&tm));
      ok = true;
      break;
    }
  }
  vips_error_clear();
  // The string belongs to the image, so it has to be parsed before this release.
  g_object_unref(image);
  return ok;
}

}  // namespace

Candidates FindPictures(const std::vector<std::string>& sources, const std::string& exclude) {
  Candidates out;
  std::set<std::string> seen;
  const std::string excluded = exclude.empty() ? "" : Canonical(exclude);
  for (const std::string& source : sources) {
    struct stat st;
    if (stat(source.c_str(), &st) != 0) {
      out.skipped.push_back({source, std::strerror(errno)});
    } else if (S_ISDIR(st.st_mode)) {
      AddFolder(source, excluded, out, seen);
    } else if (seen.insert(Canonical(source)).second) {
      // A file named on its own is tried whatever it is, so its reason is told.
      out.paths.push_back(source);
    }
  }
  return out;
}

// Walks both strings with a cursor each, taking a run of digits as one unit and other text byte by
// byte.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
      while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
      // The last digit is kept even when it is a zero, so 000 still compares as 0.
      std::size_t si = i, sj = j;  // leading zeros do not count
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Without leading zeros the longer run is the larger number: 9 against 10 is one digit
      // against two. Nothing is converted to an integer, so a long run cannot overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      if (int c = a.compare(si, ei - si, b, sj, ej - sj); c != 0) return c < 0;
      i = ei;
      j = ej;
    } else {
      // Compared unsigned, so the bytes of UTF-8 letters sort after ASCII.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  // Reached by names that differ only in leading zeros, such as a07 and a7. The plain comparison
  // puts a07 first and keeps different paths from counting as equal.
  return a < b;
}

void SortPictures(std::vector<std::string>& paths, Order order, std::uint64_t seed) {
  // Done for each order: it gives the shuffle a fixed start and settles equal dates by name.
  std::sort(paths.begin(), paths.end(), NaturalLess);
  if (order == Order::kShuffle) {
    // Our own Fisher-Yates, so a seed gives the same order with any standard library.
    std::mt19937_64 random(seed);
    // The index drawn lies in 0 to i - 1, so an element may stay where it is.
    for (std::size_t i = paths.size(); i > 1; --i) std::swap(paths[i - 1], paths[random() % i]);
  } else if (order == Order::kDate) {
    std::vector<std::pair<std::int64_t, std::string>> dated;
    for (const std::string& p : paths) {
      std::int64_t t = 0;
      if (!ExifTime(p, t)) {
        struct stat st;
        // A file that cannot be examined gets time 0.
        t = stat(p.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
      }
      dated.emplace_back(t, p);
    }
    // Stable, so that photos with the same second keep the name order from above.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = std::move(dated[i].second);
  }
}

}  // namespace photos
