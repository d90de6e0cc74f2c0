/*
 * Runs the real victory and all-stars systems inside headless apps and checks what they leave in
 * the save. VictoryApp inserts its resources by hand, plays one frame and then requests Victory,
 * while StarsApp installs the whole plugin and counts the frames in which the save changed. Both
 * constructors run frames before a test acts, so that later updates show what the test caused. The
 * tests change the world through the helpers, update, and read the results back from its
 * resources.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/prelude.hpp"
#include "game_center/game_center_plugin.hpp"
#include "game_center/victory_systems.hpp"
#include "state/game_state.hpp"

namespace kestrune {
namespace {

using namespace engine::prelude;
using state::GameState;

// Just the number of levels is set; the entries stay default-constructed, so a test must not
// depend on their contents.
std::shared_ptr<const kr_sim::config::GameConfig> config_with_levels(std::size_t count) {
  auto config = std::make_shared<kr_sim::config::GameConfig>();
  config->levels.resize(count);
  return config;
}

state::LevelState level_state(std::size_t level, std::uint8_t difficulty,
                              std::uint8_t challenge = state::no_challenge,
                              state::GameMode mode = state::GameMode::campaign()) {
  state::LevelState s;
  s.level = level;
  s.difficulty = difficulty;
  s.challenge = challenge;
  s.mode = mode;
  return s;
}

// A headless app that enters Victory in its second frame with the given run.
struct VictoryApp {
  App app;

  VictoryApp(state::HudStats hud, state::LevelState level, save::SaveData save = {}) {
    app.add_plugins(HeadlessPlugins{});
    app.init_state(GameState::Gameplay);
    app.insert_resource(hud).insert_resource(level).insert_resource(std::move(save));
    app.insert_resource(state::LoadedConfig{config_with_levels(16)});
    app.init_resource<state::GodMode>().init_resource<state::Autopilot>();
    add_victory_recording(app);
    // This frame runs in Gameplay, which makes the Victory requested by win() a real transition
    // out of a level.
    app.update();
  }

  // The tests read the results straight after this call, so the transition and the recording both
  // have to happen within the one update.
  void win() {
    app.world().resource_mut<NextState<GameState>>()->set(GameState::Victory);
    app.update();
  }
  const save::SaveData& save() { return *app.world().resource<save::SaveData>(); }
  const LastVictory& last() { return *app.world().resource<LastVictory>(); }
};

// Full lives, 20 of 20, give 3 stars. Level indices start at 0 while unlocked_levels is a count,
// so winning level 0 raises it to 2.
TEST(RecordVictory, CampaignWinGoesIntoTheSave) {
  VictoryApp run({.lives = 20, .max_lives = 20}, level_state(0, 1));
  run.win();
  EXPECT_EQ(run.last().stars, 3);
  EXPECT_EQ(run.last().challenge, state::no_challenge);
  EXPECT_EQ(run.save().level_stars(0, 1), 3);
  EXPECT_EQ(run.save().unlocked_levels, 2u);
  EXPECT_TRUE(run.save().achievements.contains("flawless"));
}

// Each run still fills LastVictory, with 2 stars for 10 of 20 lives, but the save has to equal a
// default one as a whole, so a stray unlock or achievement fails as well.
TEST(RecordVictory, UncountedRunsOnlySetTheResults) {
  struct Case {
    const char* name;
    bool god_mode, autopilot;
    state::GameMode mode;
  };
  for (const auto& c : std::vector<Case>{{"god mode", true, false, state::GameMode::campaign()},
                                         {"autopilot", false, true, state::GameMode::campaign()},
                                         {"gauntlet", false, false, state::GameMode::gauntlet_run(5, 20)},
                                         {"fixed", false, false, state::GameMode::fixed_difficulty_run()}}) {
    VictoryApp run({.lives = 10, .max_lives = 20}, level_state(4, 2, 1, c.mode));
    // The flags go in after the constructor's frame and before win(), so they are in force when
    // the victory is recorded.
    run.app.world().resource_mut<state::GodMode>()->on = c.god_mode;
    run.app.world().resource_mut<state::Autopilot>()->active = c.autopilot;
    run.win();
    EXPECT_EQ(run.last().stars, 2) << c.name;
    EXPECT_EQ(run.last().challenge, 1) << c.name;
    EXPECT_EQ(run.save(), save::SaveData{}) << c.name;
  }
}

// Counts the frames in which the save changed, as seen before the all-stars check: a mark made by
// the check shows in the next frame, apart from the change that woke it.
struct SaveChanges {
  int frames = 0;
};
void count_save_changes(Res<save::SaveData> save, ResMut<SaveChanges> changes) {
  if (save.is_changed()) ++changes->frames;
}

struct StarsApp {
  App app;
  StarsApp(std::size_t levels) {
    app.add_plugins(HeadlessPlugins{}, GameCenterPlugin{});
    app.insert_resource(state::LoadedConfig{config_with_levels(levels)}).init_resource<save::SaveData>();
    app.init_resource<SaveChanges>();
    app.add_systems(Update, system(count_save_changes).before(award_all_stars));
    // Two frames let the insertion of the save be noticed, and a mark made by the check be
    // counted, before a test takes its first reading.
    app.update();
    app.update();
  }
  Mut<save::SaveData> save() { return app.world().resource_mut<save::SaveData>(); }
  int changes() { return app.world().resource<SaveChanges>()->frames; }
};

// Levels 0 and 1 are complete on different difficulties, so level 2 with its two stars is all that
// holds the award back. Raising it to three on difficulty 0 completes the set.
TEST(AwardAllStars, GrantsOnceTheLastLevelHasThreeStars) {
  StarsApp game(3);
  game.save()->stars = {{"0:easy", 3}, {"1:hard", 3}, {"2:normal", 2}};
  game.app.update();
  EXPECT_FALSE(game.save().get().achievements.contains("all_stars"));

  game.save()->set_stars(2, 0, 3, 3);
  game.app.update();
  EXPECT_TRUE(game.save().get().achievements.contains("all_stars"));
}

TEST(AwardAllStars, PresentIdDoesNotMarkTheSave) {
  StarsApp game(1);
  game.save()->stars = {{"0:hard", 3}};
  // The level condition is met and the id is already there, so the check has a reason to grant but
  // nothing to add.
  game.save()->achievements = {"all_stars"};
  game.app.update();
  // The update above has counted the test's own writes. A mark made by the check in that frame
  // would raise the counter in the next one, so an equal count shows that there was none.
  const int before = game.changes();
  game.app.update();
  EXPECT_EQ(game.changes(), before);
  EXPECT_EQ(game.save().get().achievements.size(), 1u);
}

TEST(AwardAllStars, NoLevelsGrantsNothing) {
  StarsApp game(0);
  // An unrelated write marks the save as changed and so wakes the check. With no levels, "every
  // level has three stars" would hold trivially, and the award must still be withheld.
  game.save()->tutorial_done = true;
  game.app.update();
  EXPECT_TRUE(game.save().get().achievements.empty());
}

}  // namespace
}  // namespace kestrune
