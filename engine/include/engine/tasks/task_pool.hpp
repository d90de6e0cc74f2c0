#pragma once
// Background work. ComputeTaskPool::spawn returns a Task that the frame polls without blocking;
// dropping the Task cancels it (a queued job never starts, a running one sees its CancelToken).
// The frame thread never joins on a task.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine::tasks {

namespace detail {
struct TaskStateBase {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  std::string error;  // set before `done` when the job threw
};
template <class T>
struct TaskState final : TaskStateBase {
  std::optional<T> value;
};

struct Job {
  virtual ~Job() = default;
  virtual void run() = 0;
};
template <class F>
struct JobOf final : Job {
  explicit JobOf(F f) : fn(std::move(f)) {}
  void run() override { fn(); }
  F fn;
};
}  // namespace detail

// Cooperative cancellation for long jobs: check it between chunks of work.
class CancelToken {
 public:
  CancelToken() = default;
  explicit CancelToken(std::shared_ptr<const detail::TaskStateBase> state) : state_(std::move(state)) {}
  bool is_cancelled() const { return state_ && state_->cancelled.load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<const detail::TaskStateBase> state_;
};

template <class T>
class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { cancel(); }

  // The result once the job has finished, handed out once (the task is then empty). Never blocks.
  std::optional<T> poll() {
    if (!state_ || !state_->done.load(std::memory_order_acquire)) return std::nullopt;
    std::optional<T> out = std::move(state_->value);
    if (!state_->error.empty()) error_ = state_->error;
    state_.reset();
    return out;
  }
  bool is_finished() const { return !state_ || state_->done.load(std::memory_order_acquire); }
  // True while the task holds a job that has not been polled or cancelled.
  bool is_pending() const { return state_ != nullptr; }
  // Why the job produced nothing (it threw), after poll() returned none for a finished task.
  const std::string& error() const { return error_; }
  // Asks the job to stop and lets go of it.
  void cancel() {
    if (state_) state_->cancelled.store(true, std::memory_order_relaxed);
    state_.reset();
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
  std::string error_;
};

class ComputeTaskPool {
 public:
  // 0 threads: one less than the hardware has, at least one.
  explicit ComputeTaskPool(std::size_t threads = 0);
  ~ComputeTaskPool();
  ComputeTaskPool(ComputeTaskPool&&) noexcept;
  ComputeTaskPool& operator=(ComputeTaskPool&&) noexcept;

  std::size_t thread_count() const;

  // Runs f() or f(const CancelToken&) on a worker; f returns the task's value.
  template <class F>
  auto spawn(F f) {
    constexpr bool takes_token = std::is_invocable_v<F&, const CancelToken&>;
    using R = typename std::conditional_t<takes_token, std::invoke_result<F&, const CancelToken&>,
                                          std::invoke_result<F&>>::type;
    static_assert(!std::is_void_v<R>, "a task returns a value (return a bool or a struct for 'done')");
    auto state = std::make_shared<detail::TaskState<R>>();
    auto job = [state, f = std::move(f)]() mutable {
      if (state->cancelled.load(std::memory_order_relaxed)) {
        state->done.store(true, std::memory_order_release);
        return;
      }
      try {
        if constexpr (takes_token)
          state->value.emplace(f(CancelToken(state)));
        else
          state->value.emplace(f());
      } catch (const std::exception& e) {
        state->error = e.what();
      } catch (...) {
        state->error = "unknown exception";
      }
      state->done.store(true, std::memory_order_release);
    };
    enqueue(std::make_unique<detail::JobOf<decltype(job)>>(std::move(job)));
    return Task<R>(std::move(state));
  }

 private:
  struct Impl;
  void enqueue(std::unique_ptr<detail::Job> job);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::tasks
