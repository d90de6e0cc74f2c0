/*
 * Drives a headless app frame by frame to check how the bridge ties the simulation to the game:
 * how many fixed steps a frame runs, which events it hands on, which counters it copies and when
 * the end of a run asks for a new state. The fixture puts the simulation and the display resources
 * into the world, adds the plugin and runs one frame, so a test begins in the main menu. From
 * there a test changes the state, the clock speed or the simulation directly, runs an update and
 * reads the outcome from the same world.
 */
#include "sim_bridge/sim_bridge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kr_sim/config/config.hpp"
#include "map/map_grid.hpp"

namespace kestrune::sim_bridge {
namespace {

using namespace engine::prelude;
using kr_sim::sim::Sim;
using state::GameState;

// Two levels, each with a path along a row and two waves of slow enemies that never reach the end
// within a test, so the run keeps producing events.
kr_sim::config::GameConfig small_config() {
  kr_sim::config::GameConfig cfg;
  for (auto* d : {&cfg.difficulties.easy, &cfg.difficulties.normal, &cfg.difficulties.hard}) {
    // Neutral multipliers on all three difficulties keep the enemy numbers below as written,
    // whichever difficulty applies.
    d->enemy_hp_mult = d->enemy_speed_mult = d->gold_reward_mult = 1.0f;
    d->starting_gold = 250;
    d->lives = 20;
  }
  kr_sim::config::LevelConfig level;
  level.map.grid_width = 10;
  level.map.grid_depth = 10;
  level.map.cell_size = 1.0f;
  level.map.waypoints = {{0, 5}, {9, 5}};
  kr_sim::config::WaveEnemyGroup group;
  group.enemy_id = "grunt";
  group.count = 50;
  // Fifty enemies at 0.05 s apart keep one wave spawning for about 2.5 s, or 150 steps, longer
  // than the event test runs.
  group.interval = 0.05f;
  kr_sim::config::WaveConfig wave;
  wave.wave_number = 1;
  wave.groups = {group};
  level.waves = {wave, wave};
  cfg.levels.push_back(level);
  cfg.levels.push_back(level);
  kr_sim::config::EnemyConfig grunt;
  grunt.id = "grunt";
  grunt.health = 100.0f;
  grunt.speed = 0.01f;
  grunt.damage_to_base = 1;
  cfg.enemies.push_back(grunt);
  return cfg;
}

// A frame a little longer than a step, so rounding never drops a step and the surplus stays far
// below one step over a test.
const Duration frame = seconds(1.0 / 60.0) + std::chrono::microseconds(1);

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(HeadlessPlugins{});
    app_.insert_resource(TimeUpdateStrategy::manual_duration(frame));
    app_.init_state(GameState::MainMenu);
    app_.insert_resource(
        Sim::create(std::make_shared<const kr_sim::config::GameConfig>(small_config()), 0, 1));
    app_.insert_resource(state::HudStats{});
    app_.insert_resource(state::LevelState{});
    app_.insert_resource(state::WaveStatus{});
    app_.insert_resource(map::MapGrid{});
    app_.add_plugins(SimBridgePlugin{});
    app_.update();  // start-up and the first state
  }

  World& world() { return app_.world(); }
  const Sim& sim() { return *world().resource<Sim>(); }
  // Derives the step count from simulated time, as a step is 1/60 s. Rounding absorbs the float
  // error of the running sum: an elapsed time of 0.08333 gives 5.
  long steps() { return std::lround(sim().elapsed * 60.0f); }
  // Requests the state and runs one whole frame to apply it. That frame may do work of its own, so
  // callers take their baselines after this returns.
  void enter(GameState s) {
    world().resource_mut<NextState<GameState>>()->set(s);
    app_.update();
  }
  void set_speed(double speed) { world().resource_mut<VirtualTime>()->set_relative_speed(speed); }

  App app_;
};

// Each speed runs six frames, so the surplus microsecond per frame, scaled by the speed, adds up
// to about 6 + 12 + 24 = 42 microseconds. That is far from the 16667 of a step, so the exact
// comparison holds.
TEST_F(Bridge, StepsPerFrameFollowTheGameSpeed) {
  enter(GameState::Gameplay);
  for (const double speed : {1.0, 2.0, 4.0}) {
    set_speed(speed);
    app_.update();  // the new speed applies from this frame
    for (int i = 0; i < 5; ++i) {
      const long before = steps();
      app_.update();
      EXPECT_EQ(steps() - before, static_cast<long>(speed)) << "speed " << speed << " frame " << i;
    }
  }
}

TEST_F(Bridge, NothingAdvancesOutsideGameplayOrWhilePaused) {
  enter(GameState::Gameplay);
  app_.update();
  // Proves that the simulation did run in Gameplay; otherwise the unchanged counts below would
  // mean nothing.
  ASSERT_GT(steps(), 0);
  for (const GameState s :
       {GameState::Paused, GameState::MainMenu, GameState::GameOver, GameState::Victory}) {
    enter(s);
    const long before = steps();
    // At four times the speed, three frames would show up as 12 steps if the state did not hold
    // the simulation back.
    set_speed(4.0);
    for (int i = 0; i < 3; ++i) {
      app_.update();
      EXPECT_TRUE(world().resource<FrameEvents>()->events.empty());
    }
    EXPECT_EQ(steps(), before) << static_cast<int>(s);
    set_speed(1.0);
  }
  // A paused virtual clock asks for no steps even in Gameplay.
  enter(GameState::Gameplay);
  world().resource_mut<VirtualTime>()->pause();
  app_.update();
  // The baseline comes one frame after the pause, so the test says nothing about the frame in
  // which the pause takes hold.
  const long before = steps();
  app_.update();
  EXPECT_EQ(steps(), before);
}

