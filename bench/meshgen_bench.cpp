// Building procedural models: masonry walls and drums, lathed bodies, and the render mesh with
// its tangents.
#include "visuals/meshgen/masonry.hpp"
#include "visuals/meshgen/primitives.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace kestrune::visuals::meshgen;

const engine::render::Color stone = engine::render::Color::srgb(0.6f, 0.56f, 0.5f);

// The builder is made anew in every pass, so it starts empty and the growth of its vectors is part
// of the time. state.range(0) is 6 or 12, from the two Arg calls.
void BM_MasonryBlock(benchmark::State& state) {
  for (auto _ : state) {
    MeshBuilder m(0.6f);
    masonry_block(m, {3.0f, 2.0f, 1.5f}, {0, 1, 0}, static_cast<std::uint32_t>(state.range(0)), 0.45f, stone,
                  7);
    benchmark::DoNotOptimize(m.positions.data());
    // Assigned, not added up: every pass builds from the same arguments, so the last value stands
    // for all of them.
    state.counters["vertices"] = static_cast<double>(m.vertex_count());
  }
}
BENCHMARK(BM_MasonryBlock)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_MasonryDrum(benchmark::State& state) {
  for (auto _ : state) {
    MeshBuilder m(0.6f);
    masonry_drum(m, 0.8f, 0.0f, 2.4f, static_cast<std::uint32_t>(state.range(0)), 14, 0.12f, stone, 3);
    benchmark::DoNotOptimize(m.positions.data());
    state.counters["vertices"] = static_cast<double>(m.vertex_count());
  }
}
BENCHMARK(BM_MasonryDrum)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_Lathe(benchmark::State& state) {
  // The outline climbs from y = -0.15 to 0.7 while x falls from 0.84 to 0, so its last point lies
  // on the axis.
  const glm::vec2 profile[] = {{0.84f, -0.15f}, {0.84f, -0.05f}, {0.79f, -0.01f}, {0.74f, 0.03f},
                               {0.74f, 0.15f},  {0.6f, 0.4f},    {0.3f, 0.6f},    {0.0f, 0.7f}};
  for (auto _ : state) {
    MeshBuilder m(1.0f);
    lathe(m, profile, static_cast<std::uint32_t>(state.range(0)), true, true);
    benchmark::DoNotOptimize(m.positions.data());
  }
}
BENCHMARK(BM_Lathe)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_BuildWithTangents(benchmark::State& state) {
  MeshBuilder wall(0.6f);
  masonry_block(wall, {3.0f, 2.0f, 1.5f}, {0, 1, 0}, 12, 0.45f, stone, 7);
  for (auto _ : state) {
    // build() is called on an rvalue and may use up the builder, so each pass works on a copy of
    // the wall. Making that copy is part of the time measured.
    MeshBuilder copy = wall;
    engine::render::Mesh mesh = std::move(copy).build();
    benchmark::DoNotOptimize(mesh.tangents.data());
  }
  state.counters["vertices"] = static_cast<double>(wall.vertex_count());
}
BENCHMARK(BM_BuildWithTangents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
