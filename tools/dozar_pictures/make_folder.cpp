// The run from sources to a finished folder.
#include "tools/dozar_pictures/make_folder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/dozar_pictures/bmp_file.h"
#include "tools/dozar_pictures/picture_folder.h"
#include "tools/dozar_pictures/progress.h"
#include "tools/dozar_pictures/saver_folder.h"

namespace photos {
namespace {

// Runs the job in stages: settle and lock the folder, refuse names it does not own, find and sort
// the photos, convert them on several threads, then commit all names at once. Converter leaves
// each picture as a temporary file and keeps a Made record of it, so no final name is touched
// until Commit. The early returns rely on PictureFolder's destructor to delete temporaries that
// were not renamed.
struct Made {
  std::string temporary, hash;
  int width = 0, height = 0, colours = 0;
};

// Converts the candidates in order on several threads, until `wanted` of them have
// been made; the ones made are the first that could be, in the candidates' order.
class Converter {
 public:
  // Keeps references to the paths, options, folder and progress, so they must outlive it. Both
  // result lists get their full size here: each photo has a fixed slot, and order does not depend
  // on which thread finishes first.
  Converter(const std::vector<std::string>& paths, std::size_t wanted, const ConvertOptions& options,
            PictureFolder& folder, Progress& progress)
      : paths_(paths), wanted_(wanted), options_(options), folder_(folder), progress_(progress),
        results_(paths.size()), reasons_(paths.size()) {}

  // The calling thread works too, so `jobs` 4 starts three more. All are joined before returning,
  // which is why made() and skipped() can read the results without the lock; call them only
  // afterwards.
  void Run(int jobs) {
    std::vector<std::thread> workers;
    for (int i = 1; i < jobs; ++i) workers.emplace_back([this] { Work(); });
    Work();
    for (auto& w : workers) w.join();
  }

  std::vector<Made> made() const {
    std::vector<Made> list;
    for (const auto& r : results_)
      if (r) list.push_back(*r);
    return list;
  }
  // An empty reason marks a photo that was made or never reached, so neither is listed.
  std::vector<Skipped> skipped() const {
    std::vector<Skipped> list;
    for (std::size_t i = 0; i < paths_.size(); ++i)
      if (!reasons_[i].empty()) list.push_back({paths_[i], reasons_[i]});
    return list;
  }

 private:
  void Work() {
    for (;;) {
      std::size_t index;
      {
        std::lock_guard lock(mutex_);
        // Those under way may all succeed: take no more than could still be needed.
        if (next_ >= paths_.size() || succeeded_ + running_ >= wanted_) return;
        // Claims the next photo under the lock, so no two threads get the same one. With 44
        // wanted, 40 made and 4 running, an idle thread leaves. If one of the four fails, its own
        // thread comes back, sees 40 + 3 < 44 and takes the replacement, so no waiting thread is
        // needed.
        index = next_++;
        ++running_;
      }
      std::string why;
      // Runs without the lock; holding it here would make the threads convert one at a time.
      std::optional<Made> made = Convert(paths_[index], why);
      std::lock_guard lock(mutex_);
      // The running count falls and the success count rises under one lock. Between the two steps
      // another thread could otherwise see a sum that is too low and take a photo too many.
      --running_;
      if (made) {
        ++succeeded_;
        results_[index] = std::move(made);
        progress_.Made(paths_[index]);
      } else {
        reasons_[index] = why;
        progress_.Skipped(paths_[index], why, true);
      }
    }
  }

  std::optional<Made> Convert(const std::string& path, std::string& why) {
    IndexedPicture picture;
    if (!ConvertPhoto(path, options_, picture, why)) return std::nullopt;
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
    Made made;
    made.temporary = folder_.WriteTemporary(bytes, why);
    if (made.temporary.empty()) {
      why = "cannot write to " + folder_.path() + ": " + why;
      return std::nullopt;
    }
    // Hashes the encoded file, not the photo: this is what the manifest records and what Foreign
    // compares with the file on a later run.
    made.hash = HashBytes(bytes);
    made.width = picture.width;
    made.height = picture.height;
    made.colours = static_cast<int>(picture.palette.size());
    return made;
  }

