// The music's mood by game state and battle, and the music system on the game's clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "audio/music.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio_plugin.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune::audio;
using kestrune::state::GameState;
namespace config = kr_sim::config;

// A level of 10 waves and three enemy kinds: plain, splitting on death, and a boss that does not split.
kr_sim::sim::Sim battle() {
  // Only what the mood looks at is filled in: the number of waves and the traits of the enemy
  // kinds.
  auto cfg = std::make_shared<config::GameConfig>();
  config::LevelConfig level;
  level.waves.resize(10);
  cfg->levels.push_back(level);
  config::EnemyConfig plain, splitter, boss;
  plain.id = "grunt";
  splitter.id = "brood_mother";
  splitter.on_death_spawn = config::DeathSpawn{"grunt", 3};
  boss.id = "warlord";
  boss.boss = config::BossConfig{};
  // The order matters: an enemy's type is an index into this list, and the enum in the mood test
  // numbers the kinds 0, 1 and 2 in the same order.
  cfg->enemies = {plain, splitter, boss};
  kr_sim::sim::Sim sim;
  sim.config = cfg;
  return sim;
}

// Health is what separates the living from the dead here; the table uses 0 for an enemy that is
// still listed but no longer counts.
kr_sim::sim::SimEnemy enemy(std::size_t type, float health) {
  kr_sim::sim::SimEnemy e;
  e.enemy_type = type;
  e.health = health;
  return e;
}

// The rows fix the precedence. The menu ignores the field, and a finished game gives Build even
// with enemies left. During play or pause a clear field gives Build, otherwise Boss wins over
// Battle when a living splitter is present or the wave index has reached 8 of 10. Index 7 is still
// Battle.
TEST(MusicMood, FollowsTheStateAndTheBattle) {
  enum Type { grunt, brood_mother, warlord };
  const struct {
    const char* what;
    GameState state;
    std::size_t wave_index;
    bool spawning;
    std::vector<kr_sim::sim::SimEnemy> enemies;
    MusicMood mood;
  } cases[] = {
      {"main menu, whatever the field", GameState::MainMenu, 3, true, {enemy(grunt, 5)}, MusicMood::Menu},
      {"between waves", GameState::Gameplay, 3, false, {}, MusicMood::Build},
      {"only dead enemies left", GameState::Gameplay, 3, false, {enemy(grunt, 0)}, MusicMood::Build},
      {"a wave still spawning", GameState::Gameplay, 0, true, {}, MusicMood::Battle},
      {"enemies marching", GameState::Gameplay, 7, false, {enemy(grunt, 5)}, MusicMood::Battle},
      {"paused in battle", GameState::Paused, 7, false, {enemy(grunt, 5)}, MusicMood::Battle},
      {"wave 8 of 10", GameState::Gameplay, 8, false, {enemy(grunt, 5)}, MusicMood::Boss},
      {"wave 8 of 10, paused", GameState::Paused, 8, true, {}, MusicMood::Boss},
      {"wave 8 of 10 but the field is clear", GameState::Gameplay, 8, false, {}, MusicMood::Build},
      {"a splitter alive early",
       GameState::Gameplay,
       0,
       false,
       {enemy(grunt, 5), enemy(brood_mother, 1)},
       MusicMood::Boss},
      {"a dead splitter does not count",
       GameState::Gameplay,
       0,
       false,
       {enemy(brood_mother, 0), enemy(grunt, 5)},
       MusicMood::Battle},
      {"a boss that does not split", GameState::Gameplay, 0, false, {enemy(warlord, 50)}, MusicMood::Battle},
      {"defeat with enemies on the field",
       GameState::GameOver,
       9,
       true,
       {enemy(brood_mother, 5)},
       MusicMood::Build},
      {"victory", GameState::Victory, 9, false, {enemy(grunt, 5)}, MusicMood::Build},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh battle for each row, so no enemies or wave runs carry over.
    auto sim = battle();
    sim.wave_index = c.wave_index;
    // One empty wave run is enough to count as a wave still spawning.
    if (c.spawning) sim.wave_runs.push_back({});
    sim.enemies = c.enemies;
    EXPECT_EQ(choose_mood(c.state, sim), c.mood);
  }
}

