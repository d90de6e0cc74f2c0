// Building a level's terrain: the threaded bake and the mesh, for a 16 x 10 map of 2-unit cells
// and the largest campaign map (22 x 14, 3968 x 2944 texels), at 1, 4, 8 threads and all cores.
// Targets: the row pass speeds up at least 0.7 x the thread count at 8 threads; the largest map
// builds in under 1 s on all cores; the row loop allocates nothing (counted below).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/tasks/scope.hpp"
#include "map/map_grid.hpp"
#include "visuals/terrain/bake/bake.hpp"
#include "visuals/terrain/build.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// Every allocation counted. GCC pairs the replaced new and delete by name, not by body.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace kestrune;
using namespace kestrune::visuals;

// A winding road from the left edge to the right, a second path joining it, blocked cells
// in pairs: what a campaign map holds.
terrain::TerrainShape campaign_shape(std::size_t width, std::size_t depth, std::uint8_t relief) {
  map::MapGrid grid;
  grid.width = width;
  grid.depth = depth;
  grid.cell_size = 2.0f;
  grid.cells.assign(width, std::vector<std::uint8_t>(depth, 0));
  const std::size_t top = depth / 4, bottom = depth - 1 - depth / 4;
  for (std::size_t x = 0; x < width; ++x) {
    const std::size_t z = (x / 5) % 2 == 0 ? top : bottom;
    grid.cells[x][z] = 1;
    if (x % 5 == 4 && x + 1 < width)
      for (std::size_t k = top; k <= bottom; ++k) grid.cells[x][k] = 1;
  }
  for (std::size_t x = 2; x + 2 < width; x += 4) grid.cells[x][depth / 2] = grid.cells[x + 1][depth / 2] = 4;
  auto centre = [&](std::size_t x, std::size_t z) {
    return glm::vec3((x + 0.5f) * 2.0f - width * 1.0f, 0.3f, (z + 0.5f) * 2.0f - depth * 1.0f);
  };
  grid.paths = {{centre(0, top), centre(width - 1, bottom)},
                {centre(0, depth - 1), centre(width - 1, bottom)}};
  return terrain::build_terrain_shape(grid, relief);
}

std::size_t threads_of(const benchmark::State& state) {
  return state.range(2) == 0 ? engine::tasks::usable_cores() : static_cast<std::size_t>(state.range(2));
}

// The whole build: bake, normals, images, mesh (the photo layers are absent here).
void BM_BuildTerrain(benchmark::State& state) {
  const auto shape =
      campaign_shape(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)), 2);
  const ThemePalette palette = theme_palette("canyon");
  const std::size_t threads = threads_of(state);
  for (auto _ : state) {
    std::atomic<std::uint32_t> progress{0};
    auto result = terrain::build_terrain(shape, palette, "canyon", progress, "/nonexistent", {}, threads);
    benchmark::DoNotOptimize(result);
  }
  state.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(BM_BuildTerrain)
    ->ArgNames({"w", "d", "threads"})
    ->ArgsProduct({{16}, {10}, {1, 4, 8, 0}})
    ->Args({22, 14, 1})
    ->Args({22, 14, 4})
    ->Args({22, 14, 8})
    ->Args({22, 14, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The row pass alone on `threads` threads: its speed-up is this time at 1 thread over this one.
// Reports ns per texel and the allocations made inside the rows.
void BM_BakeRows(benchmark::State& state) {
  const auto shape =
      campaign_shape(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)), 2);
  const ThemePalette palette = theme_palette("canyon");
  const terrain::SurfaceStyle style = terrain::surface_style("canyon", palette);
  const terrain::bake::BakeGrid g = terrain::bake::bake_grid(shape);
  const std::size_t texels = std::size_t{g.width} * g.height;
  std::vector<float> relief(texels);
  std::vector<std::uint8_t> color(texels * 4), glow;
  const std::size_t threads = threads_of(state);
  const std::uint32_t rows = terrain::bake::rows_per_chunk(g.height, threads);
  std::uint64_t inside = 0;
  double seconds = 0.0;
  std::vector<std::uint64_t> counted;
  counted.reserve(1);
  for (auto _ : state) {
    std::atomic<std::uint32_t> done{0}, progress{0};
    counted.clear();
    const auto start = std::chrono::steady_clock::now();
    engine::tasks::scope([&](engine::tasks::Scope& scope) {
      for (std::uint32_t chunk = 0; std::uint64_t{chunk} * rows < g.height; ++chunk) {
        const std::size_t first = std::size_t{chunk} * rows;
        const std::size_t size = std::min<std::size_t>(rows, g.height - first) * g.width;
        scope.spawn([&, chunk, first, size] {
          terrain::bake::bake_terrain_rows(chunk, rows, g, shape, palette, style, done, progress,
                                           std::span(relief).subspan(first * g.width, size),
                                           std::span(color).subspan(first * g.width * 4, size * 4), glow, {});
        });
      }
      // Allocations from here to the join: the spawns' own are made before.
      counted.push_back(allocations.load());
    });
    inside += allocations.load() - counted[0];
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["threads"] = static_cast<double>(threads);
  // Thread time per texel: equal to the wall time per texel on one thread.
  state.counters["ns_per_texel"] = seconds * 1e9 * static_cast<double>(threads) /
                                   (static_cast<double>(texels) * static_cast<double>(state.iterations()));
  state.counters["allocs_in_rows"] = static_cast<double>(inside);
  state.SetItemsProcessed(static_cast<std::int64_t>(texels) * state.iterations());
}
BENCHMARK(BM_BakeRows)
    ->ArgNames({"w", "d", "threads"})
    ->ArgsProduct({{22}, {14}, {1, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
