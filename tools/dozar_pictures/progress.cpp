// The progress bar and its plain form.
#include "tools/dozar_pictures/progress.h"

#include <unistd.h>

#include <algorithm>

namespace photos {
namespace {

// Shows how far the conversion is: a bar redrawn in place on a terminal, or one line per photo
// elsewhere. Workers report through Made and Skipped, which share the counters under one mutex;
// Finish removes the bar.
std::string Tail(const std::string& path, std::size_t room) {
  if (path.size() <= room) return path;
  // With room for 36 bytes, a longer path becomes "..." and its last 33.
  return "..." + path.substr(path.size() - (room - 3));
}

}  // namespace

// The total is at least 1 because Draw divides by it.
Progress::Progress(std::FILE* out, int wanted, int available)
    : out_(out), terminal_(isatty(fileno(out)) != 0), total_(std::max(wanted, 1)), available_(available) {}

Progress::~Progress() { Finish(); }

// The caller must hold the mutex. At 11 of 44, 11 * 30 / 44 fills 7 cells.
void Progress::Draw(const std::string& last) {
  constexpr int kWidth = 30;
  const int filled = std::min(kWidth, done_ * kWidth / total_);
  std::fprintf(out_, "\r\033[K[%s%s] %d/%d %s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done_, total_,
               Tail(last, 36).c_str());
  std::fflush(out_);
  drawn_ = true;
}

void Progress::Made(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++done_;
  if (terminal_) {
    Draw(path);
  } else {
    std::fprintf(out_, "made %d/%d: %s\n", done_, total_, path.c_str());
    std::fflush(out_);
  }
}

void Progress::Skipped(const std::string& path, const std::string& reason, bool tried) {
  std::lock_guard lock(mutex_);
  if (tried) {
    ++done_;
    // A failure calls for a replacement: 44 becomes 45 if more photos are available, else it
    // stays.
    total_ = std::min(total_ + 1, std::max(available_, 1));
  }
  if (terminal_ && drawn_) std::fputs("\r\033[K", out_);
  if (tried)
    std::fprintf(out_, "skipped %d/%d: %s: %s\n", done_, total_, path.c_str(), reason.c_str());
  else
    std::fprintf(out_, "skipped %s: %s\n", path.c_str(), reason.c_str());
  if (terminal_) Draw("");
  std::fflush(out_);
}

void Progress::Finish() {
  std::lock_guard lock(mutex_);
  if (terminal_ && drawn_) std::fputs("\r\033[K", out_);
  drawn_ = false;
  std::fflush(out_);
}

}  // namespace photos
