/*
 * Runs level_fx_tick inside a headless App and checks what one frame does to flood tiles and to
 * the effect pools. The fixture inserts the resources the tick works with, and the tests write the
 * sim, the state and the frame's events by hand before each update. Flood events change the tile
 * map, and later frames raise or drain the tiles. Shrines, graves, weather and eruptions show up
 * only as particles and sprites, so those tests inspect the pools or compare them with presets
 * replayed on a fresh Vfx.
 */
#include "visuals/level_fx/tick.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "visuals/level_fx/setup.hpp"
#include "visuals/vfx/presets/level.hpp"

namespace kestrune::visuals::level_fx {
namespace {

using namespace engine::prelude;
namespace kind = kr_sim::config::modifier_kind;
using kr_sim::grid::Cell;

constexpr float frame = 1.0f / 60.0f;

// A 6 x 4 grid of 2-unit cells, a level with the given modifiers and the tick.
class LevelFxTick : public ::testing::Test {
 protected:
  void start(std::vector<kr_sim::config::LevelModifier> modifiers, std::string theme = "desert",
             bool flood_assets = true) {
    // A new App replaces the previous one, so a test may call start again in a loop without tiles
    // or effects carrying over. Entities and references taken from the old world are no longer
    // valid afterwards.
    app_ = std::make_unique<App>();
    App& app = *app_;
    app.add_plugins(HeadlessPlugins{});
    // Time advances by a fixed step instead of the wall clock, which is what lets the tests count
    // frames.
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(frame)));
    auto config = std::make_shared<kr_sim::config::GameConfig>();
    config->levels.emplace_back().modifiers = std::move(modifiers);
    kr_sim::sim::Sim sim;
    sim.config = config;
    app.insert_resource(std::move(sim));
    map::MapGrid grid;
    grid.width = 6;
    grid.depth = 4;
    grid.cell_size = 2.0f;
    grid.cells.assign(6, std::vector<std::uint8_t>(4, 0));
    app.insert_resource(std::move(grid));
    LevelFxState state;
    state.theme = std::move(theme);
    state.cell_size = 2.0f;
    // The handles inside are default ones; for these tests it matters only whether the optional is
    // set.
    if (flood_assets) state.flood_assets.emplace();
    app.insert_resource(std::move(state));
    app.init_resource<sim_bridge::FrameEvents>();
    app.init_resource<vfx::Vfx>();
    app.add_systems(Update, system(level_fx_tick, "level_fx_tick"));
  }
  World& world() { return app_->world(); }
  // After an update, dt and t still hold the values of the frame just run, so a replayed preset
  // gets the same time as the tick did.
  float dt() { return world().resource<Time>()->delta_secs(); }
  float t() { return world().resource<Time>()->elapsed_secs(); }
  void update() { app_->update(); }
  LevelFxState& state() { return *world().resource_mut<LevelFxState>(); }
  vfx::Vfx& effects() { return *world().resource_mut<vfx::Vfx>(); }
  // One frame with `events` as the frame's events; the effect pools start empty.
  void run(std::vector<kr_sim::sim::SimEvent> events = {}) {
    // Replacing the list keeps an event from being seen again in the next frame. Resetting the
    // effects also resets their generator, so the pools and rng afterwards reflect this one frame.
    world().resource_mut<sim_bridge::FrameEvents>()->events = std::move(events);
    effects() = vfx::Vfx{};
    update();
  }
  std::vector<Cell> tiled() {
    std::vector<Cell> cells;
    for (const auto& [cell, tile] : state().flood_tiles) cells.push_back(cell);
    // Sorted so that a comparison with a literal list does not depend on the iteration order of
    // flood_tiles.
    std::sort(cells.begin(), cells.end());
    return cells;
  }
  // Unlike tiled, this also counts draining tiles, which have left flood_tiles but still exist as
  // entities.
  std::size_t tiles_standing() {
    QueryState<const FloodTile&> q(world());
    return q.query(world()).count();
  }
  // Ground-lying splash ripples, by height 0.37.
  std::vector<glm::vec3> ripples() {
    std::vector<glm::vec3> at;
    for (const auto& p : effects().additive_particles)
      if (p.kind == vfx::ParticleKind::Ground) at.push_back(p.position);
    return at;
  }
  // level is a zero-based index into the Flood modifier's list of levels.
  static kr_sim::sim::SimEvent flood_event(std::size_t level) {
    return kr_sim::sim::event::FloodLevelReached{.level = level};
  }
  std::unique_ptr<App> app_;
};

