#include "platform/gdi/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/gdi/row_bands.h"

namespace platform::gdi {
namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which costs nothing
#endif

// A few at a time: more requests than that while the helper is busy are not worth it.
constexpr std::size_t kMostWaiting = 4;
// Pages asked for in pieces with a pause between them: all at once, a 33 MB buffer's
// pages come in one burst that holds up the faults of the thread drawing in it (on a
// virtual machine the host takes each new page through one lock). A stop waits for one
// piece at most.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr auto kPause = std::chrono::milliseconds(1);

class Prefaulter {
 public:
  ~Prefaulter() { Stop(); }

  void Add(void* p, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    if (end <= begin) return;
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= kMostWaiting) return;
    waiting_.push_back(Range{begin, end});
    if (!thread_.joinable()) thread_ = StartHelperThread([this] { Loop(); });
    wake_.notify_one();
  }

  void Stop() {
    std::thread ending;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      waiting_.clear();
      ending.swap(thread_);
    }
    wake_.notify_one();
    if (ending.joinable()) ending.join();
    std::lock_guard lock(mutex_);
    stop_ = false;
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
  }

 private:
  struct Range {
    std::uintptr_t begin, end;
  };

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (stop_) return;
      Range r = waiting_.front();
      waiting_.pop_front();
      busy_ = true;
      while (r.begin < r.end && !stop_) {
        const std::size_t n = std::min<std::size_t>(kPiece, r.end - r.begin);
        lock.unlock();
        // A buffer freed meanwhile fails here (or is someone else's memory, which
        // keeps its contents): either way, stop asking.
        const bool ok = madvise(reinterpret_cast<void*>(r.begin), n, MADV_POPULATE_WRITE) == 0;
        lock.lock();
        if (!ok) break;
        r.begin += n;
        if (r.begin < r.end) wake_.wait_for(lock, kPause, [this] { return stop_; });
      }
      busy_ = false;
      if (waiting_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Range> waiting_;
  std::thread thread_;
  bool stop_ = false;
  bool busy_ = false;
};

Prefaulter& ThePrefaulter() {
  static Prefaulter prefaulter;
  return prefaulter;
}

}  // namespace

void PrefaultSoon(void* p, std::size_t bytes) {
  if (p && bytes >= kPrefaultBytes) ThePrefaulter().Add(p, bytes);
}

void StopPrefault() { ThePrefaulter().Stop(); }

void WaitForPrefault() { ThePrefaulter().Wait(); }

}  // namespace platform::gdi
