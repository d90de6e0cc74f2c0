// Building the scenery meshes: every builder and piece with three seeds, one at a time and all
// together. A level's decoration builds its meshes in the frame that assembles the level.
#include "tests/scenery_catalogue.hpp"
#include "visuals/decor/theme_decor.hpp"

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

// The meshes one level build makes: the largest theme list (15 builder meshes), the ground
// clutter's pebbles, tufts and accent, and the blocked cells' three rocks.
void BM_OneLevelsMeshes(benchmark::State& state) {
  using engine::render::Color;
  using kestrune::config::parse_hex_color;
  namespace flora = kestrune::visuals::flora;
  namespace decor = kestrune::visuals::decor;
  const Color rock = parse_hex_color("#A29E94");
  for (auto _ : state) {
    kestrune::visuals::decor::MeshStore meshes;
    benchmark::DoNotOptimize(decor::theme_decor_kinds("sky", meshes).size());
    meshes.add(decor::pebble_cluster_mesh(parse_hex_color("#C8C4BA")));
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
      meshes.add(flora::blade_tuft_mesh(parse_hex_color("#44663E"), parse_hex_color("#9AA67C"), seed));
    }
    meshes.add(decor::spire_cluster_mesh());
    for (std::uint32_t seed = 7; seed <= 9; ++seed) meshes.add(flora::rock_mesh(rock, std::nullopt, seed));
    state.counters["meshes"] = static_cast<double>(meshes.size());
  }
}
BENCHMARK(BM_OneLevelsMeshes)->Unit(benchmark::kMillisecond);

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
