/*
 * Assembles the whole game in a headless app and steps it frame by frame, checking what the first
 * frame leaves in the world, when the battle clock runs, that no system aliases a component, and
 * which sounds start. Each test builds its own app through headless_game, whose clock advances by
 * a fixed amount per update, so a number of updates stands for a span of game time. State changes
 * are requested through NextState and carried out by a following update, so every request needs at
 * least one update before its effects are checked.
 */
#include "app/assemble.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "audio/music_tracks.hpp"
#include "audio/sfx_library.hpp"
#include "engine/assets/server.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/prelude.hpp"
#include "kr_sim/config/load.hpp"
#include "map/map_grid.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/tower_models/tower_parts.hpp"

namespace kestrune::app {
namespace {

using namespace engine::prelude;
using state::GameState;

std::shared_ptr<const kr_sim::config::GameConfig> fixture_config() {
  auto loaded = kr_sim::config::load_game_config(OV_TEST_DATA "/shell/config.json");
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().to_string());
  return std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
}

// The whole game without a window or a GPU, saving nowhere.
std::unique_ptr<App> headless_game(save::SaveData save, engine::ecs::ErrorHandler errors = {}) {
  auto app = std::make_unique<App>();
  // Installed before assemble_app, so that errors reported during assembly reach the handler as
  // well. An empty handler leaves the app's own one in place.
  if (errors) app->set_error_handler(std::move(errors));
  AssembleOptions options;
  options.surface = Surface::Headless;
  options.save_target = save::SaveTarget{std::nullopt, false};
  assemble_app(*app, StartupData{fixture_config(), std::move(save), OV_SOURCE_DIR}, options);
  // Every update now counts as 1/60 s however long it really takes. The 60 fps expected after the
  // first frame, and the 120 updates that stand for two seconds of battle, both rest on this.
  app->insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
  return app;
}

TEST(Assemble, TheFirstFrameStartsInTheMainMenuWithTheSavedRun) {
  save::SaveData save;
  save.difficulty = save::Difficulty::easy;
  save.codex = {1};
  save.settings.music_volume = 0.25f;
  auto app = headless_game(save);
  app->update();
  World& world = app->world();

  EXPECT_EQ(world.resource<State<GameState>>()->get(), GameState::MainMenu);
  EXPECT_EQ(world.resource<state::GameSpeed>()->speed, 1.0f);
  EXPECT_EQ(world.resource<state::FpsCounter>()->fps, 60.0f);
  EXPECT_FALSE(world.resource<state::SelectedBuild>()->tower);
  EXPECT_FALSE(world.resource<state::SelectedEntity>()->entity);
  EXPECT_FALSE(world.resource<state::HoverCell>()->cell);
  EXPECT_FALSE(world.resource<state::HoverCell>()->point);
  EXPECT_EQ(world.resource<save::GameSettings>()->music_volume, 0.25f);
  // headless_game received a copy, so comparing with the local value shows that start-up left the
  // whole save unchanged, not just the fields checked above.
  EXPECT_EQ(*world.resource<save::SaveData>(), save);
  EXPECT_TRUE(world.contains_resource<sim_bridge::FrameEvents>());
  EXPECT_TRUE(world.contains_resource<visuals::GlowCache>());
  EXPECT_TRUE(world.contains_resource<visuals::tower_models::TowerParts>());
  EXPECT_TRUE(world.contains_resource<state::GodMode>());
  EXPECT_FALSE(world.resource<state::GodMode>()->on);
  EXPECT_FALSE(world.resource<state::Autopilot>()->active);

  // Level 0 at the saved difficulty (easy: 300 gold, 30 lives) with the bought rank (+25, +2).
  const auto& sim = *world.resource<kr_sim::sim::Sim>();
  EXPECT_EQ(sim.level_index, 0u);
  EXPECT_EQ(sim.difficulty_index, 0u);
  EXPECT_EQ(sim.gold, 325);
  EXPECT_EQ(sim.lives, 32);
  const auto& hud = *world.resource<state::HudStats>();
  // The HUD figures live in a resource of their own, which must already agree with the simulation
  // after one update.
  EXPECT_EQ(hud.gold, 325);
  EXPECT_EQ(hud.lives, 32);
  EXPECT_EQ(hud.max_lives, sim.max_lives);
  EXPECT_EQ(hud.score, 0);
  const auto& level = *world.resource<state::LevelState>();
  EXPECT_EQ(level.level, 0u);
  EXPECT_EQ(level.mode, state::GameMode::campaign());
  EXPECT_EQ(level.difficulty, 0u);
  EXPECT_EQ(level.challenge, state::no_challenge);
  EXPECT_EQ(level.codex, std::vector<std::uint8_t>{1});
  // The shared configuration is the one loaded, without the run's bonuses.
  EXPECT_EQ(world.resource<state::LoadedConfig>()->config->difficulties.easy.starting_gold, 300);
  // The first level's map is copied at start-up, so its world is built behind the menu.
  EXPECT_EQ(world.resource<map::MapGrid>()->width, sim.grid.width);
  EXPECT_FALSE(world.resource<map::MapGrid>()->main_path.empty());
}

TEST(Assemble, ALevelPlaysAtTheFixedStepOnlyInGameplay) {
  auto app = headless_game({});
  app->update();
  World& world = app->world();
  // Starts the wave directly on the simulation while the menu is still up. Without a running wave,
  // an elapsed time of zero would say little about the menu holding the clock.
  world.resource_mut<kr_sim::sim::Sim>()->start_wave(0);
  for (int i = 0; i < 10; ++i) app->update();
  EXPECT_EQ(world.resource<kr_sim::sim::Sim>()->elapsed, 0.0f) << "the menu freezes the battle";

  world.resource_mut<NextState<GameState>>()->set(GameState::Gameplay);
  // 120 updates of 1/60 s make 2 s. The bound of 1.9 leaves 0.1 s, or six updates, for the state
  // change and for time that does not yet fill a whole fixed step.
  for (int i = 0; i < 120; ++i) app->update();
  EXPECT_GT(world.resource<kr_sim::sim::Sim>()->elapsed, 1.9f);
  EXPECT_TRUE(world.resource<state::WaveStatus>()->wave_active);
}

// Two parameters of one system that can reach one component of one entity would hand out a
// reference that is read while written; every system of the game, in every state, must have none.
TEST(Assemble, NoSystemReachesAComponentThroughTwoParameters) {
  // Declared before the app because the handler stored in the app refers to it. Locals are
  // destroyed in reverse order, so the app goes first.
  std::vector<std::string> aliased;
  auto app = headless_game({}, [&](const engine::ecs::ErrorReport& report) {
    // Only reports whose message contains this wording are collected, and others are dropped. The
    // wording of the report and this filter must change together, or the list stays empty whatever
    // the systems do.
    if (report.message.find(" by two ") != std::string_view::npos)
      aliased.push_back(fmt::format("{}: {}", report.source, report.message));
  });
  app->update();
  // Walks from the menu through a pause and back to a victory, then through a second run to a
  // defeat, returning to the menu after each end. A new game state belongs in this list, since
  // only the states visited have their systems run.
  for (const GameState s : {GameState::Gameplay, GameState::Paused, GameState::Gameplay, GameState::Victory,
                            GameState::MainMenu, GameState::Gameplay, GameState::GameOver, GameState::MainMenu}) {
    app->world().resource_mut<NextState<GameState>>()->set(s);
    // More than one update per state, so that systems run both on the frame of the change and on
    // frames where the state is settled.
    for (int i = 0; i < 3; ++i) app->update();
  }
  EXPECT_EQ(aliased, std::vector<std::string>{});
}

TEST(Assemble, TheMenuMusicPlaysAndAVictorySoundsItsStinger) {
  auto app = headless_game({});
  app->update();
  World& world = app->world();
  // Blocks until the pending loads are done. The updates that follow give the app frames in which
  // to pick up the loaded track and start it.
  world.find_resource<engine::assets::AssetServer>()->wait_idle();
  for (int i = 0; i < 3; ++i) app->update();
  // An entity matches only if it carries both components, so a track that was spawned but has no
  // sink yet is not counted.
  QueryState<const audio::MusicTrack&, const engine::audio::AudioSink&> music(world);
  ASSERT_EQ(music.query(world).count(), 1u);
  for (auto [track, sink] : music.query(world)) EXPECT_EQ(track.mood, audio::MusicMood::Menu);

  world.resource_mut<NextState<GameState>>()->set(GameState::Gameplay);
  // This update lets Gameplay be entered before Victory is requested, so the victory follows a run
  // as it does in play.
  app->update();
  world.resource_mut<NextState<GameState>>()->set(GameState::Victory);
  app->update();
  const auto& stinger = world.resource<audio::SfxLibrary>()->of(audio::Sfx::victory).front();
  // Leaves out the music, which has players of its own. Other effects may be playing too, so the
  // loop counts only players whose source is the first victory variant.
  QueryState<const engine::audio::AudioPlayer&, Without<audio::MusicTrack>> sounds(world);
  std::size_t stingers = 0;
  for (const auto& player : sounds.query(world)) stingers += player.source == stinger;
  EXPECT_EQ(stingers, 1u);
}

}  // namespace
}  // namespace kestrune::app
