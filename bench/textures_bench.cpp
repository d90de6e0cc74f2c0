// Painting the procedural textures: whole sets with mip chains, at the game's 256 and at 1024.
// Target: a 1024 x 1024 set in under 60 ms on one core. The painters' workers follow the CPU
// affinity, so `taskset -c N textures_bench` measures one core.
#include "visuals/textures/generate.hpp"
#include "visuals/textures/noise.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace kestrune::visuals::textures;

void BM_TextureSet(benchmark::State& state) {
  const auto pattern = static_cast<Pattern>(state.range(0));
  const auto size = static_cast<std::uint32_t>(state.range(1));
  for (auto _ : state) {
    TextureSet set = generate_texture_set(pattern, 2.0f, size);
    benchmark::DoNotOptimize(set.color.data.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(1) * state.range(1));
}
BENCHMARK(BM_TextureSet)
    ->ArgNames({"pattern", "size"})
    ->ArgsProduct({{int(Pattern::Marble), int(Pattern::DarkStone), int(Pattern::Lava), int(Pattern::Bricks),
                    int(Pattern::WoodGrain)},
                   {256, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ValueNoise(benchmark::State& state) {
  float x = 0.0f, sum = 0.0f;
  for (auto _ : state) {
    sum += value_noise(x, 0.37f * x, 64, 7);
    x += 0.013f;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ValueNoise);

}  // namespace

BENCHMARK_MAIN();
