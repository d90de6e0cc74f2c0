#pragma once
// Scoped threads for data-parallel loops: every thread spawned in a scope is joined before
// scope() returns, so they may borrow the caller's data.
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace engine::tasks {

class Scope {
 public:
  template <class F>
  void spawn(F f) {
    threads_.emplace_back(std::move(f));
  }

 private:
  std::vector<std::jthread> threads_;
};

// f(Scope&) spawns threads; all are joined before this returns.
template <class F>
void scope(F&& f) {
  Scope s;
  f(s);
}

// Splits [0, count) into about `chunks` contiguous ranges and runs f(begin, end) for each; returns
// when all have run. The calling thread takes ranges too, helped by workers that every
// parallel_for of the process shares (one less than the cores it may run on), so loops started
// at the same time, or from inside a range, never add threads. Ranges must not wait for each
// other. 0 chunks: one per core. An exception from a range is rethrown here once all are done.
void parallel_for(std::size_t count, std::size_t chunks,
                  const std::function<void(std::size_t, std::size_t)>& f);

// The CPU time the shared workers have spent in parallel_for ranges since the process started;
// what a caller spends in its own ranges is on its own thread's clock. A frame's work counts both.
std::chrono::nanoseconds helpers_cpu_time();

// The cores this process may run on (its CPU affinity where the system tells it), at least 1.
std::size_t usable_cores();

}  // namespace engine::tasks
