// Building the scenery meshes: every builder and piece with three seeds, one at a time and all
// together. A level's decoration builds its meshes in the frame that assembles the level.
#include "tests/scenery_catalogue.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_Builder(benchmark::State& state, const scenery_catalogue::Entry& entry) {
  for (auto _ : state) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      engine::render::Mesh mesh = entry.build(seed);
      benchmark::DoNotOptimize(mesh.positions.data());
    }
  }
}

void BM_EveryBuilderThreeSeeds(benchmark::State& state) {
  const auto entries = scenery_catalogue::entries();
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const auto& entry : entries) {
      for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        engine::render::Mesh mesh = entry.build(seed);
        vertices += mesh.vertex_count();
        benchmark::DoNotOptimize(mesh.positions.data());
      }
    }
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_EveryBuilderThreeSeeds)->Unit(benchmark::kMillisecond);

const int registered = [] {
  static const auto entries = scenery_catalogue::entries();
  for (const auto& entry : entries) {
    benchmark::RegisterBenchmark(("BM_Builder/" + entry.name).c_str(), BM_Builder, entry)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
