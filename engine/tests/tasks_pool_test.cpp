/*
 * Exercises background tasks and blocking parallel loops on real threads. The pool tests hold a
 * worker with a promise or a flag, so the result does not hang on timing, and then poll the task
 * as a frame loop would. Pools with a single worker are used where one job's completion has to
 * prove something about the job queued before it. The scope and parallel_for tests read their
 * counters after the call returns, relying on it to have waited for its threads.
 */
#include "engine/tasks/scope.hpp"
#include "engine/tasks/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <future>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace engine::tasks;
using namespace std::chrono_literals;

namespace {
// Polls like a frame loop would, with a generous bound instead of a join.
template <class T>
std::optional<T> poll_until_done(Task<T>& task) {
  // 5000 tries with a sleep of 1 ms give a stuck task at least five seconds before the test fails
  // instead of hanging.
  for (int frame = 0; frame < 5000; ++frame) {
    if (auto v = task.poll()) return v;
    // Nothing more will come from a task that is no longer pending, such as one whose job threw,
    // so the wait ends early.
    if (!task.is_pending()) return std::nullopt;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}
}  // namespace

TEST(ComputeTaskPool, PollDoesNotBlockAndHandsTheValueOutOnce) {
  ComputeTaskPool pool(2);
  std::promise<void> release;
  // Shared, so the job can hold its own copy of the future by value.
  auto gate = release.get_future().share();
  Task<int> task = pool.spawn([gate] {
    gate.wait();
    return 42;
  });
  EXPECT_FALSE(task.poll());  // still waiting: poll returns at once
  EXPECT_FALSE(task.is_finished());
  release.set_value();
  EXPECT_EQ(poll_until_done(task), 42);
  EXPECT_FALSE(task.is_pending());
  EXPECT_FALSE(task.poll());
}

TEST(ComputeTaskPool, DroppingAQueuedTaskMeansItNeverRuns) {
  ComputeTaskPool pool(1);
  std::promise<void> release;
  auto gate = release.get_future().share();
  // Occupies the only worker, so the next task is still queued when its handle is destroyed.
  Task<int> blocker = pool.spawn([gate] {
    gate.wait();
    return 1;
  });
  std::atomic<bool> ran{false};
  {
    Task<int> dropped = pool.spawn([&ran] {
      ran = true;
      return 2;
    });
  }
  // Queued behind the dropped task: once 3 arrives, the worker has gone past the place where that
  // task would have run.
  Task<int> after = pool.spawn([] { return 3; });
  release.set_value();
  EXPECT_EQ(poll_until_done(after), 3);
  EXPECT_FALSE(ran.load());
}

TEST(ComputeTaskPool, RunningJobSeesCancellation) {
  ComputeTaskPool pool(1);
  std::atomic<bool> started{false};
  std::atomic<bool> saw_cancel{false};
  {
    Task<int> long_job = pool.spawn([&](const CancelToken& token) {
      // Dropping the handle before this point would only discard a queued job, so the test waits
      // for the flag first.
      started = true;
      while (!token.is_cancelled()) std::this_thread::sleep_for(100us);
      saw_cancel = true;
      return 0;
    });
    while (!started) std::this_thread::sleep_for(100us);
  }  // dropped here, without a join
  // The only worker is free for this job once the cancelled one has returned, so saw_cancel is
  // settled when 7 arrives.
  Task<int> next = pool.spawn([] { return 7; });
  EXPECT_EQ(poll_until_done(next), 7);
  EXPECT_TRUE(saw_cancel.load());
}

TEST(ComputeTaskPool, AThrowingJobFinishesWithAnError) {
  ComputeTaskPool pool(1);
  Task<int> task = pool.spawn([]() -> int { throw std::runtime_error("bake failed"); });
  EXPECT_FALSE(poll_until_done(task));
  EXPECT_EQ(task.error(), "bake failed");
}

TEST(ScopedThreads, ParallelForCoversEveryIndexOnce) {
  // No elements, fewer than the four ranges asked for, a count that four does not divide, and a
  // large one.
  for (std::size_t count : {0u, 1u, 7u, 1000u}) {
    std::vector<std::atomic<int>> hits(count);
    std::atomic<std::size_t> progress{0};
    parallel_for(count, 4, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) hits[i]++;
      // Together with the hits, this catches ranges that overlap, leave gaps or run past the end.
      progress += end - begin;
    });
    EXPECT_EQ(progress.load(), count);
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  }
}

