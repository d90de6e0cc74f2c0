// Building the tower part library at start-up: texture sets, materials, accents, the 76 part
// meshes and the projectile styles. Target: under 150 ms on one core, since the first frame waits
// for it. The painters' workers follow the CPU affinity, so `taskset -c N tower_parts_bench`
// measures one core. It reads the source tree's config.json and assets, or those below the
// folder named in OV_ASSET_ROOT.
#include "visuals/tower_models/build_tower_parts.hpp"
#include "visuals/tower_models/part_catalogue.hpp"
#include "visuals/tower_models/part_materials.hpp"

#include "shipped_game.hpp"
#include "engine/assets/formats.hpp"
#include "engine/log.hpp"
#include "kr_sim/config/load.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace kestrune::visuals::tower_models;


struct Stores {
  engine::assets::Assets<engine::render::Mesh> meshes;
  engine::assets::Assets<engine::render::StandardMaterial> materials;
  engine::assets::Assets<engine::render::Image> images;
  PartStores parts() { return {meshes, materials, images}; }
};

void BM_BuildTowerParts(benchmark::State& state) {
  const auto config = bench::shipped_config();
  engine::assets::AssetServer server(bench::asset_root() / "assets");
  engine::assets::register_default_loaders(server);
  // The missing photo sets warn on every build.
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  for (auto _ : state) {
    Stores stores;
    stores.images = server.make_store<engine::render::Image>();
    TowerParts parts = make_tower_parts(*config, server, stores.parts());
    benchmark::DoNotOptimize(parts.meshes.size());
  }
}
BENCHMARK(BM_BuildTowerParts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its two large shares.
void BM_PartImages(benchmark::State& state) {
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  for (auto _ : state) {
    Stores stores;
    benchmark::DoNotOptimize(add_part_images(bench::asset_root(), stores.parts()).vein_mask);
  }
}
BENCHMARK(BM_PartImages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PartMeshes(benchmark::State& state) {
  for (auto _ : state) {
    for (const PartRecipe& r : part_recipes()) benchmark::DoNotOptimize(r.build().positions.data());
  }
}
BENCHMARK(BM_PartMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
