/*
 * Checks what starting, restarting or leaving a level sets up and clears away. Some tests call
 * `start_level` directly after preparing the level state, while others send interface actions and
 * run a frame. They then compare the simulation, the shared resources and the entities still in
 * the world.
 */
#include <gtest/gtest.h>

#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"
#include "ui_game_fixture.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/feedback/damage_numbers.hpp"
#include "visuals/particles/particle.hpp"

namespace kestrune::ui {
namespace {

using state::GameState;

class LevelStart : public testing::GameFixture {
 protected:
  // start_level through a one-off dispatcher context.
  void start(std::size_t level) {
    // Running it as a one-off system lets the engine supply the ActionContext, so the call needs
    // no button or queued action.
    engine::ecs::run_system_once(world(), [level](ActionContext c) { c.start_level(level); });
  }
};

TEST_F(LevelStart, ALevelBeyondTheLastStartsTheLastOne) {
  // There are 16 levels, so 99 becomes index 15 in both the simulation and the level state.
  start(99);
  EXPECT_EQ(sim().level_index, 15u);
  EXPECT_EQ(res<state::LevelState>().level, 15u);
  // The map grid must belong to the level really started, not to the one before.
  EXPECT_EQ(res<map::MapGrid>().width, sim().grid.width);
}

TEST_F(LevelStart, AChallengeOrARunOutsideTheCampaignPlaysAtNormal) {
  struct Case {
    const char* what;
    std::uint8_t challenge;
    state::GameMode mode;
    std::uint8_t want;
  };
  // Difficulty 2 is hard and 1 is normal. Only a campaign run without a challenge passes the
  // chosen 2 on to the simulation.
  const Case cases[] = {
      {"campaign on hard", state::no_challenge, state::GameMode::campaign(), 2},
      {"challenge on hard", 1, state::GameMode::campaign(), 1},
      {"gauntlet on hard", state::no_challenge, state::GameMode::gauntlet_run(10, 20), 1},
  };
  for (const auto& c : cases) {
    auto& level = res<state::LevelState>();
    level.difficulty = 2;
    level.challenge = c.challenge;
    level.mode = c.mode;
    start(0);
    EXPECT_EQ(sim().difficulty_index, c.want) << c.what;
    // The player's choice stays stored, so the override lasts only for that run.
    EXPECT_EQ(res<state::LevelState>().difficulty, 2) << c.what;
  }
}

TEST_F(LevelStart, GauntletLivesAreCarriedWithinOneToTheMaximum) {
  struct Case {
    std::int32_t lives, max_lives, want_lives, want_max;
  };
  // The maximum is raised to at least 1 first, then lives are held between 1 and it: 0 of 20 gives
  // 1, 30 of 20 gives 20, and 5 of 0 gives 1 of 1.
  const Case cases[] = {{0, 20, 1, 20}, {30, 20, 20, 20}, {7, 20, 7, 20}, {5, 0, 1, 1}};
  for (const auto& c : cases) {
    res<state::LevelState>().mode = state::GameMode::gauntlet_run(c.lives, c.max_lives);
    start(0);
    EXPECT_EQ(sim().lives, c.want_lives) << c.lives << "/" << c.max_lives;
    EXPECT_EQ(sim().max_lives, c.want_max) << c.lives << "/" << c.max_lives;
  }
}

TEST_F(LevelStart, NothingOfTheOldLevelIsLeftAndTheSpeedIsKept) {
  enter(GameState::Gameplay);
  const auto tile = world().spawn(map::MapTile{});
  const auto child = world().spawn(engine::prelude::Transform{});
  // The child has no level marker of its own, so it can only go along with its parent tile.
  engine::hierarchy::set_parent(world(), child, tile);
  const auto flash = world().spawn(visuals::vfx::VfxEntity{});
  const auto particle = world().spawn(visuals::particles::Particle{});
  const auto enemy = world().spawn(enemies::Enemy{});
  const auto dying = world().spawn(enemies::DyingEnemy{});
  const auto bar = world().spawn(enemies::FloatingHealthBar{});
  const auto fill = world().spawn(enemies::FloatingHealthBarFill{});
  const auto number = world().spawn(visuals::feedback::DamageNumber{});
  // An entity with no tie to the level; it must survive, which shows that the cleanup is
  // selective.
  const auto keep = world().spawn(engine::prelude::Transform{});
  stand_tower(0, free_cell());
  res<visuals::vfx::Vfx>().push_sprite({0, 0, 0}, 0, 1, {1, 1, 1, 1}, 0);
  res<visuals::vfx::Vfx>().shake = 0.5f;
  res<state::SelectedBuild>().tower = "arbalest";
  res<SellConfirm>().pending = PendingSale{1, {}};
  res<AbilityTargeting>() = {true, 0};
  // Raises the speed to 2 before the restart, so keeping it can be told apart from a reset to the
  // default.
  apply(UiAction::ToggleSpeed{});
  apply(UiAction::RestartLevel{});
  frame();

  // Covers one entity of each kind spawned above except `keep`.
  for (auto e : {tile, child, flash, particle, enemy, dying, bar, fill, number}) EXPECT_FALSE(world().contains(e));
  EXPECT_TRUE(world().contains(keep));
  EXPECT_TRUE(res<sim_bridge::SimEntities>().towers.empty());
  EXPECT_TRUE(sim().towers.empty());
  EXPECT_EQ(res<visuals::vfx::Vfx>().shake, 0.0f);
  EXPECT_FALSE(res<state::SelectedBuild>().tower);
  // Ids restart at 1, so an armed sale or target must not carry over.
  EXPECT_FALSE(res<SellConfirm>().pending);
  EXPECT_FALSE(res<AbilityTargeting>().armed);
  EXPECT_EQ(res<state::GameSpeed>().speed, 2.0f);
  EXPECT_EQ(game_state(), GameState::Gameplay);
  // The new level's world is asked for: the request waits, or its build already runs.
  engine::prelude::QueryState<engine::prelude::Entity, engine::prelude::With<map::MapTile>> tiles(world());
  EXPECT_TRUE(tiles.query(world()).count() >= 1u ||
              world().contains_resource<visuals::environment::EnvironmentBuild>());
}

// The level is cleared on the way out, not when the next one starts, so no towers stand behind the
// menu.
TEST_F(LevelStart, LeavingToTheMenuResetsTheLevelBehindIt) {
  enter(GameState::Gameplay);
  stand_tower(0, free_cell());
  apply(UiAction::BackToMenu{});
  frame();
  EXPECT_EQ(game_state(), GameState::MainMenu);
  EXPECT_TRUE(sim().towers.empty());
  EXPECT_EQ(res<screens::UiScreen>().menu, screens::MenuPage::Main);
}

}  // namespace
}  // namespace kestrune::ui