  const std::vector<std::string>& paths_;
  const std::size_t wanted_;
  const ConvertOptions& options_;
  PictureFolder& folder_;
  Progress& progress_;
  std::mutex mutex_;
  std::size_t next_ = 0, running_ = 0, succeeded_ = 0;
  std::vector<std::optional<Made>> results_;
  std::vector<std::string> reasons_;
};

void PrintSkipped(std::FILE* out, const std::vector<Skipped>& skipped) {
  if (skipped.empty()) return;
  std::fprintf(out, "skipped %zu:\n", skipped.size());
  for (const Skipped& s : skipped) std::fprintf(out, "  %s: %s\n", s.path.c_str(), s.reason.c_str());
}

}  // namespace

int MakePictureFolder(const RunOptions& options, std::FILE* out, std::FILE* err) {
  std::string dir = options.to, why;
  if (dir.empty() && !SaverPictureFolder(options.profileDir, options.startIn, dir, why)) {
    std::fprintf(err, "dozar-pictures: %s\n", why.c_str());
    return 1;
  }
  PictureFolder folder;
  if (!folder.Open(dir, why)) {
    std::fprintf(err, "dozar-pictures: %s\n", why.c_str());
    return 1;
  }
  const std::vector<std::string>& names = PictureNames();
  // Checked before the search and conversion, so a refusal costs no long wait. The message names
  // at most five files, but gives the full count.
  if (!options.force) {
    if (auto foreign = folder.Foreign(names); !foreign.empty()) {
      std::string list;
      for (std::size_t i = 0; i < foreign.size() && i < 5; ++i) list += (i ? ", " : "") + foreign[i];
      if (foreign.size() > 5) list += ", ...";
      std::fprintf(err,
                   "dozar-pictures: %s holds %zu picture name(s) that dozar-pictures did not write (%s); "
                   "nothing was changed. Use --force to replace them, or choose another folder with --to.\n",
                   dir.c_str(), foreign.size(), list.c_str());
      return 1;
    }
  }

  Candidates candidates = FindPictures(options.sources, dir);
  SortPictures(candidates.paths, options.order, options.seed);
  // With 44 names, 60 photos give 44 and 10 photos give 10. Photos beyond `wanted` serve as
  // replacements for ones that fail.
  const std::size_t wanted = std::min(names.size(), candidates.paths.size());
  // Each photo under way holds about 15 MB; eight at once keep a run under 200 MB
  // and gain nearly all there is to gain.
  int jobs = options.jobs > 0 ? options.jobs
                              : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  // More threads than wanted pictures would be idle: 3 photos on 8 processors use 3. The inner max
  // keeps the upper limit at 1 when nothing was found.
  jobs = std::max(1, std::min(jobs, static_cast<int>(std::max<std::size_t>(wanted, 1))));

  Progress progress(out, static_cast<int>(wanted), static_cast<int>(candidates.paths.size()));
  // These were rejected by the search, not by a conversion, so `false` keeps them out of the bar's
  // count.
  for (const Skipped& s : candidates.skipped) progress.Skipped(s.path, s.reason, false);
  Converter converter(candidates.paths, wanted, options.convert, folder, progress);
  converter.Run(jobs);
  // Clears the bar first, so that the summary does not land on the same terminal line.
  progress.Finish();
  std::vector<Skipped> skipped = candidates.skipped;
  for (Skipped& s : converter.skipped()) skipped.push_back(std::move(s));
  const std::vector<Made> made = converter.made();
  if (made.empty()) {
    PrintSkipped(out, skipped);
    std::fprintf(err, "dozar-pictures: no picture could be made from %s; %s is unchanged\n",
                 candidates.paths.empty() && candidates.skipped.empty() ? "the sources (no pictures found)"
                                                                         : "the sources",
                 dir.c_str());
    return 1;
  }

  // Fewer photos than names: they come round again in the same order.
  std::map<std::string, PictureFolder::Entry> entries;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // With 10 pictures made, names 0 to 9 use the temporaries themselves, name 10 starts again
    // with picture 0 and name 43 gets picture 3. Repeats need a copy because Commit renames each
    // temporary away; the hash stays the same, as the bytes are equal.
    const Made& m = made[k % made.size()];
    PictureFolder::Entry entry{m.temporary, m.hash};
    if (k >= made.size() && (entry.temporary = folder.CopyTemporary(m.temporary, why)).empty()) {
      std::fprintf(err, "dozar-pictures: cannot write to %s: %s; nothing was changed\n", dir.c_str(), why.c_str());
      return 1;
    }
    entries[names[k]] = entry;
  }
  if (!folder.Commit(entries, why)) {
    std::fprintf(err, "dozar-pictures: %s in %s\n", why.c_str(), dir.c_str());
    return 1;
  }
  std::fprintf(out, "wrote %zu pictures to %s", names.size(), dir.c_str());
  if (made.size() < names.size())
    std::fprintf(out, " (%zu photo%s, shown in turn)", made.size(), made.size() == 1 ? "" : "s");
  std::fprintf(out, "\n");
  PrintSkipped(out, skipped);
  return 0;
}

}  // namespace photos
