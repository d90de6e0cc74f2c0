/*
 * Splits an index range between the calling thread and a process-wide set of workers, and blocks
 * until it is done. parallel_for sizes the ranges in a Loop on its own stack and queues a pointer
 * to it; caller and workers then draw range numbers from one atomic counter until it runs out. As
 * the caller draws too, a loop needs no free worker to finish. The first exception is kept in the
 * Loop and rethrown to the caller.
 */
#include "engine/tasks/scope.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine::tasks {
namespace {

std::atomic<std::int64_t> helpers_cpu_ns{0};

std::int64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// One parallel_for in flight. It lives on the caller's stack; the caller leaves only when no
// worker is inside it any more.
struct Loop {
  const std::function<void(std::size_t, std::size_t)>* f = nullptr;
  std::size_t count = 0, size = 0, ranges = 0;
  // Relaxed order is enough, as this only deals out range numbers; a helper's results reach the
  // caller through the mutex it takes on leaving.
  std::atomic<std::size_t> next{0};
  // Guarded by the workers' mutex.
  std::size_t helpers_wanted = 0, helpers_inside = 0;
  std::exception_ptr error;
  std::condition_variable helpers_left;

  // Takes ranges until none are left; the first exception stops the taking.
  void run(std::mutex& mutex) {
    for (std::size_t r; (r = next.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
      try {
        (*f)(r * size, std::min(count, (r + 1) * size));
      } catch (...) {
        // Later draws now land at or past the end, so no new range starts; those already running
        // finish.
        next.store(ranges, std::memory_order_relaxed);
        std::lock_guard lock(mutex);
        if (!error) error = std::current_exception();
      }
    }
  }
};

class SharedWorkers {
 public:
  explicit SharedWorkers(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  ~SharedWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
  }
  SharedWorkers(const SharedWorkers&) = delete;
  SharedWorkers& operator=(const SharedWorkers&) = delete;

  void run(Loop& loop) {
    loop.helpers_wanted = std::min(threads_.size(), loop.ranges - 1);
    if (loop.helpers_wanted > 0) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(&loop);
      }
      for (std::size_t i = 0; i < loop.helpers_wanted; ++i) wake_.notify_one();
    }
    loop.run(mutex_);
    std::unique_lock lock(mutex_);
    // Still queued when fewer workers came than were wanted; a late one must not enter a loop
    // whose stack frame is gone.
    if (auto it = std::find(queue_.begin(), queue_.end(), &loop); it != queue_.end()) queue_.erase(it);
    loop.helpers_left.wait(lock, [&] { return loop.helpers_inside == 0; });
    if (loop.error) std::rethrow_exception(loop.error);
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      Loop& loop = *queue_.front();
      ++loop.helpers_inside;
      // The last wanted helper takes the loop off the queue, so a queued loop always wants at
      // least one more.
      if (--loop.helpers_wanted == 0) queue_.pop_front();
      lock.unlock();
      const std::int64_t start = thread_cpu_ns();
      loop.run(mutex_);
      // Added before helpers_inside drops, so a caller back from its loop finds this time counted.
      helpers_cpu_ns.fetch_add(thread_cpu_ns() - start, std::memory_order_relaxed);
      lock.lock();
      // Notified under the lock: the caller cannot leave (and destroy the loop) before this.
      if (--loop.helpers_inside == 0) loop.helpers_left.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Loop*> queue_;
  bool stopping_ = false;
  // Declared last: joined (on destruction) before the rest goes.
  std::vector<std::jthread> threads_;
};

SharedWorkers& shared_workers() {
  // One fewer than the cores because the caller works too; on a single core there are no workers
  // and the caller runs every range.
  static SharedWorkers workers(usable_cores() - 1);
  return workers;
}

}  // namespace

std::chrono::nanoseconds helpers_cpu_time() {
  return std::chrono::nanoseconds(helpers_cpu_ns.load(std::memory_order_relaxed));
}

std::size_t usable_cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

void parallel_for(std::size_t count, std::size_t chunks,
                  const std::function<void(std::size_t, std::size_t)>& f) {
  if (count == 0) return;
  if (chunks == 0) chunks = usable_cores();
  chunks = std::min(chunks, count);
  Loop loop;
  loop.f = &f;
  loop.count = count;
  // Rounding up can give fewer ranges than chunks: 5 items in 4 chunks make size 2 and 3 ranges,
  // the last with one item.
  loop.size = (count + chunks - 1) / chunks;
  loop.ranges = (count + loop.size - 1) / loop.size;
  if (loop.ranges == 1) {
    f(0, count);
    return;
  }
  shared_workers().run(loop);
}

}  // namespace engine::tasks