kr_sim::config::LevelModifier flood(std::vector<std::vector<kr_sim::config::Cell>> levels) {
  kr_sim::config::LevelModifier m;
  m.kind.value = kind::Flood{std::move(levels)};
  return m;
}

// Cell (x, z) centre of the fixture's grid at height y.
glm::vec3 centre(std::size_t x, std::size_t z, float y) {
  // The centre is (x + 0.5) x 2 - 6 across and (z + 0.5) x 2 - 4 in depth, which shortens to the
  // offsets here: cell (3, 1) lies at x = 1, z = -1.
  return {static_cast<float>(x) * 2.0f - 5.0f, y, static_cast<float>(z) * 2.0f - 3.0f};
}

TEST_F(LevelFxTick, FloodLevelsRaiseKeepAndDrainTiles) {
  // a = (1, 1), b = (2, 1), c = (3, 1)
  start({flood({{{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}})});
  run({flood_event(0)});
  // Half a second of rising gives tile a some water to drain, so its entity still exists when it
  // is checked after the second event.
  for (int i = 0; i < 30; ++i) run();
  EXPECT_EQ(tiled(), (std::vector<Cell>{{1, 1}, {2, 1}}));
  EXPECT_EQ(tiles_standing(), 2u);
  // Both entities are taken before the second event, because a then leaves the map and could no
  // longer be looked up by its cell.
  const Entity b = state().flood_tiles.at({2, 1});
  const Entity a = state().flood_tiles.at({1, 1});
  run({flood_event(1)});
  EXPECT_EQ(tiled(), (std::vector<Cell>{{2, 1}, {3, 1}}));
  EXPECT_EQ(state().flood_tiles.at({2, 1}), b) << "a cell that stays flooded keeps its tile";
  EXPECT_TRUE(world().get<FloodTile>(a)->draining);
  EXPECT_FALSE(world().get<FloodTile>(b)->draining);
  EXPECT_EQ(ripples(), (std::vector<glm::vec3>{centre(3, 1, 0.37f)})) << "splashes only where new water rises";
  EXPECT_EQ(effects().additive_particles.size(), 9u) << "a ripple and eight droplets";
}

TEST_F(LevelFxTick, FloodLevelsBeyondTheListOrAnEmptyList) {
  struct Case {
    std::vector<std::vector<kr_sim::config::Cell>> levels;
    std::size_t reached;
    std::vector<Cell> wet;
  };
  // Level 7 of a two-level list falls back to the last level, whose repeated cell gives a single
  // tile. With no levels at all, nothing is wet and standing water drains.
  for (const Case& c : {Case{{{{1, 1}}, {{4, 2}, {4, 2}}}, 7, {{4, 2}}}, Case{{}, 0, {}}}) {
    start({flood(c.levels)});
    // A full tile on a cell that neither case floods. Starting at level 1, it outlasts the one
    // frame run here, so its draining flag can be read.
    const Entity old = world().spawn(FloodTile{1.0f, false}, Transform{});
    state().flood_tiles.emplace(Cell{0, 0}, old);
    run({flood_event(c.reached)});
    EXPECT_EQ(tiled(), c.wet) << c.levels.size();
    EXPECT_TRUE(world().get<FloodTile>(old)->draining);
  }
}

TEST_F(LevelFxTick, WithoutFloodAssetsFloodEventsChangeNothing) {
  start({flood({{{1, 1}}})}, "desert", false);
  run({flood_event(0)});
  run();
  EXPECT_TRUE(state().flood_tiles.empty());
  EXPECT_EQ(tiles_standing(), 0u);
}

TEST_F(LevelFxTick, TilesRiseToFullAndDrainAway) {
  // The second level is empty, so reaching it drains everything.
  start({flood({{{1, 1}}, {}})});
  run({flood_event(0)});
  // More frames than the rise takes, so an exact 1.0 also shows that the level stops at full.
  for (int i = 0; i < 110; ++i) run();  // 1.83 s
  const Entity tile = state().flood_tiles.at({1, 1});
  EXPECT_FLOAT_EQ(world().get<FloodTile>(tile)->level, 1.0f);
  EXPECT_NEAR(world().get<Transform>(tile)->translation.y, 0.37f, 1e-6f);
  EXPECT_EQ(world().get<Transform>(tile)->translation.x, centre(1, 1, 0).x);
  run({flood_event(1)});
  // Starts at 1 because the frame that carried the event already drains.
  int frames = 1;
  while (world().contains(tile) && frames < 200) {
    run();
    ++frames;
  }
  EXPECT_FALSE(world().contains(tile));
  // Draining takes 0.6 of the level per second, or 0.01 per frame, so about 100 frames; the window
  // leaves room for float rounding.
  EXPECT_LE(frames, 102) << "drained within 1.67 s";
  EXPECT_GE(frames, 99);
  // With 0.37 at full level, these points lie on one line: 0.07 + 0.3 x level.
  EXPECT_NEAR(flood_tile_height(0.0f), 0.07f, 1e-6f);
  EXPECT_NEAR(flood_tile_height(0.5f), 0.22f, 1e-6f);
}

TEST_F(LevelFxTick, ShrinesGlowBrightOnlyWhileActiveAndOccupied) {
  kr_sim::config::LevelModifier shrines;
  shrines.kind.value = kind::Shrines{1.5f, 1.2f};
  // Limits the modifier to wave index 1, so the shrine can be lit only while that wave is running.
  shrines.waves = {1};
  start({shrines});
  state().shrines = {{{2, 1}, centre(2, 1, 0.3f)}};
  struct Case {
    bool wave_one_active;
    bool tower_on_cell;
    bool bright;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    auto& sim = *world().resource_mut<kr_sim::sim::Sim>();
    sim.wave_active = c.wave_one_active;
    // The index stays at 1 in all cases, so the second case shows that the matching index is not
    // enough without wave_active.
    sim.wave_index = 1;
    sim.towers.clear();
    kr_sim::sim::SimTower tower;
    tower.cell = c.tower_on_cell ? Cell{2, 1} : Cell{3, 1};
    sim.towers.push_back(tower);
    run();
    // Guards the index below: the rim is the second sprite pushed, so the check depends on the
    // order in which the glow adds its sprites.
    ASSERT_GE(effects().additive_sprites.size(), 2u);
    // The rim sprite's alpha is 0.5, times 1.6 when the shrine is lit.
    EXPECT_FLOAT_EQ(effects().additive_sprites[1].ramp.start.a, c.bright ? 0.8f : 0.5f)
        << c.wave_one_active << c.tower_on_cell;
  }
}

TEST_F(LevelFxTick, EnemiesRiseFromGravesOnlyMidPath) {
  start({});
  // Both graves are on path 0, at distances 0.3 and 6.0 along it. Their x positions differ so that
  // a flash can be traced to its grave.
  state().graves = {{0, 0.3f, {1.0f, 0.19f, 1.0f}}, {0, 6.0f, {4.0f, 0.19f, 1.0f}}};
  struct Case {
    float distance;
    std::size_t path;
    bool rises;
  };
  // At 0.4 the enemy is within 0.1 of the first grave but still at the path's start, so it does
  // not rise. At 6.5 it is 0.5 from the second grave and rises, unless it walks path 1; at 7.1 it
  // is 1.1 away and too far.
  for (const Case& c : {Case{0.4f, 0, false}, Case{6.5f, 0, true}, Case{6.5f, 1, false}, Case{7.1f, 0, false}}) {
    auto& sim = *world().resource_mut<kr_sim::sim::Sim>();
    sim.enemies.clear();
    kr_sim::sim::SimEnemy enemy;
    enemy.id = 9;
    enemy.distance = c.distance;
    enemy.path = c.path;
    sim.enemies.push_back(enemy);
    // Enemy 77 is not in the sim, as when an enemy is gone before its event is handled, and the
    // tick has to pass over it.
    run({kr_sim::sim::event::EnemySpawned{.enemy = 9}, kr_sim::sim::event::EnemySpawned{.enemy = 77}});
    // A rise flashes 0.6 above its grave; only the second grave may rise.
    const auto flashed_at = [&](float x) {
      return std::any_of(effects().additive_particles.begin(), effects().additive_particles.end(),
                         [x](const vfx::VfxParticle& p) { return p.position == glm::vec3(x, 0.79f, 1.0f); });
    };
    EXPECT_FALSE(flashed_at(1.0f)) << c.distance;
    EXPECT_EQ(flashed_at(4.0f), c.rises) << c.distance << " on path " << c.path;
  }
}

// The weather presets the tick calls are told apart by replaying them on a copy of the
// effect generator.
TEST_F(LevelFxTick, WeatherFollowsTheActiveRangeModifierAndTheTheme) {
  struct Case {
    std::string theme;
    bool range_modifier;
    bool camera;
    int expected;  // 0 none, 1 haze, 2 storm
  };
  for (const Case& c : {Case{"storm", true, true, 2}, Case{"desert", true, true, 1}, Case{"storm", false, true, 0},
                        Case{"storm", true, false, 0}}) {
    kr_sim::config::LevelModifier range;
    // No waves are set on this modifier, and it counts as active without the test touching the
    // sim's wave fields.
    range.kind.value = kind::TowerRange{0.8f};
    start(c.range_modifier ? std::vector{range} : std::vector<kr_sim::config::LevelModifier>{}, c.theme);
    const glm::vec3 focus{3.0f, 0.0f, -2.0f};
    // The effects are placed around the camera's focus. Without a camera neither weather nor theme
    // ambience is drawn, so the last case expects an untouched Vfx.
    if (c.camera) world().spawn(input::MainCamera{focus});
    run();
    vfx::Vfx expected;
    // The replay must keep the tick's order, weather first and ambience second, because both draw
    // from the same generator.
    if (c.expected == 2) vfx::storm_weather(expected, focus, dt());
    if (c.expected == 1) vfx::haze_weather(expected, focus, {5.5f, 0.2f, 1.8f}, dt());
    if (c.camera) vfx::theme_ambient(expected, c.theme, focus, dt());
    // Equal generator states mean that the same random draws were made, which tells haze from
    // storm even where particle counts agree.
    EXPECT_EQ(effects().rng, expected.rng) << c.theme << c.range_modifier << c.camera;
    EXPECT_EQ(effects().additive_particles.size() + effects().blended_particles.size(),
              expected.additive_particles.size() + expected.blended_particles.size());
  }
}

TEST_F(LevelFxTick, EruptionsBurstAndGlowAtTheirCells) {
  start({});
  // The running eruption and the one just started use different cells, so the glow has to come
  // from the sim's list and the burst from the event.
  world().resource_mut<kr_sim::sim::Sim>()->eruptions = {{{4, 2}, 3.0f}};
  run({kr_sim::sim::event::EruptionStarted{.duration = 3.0f, .cell = {1, 3}}});
  vfx::Vfx expected;
  // Burst before glow, as in the tick, since the two share one generator. No camera is spawned, so
  // weather and ambience add no draws.
  vfx::eruption_burst(expected, centre(1, 3, 0.3f));
  vfx::eruption_glow(expected, centre(4, 2, 0.3f), 1.9f, 3.0f, t(), dt());
  EXPECT_EQ(effects().additive_particles.size() + effects().blended_particles.size(),
            expected.additive_particles.size() + expected.blended_particles.size());
  EXPECT_EQ(effects().rng, expected.rng);
  EXPECT_EQ(effects().additive_sprites.size(), expected.additive_sprites.size());
}

}  // namespace
}  // namespace kestrune::visuals::level_fx
