/*
 * Plays sounds through entities in a headless app: an entity is spawned with a player and its
 * settings, and running frames gives it a sink once its sound has loaded. The tests then look at
 * the sink, or at whether the entity is still there. Loads are waited for before each frame and
 * the clock steps by a fixed amount, so what a given number of frames does is repeatable.
 */
#include "assets_folder.hpp"
#include "audio_tone.hpp"
#include "engine/app/headless.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace engine;
using audio::AudioPlayer;
using audio::AudioSink;
using audio::PlaybackSettings;

// A headless app with silent output stepping 0.1 s a frame, and a 0.5 s tone on disk.
class AudioPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = test_audio::encode_tone(0.5);
    folder.write("assets/audio/tone.ogg", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    app = std::make_unique<app::App>();
    // The false asks for the silent output, so sound time follows the app's clock and no device is
    // needed.
    app->add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(root / "assets"), audio::AudioPlugin(false));
    app->insert_resource(time::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(100)));
  }
  ecs::World& world() { return app->world(); }
  // Only starts the load and spawns the entity; the sink appears in a later frame, so call frames
  // before looking for it.
  ecs::Entity play(const char* path, PlaybackSettings settings) {
    auto h = world().find_resource<assets::AssetServer>()->load<audio::AudioSource>(path);
    return world().spawn(AudioPlayer{h}, settings);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Without this wait the number of frames until a sound starts would depend on the disk and
      // the worker threads.
      world().find_resource<assets::AssetServer>()->wait_idle();
      app->update();
    }
  }

  test_assets::TempAssetFolder folder{"ov_"};
  const std::filesystem::path root = folder.root();
  std::unique_ptr<app::App> app;
};

TEST_F(AudioPlayers, DespawnOnFinishLoopKeepsPlayingAndSettingsChangeAtRunTime) {
  const auto once = play("audio/tone.ogg", PlaybackSettings::despawn().with_speed(2.0f));
  const auto loop = play("audio/tone.ogg", PlaybackSettings::loop().with_volume(0.3f));
  frames(1);
  ASSERT_NE(world().get<AudioSink>(once), nullptr);
  EXPECT_FLOAT_EQ(world().get<AudioSink>(loop)->volume(), 0.3f);
  world().get_mut<AudioSink>(loop)->set_speed(1.5f);
  frames(5);  // 0.5 s of sound at double speed takes 0.25 s
  EXPECT_FALSE(world().contains(once));
  ASSERT_TRUE(world().contains(loop));
  const AudioSink* sink = world().get<AudioSink>(loop);
  EXPECT_FALSE(sink->finished());
  EXPECT_GT(sink->position(), 0.0f);
  // Five frames at speed 1.5 are 0.75 s of sound, more than the tone's 0.5 s, so a position below
  // 0.5 shows that it went round.
  EXPECT_LT(sink->position(), 0.5f);
  // The resource reaches the output when a frame runs, hence the extra one.
  world().resource_mut<audio::GlobalVolume>()->volume = 0.25f;
  frames(1);
  EXPECT_FLOAT_EQ(world().find_resource<audio::AudioOutput>()->global_volume(), 0.25f);
}

TEST_F(AudioPlayers, MissingFileDespawnsItsDespawnEntity) {
  const auto missing = play("audio/none.ogg", PlaybackSettings::despawn());
  // Same missing file, other setting: this entity must stay, only without a sink.
  const auto kept = play("audio/none.ogg", PlaybackSettings::once());
  frames(2);
  EXPECT_FALSE(world().contains(missing));
  EXPECT_TRUE(world().contains(kept));
  EXPECT_EQ(world().get<AudioSink>(kept), nullptr);
}

}  // namespace
