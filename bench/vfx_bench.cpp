// A heavy effects frame: 6,000 live particles (half additive, half blended and sorted), 40 trails
// and 20 beams, ticked and turned into the two effect meshes, over flat ground and over the
// largest campaign level's ground; and its parts alone, and a field of ground sprites that
// follow the terrain. Target: the heavy frame under 1.5 ms.
#include "shipped_game.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/config/load.hpp"
#include "map/map_grid.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/environment/camera_shake.hpp"
#include "visuals/vfx/mod/build_assets.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/mod/integrate.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"
#include "visuals/vfx/mod/tick.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/time/time.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;

EmitterSpec heavy_spec(ParticleKind kind, bool blended, std::uint8_t cell) {
  EmitterSpec spec;
  spec.count = 3000;
  spec.ramp = ColorRamp{{1.5f, 0.8f, 0.3f, 1.0f}, {1.0f, 0.6f, 0.2f, 1.0f}, {0.3f, 0.3f, 0.3f, 0.0f}, 0.3f};
  // Long lives: the pools stay full for the whole run.
  spec.lifetime = {1e6f, 2e6f};
  spec.size = {0.1f, 0.6f};
  spec.end_size = 2.0f;
  spec.speed = {0.01f, 0.05f};
  spec.radius = 6.0f;
  spec.acceleration = {0.0f, -0.01f, 0.0f};
  spec.drag = 0.1f;
  spec.spin = 1.0f;
  spec.stretch = 0.2f;
  spec.cell = cell;
  spec.kind = kind;
  spec.blended = blended;
  return spec;
}

// 6,000 particles, 40 trails of 24 points; beams are refilled every frame.
Vfx heavy_vfx() {
  Vfx vfx;
  EmitterSpec billboards = heavy_spec(ParticleKind::Billboard, false, 0);
  billboards.count = 2000;
  vfx.emit_burst(billboards, {0, 1, 0}, {0, 1, 0});
  EmitterSpec streaks = heavy_spec(ParticleKind::Stretched, false, 2);
  streaks.count = 1000;
  vfx.emit_burst(streaks, {0, 1, 0}, {0, 1, 0});
  vfx.emit_burst(heavy_spec(ParticleKind::Billboard, true, 4), {0, 1, 0}, {0, 1, 0});
  for (int t = 0; t < 40; ++t) {
    const std::uint32_t id =
        vfx.start_trail(TrailStyle{{1, 1, 1, 1}, {1, 0.5f, 0, 0}, 0.2f, 1e6f, t % 2 == 0},
                        {static_cast<float>(t) * 0.3f - 6.0f, 1.0f, -4.0f});
    for (int k = 1; k < 24; ++k) {
      vfx.extend_trail(id, {static_cast<float>(t) * 0.3f - 6.0f, 1.0f + 0.1f * k, -4.0f + 0.3f * k});
    }
  }
  return vfx;
}

void add_beams(Vfx& vfx) {
  for (int b = 0; b < 20; ++b) {
    const float x = static_cast<float>(b) * 0.5f - 5.0f;
    vfx.beams.push_back(VfxBeam{{2, 2, 3, 1}, {x, 0.5f, 3}, {x + 1.0f, 2.5f, -3}, 0.15f});
  }
}

// Injects the heavy frame's beams between the tick and the mesh build, as a tower would.
void draw_beams(engine::ecs::ResMut<Vfx> vfx) { add_beams(*vfx); }

// The ground of the campaign's largest map, so particles and trails follow real heights.
kestrune::visuals::terrain::TerrainShape largest_campaign_ground() {
  const auto config = bench::shipped_config();
  const std::size_t largest = bench::largest_level(*config);
  engine::app::App app;
  app.insert_resource(kr_sim::sim::Sim::create(config, largest, 1));
  app.insert_resource(kestrune::map::MapGrid{});
  app.add_systems(engine::app::Startup, kestrune::map::build_map_grid_at_startup);
  app.update();
  return kestrune::visuals::terrain::build_terrain_shape(
      *app.world().resource<kestrune::map::MapGrid>(),
      kestrune::visuals::theme_palette(config->levels[largest].map.theme).blocked_relief);
}

