#include "platform/gdi/row_bands.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform::gdi {
namespace {

// Three helpers at most: beyond four cores the memory bus, not the cores, sets the pace.
constexpr int kMostHelpers = 3;
// Bands of about this many pixels: small enough to share out evenly, large enough that
// taking one costs nothing beside its pixels.
constexpr std::size_t kBandPixels = std::size_t{1} << 17;

// The cores this process may run on (taskset, a container's quota of cpus): a helper
// more than there are cores is preempted inside its band, and the caller waits for it.
int Cores() {
  static const int cores = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return cores;
}

class Helpers {
 public:
  ~Helpers() { Stop(); }

  void Run(int rows, int bandRows, void (*band)(void*, int, int), void* context) {
    std::unique_lock lock(mutex_);
    if (running_) {
      // A pass inside a band of another, or from a second thread: on this thread alone.
      lock.unlock();
      band(context, 0, rows);
      return;
    }
    running_ = true;
    if (threads_.empty()) Start();
    const Job job{band, context, rows, bandRows, (rows + bandRows - 1) / bandRows};
    job_ = job;
    next_.store(0, std::memory_order_relaxed);
    open_ = true;
    ++generation_;
    lock.unlock();
    wake_.notify_all();
    Work(job);
    lock.lock();
    // Every band is taken now; wait for the helpers still inside theirs.
    open_ = false;
    left_.wait(lock, [this] { return inside_ == 0; });
    running_ = false;
  }

  void Stop() {
    std::vector<std::thread> ending;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      ending.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : ending) t.join();
    std::lock_guard lock(mutex_);
    stop_ = false;
  }

  int Count() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
  }

 private:
  struct Job {
    void (*band)(void*, int, int) = nullptr;
    void* context = nullptr;
    int rows = 0, bandRows = 1, bands = 0;
  };

  void Start() {
    const int count = std::min(kMostHelpers, Cores() - 1);
    for (int i = 0; i < count; ++i) threads_.push_back(StartHelperThread([this] { Loop(); }));
  }

  void Work(const Job& job) {
    for (;;) {
      const int b = next_.fetch_add(1, std::memory_order_relaxed);
      if (b >= job.bands) return;
      const int top = b * job.bandRows;
      job.band(job.context, top, std::min(job.rows, top + job.bandRows));
    }
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    unsigned long seen = generation_;
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (!open_) continue;  // woke after the caller had finished alone
      ++inside_;
      const Job job = job_;
      lock.unlock();
      Work(job);
      lock.lock();
      if (--inside_ == 0) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, left_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
  bool open_ = false;
  bool running_ = false;
  unsigned long generation_ = 0;
  int inside_ = 0;
  Job job_;
  std::atomic<int> next_{0};
};

Helpers& TheHelpers() {
  static Helpers helpers;
  return helpers;
}

}  // namespace

void ForEachBand(int rows, std::size_t pixelsPerRow, void (*band)(void*, int, int), void* context) {
  if (rows <= 0) return;
  const std::size_t total = pixelsPerRow * static_cast<std::size_t>(rows);
  if (total < kBandedPixels || Cores() < 2) {
    band(context, 0, rows);
    return;
  }
  const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandPixels / std::max<std::size_t>(1, pixelsPerRow)));
  TheHelpers().Run(rows, bandRows, band, context);
}

std::thread StartHelperThread(std::function<void()> body) {
  // The new thread starts with the mask of the one that makes it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread t(std::move(body));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return t;
}

void StopBandHelpers() { TheHelpers().Stop(); }

int BandHelperCount() { return TheHelpers().Count(); }

}  // namespace platform::gdi
