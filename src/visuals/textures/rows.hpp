#pragma once
// Data-parallel loops over image rows for the texture painters: rows never depend on each
// other, so bands of rows go to the engine's shared workers and the result is the same as in
// one thread.
#include "engine/tasks/scope.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kestrune::visuals::textures {

// Calls fn(first_row, end_row) for bands covering 0..rows; small jobs stay on this thread.
template <typename Fn>
void for_row_bands(std::uint32_t rows, std::size_t work_per_row, Fn&& fn) {
  // About 32k items a band: worth handing to another core, and several bands a core at large
  // sizes, so rows of uneven cost even out.
  const std::size_t total = std::size_t{rows} * work_per_row;
  const std::size_t bands = std::clamp<std::size_t>(total / 32768, 1, std::max(rows, 1u));
  if (bands == 1) {
    fn(0u, rows);
    return;
  }
  engine::tasks::parallel_for(rows, bands, [&fn](std::size_t first, std::size_t end) {
    fn(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end));
  });
}

}  // namespace kestrune::visuals::textures