void heavy_frame(benchmark::State& state, bool campaign_ground) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  engine::render::init_render_assets(app);
  app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
  app.insert_resource(kestrune::visuals::environment::CameraShake{});
  if (campaign_ground) app.insert_resource(largest_campaign_ground());
  app.add_systems(engine::app::Startup, build_vfx_assets);
  app.add_systems(engine::app::Update, engine::ecs::chain(tick_vfx, draw_beams, build_vfx_meshes));
  app.world().spawn(engine::transform::Transform::from_xyz(0, 8, 14).looking_at(glm::vec3(0)),
                    kestrune::input::MainCamera{});
  app.update();
  *app.world().resource_mut<Vfx>() = heavy_vfx();
  app.update();
  for (auto _ : state) app.update();
  const Vfx& vfx = *app.world().resource<Vfx>();
  state.counters["particles"] =
      static_cast<double>(vfx.additive_particles.size() + vfx.blended_particles.size());
  state.counters["trails"] = static_cast<double>(vfx.trails.size());
}
void BM_HeavyFrame(benchmark::State& state) { heavy_frame(state, false); }
void BM_HeavyFrameOnCampaignGround(benchmark::State& state) { heavy_frame(state, true); }
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeavyFrameOnCampaignGround)->Unit(benchmark::kMicrosecond);

void BM_IntegratePools(benchmark::State& state) {
  Vfx vfx = heavy_vfx();
  for (auto _ : state) {
    integrate_particles(vfx.additive_particles, 1.0f / 60);
    integrate_particles(vfx.blended_particles, 1.0f / 60);
    age_trails(vfx.trails, 1.0f / 60);
    benchmark::DoNotOptimize(vfx.additive_particles.data());
  }
}
BENCHMARK(BM_IntegratePools)->Unit(benchmark::kMicrosecond);

// The heavy pools as a battle's are: every frame one particle in a hundred, here and there in
// the pool, expires, and a burst of as many refills each pool.
void BM_IntegrateExpiringPools(benchmark::State& state) {
  Vfx vfx = heavy_vfx();
  EmitterSpec refill = heavy_spec(ParticleKind::Billboard, false, 4);
  refill.count = 30;
  std::size_t frame = 0;
  for (auto _ : state) {
    for (auto* pool : {&vfx.additive_particles, &vfx.blended_particles}) {
      for (std::size_t i = frame % 100; i < pool->size(); i += 100) (*pool)[i].lifetime = 0.0f;
      integrate_particles(*pool, 1.0f / 60);
    }
    for (const bool blended : {false, true}) {
      refill.blended = blended;
      vfx.emit_burst(refill, {0, 1, 0}, {0, 1, 0});
    }
    ++frame;
    benchmark::DoNotOptimize(vfx.additive_particles.data());
  }
}
BENCHMARK(BM_IntegrateExpiringPools)->Unit(benchmark::kMicrosecond);

