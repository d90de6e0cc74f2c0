/*
 * Checks how simulation events slow the virtual clock for a moment, first through offer_hit_stop
 * alone and then in a running game. The fixture pushes events straight into the simulation's list
 * and the next frame acts on them. Counting frames below the chosen speed also lets a stop run
 * out, so the following event meets a clock back at full speed.
 */
#include "ui/juice/hit_stop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui_game_fixture.hpp"

namespace kestrune::ui::juice {
namespace {

using namespace engine::prelude;
namespace event = kr_sim::sim::event;

// In these cases the longer stop wins and brings its own scale along: 0.05 s left at 0.2 gives way
// to 0.06 s at 0.25, although the older scale is slower.
TEST(HitStopOffer, AStrongerRemainderKeepsItsPlaceAndAWeakerFreshOneWins) {
  struct Case {
    std::string name;
    HitStop current;
    float duration, scale;
    float remaining_after, scale_after;
  };
  const std::vector<Case> cases = {
      {"second meteor of a frame", {0.09f, 0.1f, false}, 0.09f, 0.1f, 0.09f, 0.1f},
      {"boss 0.05 s into a leak", {0.01f, 0.25f, true}, 0.6f, 0.2f, 0.6f, 0.2f},
      {"leak 0.55 s into a boss kill", {0.05f, 0.2f, true}, 0.06f, 0.25f, 0.06f, 0.25f},
      {"leak during a fresh boss kill", {0.6f, 0.2f, true}, 0.06f, 0.25f, 0.6f, 0.2f},
      {"first meteor on a clear clock", {}, 0.09f, 0.1f, 0.09f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitStop h = c.current;
    offer_hit_stop(h, c.duration, c.scale);
    EXPECT_FLOAT_EQ(h.remaining, c.remaining_after);
    EXPECT_FLOAT_EQ(h.scale, c.scale_after);
  }
}

class HitStopGame : public testing::GameFixture {
 protected:
  HitStopGame() {
    enter(state::GameState::Gameplay);
    // The loop keeps the last boss type in the config; with none, the index stays 0.
    for (std::size_t i = 0; i < sim().config->enemies.size(); ++i)
      if (sim().config->enemies[i].boss) boss = i;
  }
  void report(kr_sim::sim::SimEvent e) { sim().events.push_back(e); }
  void set_speed(float speed) {
    res<state::GameSpeed>().speed = speed;
    res<engine::time::VirtualTime>().set_relative_speed(speed);
  }
  double clock_speed() { return world().resource<engine::time::VirtualTime>()->relative_speed(); }
  // Frames in a row, from the next one, in which the clock runs below `speed`.
  int slowed_frames(double speed) {
    int n = 0;
    // A frame runs before the first look at the clock, so events just reported count. The frame
    // that is back at full speed is left out, and 600 ends a stop that never does.
    for (frame(); clock_speed() < speed && n < 600; frame()) ++n;
    return n;
  }
  std::size_t boss = 0;
};

TEST_F(HitStopGame, ABossKillAtSpeedFourRunsTheClockAtNoughtPointEightForSixTenthsOfASecond) {
  set_speed(4.0f);
  report(event::EnemySpawned{.enemy = 5, .enemy_type = boss});
  frame();
  // A spawn alone slows nothing, but the kill below gives only an id, so this is where id 5
  // becomes known as a boss.
  EXPECT_DOUBLE_EQ(clock_speed(), 4.0);
  report(event::EnemyKilled{.enemy = 5});
  frame();
  // The scale multiplies the chosen speed: 4.0 * 0.2 = 0.8.
  EXPECT_NEAR(clock_speed(), 0.8, 1e-6);
  // 0.6 s at 60 frames a second, the frame that reaches 0 included.
  EXPECT_NEAR(1 + slowed_frames(4.0), 36, 1);
  EXPECT_DOUBLE_EQ(clock_speed(), 4.0);

  // Once: the boss has left the set.
  report(event::EnemyKilled{.enemy = 5});
  EXPECT_EQ(slowed_frames(4.0), 0);
}

TEST_F(HitStopGame, OrdinaryKillsGiveNoneAndLeaksPhasesAndMeteorsDo) {
  report(event::EnemySpawned{.enemy = 3, .enemy_type = 0});
  report(event::EnemyKilled{.enemy = 3});
  EXPECT_EQ(slowed_frames(1.0), 0);
  report(event::EnemyLeaked{.enemy = 4, .damage = 1});
  // 0.06 s at 60 frames a second is 3.6 frames, and a meteor's 0.09 s is 5.4, hence 4 and 5 with
  // one frame of slack.
  EXPECT_NEAR(slowed_frames(1.0), 4, 1);
  report(event::BossPhaseEntered{.enemy = 4, .phase = 1});
  EXPECT_NEAR(slowed_frames(1.0), 12, 1);
  report(event::MeteorImpact{.radius = 2.0f, .point = {}});
  EXPECT_NEAR(slowed_frames(1.0), 5, 1);
}

TEST_F(HitStopGame, ABossThatLeakedIsForgottenWhenTheNextBattleStarts) {
  report(event::EnemySpawned{.enemy = 5, .enemy_type = boss});
  frame();
  // Same level again: ids restart at 1 and its time goes back.
  res<kr_sim::sim::Sim>() = kr_sim::sim::Sim::create(sim().config, sim().level_index, 1);
  // The restart has to be seen by a frame before id 5 dies in the new battle.
  frame();
  report(event::EnemyKilled{.enemy = 5});
  EXPECT_EQ(slowed_frames(1.0), 0);
}

TEST_F(HitStopGame, PausedClockNeitherRunsDownNorChangesSpeed) {
  res<engine::time::VirtualTime>().pause();
  report(event::EnemyLeaked{.enemy = 4, .damage = 1});
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_DOUBLE_EQ(clock_speed(), 1.0);
  // The stop is taken up in full during the pause and waits there, so all of it still runs after
  // unpause().
  EXPECT_FLOAT_EQ(world().resource<HitStop>()->remaining, 0.06f);
  res<engine::time::VirtualTime>().unpause();
  EXPECT_NEAR(slowed_frames(1.0), 4, 1);
}

TEST_F(HitStopGame, TrailerModeNeverSlowsTheClock) {
  setenv("KR_TRAILER", "1", 1);
  report(event::EnemySpawned{.enemy = 5, .enemy_type = boss});
  frame();
  report(event::EnemyKilled{.enemy = 5});
  // Kept in a variable so that the environment is restored before the check; it belongs to the
  // whole process and would reach later tests.
  const int slowed = slowed_frames(1.0);
  unsetenv("KR_TRAILER");
  EXPECT_EQ(slowed, 0);
}

}  // namespace
}  // namespace kestrune::ui::juice
