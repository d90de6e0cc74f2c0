#pragma once
// Scoped threads for data-parallel loops: every thread spawned in a scope is joined before
// scope() returns, so they may borrow the caller's data.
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

// Splits [0, count) into about `chunks` contiguous ranges and runs f(begin, end) for each on
// its own thread (the last range on the calling thread). 0 chunks: the hardware's threads.
void parallel_for(std::size_t count, std::size_t chunks,
                  const std::function<void(std::size_t, std::size_t)>& f);

}  // namespace engine::tasks