// The argument is the thread count of the build (0: every usable core). CPU time is the calling
// thread's; real time is the wall clock's.
void BM_FillBuffers(benchmark::State& state) {
  Vfx vfx = heavy_vfx();
  add_beams(vfx);
  VfxMeshScratch scratch;
  engine::render::Mesh additive;
  engine::render::Mesh blended;
  const auto threads = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    fill_vfx_buffers(vfx, {1, 0, 0}, {0, 1, 0}, {0, 8, 14}, nullptr, scratch, threads);
    vfx_mesh(scratch.additive, additive);
    vfx_mesh(scratch.blended, blended);
    benchmark::DoNotOptimize(additive.positions.data());
  }
  state.counters["vertices"] = static_cast<double>(additive.positions.size() + blended.positions.size());
}
BENCHMARK(BM_FillBuffers)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// 1,000 ground sprites on the largest campaign level, most on its road as the battle's pools,
// splats and rings lie, each following the ground's height.
Vfx ground_sprites(const kestrune::visuals::terrain::TerrainShape& ground) {
  std::vector<glm::vec3> road, field;
  for (std::size_t x = 0; x < ground.width; ++x) {
    for (std::size_t z = 0; z < ground.depth; ++z) {
      const glm::vec3 centre((static_cast<float>(x) + 0.5f) * ground.cell_size - ground.half_width, 0.3f,
                             (static_cast<float>(z) + 0.5f) * ground.cell_size - ground.half_depth);
      (ground.path_mask[x * ground.depth + z] == 1 ? road : field).push_back(centre);
    }
  }
  Vfx vfx;
  for (int i = 0; i < 1000; ++i) {
    VfxParticle p;
    p.kind = ParticleKind::Ground;
    p.cell = i % 10 == 0 ? ring_cell : 9;
    const std::vector<glm::vec3>& cells = i % 4 == 0 ? field : road;
    const float jitter = static_cast<float>(i % 17) / 17.0f - 0.5f;
    p.position = cells[static_cast<std::size_t>(i * 7) % cells.size()] +
                 glm::vec3(jitter * ground.cell_size, 0.0f, -0.6f * jitter * ground.cell_size);
    p.size = 0.4f + static_cast<float>(i % 5) * 0.3f;
    p.end_size = p.size;
    p.rotation = static_cast<float>(i) * 0.37f;
    p.lifetime = 1.0f;
    p.ramp = ColorRamp{glm::vec4(1.0f), glm::vec4(1.0f), glm::vec4(1.0f), 0.5f};
    (i % 2 == 0 ? vfx.additive_sprites : vfx.blended_sprites).push_back(p);
  }
  return vfx;
}

// The ground sprites above, lying still (argument: threads, as above) or, with a second
// argument of 1, growing a little every frame as the battle's decals and pools do, so no grid
// lies where it lay last frame.
void BM_GroundQuadsOnCampaignGround(benchmark::State& state) {
  const kestrune::visuals::terrain::TerrainShape ground = largest_campaign_ground();
  Vfx vfx = ground_sprites(ground);
  const bool growing = state.range(1) != 0;
  VfxMeshScratch scratch;
  const auto threads = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    if (growing) {
      for (auto* pool : {&vfx.additive_sprites, &vfx.blended_sprites}) {
        for (VfxParticle& p : *pool) p.size = p.end_size = p.size < 2.0f ? p.size * 1.001f : 0.4f;
      }
    }
    fill_vfx_buffers(vfx, {1, 0, 0}, {0, 1, 0}, {0, 8, 14}, &ground, scratch, threads);
    benchmark::DoNotOptimize(scratch.additive.positions.data());
  }
  state.counters["vertices"] =
      static_cast<double>(scratch.additive.positions.size() + scratch.blended.positions.size());
}
BENCHMARK(BM_GroundQuadsOnCampaignGround)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// The ground heights of the largest level read into the lookup, as a level's first effects frame does.
void BM_HeightLookupAssign(benchmark::State& state) {
  const kestrune::visuals::terrain::TerrainShape ground = largest_campaign_ground();
  kestrune::visuals::terrain::HeightLookup lookup;
  for (auto _ : state) {
    lookup.assign(ground);
    benchmark::DoNotOptimize(&lookup);
  }
  state.counters["cells"] = static_cast<double>(ground.width * ground.depth);
}
BENCHMARK(BM_HeightLookupAssign)->Unit(benchmark::kMicrosecond);

// A burst of 50 into a full pool: 50 of the oldest make room.
void BM_BurstIntoFullPool(benchmark::State& state) {
  Vfx vfx = heavy_vfx();
  EmitterSpec spark = heavy_spec(ParticleKind::Billboard, false, 13);
  spark.count = 50;
  for (auto _ : state) {
    vfx.emit_burst(spark, {0, 1, 0}, {0, 1, 0});
    benchmark::DoNotOptimize(vfx.additive_particles.data());
  }
}
BENCHMARK(BM_BurstIntoFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
