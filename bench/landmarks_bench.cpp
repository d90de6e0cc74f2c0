// The keep and gate and the level effects: both one-time builds of the assembly frame (a level
// with two gates and a keep; two 10-cell decals, six graves and a flood) and the per-frame level
// effect tick with 20 graves, 30 bog and ice cells and 12 flood tiles. The images and the decal and
// grave meshes both builds take are made on the world build's task beforehand; that is timed on
// its own.
// Targets, one core: the two builds together under 50 ms; the tick under 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/log.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "visuals/landmarks/build.hpp"
#include "visuals/level_fx/setup.hpp"
#include "visuals/level_fx/tick.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/shape.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune;
namespace kind = kr_sim::config::modifier_kind;

// 24 x 14 cells of 1.0 with two paths along x, on rows 4 and 9.
map::MapGrid two_path_grid() {
  map::MapGrid grid;
  grid.width = 24;
  grid.depth = 14;
  grid.cell_size = 1.0f;
  grid.cells.assign(24, std::vector<std::uint8_t>(14, 0));
  for (auto& column : grid.cells) column[4] = column[9] = 1;
  grid.paths = {{{-12.0f, 0.3f, -2.5f}, {12.0f, 0.3f, -2.5f}}, {{-12.0f, 0.3f, 2.5f}, {6.0f, 0.3f, 2.5f}, {12.0f, 0.3f, -2.5f}}};
  grid.main_path = grid.paths[0];
  return grid;
}

kr_sim::config::LevelConfig effects_level() {
  kr_sim::config::LevelConfig level;
  for (const auto& [row, speed] : {std::pair<std::size_t, float>{4, 0.6f}, {9, 1.3f}}) {
    kr_sim::config::LevelModifier m;
    kind::Terrain terrain{{}, speed};
    for (std::size_t x = 6; x < 16; ++x) terrain.cells.push_back({x, row});
    m.kind.value = terrain;
    level.modifiers.push_back(m);
  }
  kr_sim::config::LevelModifier flood;
  flood.kind.value = kind::Flood{{{{3, 4}, {4, 4}}, {{3, 9}}}};
  level.modifiers.push_back(flood);
  auto& wave = level.waves.emplace_back();
  for (const float at : {0.2f, 0.45f, 0.7f}) {
    kr_sim::config::WaveEnemyGroup group;
    group.spawn_at = at;  // on both paths: six graves
    wave.groups.push_back(group);
  }
  return level;
}

struct Stores {
  World world;
  engine::assets::Assets<engine::render::Mesh> meshes;
  engine::assets::Assets<engine::render::StandardMaterial> materials;
  engine::assets::Assets<engine::render::Image> images;
};

void build_landmarks_once(const map::MapGrid& grid, const visuals::tower_models::TowerParts& parts,
                          visuals::landmarks::LandmarkTextures painted) {
  Stores s;
  CommandQueue queue;
  Commands commands(s.world, queue);
  visuals::landmarks::build_landmarks(commands, s.meshes, s.materials, s.images, parts, grid,
                                      visuals::landmarks::landmark_ground, std::move(painted));
  queue.apply(s.world);
  benchmark::DoNotOptimize(s.meshes.size());
}

void build_level_fx_once(const map::MapGrid& grid, const kr_sim::config::LevelConfig& level,
                         const visuals::terrain::TerrainShape& shape, const visuals::ThemePalette& palette,
                         visuals::level_fx::LevelFxPieces pieces) {
  Stores s;
  CommandQueue queue;
  Commands commands(s.world, queue);
  auto state = visuals::level_fx::build_level_fx(commands, s.meshes, s.materials, s.images, level, grid, shape, palette,
                                                 "swamp", std::move(pieces));
  queue.apply(s.world);
  benchmark::DoNotOptimize(state.graves.size());
}

// A fresh copy of the painted images for every build, made outside the timing.
void build_landmarks_timed(benchmark::State& state, const map::MapGrid& grid) {
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  const visuals::tower_models::TowerParts parts;
  const visuals::landmarks::LandmarkTextures painted = visuals::landmarks::landmark_textures(OV_SOURCE_DIR);
  for (auto _ : state) {
    state.PauseTiming();
    visuals::landmarks::LandmarkTextures copy = painted;
    state.ResumeTiming();
    build_landmarks_once(grid, parts, std::move(copy));
  }
}

void BM_BuildLandmarks(benchmark::State& state) { build_landmarks_timed(state, two_path_grid()); }
BENCHMARK(BM_BuildLandmarks)->Unit(benchmark::kMillisecond);

// One gate and one keep, to read the keep's share against the second gate.
void BM_BuildOneGateAndKeep(benchmark::State& state) {
  map::MapGrid grid = two_path_grid();
  grid.paths.resize(1);
  build_landmarks_timed(state, grid);
}
BENCHMARK(BM_BuildOneGateAndKeep)->Unit(benchmark::kMillisecond);

