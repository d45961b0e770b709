// What the user sees while the pictures are made: a bar that redraws itself on a
// terminal, one plain line a picture otherwise (a log, a pipe).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace pictures {

class Progress {
 public:
  Progress(std::FILE* out, int total);
  ~Progress();
  void Made(const std::string& path);
  void Skipped(const std::string& path, const std::string& reason);
  void Finish();  // clears the bar before the summary

 private:
  void Draw(const std::string& last);

  std::FILE* out_;
  bool terminal_;
  int total_, made_ = 0;
  bool drawn_ = false;
  std::mutex mutex_;
};

}  // namespace pictures
