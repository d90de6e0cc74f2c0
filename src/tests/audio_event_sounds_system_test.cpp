// The event-sound system and the stingers in a headless app, up to the sounds that play.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "audio/event_sounds.hpp"
#include "audio/sfx_playback.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "state/game_state.hpp"

namespace {

using namespace engine::prelude;
using namespace kestrune::audio;
using kestrune::state::GameState;
namespace event = kr_sim::sim::event;

// A small app holding just the sound systems and the resources they read. Tests write simulation
// events or change the state, run an update, and then look at both the requests written and the
// players spawned, because the limiter can make the two differ.
class EventSoundSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(HeadlessPlugins{});
    app.insert_resource(TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(10)));
    app.add_message<PlaySfx>().add_message<PlaySfxAt>();
    app.init_state(GameState::MainMenu);
    kr_sim::sim::Sim sim;
    // An empty configuration is enough, since the events sent here get their sounds without
    // looking up a tower, enemy or ability.
    sim.config = std::make_shared<kr_sim::config::GameConfig>();
    app.insert_resource(std::move(sim));
    app.init_resource<kestrune::sim_bridge::FrameEvents>();
    app.init_resource<SfxLimiter>();
    app.insert_resource(kestrune::save::GameSettings{});
    SfxLibrary library;
    // Gives every variant a handle to an empty source, so playback has something to start without
    // reading sound files.
    for (std::size_t id = 0; id < sfx_count; ++id)
      for (std::size_t n = 0; n < sfx_table[id].variants; ++n) library.variants[id].push_back(store.add({}));
    app.insert_resource(std::move(library));
    // Chained so that play_sfx sees the requests in the frame they are written. The tests count
    // players after a single update and rely on this.
    app.add_systems(Update, chain(sim_events_to_sfx, play_sfx));
    app.add_systems(OnEnter(GameState::Victory), play_victory_stinger);
    app.add_systems(OnEnter(GameState::GameOver), play_defeat_stinger);
    // Settles the initial state, so that each later go_to is a real transition.
    app.update();
  }

  // The plain requests written since the last call.
  std::vector<Sfx> requested() {
    std::vector<Sfx> out;
    // The cursor is a member and moves past what was read, so each call returns only newer
    // requests. Positioned PlaySfxAt requests are not included.
    for (const PlaySfx& r : read_messages(*app.world().resource<Messages<PlaySfx>>(), cursor))
      out.push_back(r.sfx);
    return out;
  }
  std::size_t sounds_playing() {
    QueryState<const engine::audio::AudioPlayer&> q(app.world());
    return q.query(app.world()).count();
  }
  void go_to(GameState state) {
    // The request is carried out by the update below, which also runs the OnEnter systems of the
    // new state.
    app.world().resource_mut<NextState<GameState>>()->set(state);
    app.update();
  }

  App app;
  engine::assets::Assets<engine::audio::AudioSource> store;
  std::size_t cursor = 0;
};

TEST_F(EventSoundSystems, EveryEventOfTheFrameAsksForItsSoundInOrder) {
  auto& events = app.world().resource_mut<kestrune::sim_bridge::FrameEvents>()->events;
  events = {event::EnemyKilled{}, event::WaveStarted{}, event::EnemyKilled{}, event::EnemyKilled{}};
  app.update();
  EXPECT_EQ(requested(),
            (std::vector<Sfx>{Sfx::enemy_death, Sfx::wave_horn, Sfx::enemy_death, Sfx::enemy_death}));
  // Four requests give three players: one horn and two deaths. All four are still written, as the
  // limiter acts only when they are played.
  EXPECT_EQ(sounds_playing(), 3u) << "the limiter lets two of the three deaths through";
  // Nothing in this app empties the events between frames, so without this the next update would
  // request the same sounds again.
  app.world().resource_mut<kestrune::sim_bridge::FrameEvents>()->events.clear();
  app.update();
  EXPECT_TRUE(requested().empty());
}

TEST_F(EventSoundSystems, TheVictoryStingerPlaysOncePerVictory) {
  go_to(GameState::Gameplay);
  go_to(GameState::Victory);
  EXPECT_EQ(requested(), std::vector<Sfx>{Sfx::victory});
  // A further frame in Victory must stay silent, because the stinger belongs to entering the state
  // and not to being in it.
  app.update();
  EXPECT_TRUE(requested().empty());
  go_to(GameState::Gameplay);  // a restart
  go_to(GameState::Victory);
  EXPECT_EQ(requested(), std::vector<Sfx>{Sfx::victory});
  go_to(GameState::Gameplay);
  go_to(GameState::GameOver);
  EXPECT_EQ(requested(), std::vector<Sfx>{Sfx::defeat});
}

}  // namespace