void BM_BuildLevelFx(benchmark::State& state) {
  const map::MapGrid grid = two_path_grid();
  const auto level = effects_level();
  const auto shape = visuals::terrain::build_terrain_shape(grid, 0.0f);
  const auto palette = visuals::theme_palette("swamp");
  const auto pieces = visuals::level_fx::level_fx_pieces(level, grid, shape, "swamp");
  for (auto _ : state) {
    state.PauseTiming();
    visuals::level_fx::LevelFxPieces copy = pieces;
    state.ResumeTiming();
    build_level_fx_once(grid, level, shape, palette, std::move(copy));
  }
}
BENCHMARK(BM_BuildLevelFx)->Unit(benchmark::kMillisecond);

// The decals, graves and flood map of the same level, made on the world build's task.
void BM_LevelFxPieces(benchmark::State& state) {
  const map::MapGrid grid = two_path_grid();
  const auto level = effects_level();
  const auto shape = visuals::terrain::build_terrain_shape(grid, 0.0f);
  for (auto _ : state) benchmark::DoNotOptimize(visuals::level_fx::level_fx_pieces(level, grid, shape, "swamp"));
}
BENCHMARK(BM_LevelFxPieces)->Unit(benchmark::kMillisecond);

void BM_BothBuilds(benchmark::State& state) {
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  const map::MapGrid grid = two_path_grid();
  const auto level = effects_level();
  const auto shape = visuals::terrain::build_terrain_shape(grid, 0.0f);
  const auto palette = visuals::theme_palette("swamp");
  const visuals::tower_models::TowerParts parts;
  const visuals::landmarks::LandmarkTextures painted = visuals::landmarks::landmark_textures(OV_SOURCE_DIR);
  const auto pieces = visuals::level_fx::level_fx_pieces(level, grid, shape, "swamp");
  for (auto _ : state) {
    state.PauseTiming();
    visuals::landmarks::LandmarkTextures copy = painted;
    visuals::level_fx::LevelFxPieces fx_copy = pieces;
    state.ResumeTiming();
    build_landmarks_once(grid, parts, std::move(copy));
    build_level_fx_once(grid, level, shape, palette, std::move(fx_copy));
  }
}
BENCHMARK(BM_BothBuilds)->Unit(benchmark::kMillisecond);

// The landmarks' images, painted on the world build's task (on the pool's workers in the game).
void BM_PaintLandmarkTextures(benchmark::State& state) {
  engine::log::get("kestrune::visuals::textures")->set_level(spdlog::level::err);
  for (auto _ : state) benchmark::DoNotOptimize(visuals::landmarks::landmark_textures(OV_SOURCE_DIR));
}
BENCHMARK(BM_PaintLandmarkTextures)->Unit(benchmark::kMillisecond);

// One frame of the tick over a prepared state, with a camera for the weather and ambience.
void BM_LevelFxTick(benchmark::State& state) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60.0)));
  auto config = std::make_shared<kr_sim::config::GameConfig>();
  config->levels.push_back(effects_level());
  kr_sim::sim::Sim sim;
  sim.config = config;
  app.insert_resource(std::move(sim));
  app.insert_resource(two_path_grid());
  visuals::level_fx::LevelFxState fx;
  fx.theme = "swamp";
  fx.cell_size = 1.0f;
  for (int i = 0; i < 20; ++i) fx.graves.push_back({0, static_cast<float>(i), {static_cast<float>(i) - 10.0f, 0.19f, -2.5f}});
  for (int i = 0; i < 30; ++i) fx.terrain_cells.push_back({{static_cast<float>(i % 15) - 7.0f, 0.3f, i < 15 ? -2.5f : 2.5f}, i < 15});
  fx.flood_assets.emplace();
  app.insert_resource(std::move(fx));
  for (int i = 0; i < 12; ++i)
    app.world().spawn(visuals::level_fx::FloodTile{0.5f, false}, Transform::from_xyz(static_cast<float>(i), 0.2f, 0.0f));
  app.world().spawn(input::MainCamera{});
  app.init_resource<sim_bridge::FrameEvents>();
  app.init_resource<visuals::vfx::Vfx>();
  app.add_systems(Update, system(visuals::level_fx::level_fx_tick, "level_fx_tick"));
  app.update();
  for (auto _ : state) {
    // What the effect core's own tick would drop between frames.
    auto& vfx = *app.world().resource_mut<visuals::vfx::Vfx>();
    vfx.additive_sprites.clear();
    vfx.blended_sprites.clear();
    vfx.additive_particles.clear();
    vfx.blended_particles.clear();
    app.update();
  }
}
BENCHMARK(BM_LevelFxTick)->Unit(benchmark::kMicrosecond);

// The frame's fixed cost without the tick, to read the tick's own share against.
void BM_EmptyFrame(benchmark::State& state) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60.0)));
  app.update();
  for (auto _ : state) app.update();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