// update_music in a headless app with silent output, a fake clock of 0.1 s frames and one
// short track per mood.
class MusicSystem : public ::testing::Test {
 protected:
  // The state, the battle, the settings and the playlists are all in place before the first frame
  // runs update_music.
  void SetUp() override {
    app.add_plugins(HeadlessPlugins{}, engine::audio::AudioPlugin(false));
    app.insert_resource(TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(100)));
    app.init_state(GameState::MainMenu);
    app.insert_resource(battle());
    kestrune::save::GameSettings settings;
    // At full setting the volumes read back are just the music's own factors, 0.55 and, when
    // paused, 0.45.
    settings.music_volume = 1.0f;
    app.insert_resource(settings);
    MusicPlaylists playlists;
    for (auto& list : playlists.moods) {
      auto pcm = std::make_shared<engine::audio::Pcm>();
      pcm->sample_rate = 100;
      // 3000 samples at 100 per second are the 30 s given as the track's length.
      pcm->samples.assign(3000, 0);
      list.push_back({app.world().resource_mut<engine::assets::Assets<engine::audio::AudioSource>>()->add(
                          engine::audio::AudioSource{pcm}),
                      30.0f});
    }
    app.insert_resource(std::move(playlists));
    app.add_systems(Update, update_music);
  }

  // The transition is requested and then carried out by one update, so every call also moves the
  // music on by 0.1 s. The pause test relies on the music seeing the new state within that same
  // update.
  void go_to(GameState state) {
    app.world().resource_mut<NextState<GameState>>()->set(state);
    app.update();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }
  // The fade level of the track of a mood, or -1 when none plays.
  float fade_of(MusicMood mood) {
    QueryState<const MusicTrack&> q(app.world());
    for (const MusicTrack& t : q.query(app.world()))
      if (t.mood == mood) return t.fade;
    return -1.0f;
  }
  // A track without a sink does not match this query, so -1 means either no track of the mood or
  // one that has no sink yet.
  float volume_of(MusicMood mood) {
    QueryState<const MusicTrack&, const engine::audio::AudioSink&> q(app.world());
    for (auto [t, sink] : q.query(app.world()))
      if (t.mood == mood) return sink.volume();
    return -1.0f;
  }

  App app;
};

TEST_F(MusicSystem, EnteringALevelFadesTheMenuOutAndTheFirstWaveBringsBattle) {
  // 2.5 s leaves half a second to spare over the 2 s of a full fade; the same margin is used after
  // each change below.
  frames(25);
  EXPECT_FLOAT_EQ(fade_of(MusicMood::Menu), 1.0f);
  go_to(GameState::Gameplay);
  frames(25);
  EXPECT_EQ(fade_of(MusicMood::Menu), -1.0f) << "faded out and gone";
  EXPECT_FLOAT_EQ(fade_of(MusicMood::Build), 1.0f);
  // The state stays Gameplay; the wave run alone turns the mood from Build to Battle.
  app.world().resource_mut<kr_sim::sim::Sim>()->wave_runs.push_back({});
  frames(25);
  EXPECT_EQ(fade_of(MusicMood::Build), -1.0f);
  EXPECT_FLOAT_EQ(fade_of(MusicMood::Battle), 1.0f);
}

TEST_F(MusicSystem, WhileThePausedClockStandsTheMusicStillFadesAndPlaysQuieter) {
  go_to(GameState::Gameplay);
  app.world().resource_mut<kr_sim::sim::Sim>()->wave_runs.push_back({});
  frames(25);
  go_to(GameState::Paused);
  // From here the game clock adds no time, so a fade driven by it would hang; the fades below can
  // finish only on real time.
  app.world().resource_mut<VirtualTime>()->pause();
  EXPECT_NEAR(volume_of(MusicMood::Battle), 0.55f * 0.45f, 1e-5f);
  // Leaving to the menu from the pause screen, before anyone unpauses the game clock.
  go_to(GameState::MainMenu);
  frames(25);
  EXPECT_EQ(fade_of(MusicMood::Battle), -1.0f);
  EXPECT_FLOAT_EQ(fade_of(MusicMood::Menu), 1.0f);
  // Back at the full 0.55 although the game clock is still paused: the quieter level follows the
  // game state, not the clock.
  EXPECT_NEAR(volume_of(MusicMood::Menu), 0.55f, 1e-5f);
}

}  // namespace
