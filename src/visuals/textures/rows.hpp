#pragma once
// Data-parallel loops over image rows for the texture painters: rows never depend on each
// other, so bands of rows run on every core and the result is the same as in one thread.
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace kestrune::visuals::textures {

// Calls fn(first_row, end_row) for bands covering 0..rows; small jobs stay on this thread.
template <typename Fn>
void for_row_bands(std::uint32_t rows, std::size_t work_per_row, Fn&& fn) {
  const std::uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  // About 64k items per band keeps thread start-up below a tenth of the work.
  const std::size_t total = std::size_t{rows} * work_per_row;
  const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(total / 65536 + 1, rows));
  const std::uint32_t bands = std::clamp(wanted, 1u, cores);
  if (bands == 1) {
    fn(0u, rows);
    return;
  }
  const std::uint32_t per_band = (rows + bands - 1) / bands;
  std::vector<std::jthread> workers;
  workers.reserve(bands - 1);
  for (std::uint32_t b = 1; b < bands; ++b) {
    const std::uint32_t first = std::min(rows, b * per_band), end = std::min(rows, first + per_band);
    if (first < end) workers.emplace_back([&fn, first, end] { fn(first, end); });
  }
  fn(0u, std::min(rows, per_band));
}

}  // namespace kestrune::visuals::textures
