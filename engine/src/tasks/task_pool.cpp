/*
 * Runs queued jobs on a fixed set of threads, first in, first out. enqueue adds a job under the
 * mutex and wakes one worker, which takes it out and runs it. All shared state sits in a
 * heap-allocated Impl that the threads point to, so moving the pool leaves them undisturbed.
 */
#include "engine/tasks/task_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

namespace engine::tasks {

struct ComputeTaskPool::Impl {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::unique_ptr<detail::Job>> queue;
  bool stopping = false;
  std::vector<std::thread> workers;

  void work() {
    for (;;) {
      std::unique_ptr<detail::Job> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        // Checked before the queue, so a stopping pool starts no further job.
        if (stopping) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      // Run with the mutex released, so other workers can take jobs meanwhile and a job may itself
      // enqueue more.
      job->run();
    }
  }
};

ComputeTaskPool::ComputeTaskPool(std::size_t threads) : impl_(std::make_unique<Impl>()) {
  if (threads == 0) {
    const unsigned hw = std::thread::hardware_concurrency();
    threads = hw > 1 ? hw - 1 : 1;
  }
  for (std::size_t i = 0; i < threads; ++i)
    impl_->workers.emplace_back([impl = impl_.get()] { impl->work(); });
}

ComputeTaskPool::~ComputeTaskPool() {
  // A moved-from pool has no Impl and nothing to join.
  if (!impl_) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    // Jobs not yet started are dropped: their tasks stay unfinished.
    impl_->queue.clear();
  }
  impl_->wake.notify_all();
  for (auto& t : impl_->workers) t.join();
}

ComputeTaskPool::ComputeTaskPool(ComputeTaskPool&&) noexcept = default;
ComputeTaskPool& ComputeTaskPool::operator=(ComputeTaskPool&& other) noexcept {
  if (this != &other) {
    // Takes over the current workers; its destructor stops and joins them on leaving this block.
    ComputeTaskPool old(std::move(*this));
    impl_ = std::move(other.impl_);
  }
  return *this;
}

std::size_t ComputeTaskPool::thread_count() const { return impl_ ? impl_->workers.size() : 0; }

void ComputeTaskPool::enqueue(std::unique_ptr<detail::Job> job) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(job));
  }
  impl_->wake.notify_one();
}

}  // namespace engine::tasks
