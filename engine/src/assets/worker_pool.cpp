/*
 * Feeds queued jobs to a fixed set of threads: submit pushes under the mutex and wakes one worker,
 * which pops the front job and runs it unlocked. Stopping is final, and later submissions are
 * dropped.
 */
#include "assets/worker_pool.hpp"

namespace engine::assets::detail {

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  // Joined without the lock, which a worker needs in order to see stopping_.
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked, so jobs overlap and may submit more. A job must not throw: that would end the
    // program.
    job();
  }
}

}  // namespace engine::assets::detail