TEST(ScopedThreads, ParallelForFromManyThreadsAndInsideRangesFinishesEveryLoop) {
  // Loops started at once and loops inside a range share the workers; none may wait forever.
  constexpr std::size_t callers = 6, outer = 8, inner = 50;
  std::vector<std::atomic<int>> hits(callers * outer * inner);
  scope([&](Scope& s) {
    for (std::size_t c = 0; c < callers; ++c) {
      s.spawn([&hits, c] {
        parallel_for(outer, 0, [&](std::size_t begin, std::size_t end) {
          for (std::size_t o = begin; o < end; ++o) {
            parallel_for(inner, 5, [&](std::size_t b, std::size_t e) {
              // Each caller, outer and inner index has its own slot: c = 1, o = 2, i = 3 gives (8
              // + 2) * 50 + 3 = 503 of 2400.
              for (std::size_t i = b; i < e; ++i) hits[(c * outer + o) * inner + i]++;
            });
          }
        });
      });
    }
  });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(ScopedThreads, ParallelForRethrowsARangesExceptionAfterTheOthersEnd) {
  std::atomic<int> running{0}, finished{0};
  auto loop = [&] {
    parallel_for(64, 16, [&](std::size_t begin, std::size_t) {
      ++running;
      // 64 indices in 16 ranges make 4 per range, so the fourth range begins at 12. It throws
      // before the decrement and leaves running at 1 for good.
      if (begin == 12) throw std::runtime_error("range failed");
      std::this_thread::sleep_for(1ms);
      ++finished;
      --running;
    });
  };
  EXPECT_THROW(loop(), std::runtime_error);
  // Nothing of the loop runs on once it has returned.
  EXPECT_EQ(running.load(), 1);
  // Compared with itself after a pause and not with 15, so the test does not depend on whether
  // ranges that had not started are still run.
  const int after = finished.load();
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(finished.load(), after);
}

TEST(ScopedThreads, ScopeJoinsBeforeReturning) {
  std::vector<int> out(4, 0);
  scope([&](Scope& s) {
    // i is captured by value because the loop moves on; each thread writes its own element, so no
    // lock is needed.
    for (int i = 0; i < 4; ++i) s.spawn([&out, i] { out[i] = i * i; });
  });
  EXPECT_EQ(out, (std::vector<int>{0, 1, 4, 9}));
}

// A frame's work is what the caller spent plus what the workers spent for it; a worker's range
// left out of the account would make work moved to workers look like work removed.
TEST(ScopedThreads, HelpersCpuTimeHoldsAtLeastWhatEveryWorkersRangeSpent) {
  // Processor time of the calling thread alone, so waiting and other threads' work do not count.
  const auto range_cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<std::int64_t> on_workers_ns{0};
  std::atomic<int> worker_ranges{0};
  // A running total that earlier loops may have added to, so only the difference is used.
  const auto before = helpers_cpu_time();
  parallel_for(256, 256, [&](std::size_t, std::size_t) {
    const auto start = range_cpu();
    // volatile keeps the compiler from dropping the writes that burn the time.
    volatile std::uint64_t spin = 0;
    while (range_cpu() - start < 200us) spin = spin + 1;
    // The caller takes ranges too, and its time is not part of what helpers spent.
    if (std::this_thread::get_id() == caller) return;
    on_workers_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(range_cpu() - start).count();
    ++worker_ranges;
  });
  const auto counted = helpers_cpu_time() - before;
  if (worker_ranges == 0) GTEST_SKIP() << "no worker took a range (one usable core)";
  // The ranges time themselves from the inside, so the account may be larger through overhead but
  // not smaller.
  EXPECT_GE(counted.count(), on_workers_ns.load());
}
