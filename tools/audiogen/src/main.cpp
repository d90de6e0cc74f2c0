// Writes every sound effect and music track of the game as Ogg Vorbis below an asset folder.
// Usage: audiogen [asset folder]   (default "assets", relative to the working folder)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "catalog.hpp"

// Shares the jobs out to a pool of threads. A failed job is reported and counted while the others
// go on, and the exit code is 1 if there was one.
int main(int argc, char** argv) {
  const std::filesystem::path root = argc > 1 ? argv[1] : "assets";
  std::vector<audiogen::Job> jobs = audiogen::all_jobs();
  // Costly jobs go first, so that a long one does not start last and keep the other threads
  // waiting.
  std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.cost > b.cost; });

  const auto started = std::chrono::steady_clock::now();
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex log;
  std::vector<double> took(jobs.size(), 0.0);
  auto worker = [&] {
    // The atomic increment hands each index to one worker, and an index past the end stops it.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const auto job_started = std::chrono::steady_clock::now();
      const audiogen::EncodeResult result = jobs[i].make();
      // Each worker writes only its own job's slot, so no lock is needed. The time excludes
      // writing the file.
      took[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - job_started).count();
      std::string error = result.error;
      if (error.empty()) error = audiogen::write_file(root / jobs[i].path, result.bytes);
      if (!error.empty()) {
        std::lock_guard lock(log);
        std::fprintf(stderr, "audiogen: %s: %s\n", jobs[i].path.c_str(), error.c_str());
        ++failures;
      }
    }
  };
  // hardware_concurrency may return 0, which becomes one thread here.
  const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  // took and the failure count are final only after every worker has joined.
  for (auto& t : pool) t.join();

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto slowest = std::max_element(took.begin(), took.end()) - took.begin();
  std::printf("audiogen: %zu files in %.1f s on %u threads; slowest %s (%.1f s)\n", jobs.size(), seconds,
              threads, jobs[static_cast<std::size_t>(slowest)].path.c_str(),
              took[static_cast<std::size_t>(slowest)]);
  return failures == 0 ? 0 : 1;
}
