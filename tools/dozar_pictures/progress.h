// What the user sees while the pictures are made: a bar that redraws itself on a
// terminal, one plain line a picture otherwise (a log, a pipe).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace photos {

class Progress {
 public:
  // wanted pictures out of available photos: a photo that fails makes room for the
  // next, so the count to go grows with each failure, up to the photos there are.
  Progress(std::FILE* out, int wanted, int available);
  ~Progress();
  void Made(const std::string& path);
  // tried: a photo that was converted and failed (else one found unusable before).
  void Skipped(const std::string& path, const std::string& reason, bool tried);
  void Finish();  // clears the bar before the summary

 private:
  void Draw(const std::string& last);

  std::FILE* out_;
  bool terminal_;
  int total_, available_, done_ = 0;
  bool drawn_ = false;
  std::mutex mutex_;
};

}  // namespace photos