TEST_F(Bridge, EventsOfEveryStepArriveInOneFrameInOrder) {
  enter(GameState::Gameplay);
  set_speed(4.0);
  app_.update();
  // Start a wave, then compare one frame's events with the same steps taken by hand.
  world().resource_mut<Sim>()->start_wave(0);
  // Five frames at speed 4 are 20 steps, a third of a second, which leaves time for several spawns
  // at 0.05 s apart.
  for (int i = 0; i < 5; ++i) app_.update();
  ASSERT_FALSE(sim().enemies.empty());
  Sim copy = sim();
  // Events already waiting in the copy belong to earlier steps and would spoil the comparison.
  copy.drain_events();
  app_.update();
  std::vector<kr_sim::sim::SimEvent> expected;
  // Four ticks match the one frame at speed 4. They span about 0.067 s, more than one spawn
  // interval, so the window is not an empty one.
  for (int i = 0; i < 4; ++i) copy.tick(sim_step);
  expected = copy.drain_events();
  const auto& got = world().resource<FrameEvents>()->events;
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(kr_sim::sim::format_event(got[i]), kr_sim::sim::format_event(expected[i]));
}

TEST_F(Bridge, CountersAreCopiedEveryFrame) {
  enter(GameState::Gameplay);
  world().resource_mut<Sim>()->gold = 777;
  world().resource_mut<Sim>()->score = 12;
  app_.update();
  const auto& hud = *world().resource<state::HudStats>();
  EXPECT_EQ(hud.gold, 777);
  EXPECT_EQ(hud.score, 12);
  EXPECT_EQ(hud.lives, 20);
  EXPECT_EQ(hud.max_lives, 20);
  const auto& waves = *world().resource<state::WaveStatus>();
  EXPECT_EQ(waves.wave_count, 2u);
  // These values are compared with the simulation and not with constants, because the frame that
  // copies them may also advance it.
  EXPECT_EQ(waves.countdown, sim().wave_countdown);
  EXPECT_EQ(waves.wave_index, sim().wave_index);
  EXPECT_EQ(waves.waves_spawning, sim().wave_runs.size());
  EXPECT_EQ(waves.wave_active, sim().wave_active);
}

// Reads the change flags the frame left, the way a presentation system would.
struct Seen {
  bool hud = false;
  bool level = false;
  bool sim = false;
};
// Must run after the sync system, or it would report the flags before this frame's writes.
void watch(Res<state::HudStats> hud, Res<state::LevelState> level, Res<Sim> sim, ResMut<Seen> seen) {
  *seen = Seen{hud.is_changed(), level.is_changed(), sim.is_changed()};
}

// The fixture is still in the main menu here, so the simulation stands still while the HUD is
// written all the same.
TEST_F(Bridge, HudChangesEveryFrameButLevelStateAndAFrozenSimDoNot) {
  world().insert_resource(Seen{});
  app_.add_systems(Update, system(watch).after(sync_sim_to_hud));
  app_.update();
  // Only the flags of the second frame count; the first one lets the watcher run once over
  // resources that were just inserted.
  app_.update();
  EXPECT_TRUE(world().resource<Seen>()->hud);
  EXPECT_FALSE(world().resource<Seen>()->level);
  EXPECT_FALSE(world().resource<Seen>()->sim);

  // The simulation was created on level 0, so this is a real change of value, and the level state
  // must now be flagged.
  world().resource_mut<Sim>()->level_index = 1;
  app_.update();
  EXPECT_EQ(world().resource<state::LevelState>()->level, 1u);
  EXPECT_TRUE(world().resource<Seen>()->level);
}

TEST_F(Bridge, TheEndOfARunRequestsItsStateOnlyInGameplay) {
  struct Case {
    kr_sim::sim::RunState run;
    GameState during;
    GameState after;
  };
  using kr_sim::sim::RunState;
  const std::vector<Case> cases = {
      {RunState::Won, GameState::Gameplay, GameState::Victory},
      {RunState::Lost, GameState::Gameplay, GameState::GameOver},
      {RunState::Running, GameState::Gameplay, GameState::Gameplay},
      {RunState::Won, GameState::Paused, GameState::Paused},
      {RunState::Lost, GameState::MainMenu, GameState::MainMenu},
  };
  for (const Case& c : cases) {
    // One app serves all cases. Without this reset, a run left as Won by the previous case could
    // request Victory while the next case is still entering its state.
    world().resource_mut<Sim>()->state = RunState::Running;
    enter(c.during);
    world().resource_mut<Sim>()->state = c.run;
    app_.update();  // the request is made in this frame's update
    app_.update();  // and applied at the next transition
    EXPECT_EQ(world().resource<State<GameState>>()->get(), c.after)
        << static_cast<int>(c.run) << " in " << static_cast<int>(c.during);
  }
}

}  // namespace
}  // namespace kestrune::sim_bridge
